// The print-margins and form-overlay dialogs through drvhost sheet, opened
// from the Advanced tab as a user opens them: one paper per margin entry,
// the entry's default margins when its paper changes, margins that reach
// the paper's width refused whether typed, stepped or confirmed, and the
// form browse button that stores the chosen file's folder and name and asks
// again for a folder longer than the description allows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

// The margins dialog with margins on, in millimetres, entry 2 on A4.
constexpr const char* kEntry2OnA4 =
    "page Advanced\npush Print Margins\nclick CHK_D071_SpecifyMargins\nclick RB_D071_Millimeter\n"
    "select LST_D071_MarginsEntryList Margins Entry 2\nselect CMB_D071_MarginsPaperSize A4 (210 x 297 mm)\n";

constexpr const char* kExtentMessage =
    "message \"Print Margins\": The margins are larger than the paper. Enter smaller margins.\n";

class SheetMarginsTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = io_ + "/margins.dm"});
    }
    // A file of the machine's drive C.
    void MakeMachineFile(const std::string& folder, const std::string& name)
    {
        const std::filesystem::path path = std::filesystem::path(Root()) / "drive_c" / folder;
        std::filesystem::create_directories(path);
        WriteHostFile((path / name).string(), "form");
    }
    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

TEST_F(SheetMarginsTest, APaperHeldByOneEntryIsNotOfferedToAnother)
{
    // Entry 3 no longer lists A4; the refused step names its line.
    const ProcessResult r = Sheet(std::string(kEntry2OnA4) +
                                  "select LST_D071_MarginsEntryList Margins Entry 3\n"
                                  "select CMB_D071_MarginsPaperSize A4 (210 x 297 mm)\n");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_THAT(r.err, HasSubstr("script line 8: select refused"));
}

TEST_F(SheetMarginsTest, AnotherPaperResetsTheEntrysMarginsToTheirDefaults)
{
    // Entry 2 still lists its own paper after entry 3 took another one.
    const ProcessResult r = Sheet(
        std::string(kEntry2OnA4) +
        "select LST_D071_MarginsEntryList Margins Entry 3\nselect CMB_D071_MarginsPaperSize A5 (148 x 210 mm)\n"
        "select LST_D071_MarginsEntryList Margins Entry 2\nselect CMB_D071_MarginsPaperSize A4 (210 x 297 mm)\n"
        "type SPN_D071_MarginsEntry_Left 12.0\ntype SPN_D071_MarginsEntry_Top 13.0\n"
        "list\nselect CMB_D071_MarginsPaperSize B5 (182 x 257 mm)\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out, HasSubstr("  7105 Edit enabled \"12.0\""));
    // The four margins of entry 2 are the description's defaults again.
    const std::string after = r.out.substr(r.out.rfind("  7103 ComboBox"));
    EXPECT_THAT(after, HasSubstr("  7103 ComboBox enabled \"B5 (182 x 257 mm)\""));
    EXPECT_EQ(Count(after, " Edit enabled \"4.2\""), 4u) << after;
}

