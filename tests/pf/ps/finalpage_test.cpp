// The final-page patch over a run of pages: which pages begin a new N-up
// sheet and get the patch at their page setup, and the restore at its end.
#include "finalpage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render_function_fixture.h"
#include "support/case_name.h"

namespace Kvpf::rendertest {
namespace {

const std::string kBegin = "%-OEMPluginInsertBegin\r\n";
const std::string kEnd = "%-OEMPluginInsertEnd\r\n";

struct SheetCase {
    const char* name;
    const char* pagesPerSheet;  // null: the setting cannot be read
    int pages;
    // Changes made before the page setup of page `page` (from 1).
    std::function<void(int page, DEVMODEW& devmode, CDeviceModelMgrPS& accessor)> change;
    // The pages, counted from 1, that are expected to get the patch. Page 1 is in none of the
    // lists, since no earlier sheet has ended before it.
    std::vector<int> patched;
};

// The plain test further down uses this fixture as well. It has no parameter, so it must not call
// GetParam.
class FinalPageSheetTest : public RenderFunctionTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(FinalPageSheetTest, PatchesTheFirstPageOfEverySheetAfterTheFirst)
{
    const SheetCase& c = GetParam();
    if (c.pagesPerSheet)
        Set("%PagePerSheet", c.pagesPerSheet);
    else
        accessor_->unreadable = {"%PagePerSheet"};
    CFinalPageReplacer replacer;
    ASSERT_EQ(replacer.Initialize(&system_), S_OK);

    const std::string patch = kBegin + CFinalPageReplacer::PatchText() + kEnd;
    const std::string restore = kBegin + CFinalPageReplacer::RestoreText(false) + kEnd;
    std::vector<int> patched;
    for (int page = 1; page <= c.pages; ++page) {
        if (c.change) c.change(page, *Devmode(), *accessor_);
        // Cleared before each of the two commands, so that what is written at the beginning of a
        // page setup is told apart from what is written at its end.
        system_.writes.clear();
        EXPECT_EQ(replacer.OnCommand(PSINJECT_BEGINPAGESETUP), S_OK);
        const std::string atBegin = system_.ThroughDriver();
        system_.writes.clear();
        EXPECT_EQ(replacer.OnCommand(PSINJECT_ENDPAGESETUP), S_OK);
        const std::string atEnd = system_.ThroughDriver();
        // Any output at the beginning marks the page as patched, and then the restore has to
        // follow at the end. A page without the patch must not get a restore either.
        if (!atBegin.empty()) {
            patched.push_back(page);
            EXPECT_EQ(atBegin, patch) << "page " << page;
            EXPECT_EQ(atEnd, restore) << "page " << page;
        } else {
            EXPECT_EQ(atEnd, "") << "page " << page;
        }
    }
    EXPECT_EQ(patched, c.patched);
}

// A change of paper, duplex or source ends a sheet early and restarts the count. Four up with new
// paper on page 2 gives the sheets 1, 2-5 and 6-7, so 2 and 6 are patched. The devmode keeps the
// new paper, so page 3 sees no further change. Two up with a duplex change on page 2 gives 1, 2-3
// and 4.
INSTANTIATE_TEST_SUITE_P(
    Sheets, FinalPageSheetTest,
    ::testing::Values(
        SheetCase{"one page per sheet", "1", 4, nullptr, {}},
        SheetCase{"unreadable pages per sheet", nullptr, 4, nullptr, {}},
        SheetCase{"two up on constant paper", "2", 7, nullptr, {3, 5, 7}},
        SheetCase{"four up with a paper change on page 2", "4", 7,
                  [](int page, DEVMODEW& devmode, CDeviceModelMgrPS&) {
                      if (page == 2) devmode.dmPaperSize = 8;
                  },
                  {2, 6}},
        SheetCase{"two up with a duplex change on page 2", "2", 4,
                  [](int page, DEVMODEW& devmode, CDeviceModelMgrPS&) {
                      if (page == 2) devmode.dmDuplex = 2;
                  },
                  {2, 4}},
        SheetCase{"four up with a source change on page 3", "4", 4,
                  [](int page, DEVMODEW&, CDeviceModelMgrPS& accessor) {
                      if (page == 3) accessor.SetOptionA("InputSlot", "Tray2");
                  },
                  {3}}),
    testsupport::CaseName());

TEST_F(FinalPageSheetTest, PortableOutputRestoresAndReopensThePageSave)
{
    Set("%PagePerSheet", "2");
    Set("%OutputFormat", "Portability");
    CFinalPageReplacer replacer;
    ASSERT_EQ(replacer.Initialize(&system_), S_OK);
    for (int page = 1; page <= 3; ++page) {
        // Clearing at every page leaves only the output of page 3, which begins the second sheet:
        // the patch first, the restore second.
        system_.writes.clear();
        replacer.OnCommand(PSINJECT_BEGINPAGESETUP);
        replacer.OnCommand(PSINJECT_ENDPAGESETUP);
    }
    ASSERT_EQ(system_.writes.size(), 2u);
    EXPECT_EQ(system_.writes[0].bytes, kBegin + CFinalPageReplacer::PatchText() + kEnd);
    const std::string restore = system_.writes[1].bytes;
    EXPECT_EQ(restore, kBegin + CFinalPageReplacer::RestoreText(true) + kEnd);
    // A search from the back limited to position 0 succeeds only when the text starts with this
    // string, so 0 means a matching beginning.
    EXPECT_EQ(restore.rfind(kBegin + "pagesave restore\n/kvoverwritefinalpageflag where\n", 0), 0u);
    EXPECT_NE(restore.find("}if\nuserdict begin /pagesave save def end mysetup concat colspRefresh\n" + kEnd),
              std::string::npos);
}

}  // namespace
}  // namespace Kvpf::rendertest
