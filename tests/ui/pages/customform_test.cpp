// The custom paper form dialog's arithmetic and rules: the preview's sheet,
// the PostScript size limits, the numbers of the range text, the form-name
// rules and the list's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/customform.h"
#include "pages/customformpreview.h"
#include "pages/customformsize.h"
#include "routines/queryroutines.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

using Kvpf::CBitmapCtrl_CustomFormPreview;

TEST(CustomFormPreview, TheSheetTakesTheFormsShapeAsLargeAsThePictureHoldsCentred)
{
    const struct {
        const char* name;
        double width, length;
        int clientWidth, clientHeight;
        bool drawn;
        RECT sheet;
    } cases[] = {
        // An upright form fills the height (less a pixel's margin and the
        // shadow's two), centred across.
        {"A4 in a wide box", 2100, 2970, 90, 105, true, {8, 1, 79, 102}},
        // A form as long as the device takes is a narrow strip; a lying one
        // fills the width.
        {"banner", 3200, 12000, 90, 105, true, {30, 1, 57, 102}},
        {"lying form", 2970, 2100, 90, 105, true, {1, 21, 87, 82}},
        // A square form in a square box fills it.
        {"square", 1000, 1000, 50, 50, true, {1, 1, 47, 47}},
        // Without a size, or without room, nothing is drawn.
        {"no width", 0, 2970, 90, 105, false, {}},
        {"negative length", 2100, -1, 90, 105, false, {}},
        {"no room", 2100, 2970, 4, 4, false, {}},
    };
    for (const auto& c : cases) {
        RECT sheet{};
        ASSERT_EQ(CBitmapCtrl_CustomFormPreview::SheetRect(c.width, c.length, c.clientWidth, c.clientHeight, sheet),
                  c.drawn)
            << c.name;
        if (!c.drawn) continue;
        EXPECT_EQ(sheet.left, c.sheet.left) << c.name;
        EXPECT_EQ(sheet.top, c.sheet.top) << c.name;
        EXPECT_EQ(sheet.right, c.sheet.right) << c.name;
        EXPECT_EQ(sheet.bottom, c.sheet.bottom) << c.name;
        // Inside the picture with its shadow.
        EXPECT_GE(sheet.left, 1) << c.name;
        EXPECT_LE(sheet.right + 2, c.clientWidth) << c.name;
        EXPECT_LE(sheet.bottom + 2, c.clientHeight) << c.name;
    }
}

TEST(CustomFormSizes, PostScriptLimitsStayInsideThePrintersRange)
{
    EXPECT_EQ(Kvpf::LowerLimitFromMicrometres(98072), 981);
    EXPECT_EQ(Kvpf::LowerLimitFromMicrometres(98000), 980);
    EXPECT_EQ(Kvpf::UpperLimitFromMicrometres(319969), 3199);
}

TEST(CustomFormNames, EmptyLeadingSpaceAndBackslashNamesAreRefused)
{
    const struct {
        const char16_t* name;
        bool valid;
    } cases[] = {{u"Label", true}, {u"in middle", true}, {u"", false}, {u" lead", false},
                 {u"\\lead", false}, {u"a\\b", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Kvpf::CEditBox_CustomFormName::IsValidFormName(c.name), c.valid) << c.valid;
}

TEST(CustomFormList, ColumnsAndSizeTextsFollowTheClientWidthAndTheLastParenthesis)
{
    int widths[3] = {};
    Kvpf::CListView_FormList::ColumnWidths(405, widths);
    EXPECT_EQ(widths[0], 40);
    EXPECT_EQ(widths[1], 202);
    EXPECT_EQ(widths[2], 162);
    EXPECT_EQ(Kvpf::CListView_FormList::SizeColumnText(u"Card (a) (100 x 150 mm)"), u"100 x 150 mm");
    EXPECT_EQ(Kvpf::CListView_FormList::SizeColumnText(u"no size"), u"no size");
}

class CustomFormTextTest : public ControlsTest {};

TEST_F(CustomFormTextTest, ScaledNumbersUseTheTemplateAndTheSeparator)
{
    dataMgr_.strings[50128] = u"%1.%2";
    const struct {
        std::int32_t value;
        std::uint32_t divisor;
        const char16_t* separator;
        const char16_t* text;
    } cases[] = {{2100, 10, u".", u"210.0"}, {827, 100, u",", u"8,27"}, {1205, 100, u".", u"12.05"},
                 {595, 0, u".", u"595"}};
    for (const auto& c : cases)
        EXPECT_EQ(Kvpf::FormatScaledNumber(dataMgr_, c.value, c.divisor, c.separator), c.text) << c.value;
}

TEST_F(CustomFormTextTest, ARecordFromTheSettingsIsTheWholeSheetInTheChosenTable)
{
    model_.options["CustomFormWidth"] = "1000";
    model_.options["CustomFormLength"] = "1500";
    model_.options["CustomFormName"] = "Label";
    for (const char* shared : {"On", "Off"}) {
        model_.options["ShareCustomForm"] = shared;
        const Kvpf::FormRecord record = Kvpf::BuildRecordFromSettings(dataMgr_);
        EXPECT_EQ(record.width, 100000);
        EXPECT_EQ(record.length, 150000);
        EXPECT_EQ(record.imageableRight, 100000);
        EXPECT_EQ(record.imageableTop, 150000);
        EXPECT_EQ(record.kind, std::string(shared) == "On" ? Kvpf::kFormCommon : Kvpf::kFormLocal);
        EXPECT_EQ(record.formName, u"Label");
    }
}

}  // namespace
}  // namespace controlstest
