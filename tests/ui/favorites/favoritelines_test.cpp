// The texts the edit-favorites dialog makes without a window: the lengths
// of the favorite tree's lines and the file name an export proposes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "favorites/favoritefilebuttons.h"
#include "favorites/favoritenodes.h"
#include "support/convert.h"

namespace {

// Calls two text functions with tables of input and expected text, needing neither a printer nor a
// data manager. Each failure message names its row's input, since one test covers the whole table.
TEST(FavoriteTreeTextTest, LengthsRoundHalfUpInTheUserUnitWithTheGroupsDecimals)
{
    // Halves round away from zero: -25 tenths of a millimetre is -2.5, or -3 when coarse. In
    // inches -25 / 254 is -0.098, shown as -0.10 or -0.1. An unknown unit gives an empty text.
    struct Case {
        std::int32_t tenthMm;
        const char* units;
        bool fine;
        const char* expected;
    } cases[] = {
        {-25, "Millimeter", true, "-2.5"},
        {-25, "Millimeter", false, "-3"},
        {25, "Millimeter", false, "3"},
        {254, "Inches", true, "1.00"},
        {-25, "Inches", true, "-0.10"},
        {-25, "Inches", false, "-0.1"},
        {0, "Millimeter", true, "0.0"},
        {100, "Point", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kvpf::WideToUtf8(Kvpf::FormatFavoriteLength(c.tenthMm, c.units, c.fine)), c.expected)
            << c.tenthMm << " " << c.units << (c.fine ? " fine" : " coarse");
}

TEST(FavoriteTreeTextTest, ExportFileNamesLoseOuterBlanksAndCharactersFilesCannotHold)
{
    // Only the forbidden character goes, so the blanks on both sides of the slash remain as two. A
    // name of blanks alone ends up empty.
    struct Case {
        const char16_t* name;
        const char16_t* expected;
    } cases[] = {
        {u"  Office / Home: A4  ", u"Office  Home A4"},
        {u"a\\b/c:d,e;f*g?h\"i<j>k|l", u"abcdefghijkl"},
        {u"   ", u""},
        {u"Plain", u"Plain"},
        {u" inner  blanks stay ", u"inner  blanks stay"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kvpf::MakeFavoriteFileName(c.name), c.expected) << Kvpf::WideToUtf8(c.name);
}

}  // namespace
