// The booklet trim: the shown (trimmed) width and the stored trim are each
// other's image for one sheet, the long edge comes from the stored size
// while trimming is off and from the live paper otherwise, the texts format
// in the user's unit, and the trim box picks the booklet paper by country.
#include <gtest/gtest.h>

#include <string>

#include "ui/fixtures/controls_fixture.h"
#include "machine/machine.h"
#include "favorites/favoritenodes.h"
#include "pages/dialogs/trim.h"
#include "win/user.h"

namespace controlstest {
namespace {

std::string TrimNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class TrimTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        model_.options = {{"BookletTrim", "Off"},
                          {"TrimWidthLongEdgeSize", "4200"},
                          {"TrimWidth", "150"},
                          {"Units", "Millimeter"},
                          {"StandardPaperSize", "BookletOutputPaperSize"},
                          {"BookletOutputPaperSize", "A3"},
                          {"PaperSize", "Legal"}};
        model_.featureAttributes[{"TrimWidth", "*MinValue:"}] = {"0"};
        model_.featureAttributes[{"TrimWidth", "*MaxValue:"}] = {"300"};
        // Micrometres.
        model_.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
        model_.optionAttributes[{"PaperSize", "Legal", "PaperDimension"}] = {"215900", "355600"};
    }
};

TEST_F(TrimTest, TheFavoriteTreeShowsTheTrimmedWidthOfAStoredTrim)
{
    // A3 long edge 4200 with trimming off: a trim of 15.0 mm is a page of
    // 195.0 mm; other lengths show as stored.
    EXPECT_EQ(Kvpf::FavoriteLengthShown("TrimWidth", 150, &dataMgr_), 1950);
    EXPECT_EQ(Kvpf::FavoriteLengthShown("LeftRightShift", -25, &dataMgr_), -25);
    model_.options.erase("TrimWidthLongEdgeSize");
    EXPECT_EQ(Kvpf::FavoriteLengthShown("TrimWidth", 150, &dataMgr_), 0);
}

TEST_F(TrimTest, TheLongEdgeComesFromTheStoredSizeOrTheLivePaper)
{
    const struct {
        const char* trim;           // null: unreadable
        const char* storedEdge;     // null: unreadable
        const char* bookletPaper;   // the paper "StandardPaperSize" names
        std::int32_t value;
        std::int32_t expected;
    } cases[] = {
        {"Off", "4200", "A3", 150, 1950},
        {"Off", "4200", "A3", 1950, 150},  // its own inverse
        {"Off", "4201", "A3", 0, 2100},    // half truncated
        {"Off", nullptr, "A3", 150, 0},
        {nullptr, "4200", "A3", 150, 0},
        {"On", "9999", "A3", 150, 1950},   // the live A3, not the stored size
        {"On", "9999", "SameAsPaperSize", 0, 1778},
        {"On", "9999", "NoSuchPaper", 150, 0},
    };
    for (const auto& c : cases) {
        if (c.trim) model_.options["BookletTrim"] = c.trim; else model_.options.erase("BookletTrim");
        if (c.storedEdge) model_.options["TrimWidthLongEdgeSize"] = c.storedEdge;
        else model_.options.erase("TrimWidthLongEdgeSize");
        model_.options["BookletOutputPaperSize"] = c.bookletPaper;
        EXPECT_EQ(Kvpf::GetTrimWidthLimit(c.value, &dataMgr_), c.expected)
            << (c.trim ? c.trim : "-") << " " << (c.storedEdge ? c.storedEdge : "-") << " " << c.bookletPaper;
    }
}

TEST_F(TrimTest, TheBoxShowsTheTrimmedWidthAndStoresTheTrim)
{
    Kvpf::CDspInfo_TrimWidth info(&dataMgr_);
    ASSERT_TRUE(info.Initialize("TrimWidth"));
    EXPECT_TRUE(info.UpdateValue());
    EXPECT_EQ(info.GetNumber(), 1950);
    // "*MinValue:" 0 and "*MaxValue:" 300 bound the trimmed width to 1800..2100.
    EXPECT_EQ(info.GetMinValue(), 1800);
    EXPECT_EQ(info.GetMaxValue(), 2100);
    info.SetNumberValue(2000);
    EXPECT_TRUE(info.ApplyValue());
    EXPECT_EQ(model_.options["TrimWidth"], "100");
    // The same width again changes nothing.
    EXPECT_FALSE(info.ApplyValue());
}

