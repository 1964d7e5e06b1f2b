// The toner density indicator fills, per row, the cells from step -3 up to
// the row's setting in the target colour's shade and leaves the rest white;
// the density boxes' range message names the feature by its first line.
#include "pages/tonerdensity.h"

#include <gtest/gtest.h>

#include <string>

#include "support/map_settings_model.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

// The cells a row fills, as a string of 7 marks: 'x' filled, '.' white.
std::string RowMarks(const std::array<COLORREF, Kvpf::kIndicatorCellCount>& fills, int row, COLORREF colour)
{
    std::string marks;
    for (int cell = 0; cell < Kvpf::kIndicatorCells; ++cell) {
        const COLORREF fill = fills[static_cast<std::size_t>(row * Kvpf::kIndicatorCells + cell)];
        marks += fill == colour ? 'x' : fill == kWhite ? '.' : '?';
    }
    return marks;
}

TEST(DensityIndicatorTest, RowsFillUpToTheirLevelInTheTargetShade)
{
    testsupport::MapDeviceModelMgr model;
    testsupport::MapDataMgr data(&model);
    model.options = {{"LowDensity_Magenta", "-3"}, {"MiddleDensity_Magenta", "1"}, {"HighDensity_Magenta", "3"},
                     {"LowDensity_Cyan", "0"},     {"MiddleDensity_Cyan", "-4"}, {"HighDensity_Cyan", "9"},
                     {"MiddleDensity_Yellow", "2"}, {"LowDensity_Black", "-1"}};
    const struct {
        const char* target;  // null: unset
        COLORREF low, middle, high;
        std::string lowMarks, middleMarks, highMarks;
    } cases[] = {
        {"Magenta", 0xF9A4F9, 0xFF00FF, 0xCD1ECD, "x......", "xxxxx..", "xxxxxxx"},
        // Below -3 fills none; above +3 fills all.
        {"Cyan", 0xF9F9A4, 0xFFFF00, 0xCDCD30, "xxxx...", ".......", "xxxxxxx"},
        // Unset densities read as 0; any other target is yellow.
        {"Yellow", 0xA4F9F9, 0x00FFFF, 0x30CDCD, "xxxx...", "xxxxxx.", "xxxx..."},
        {"Red", 0xA4F9F9, 0x00FFFF, 0x30CDCD, "xxxx...", "xxxxxx.", "xxxx..."},
        {nullptr, 0xA4F9F9, 0x00FFFF, 0x30CDCD, "xxxx...", "xxxxxx.", "xxxx..."},
        {"Black", 0x787878, 0x464646, 0x000000, "xxx....", "xxxx...", "xxxx..."},
    };
    for (const auto& c : cases) {
        model.options.erase("TargetColor");
        if (c.target != nullptr) model.options["TargetColor"] = c.target;
        const auto fills = Kvpf::ComputeIndicatorFills(data);
        const char* name = c.target != nullptr ? c.target : "(unset)";
        EXPECT_EQ(RowMarks(fills, 0, c.low), c.lowMarks) << name;
        EXPECT_EQ(RowMarks(fills, 1, c.middle), c.middleMarks) << name;
        EXPECT_EQ(RowMarks(fills, 2, c.high), c.highMarks) << name;
    }
}

TEST(DensityIndicatorTest, RangeMessageNamesTheFirstLineWithoutLeadingBlanks)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Middle Density", u"Middle Density"},
        {u"  Middle Density\nof the target colour", u"Middle Density"},
        {u"Lightness %s (-100 to 100)", u"Lightness "},
        {u"   ", u"   "},
        {u"\nSecond", u""},
    };
    for (const auto& [display, shown] : cases) EXPECT_EQ(Kvpf::DensityMessageName(display), shown);
}

}  // namespace
