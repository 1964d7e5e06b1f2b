// Paper geometry over a map-backed settings model: the sheet and its margins,
// printable sizes, margin shift, poster tiles and the zoom percent.
#include "papergeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/map_settings_model.h"

namespace Kvpf {
namespace {

// Answers single option attributes as the text of the list's first entry.
class PaperModel : public testsupport::MapDeviceModelMgr {
public:
    // Lengths are in thousandths of a millimetre, so A4 is 210000 by 297000. "Empty" exists for
    // the ratio that cannot be formed, and the selected "A4" is what "SameAsPaperSize" resolves
    // to.
    PaperModel()
    {
        Paper("A4", 210000, 297000);
        Paper("A3", 297000, 420000);
        Paper("Empty", 0, 0);
        options["PaperSize"] = "A4";
    }
    // A sheet with 4.2 mm margins on every side.
    void Paper(const std::string& name, int width, int height)
    {
        // The area's first entry is the top edge measured from the bottom and the third the right
        // edge measured from the left: 292800 and 205800 for A4. The other two are the near edges,
        // equal here, so these tests cannot tell their order.
        optionAttributes[{"PaperSize", name, "PaperDimension"}] = {std::to_string(width), std::to_string(height)};
        optionAttributes[{"PaperSize", name, "ImageableArea"}] = {
            std::to_string(height - 4200), "4200", std::to_string(width - 4200), "4200"};
    }
    // The answer points into the model's own map and is not copied, so it holds until that entry
    // is changed. The size includes the terminating zero. A missing or empty attribute fails and
    // leaves the outputs untouched.
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override
    {
        auto found = optionAttributes.find({feature, option, attribute});
        if (found == optionAttributes.end() || found->second.empty()) return E_FAIL;
        *type = 5;
        *data = reinterpret_cast<const BYTE*>(found->second.front().c_str());
        *size = static_cast<DWORD>(found->second.front().size() + 1);
        return S_OK;
    }
};

TEST(PaperGeometryTest, SheetMarginsComeFromTheImageableArea)
{
    PaperModel model;
    auto info = CPaperInfo::CreateForPaperSize(&model, "SameAsPaperSize");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->paper, "A4");
    EXPECT_EQ(info->width, 210000);
    EXPECT_EQ(info->height, 297000);
    // Both margins come off each side length: 210000 - 2 * 4200 = 201600 and 297000 - 2 * 4200 =
    // 288600.
    EXPECT_EQ(info->imageableWidth, 201600);
    EXPECT_EQ(info->imageableHeight, 288600);
    for (std::int32_t margin : {info->leftMargin, info->bottomMargin, info->rightMargin, info->topMargin})
        EXPECT_EQ(margin, 4200);

    EXPECT_FALSE(CPaperInfo::CreateForPaperSize(&model, "Unknown")->Load()) << "still created, but not loaded";
}

TEST(PaperGeometryTest, ScalePercentComparesPrintableAreas)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* paper;
        const char* output;
        std::int32_t percent;
    };
    // With margins, A4 to A3 is 288600 / 201600 in width and 411600 / 288600 in height, about
    // 143.2 and 142.6 percent. Full sheets give 297000 / 210000, about 141.4. "Empty" is measured
    // without margins so that its size is exactly zero, and the answer must be 0 instead of a
    // division by zero.
    const Case cases[] = {
        {"PostScript compares imageable areas", {{"PDLKind", "PS"}}, "A4", "A3", 143},
        {"full sheets without margins", {{"PDLKind", "PCL"}, {"Margins", "None"}}, "A4", "A3", 141},
        {"the paper with itself", {{"PDLKind", "PCL"}}, "A4", "SameAsPaperSize", 100},
        {"down to the smaller paper", {{"PDLKind", "PS"}}, "A3", "A4", 70},
        {"a paper without size has no ratio", {{"PDLKind", "PCL"}, {"Margins", "None"}}, "Empty", "A3", 0},
        {"an output that cannot be read", {{"PDLKind", "PS"}}, "A4", "Unknown", 0},
        {"poster 2x2 doubles both", {{"PDLKind", "PCL"}, {"Margins", "None"}, {"PageLayout", "Poster"},
                                     {"PosterMode", "2x2"}}, "A4", "A4", 200},
    };
    for (const Case& c : cases) {
        PaperModel model;
        for (const auto& [feature, option] : c.settings) model.options[feature] = option;
        EXPECT_EQ(CPaperInfo::GetScalePercent(&model, c.paper, c.output), c.percent) << c.name;
    }
}