TEST_F(TrimTest, TheTextsFormatInTheUsersUnit)
{
    dataMgr_.featureNames["InputRange"] = u"(%s - %s %s)";
    dataMgr_.featureNames["Units_Millimeter"] = u"mm";
    dataMgr_.featureNames["Units_Inches"] = u"in";
    dataMgr_.featureNames["TrimWidth"] = u"Trim: %1%2%3";
    dataMgr_.layout["TXT_D059_DisplayTrimWidth"] = LayoutNode("TrimWidth", 2);
    dataMgr_.layout["TXT_D014_TrimmingSize"] = LayoutNode("TrimWidth", 2);
    auto owner = MakeControlsOwner(1, 1);
    Kvpf::CStaticText_DisplayTrimWidth range(owner.get(), &dataMgr_, nullptr, "TXT_D059_DisplayTrimWidth", "", 0);
    Kvpf::CStaticText_TrimmingSize size(owner.get(), &dataMgr_, nullptr, "TXT_D014_TrimmingSize", "", 0);
    ASSERT_TRUE(range.Initialize(nullptr));
    ASSERT_TRUE(size.Initialize(nullptr));
    const struct {
        const char* units;
        char comma;
        const char* longEdge;
        const char* rangeText;
        const char* sizeText;
        bool libraryUnitTexts = false;  // the library names the units (13093, 13094)
    } cases[] = {
        {"Millimeter", '.', "4200", "(180.0 - 210.0 mm)", "Trim: 15.0mm"},
        {"Inches", '.', "4200", "(7.09 - 8.27 in)", "Trim: 0.59\""},
        {"Millimeter", ',', "4200", "(180,0 - 210,0 mm)", "Trim: 15,0mm"},
        // A sheet too short for the largest trim: the range loses the sign.
        {"Millimeter", '.', "200", "(20.0 - 10.0 mm)", "Trim: 15.0mm"},
        // The unit as the dialog's other unit texts name it.
        {"Inches", '.', "4200", "(7.09 - 8.27 in)", "Trim: 0.59 inch", true},
        {"Millimeter", '.', "4200", "(180.0 - 210.0 mm)", "Trim: 15.0 millimetres", true},
    };
    for (const auto& c : cases) {
        dataMgr_.strings.erase(13093);
        dataMgr_.strings.erase(13094);
        if (c.libraryUnitTexts) {
            dataMgr_.strings[13093] = u" millimetres";
            dataMgr_.strings[13094] = u" inch";
        }
        model_.options["Units"] = c.units;
        model_.options["DecimalComma"] = std::string(1, c.comma);
        model_.options["TrimWidthLongEdgeSize"] = c.longEdge;
        range.Refresh();
        size.Refresh();
        EXPECT_EQ(TrimNarrow(range.KeptText()), c.rangeText) << c.units << " " << c.longEdge;
        EXPECT_EQ(TrimNarrow(size.KeptText()), c.sizeText) << c.units << " " << c.longEdge;
    }
    // The trim text keeps a negative length's sign.
    dataMgr_.strings.erase(13093);
    dataMgr_.strings.erase(13094);
    model_.options["Units"] = "Millimeter";
    model_.options["DecimalComma"] = ".";
    model_.options["TrimWidth"] = "-40";
    size.Refresh();
    EXPECT_EQ(TrimNarrow(size.KeptText()), "Trim: -4.0mm");
    EXPECT_EQ(TrimNarrow(Kvpf::FormatTrimValue(-40, &dataMgr_)), "4.0");
}

TEST(TrimPaper, TheCountryChoosesTabloidOrA3)
{
    const struct {
        int country;
        const char* paper;
    } cases[] = {{1, "Tabloid"}, {2, "Tabloid"}, {52, "Tabloid"}, {55, "A3"},  {56, "Tabloid"}, {44, "A3"},
                 {500, "Tabloid"}, {593, "A3"}, {599, "Tabloid"}, {600, "A3"}, {0, "A3"}};
    for (const auto& c : cases)
        EXPECT_STREQ(Kvpf::GetBookletTrimPaperForCountry(c.country), c.paper) << c.country;
}

class TrimBoxTest : public TrimTest {
protected:
    void SetUp() override
    {
        TrimTest::SetUp();
        model_.options["PDLKind"] = "PS";
        model_.options["BookletOutputPaperSize"] = "Letter";
        model_.optionLists[{"BookletTrim", 0}] = {"Off", "On"};
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExW(0, u"Button", u"Trim", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 80, 20, dialog_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(1301)), nullptr, nullptr);
        dataMgr_.layout["CHK_D059_BookletTrim"] = LayoutNode("BookletTrim", 4, 1301);
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        TrimTest::TearDown();
    }
    // Checks the box and runs its command; the booklet paper afterwards.
    std::string CheckTrim(const char* paper, const char* country)
    {
        model_.options["PaperSize"] = paper;
        model_.options["BookletOutputPaperSize"] = "Letter";
        EXPECT_TRUE(machine::SetSetting("country", country));
        Kvpf::CCheckBox_TrimWidth box(owner_.get(), &dataMgr_, dialog_, "CHK_D059_BookletTrim", 0);
        box.Initialize(nullptr);
        box.Refresh();
        CheckDlgButton(dialog_, 1301, BST_CHECKED);
        Kvpf::CMsgInfo msg(WM_COMMAND, 1301, 0, dialog_);
        box.OnCommand(msg);
        EXPECT_EQ(model_.options["BookletTrim"], "On");
        return model_.options["BookletOutputPaperSize"];
    }
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
};

TEST_F(TrimBoxTest, CheckingTheTrimOnAnOddPaperChoosesTheBookletPaperByCountry)
{
    EXPECT_EQ(CheckTrim("Legal", "1"), "Tabloid");
    EXPECT_EQ(CheckTrim("Legal", "44"), "A3");
    // A standard booklet sheet keeps its booklet paper.
    EXPECT_EQ(CheckTrim("A4", "44"), "Letter");
}

}  // namespace
}  // namespace controlstest
