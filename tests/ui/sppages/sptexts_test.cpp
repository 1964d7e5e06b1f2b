// The summary list's texts of each element: page, kind and settings, the
// custom sizes in every unit whatever the process's locale, and the tab
// papers' sequence number.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>

#include "sppages/spdisplayinfo.h"
#include "sppages_fixture.h"

namespace {

using Kvpf::CSP_CoverElement;
using Kvpf::CSP_ExceptionElement;
using Kvpf::CSP_InsertElement;
using Kvpf::CSP_ListViewDisplayInfo;

// Adds nothing to the shared fixture; it names this suite and is the base of the parameterised one
// below.
class SPTextsTest : public sptest::SpecialPagesTest {};

// One unit and the text expected for it. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct SPSizeCase {
    const char* name;
    const char* units;
    const char16_t* comma;
    const char16_t* text;
};

class SPCustomSizeTest : public SPTextsTest, public ::testing::WithParamInterface<SPSizeCase> {};

TEST_P(SPCustomSizeTest, TheCustomSizeIsWrittenInTheUnitWithTheDecimalComma)
{
    data_.wideOptions["DecimalComma"] = GetParam().comma;
    // A locale whose own decimal separator is a comma changes nothing.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string the first one returned.
    const std::string saved = before != nullptr ? before : "C";
    // Without the locale the row would pass without testing it.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "no de_DE.UTF-8 locale (scripts/setup.sh makes it)";
    const std::u16string text = CSP_ListViewDisplayInfo::FormatCustomSize(2100, 2970, GetParam().units, &data_);
    // Put back before the comparison, so that nothing after the formatting runs under the German
    // locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, GetParam().text);
}

// The size is in tenths of a millimetre. In inches, 2100 / 254 = 8.267 gives 8.27 and 2970 / 254 =
// 11.693 gives 11.69. In points, 595.28 gives 595 and 841.89 gives 842, so the values are rounded,
// not cut off. A unit outside these three gives an empty text.
INSTANTIATE_TEST_SUITE_P(Units, SPCustomSizeTest,
                         ::testing::Values(SPSizeCase{"millimetres", "Millimeter", u",", u"210,0 x 297,0 mm"},
                                           SPSizeCase{"inches", "Inches", u".", u"8.27 x 11.69 Inches"},
                                           SPSizeCase{"points", "Point", u",", u"595 x 842 Points"},
                                           SPSizeCase{"other_units", "Feet", u".", u""}),
                         [](const ::testing::TestParamInfo<SPSizeCase>& info) { return std::string(info.param.name); });

TEST_F(SPTextsTest, PageTextsOfEveryKind)
{
    // The two sevens are the first and last page. When they are equal the page is written once,
    // otherwise as a range.
    const CSP_ExceptionElement single("None", "A4", "White", "Plain", "Millimeter", 0, 0, 7, 7, 0);
    const CSP_ExceptionElement range("None", "A4", "White", "Plain", "Millimeter", 0, 0, 7, 9, 0);
    // The stored page is 0 here; the text for a sheet before the document names page 1 instead.
    const CSP_InsertElement before("Before", "A4", "White", "Plain", "Off", "Millimeter", 1, 0, 0, 0, 0);
    // The largest signed 32-bit number: its ten digits must fit, and adding one to it would
    // overflow.
    const CSP_InsertElement far("After", "A4", "White", "Plain", "Off", "Millimeter", 1, 2147483647, 0, 0, 0);
    const CSP_CoverElement back("BackOnly", "A4", "White", "Plain", "Blank", "Off", "Millimeter", 0, 0,
                                Kvpf::kSPBackCover, 0);
    EXPECT_EQ(single.GetPageText(&data_), u"7");
    EXPECT_EQ(range.GetPageText(&data_), u"7-9");
    EXPECT_EQ(before.GetPageText(&data_), u"Before page 1");
    EXPECT_EQ(far.GetPageText(&data_), u"2147483647") << "written in full";
    EXPECT_EQ(back.GetPageText(&data_), u"Back");
    EXPECT_EQ(back.GetKindText(&data_), u"Cover");
}

TEST_F(SPTextsTest, SettingsTextsJoinPrintingQuantityDuplexAndPaper)
{
    const CSP_CoverElement cover("FrontOnly", "A4", "Yellow", "CustomType1", "PrintOutside", "Off", "Millimeter", 0,
                                 0, Kvpf::kSPFrontCover, 0);
    const CSP_InsertElement insert("After", "SRA3", "White", "Recycled", "Off", "Millimeter", 3, 2, 0, 0, 0);
    // The element takes 2970 before 2100, yet the text puts 210.0 first, so the constructor's
    // order is the reverse of the written one.
    const CSP_ExceptionElement duplex("DuplexLongEdge", "SpecifySize", "White", "Plain", "Millimeter", 2970, 2100, 4,
                                      5, 0);
    // With duplex "None" the first part is left out together with its separator.
    const CSP_ExceptionElement simplex("None", "A4", "White", "Plain", "Millimeter", 0, 0, 4, 5, 0);
    EXPECT_EQ(cover.GetSettingsText(&data_), u"Outside; A4, Yellow, Custom Heavy");
    EXPECT_EQ(insert.GetSettingsText(&data_), u"Sheets: 3; SRA3, White, Recycled");
    EXPECT_EQ(duplex.GetSettingsText(&data_), u"Long Edge; 210.0 x 297.0 mm, White, Plain");
    EXPECT_EQ(simplex.GetSettingsText(&data_), u"A4, White, Plain");
}

TEST_F(SPTextsTest, ASheetFromTheInserterShowsTheInserterUnlessItIsHidden)
{
    // The "On" where the other elements have "Off" makes this a sheet from the inserter, whose
    // name then replaces size, colour and type.
    const CSP_CoverElement cover("FrontOnly", "A4", "White", "Plain", "Blank", "On", "Millimeter", 0, 0,
                                 Kvpf::kSPFrontCover, 0);
    EXPECT_EQ(cover.GetSettingsText(&data_), u"Blank; Inserter");
    // The same constant element gives another text after this change, so the text is worked out
    // from data_ at each call and not stored.
    data_.constraints.featureCodes["SPTray8Inserter"] = 9;
    EXPECT_EQ(cover.GetSettingsText(&data_), u"Blank; A4, White, Plain");
}

TEST_F(SPTextsTest, TabPaperEndsWithTheNumberInSequence)
{
    // The number comes from the current option, not from the element, which has no argument for
    // it.
    model_.options["NumberInSequence"] = "3";
    const CSP_InsertElement tab("After", "A4", "White", "Tab1", "Off", "Millimeter", 1, 2, 0, 0, 0);
    EXPECT_EQ(tab.GetSettingsText(&data_), u"Sheets: 1; A4, White, Tab Stock(3)");
}

}  // namespace
