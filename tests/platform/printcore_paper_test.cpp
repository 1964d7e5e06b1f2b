// The PostScript core stand-in's paper sizes: the custom page size listed as
// a page size when the data file allows it, sheet sizes and imageable areas
// in micrometres, the custom-size range and hardware margins, and the custom
// size's pseudo-feature in SetOptions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/printcore.h"
#include "support/machine_fixture.h"
#include "win/printcore.h"
#include "win/scoped.h"

namespace {

// Lengths are in points, 72 to the inch. Letter has a paper dimension but no imageable area, which
// one test relies on. The CustomPageSize line must stay directly before the first
// ParamCustomPageSize line, because a test cuts out the text between the two keywords.
constexpr const char* kPaperFile = R"(*PPD-Adobe: "4.3"
*OpenUI *PageSize/Paper Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize [595.26 841.86]>> setpagedevice"
*PageSize Letter/Letter: "<</PageSize [612 792]>> setpagedevice"
*CloseUI: *PageSize
*ImageableArea A4/A4: "12 24 583.26 829.86"
*PaperDimension A4/A4: "595.26 841.86"
*PaperDimension Letter/Letter: "612 792"
*CustomPageSize True: "pop pop pop <</PageSize [5 -2 roll]>> setpagedevice"
*ParamCustomPageSize Width: 1 points 72 720
*ParamCustomPageSize Height: 2 points 144 1440
*HWMargins: 12 18 12 18
)";

class PrintCorePaperTest : public testsupport::MachineTest {
protected:
    // Writes the text to a fixed path and loads a core from it, so a later call replaces the file
    // of an earlier one. The result can be null, which the tests check first.
    win::ScopedInterface<IPrintCoreHelperPS> Core(const std::string& text)
    {
        WriteHostFile(Host(u"C:\\drv\\paper.ppd"), text);
        return win::ScopedInterface<IPrintCoreHelperPS>(machine::CreatePostScriptCore(u"C:\\drv\\paper.ppd"));
    }
    // Reads an attribute of a PageSize option as a list of LONGs. A refused call gives an empty
    // list, which is how the tests see that an attribute is absent.
    static std::vector<LONG> Longs(IPrintCoreHelperPS* core, const char* option, const char* attribute,
                                   DWORD expectedType)
    {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (core->GetOptionAttribute("PageSize", option, attribute, &type, &data, &size) != S_OK) return {};
        EXPECT_EQ(type, expectedType) << attribute;
        // The size is in bytes: a rectangle of 16 bytes gives four values, the custom-size
        // parameters six.
        std::vector<LONG> values(size / sizeof(LONG));
        std::memcpy(values.data(), data, values.size() * sizeof(LONG));
        return values;
    }
};

TEST_F(PrintCorePaperTest, CustomPageSizeIsTheLastPageSizeWhenTheFileAllowsIt)
{
    for (bool allowed : {true, false}) {
        std::string text = kPaperFile;
        // Removes the permission but keeps the ParamCustomPageSize lines, so a range alone must
        // not make the custom size appear.
        if (!allowed) text.erase(text.find("*CustomPageSize True"), text.find("*ParamCustomPageSize") -
                                                                        text.find("*CustomPageSize True"));
        auto core = Core(text);
        ASSERT_TRUE(core);
        LPCSTR* options = nullptr;
        DWORD count = 0;
        ASSERT_EQ(core->EnumOptions("PageSize", &options, &count), S_OK);
        std::vector<std::string> listed(options, options + count);
        const std::vector<std::string> expected =
            allowed ? std::vector<std::string>{"A4", "Letter", "CustomPageSize"} : std::vector<std::string>{"A4", "Letter"};
        EXPECT_EQ(listed, expected);

        // The second pair gives the size for the first. 283 and 420 each lie inside both ranges of
        // the file.
        const PRINT_FEATURE_OPTION pairs[2] = {{"PageSize", "CustomPageSize"}, {"%CustomPageSize", "283 420 0 0 ShortEdge"}};
        DWORD written = 0, result = 0;
        // Without the permission the first pair already names an option that does not exist, so
        // the call is refused.
        EXPECT_EQ(core->SetOptions(nullptr, 0, TRUE, pairs, 2, &written, &result), allowed ? S_OK : E_INVALIDARG);
        if (allowed) {
            // The pseudo-feature counts as a written pair like any other.
            EXPECT_EQ(written, 2u);
            LPCSTR current = nullptr;
            ASSERT_EQ(core->GetOption(nullptr, 0, "PageSize", &current), S_OK);
            EXPECT_STREQ(current, "CustomPageSize");
        }
    }
}

TEST_F(PrintCorePaperTest, PaperAttributesAreInMicrometres)
{
    auto core = Core(kPaperFile);
    ASSERT_TRUE(core);
    // A point is 25400/72 micrometres, and results are rounded: 595.26 points are 209994.5, given
    // as 209995. Letter comes out even, as 612 points are 215900.
    EXPECT_EQ(Longs(core.get(), "A4", "PaperDimension", kADT_SIZE), (std::vector<LONG>{209995, 296990}));
    EXPECT_EQ(Longs(core.get(), "Letter", "PaperDimension", kADT_SIZE), (std::vector<LONG>{215900, 279400}));
    // Left, top, right, bottom with the top counted up from the lower edge.
    EXPECT_EQ(Longs(core.get(), "A4", "ImageableArea", kADT_RECT), (std::vector<LONG>{4233, 292756, 205761, 8467}));
    EXPECT_TRUE(Longs(core.get(), "Letter", "ImageableArea", kADT_RECT).empty()) << "the file gives none";
    // Order number, minimum and maximum, for width and then height. The order numbers 1 and 2 are
    // passed on unscaled, while 72 points become 25400 and 1440 become 508000.
    EXPECT_EQ(Longs(core.get(), "CustomPageSize", "ParamCustomPageSize", kADT_CUSTOMSIZEPARAMS),
              (std::vector<LONG>{1, 25400, 254000, 2, 50800, 508000}));
    EXPECT_EQ(Longs(core.get(), "CustomPageSize", "HWMargins", kADT_RECT), (std::vector<LONG>{4233, 6350, 4233, 6350}));
    EXPECT_TRUE(Longs(core.get(), "A4", "HWMargins", kADT_RECT).empty()) << "only the custom size has margins";
}

}  // namespace
