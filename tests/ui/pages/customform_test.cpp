// The custom paper form dialog's arithmetic and rules: the preview's aspect
// search and outline, the PostScript size limits, the numbers of the range
// text, the form-name rules and the list's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/customform.h"
#include "pages/customformpreview.h"
#include "pages/customformsize.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

using Kvpf::CBitmapCtrl_CustomFormPreview;

TEST(CustomFormPreview, ThePictureTakesTheFirstFittingCandidateOfTheLargestFormsAspect)
{
    const struct {
        RECT client;
        double maxWidth;
        double maxLength;
        SIZE expected;
    } cases[] = {
        // Narrower at 68 (mismatch 120 at 69, 360 at 68); taller gives 146,
        // which does not fit.
        {{0, 0, 100, 100}, 3300, 4800, {68, 100}},
        // A picture of exactly the aspect keeps its size; one that a step
        // brings to it exactly takes that size.
        {{0, 0, 33, 48}, 3300, 4800, {33, 48}},
        {{0, 0, 34, 48}, 3300, 4800, {33, 48}},
        // A banner more than twice as long as wide: each pixel of width
        // changes the mismatch by 1200, more than twice the width's limit
        // of 320, and the nearest width is still taken.
        {{0, 0, 90, 104}, 3200, 12000, {27, 104}},
        {{0, 0, 90, 105}, 3200, 12000, {28, 105}},
        // Without largest sizes the picture keeps its size.
        {{0, 0, 100, 100}, 0, 4800, {100, 100}},
    };
    for (const auto& c : cases) {
        const SIZE size = CBitmapCtrl_CustomFormPreview::FitToAspect(c.client, c.maxWidth, c.maxLength);
        EXPECT_EQ(size.cx, c.expected.cx) << c.maxWidth << " " << c.client.right;
        EXPECT_EQ(size.cy, c.expected.cy) << c.maxWidth << " " << c.client.right;
    }
}

TEST(CustomFormPreview, TheOutlineIsScaledInsideAReferenceBoxThatAlwaysHoldsTheForm)
{
    const struct {
        double width, length, maxWidth, maxLength;
        bool drawn;
        LONG right, bottom;
    } cases[] = {
        {2100, 2970, 3300, 4800, true, 43, 61},
        // A form of the largest size lies in a box 1.1 times larger.
        {3300, 4800, 3300, 4800, true, 62, 90},
        // A missing or zero largest size would never let the box grow past
        // the form: nothing is drawn and painting ends.
        {2100, 2970, 0, 4800, false, 0, 0},
        {2100, 2970, 3300, -1, false, 0, 0},
    };
    for (const auto& c : cases) {
        RECT outline{};
        EXPECT_EQ(CBitmapCtrl_CustomFormPreview::OutlineRect(c.width, c.length, c.maxWidth, c.maxLength, 100, outline),
                  c.drawn);
        if (!c.drawn) continue;
        EXPECT_EQ(outline.right, c.right) << c.width;
        EXPECT_EQ(outline.bottom, c.bottom) << c.width;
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