TEST_F(SheetMarginsTest, MarginsThatReachThePaperWidthAreRefusedHoweverEntered)
{
    // Margins off: the boxes show the standard margins, disabled. Then, on
    // portrait A4 with the right margin at 105.0 mm, a left margin of
    // 105.0 mm reaches the width (2100 tenths) whether typed, stepped to or
    // confirmed, and the last accepted value comes back each time.
    const ProcessResult r = Sheet(
        "page Advanced\npush Print Margins\nclick RB_D071_Millimeter\n"
        "select LST_D071_MarginsEntryList Margins Entry 2\nselect CMB_D071_MarginsPaperSize A4 (210 x 297 mm)\n"
        "list\nclick CHK_D071_SpecifyMargins\n"
        "type SPN_D071_MarginsEntry_Right 105.0\n"
        "answer ok\ntype SPN_D071_MarginsEntry_Left 105.0\ntype SPN_D071_MarginsEntry_Top 5.0\nlist\n"
        "type SPN_D071_MarginsEntry_Left 104.9\ntype SPN_D071_MarginsEntry_Top 5.0\nlist\n"
        "answer ok\nspin 7106 1\nlist\n"
        "type SPN_D071_MarginsEntry_Left 105.0\nanswer ok\nsubmit\nlist\n"
        // The other-size entry has no paper to check against.
        "select LST_D071_MarginsEntryList Other Sizes\n"
        "type SPN_D071_MarginsEntry_Right 140.0\ntype SPN_D071_MarginsEntry_Left 140.0\n"
        "type SPN_D071_MarginsEntry_Top 5.0\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    std::vector<std::string> listings;
    std::vector<std::size_t> starts;  // where each listing begins in the output
    for (std::size_t at = r.out.find("  7101 Button"); at != std::string::npos;) {
        const std::size_t next = r.out.find("  7101 Button", at + 1);
        starts.push_back(at);
        listings.push_back(r.out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    ASSERT_EQ(listings.size(), 7u) << r.out;  // the dialog's own listing, then the six list steps
    EXPECT_EQ(Count(listings[1], " Edit disabled \""), 4u) << listings[1];
    EXPECT_EQ(Count(listings[1], " msctls_updown32 disabled"), 4u) << listings[1];
    const struct {
        std::size_t listing;
        const char* left;
        std::size_t messages;  // extent messages before that listing
    } steps[] = {{2, "4.2", 1}, {3, "104.9", 1}, {4, "104.9", 2}, {5, "104.9", 3}, {6, "140.0", 3}};
    for (const auto& step : steps) {
        EXPECT_THAT(listings[step.listing], HasSubstr(std::string("  7105 Edit enabled \"") + step.left + "\""))
            << step.listing;
        EXPECT_EQ(Count(r.out.substr(0, starts[step.listing]), kExtentMessage), step.messages) << step.listing;
    }
    EXPECT_THAT(r.out, HasSubstr("stayed \"Print Margins\""));
}

TEST_F(SheetMarginsTest, BrowsingStoresTheFolderAndTheNameWithoutItsExtension)
{
    MakeMachineFile("Forms", "a.b.frm");
    const struct {
        const char* opening;  // the steps that open the dialog
        const char* dialog;
        const char* file;
        const char* folderBox;
        const char* nameBox;
        const char* name;
    } cases[] = {
        {"page Advanced\npush Form Overlay\nclick BTN_D053_Browse\n", "Form Overlay", "C:\\Forms\\a.b.frm", "5331",
         "5333", "a.b"},
        // The form to create need not exist yet.
        {"select CMB_T013_JobType Background Form\nclick BTN_D047_Browse\n", "Create Background Form",
         "C:\\Forms\\New.frm", "3425", "3424", "New"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Sheet(std::string(c.opening) + "file " + c.file + "\nlist\nok\nok\n");
        ASSERT_EQ(r.exitCode, 0) << c.dialog << "\n" << r.err << r.out;
        EXPECT_THAT(r.out, HasSubstr(std::string("dialog \"") + c.dialog + "\""));
        EXPECT_THAT(r.out, HasSubstr("open dialog \"Select Form File\""));
        EXPECT_THAT(r.out, HasSubstr(std::string("  ") + c.folderBox + " Edit enabled \"C:\\Forms\\\""));
        EXPECT_THAT(r.out, HasSubstr(std::string("  ") + c.nameBox + " Edit enabled \"" + c.name + "\""));
    }
}

TEST_F(SheetMarginsTest, AFolderOneCharacterTooLongIsRefusedAndTheDialogOpensAgain)
{
    // "C:\" + 60 characters + "\" is the longest folder "FormFolder" takes (64).
    const std::string fits(60, 'f');
    const std::string tooLong(61, 'f');
    MakeMachineFile(fits, "Fits.frm");
    MakeMachineFile(tooLong, "Long.frm");
    // Refused, then a folder that fits; refused again, then cancelled:
    // nothing changes.
    const ProcessResult r =
        Sheet("page Advanced\npush Form Overlay\nclick BTN_D053_Browse\nanswer ok\nfile C:\\" + tooLong +
              "\\Long.frm\nfile C:\\" + fits + "\\Fits.frm\nlist\nclick BTN_D053_Browse\nanswer ok\nfile C:\\" +
              tooLong + "\\Long.frm\ncancel\nlist\nok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(Count(r.out, "message \"Folder Name Too Long\""), 2u) << r.out;
    EXPECT_EQ(Count(r.out, "open dialog \"Select Form File\""), 4u) << r.out;
    EXPECT_EQ(Count(r.out, "  5331 Edit enabled \"C:\\" + fits + "\\\""), 2u) << r.out;
    EXPECT_EQ(Count(r.out, "  5333 Edit enabled \"Fits\""), 2u) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("  5333 Edit enabled \"Long\"")));
}

}  // namespace