TEST(PaperGeometryTest, MarginShiftBeyondTheMarginNarrowsTheOutput)
{
    struct Case {
        const char* name;
        const char* position;
        const char* autoFit;
        const char* pdl;
        const char* shift;  // tenths of a millimetre
        std::int32_t width;
        std::int32_t height;
    };
    // A shift of 200 is 20000 in model units. It exceeds the 4200 margin, so shift and margin both
    // come off the shifted side: 210000 - 20000 - 4200 = 185800. A shift of 40 is 4000, which fits
    // within the margin and takes nothing. PostScript ignores the shift and answers the imageable
    // area.
    const Case cases[] = {
        {"left shift of 20 mm", "Portrait_Left", "On", "PCL", "200", 185800, 297000},
        {"bottom shift of 20 mm", "Portrait_Bottom", "On", "PCL", "200", 210000, 272800},
        {"no shift", "NoShift", "On", "PCL", "200", 210000, 297000},
        {"auto fit off", "Portrait_Left", "Off", "PCL", "200", 210000, 297000},
        {"PostScript", "Portrait_Left", "On", "PS", "200", 201600, 288600},
        {"shift within the margin", "Portrait_Left", "On", "PCL", "40", 210000, 297000},
    };
    for (const Case& c : cases) {
        PaperModel model;
        model.options["MarginShiftPosition"] = c.position;
        model.options["MarginShiftAutoFit"] = c.autoFit;
        model.options["PDLKind"] = c.pdl;
        model.options["MarginShiftSide1"] = c.shift;
        std::int32_t width = 0, height = 0;
        ASSERT_TRUE(CPaperInfo::GetOutputPrintableSize(&model, "A4", width, height)) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
}

TEST(PaperGeometryTest, PosterTilesAndPrintableOrigins)
{
    PaperModel model;
    model.options["PDLKind"] = "PCL";
    model.options["Margins"] = "None";
    model.options["PageLayout"] = "Poster";
    model.options["PosterMode"] = "1x2";
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(CPaperInfo::GetOutputPrintableSize(&model, "A4", width, height));
    EXPECT_EQ(width, 297000) << "1x2 exchanges width and height";
    EXPECT_EQ(height, 420000) << "and doubles the new height";

    std::uint16_t columns = 0, rows = 0;
    // A malformed mode may be refused or may answer zero columns; either counts as no poster.
    for (const char* bad : {"3", "3x", "x"}) {
        model.options["PosterMode"] = bad;
        EXPECT_FALSE(CPaperInfo::GetPosterTiles(&model, columns, rows) && columns != 0) << bad;
    }

    // The origin is in 1/1200 inch and an inch is 25400 units, so 12 becomes 12 * 25400 / 1200 =
    // 254 and 24 becomes 508.
    model.optionAttributes[{"PaperSize", "A4", "*PrintableOrigin:"}] = {"(12, 24)"};
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(CPaperInfo::GetPrintableOrigin(&model, "SameAsPaperSize", x, y));
    EXPECT_EQ(x, 254);
    EXPECT_EQ(y, 508);

    // A custom form takes its origin from the custom size, never its own.
    model.options.erase("Margins");
    // With "Margins" no longer "None", the origin counts again. The form's own 1200 would give
    // 25400 a side; the custom size's 240 and 120 give 5080 and 2540, taken off twice, which
    // leaves 89840 by 144920.
    model.Paper("KVL_1", 100000, 150000);
    model.optionAttributes[{"PaperSize", "KVL_1", "*PrintableOrigin:"}] = {"(1200, 1200)"};
    model.optionAttributes[{"PaperSize", "SpecifySize", "*CustPrintableOriginX:"}] = {"240"};
    model.optionAttributes[{"PaperSize", "SpecifySize", "*CustPrintableOriginY:"}] = {"120"};
    auto info = CPaperInfo::CreateForPaperSize(&model, "KVL_1");
    ASSERT_TRUE(CPaperInfo::GetPrintableSize(&model, "KVL_1", *info, width, height));
    EXPECT_EQ(width, 100000 - 2 * 5080);
    EXPECT_EQ(height, 150000 - 2 * 2540);
}

}  // namespace
}  // namespace Kvpf
