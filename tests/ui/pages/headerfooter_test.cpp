// The header/footer dialog: the font list (device fonts, then TrueType
// fonts, each last to first, without the "no substitute" entry), the
// standard face filling an empty font setting, the three columns of the
// printed items and the double-click that moves an item's printing on, the
// colour swatches and the bold/italic captions.
#include "pages/headerfooter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/dlgclasses/checks.h"
#include "controls/dlgclasses/combos.h"
#include "controls/dlgclasses/lists.h"
#include "cstrecords.h"
#include "ui/fixtures/controls_fixture.h"
#include "ui/fixtures/devicefont_printer.h"
#include "ui/fixtures/ui_host_fixture.h"
#include "win/commctrl.h"

namespace {

constexpr char16_t kHfNoSubstitute[] = u"(Download as soft font)";
constexpr char16_t kHfStandardFace[] = u"Standard Face";

// Wide settings are kept as narrow text (the tests use plain ASCII names).
class HfWideModel : public testsupport::MapDeviceModelMgr {
public:
    // Each unit is cut to its low byte, which keeps ASCII names intact and would garble others.
    // Passing the result to SetOptionA lets the tests compare options as narrow strings.
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override
    {
        std::string narrow;
        for (char16_t unit : option) narrow.push_back(static_cast<char>(unit));
        return SetOptionA(feature, narrow);
    }
};

class HeaderFooterDialogTest : public uitest::SamplePrinterUiTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because printer_ is inherited and its pointer is taken on
        // the next line.
        SamplePrinterUiTest::SetUp();
        model_.printer = printer_.get();
        model_.options["PluginType"] = "PScript";
        // This display name is the text the font list must leave out.
        dataMgr_.featureNames["DontSubstiture"] = kHfNoSubstitute;
        // The text of this string becomes the setting when HFFont is empty.
        dataMgr_.strings[20540] = kHfStandardFace;
        dataMgr_.layout["CMB_D056_HFFont"] = controlstest::LayoutNode("HFFont", 0, 0);
    }

    // The font combo's options, in list order, after its first refresh.
    std::vector<std::u16string> FontOptions(Kvpf::CComboBox_HFFont& combo)
    {
        // A non-fatal check, since ASSERT macros return without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(combo.Initialize(nullptr));
        combo.Refresh();
        std::vector<std::u16string> names;
        const Kvpf::CDspInfo* info = combo.GetDspInfo();
        for (DWORD i = 0; info != nullptr && i < info->GetOptionCount(); ++i) {
            // The font entries have no option keyword, only a display name, which is why a choice
            // writes the name itself into the setting.
            EXPECT_TRUE(info->GetOption(i).empty());
            names.push_back(info->GetOptionDisplayName(i));
        }
        return names;
    }

    // Declared before dataMgr_, which is given its address, so the model is built first and
    // destroyed last.
    HfWideModel model_;
    controlstest::ControlsDataMgr dataMgr_{&model_};
};

TEST_F(HeaderFooterDialogTest, FontListIsDeviceFontsThenTrueTypeFontsEachReversed)
{
    // The names are given in neither the expected order nor its reverse, so Zeta, Middle, Alpha
    // can only come from descending name order and not from turning this list round. The object is
    // named so that it lives until the list has been read.
    const uitest::DeviceFontPrinter printer(driverName_, {{u"Alpha", 0}, {u"Zeta", 0}, {u"Middle", 0}});
    // Empty is not the same as missing: without the setting, Initialize would return false.
    model_.options["HFFont"] = "";
    Kvpf::CComboBox_HFFont combo(nullptr, &dataMgr_, nullptr, "CMB_D056_HFFont");
    const std::vector<std::u16string> names = FontOptions(combo);
    // Five or more names leave at least two after the three device fonts, so the iterators below
    // are valid and the order check has something to compare.
    ASSERT_GT(names.size(), 4u);
    EXPECT_EQ(std::vector<std::u16string>(names.begin(), names.begin() + 3),
              (std::vector<std::u16string>{u"Zeta", u"Middle", u"Alpha"}));
    // The screen's TrueType fonts follow, last to first.
    const std::vector<std::u16string> trueType(names.begin() + 3, names.end());
    // Walking backwards must give ascending names, so the list itself descends; equal neighbours
    // are allowed.
    EXPECT_TRUE(std::is_sorted(trueType.rbegin(), trueType.rend()));
    EXPECT_EQ(std::count(names.begin(), names.end(), std::u16string(kHfNoSubstitute)), 0);
    // The empty setting became the standard face; no font has its name, so
    // the first entry shows.
    EXPECT_EQ(model_.options["HFFont"], "Standard Face");
    EXPECT_EQ(combo.GetDspInfo()->GetCurrentIndex(), 0u);
}

TEST_F(HeaderFooterDialogTest, TheSettingPicksItsFontExactlyAndAChoiceWritesTheName)
{
    // The list starts Zeta, Alpha, so the setting "Alpha" is expected at index 1.
    const uitest::DeviceFontPrinter printer(driverName_, {{u"Alpha", 0}, {u"Zeta", 0}});
    model_.options["HFFont"] = "Alpha";
    Kvpf::CComboBox_HFFont combo(nullptr, &dataMgr_, nullptr, "CMB_D056_HFFont");
    ASSERT_GT(FontOptions(combo).size(), 2u);
    Kvpf::CDspInfo* info = combo.GetDspInfo();
    EXPECT_EQ(info->GetCurrentIndex(), 1u);
    // A name that differs in case only is not the font: the first entry.
    model_.options["HFFont"] = "alpha";
    // The model was changed directly, so the display info has to read the setting again before its
    // index is checked.
    EXPECT_TRUE(info->UpdateValue());
    EXPECT_EQ(info->GetCurrentIndex(), 0u);
    // Entry 0 is already the one shown, as the fallback for the unmatched name, so choosing it
    // reports no change and leaves "alpha" in the setting.
    EXPECT_FALSE(info->SelectOption(nullptr, 0));
    EXPECT_EQ(model_.options["HFFont"], "alpha");
    EXPECT_TRUE(info->SelectOption(nullptr, 1));
    EXPECT_EQ(model_.options["HFFont"], "Alpha");
    // A position past the list names nothing.
    EXPECT_FALSE(info->SelectOption(nullptr, info->GetOptionCount()));
    EXPECT_EQ(model_.options["HFFont"], "Alpha");
}

TEST_F(HeaderFooterDialogTest, WithoutTheLayoutFeatureTheFontComboIsNotAvailable)
{
    model_.options.erase("HFFont");
    Kvpf::CComboBox_HFFont combo(nullptr, &dataMgr_, nullptr, "CMB_D056_HFFont");
    EXPECT_FALSE(combo.Initialize(nullptr));
    // It has its display info all the same, and keeps it.
    EXPECT_NE(combo.GetDspInfo(), nullptr);
    // The second call succeeds although the setting is still missing, so only the result of the
    // first call tells whether the feature is there.
    EXPECT_TRUE(combo.Initialize(nullptr));
}

// The printed-items list over two items with On/Off printing and six
// positions.
class PrintedItemsTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The option keywords are also parts of feature names: "Date" leads to HFDateToPrint and
        // HFDatePosition, which the loop below sets up for each item.
        AddPickOne("HFPrintedItems", u"Items", {{"UserName", u"User Name"}, {"Date", u"Date"}}, "UserName");
        for (const char* item : {"UserName", "Date"}) {
            const std::string name = item;
            // A third choice makes the double-click test tell a step through the list from a plain
            // On/Off toggle.
            AddPickOne("HF" + name + "ToPrint", u"Print", {{"Off", u"Off"}, {"On", u"On"}, {"Twice", u"Twice"}},
                       "Off");
            // "Nowhere" is a valid option that has no position string, for the case where the
            // third column stays blank.
            AddPickOne("HF" + name + "Position", u"Position",
                       {{"LeftTop", u"Top Left"}, {"RightBottom", u"Bottom Right"}, {"Nowhere", u"Nowhere"}},
                       "LeftTop");
        }
        // Each text carries its own id, so the third column reveals which string was looked up:
        // "place 20526" for RightBottom, "place 20521" for LeftTop.
        for (DWORD id = 20521; id <= 20526; ++id) dataMgr_.strings[id] = u"place " + ToText(id);
        dataMgr_.layout["LST_D056_HFPrintedItems"] = controlstest::LayoutNode("HFPrintedItems", 0, 0);
    }
    static std::u16string ToText(DWORD value)
    {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }
    std::unique_ptr<Kvpf::CListBox_HFPrintedItems> MakeList(Kvpf::CSystemUIInfo* owner)
    {
        auto list = std::make_unique<Kvpf::CListBox_HFPrintedItems>(owner, &dataMgr_, nullptr,
                                                                      "LST_D056_HFPrintedItems", 0);
        EXPECT_TRUE(list->Initialize(nullptr));
        list->Refresh();
        return list;
    }
    bool DoubleClick(Kvpf::CListBox_HFPrintedItems& list)
    {
        // The notification code travels in the high word of the first parameter. The message names
        // no item; the one acted on is the current option of HFPrintedItems, here UserName.
        Kvpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(0, LBN_DBLCLK), 0, nullptr);
        return list.OnCommand(msg) != 0;
    }
};

TEST_F(PrintedItemsTest, ThirdColumnShowsThePositionOnlyWhileTheItemIsPrinted)
{
    const struct {
        const char* printing;
        const char* position;
        std::u16string second;
        std::u16string third;
    } cases[] = {
        {"Off", "RightBottom", u"Off", u""},
        {"On", "RightBottom", u"On", u"place 20526"},
        {"Twice", "LeftTop", u"Twice", u"place 20521"},
        {"On", "Nowhere", u"On", u""},
    };
    // One list serves all cases without a refresh between them, so ItemTexts must read the
    // settings on each call.
    auto list = MakeList(nullptr);
    for (const auto& c : cases) {
        model_.options["HFDateToPrint"] = c.printing;
        model_.options["HFDatePosition"] = c.position;
        std::u16string name, second, third;
        // Index 1 is Date while the current item is UserName, so the texts must follow the index
        // and not the current item.
        list->ItemTexts(1, name, second, third);
        EXPECT_EQ(name, u"Date");
        EXPECT_EQ(second, c.second) << c.printing << " " << c.position;
        EXPECT_EQ(third, c.third) << c.printing << " " << c.position;
    }
    // The lookup is case-sensitive and gives 0 for a keyword it does not know.
    EXPECT_EQ(Kvpf::HeaderFooterPositionStringId("Top"), 20522u);
    EXPECT_EQ(Kvpf::HeaderFooterPositionStringId("top"), 0u);
}

TEST_F(PrintedItemsTest, DoubleClickMovesTheCurrentItemsPrintingOnAndWraps)
{
    auto list = MakeList(nullptr);
    std::vector<std::string> seen;
    // Printing starts at Off, so three clicks go through On and Twice and back to Off, and the
    // fourth shows that the cycle starts again.
    for (int click = 0; click < 4; ++click) {
        EXPECT_TRUE(DoubleClick(*list));
        seen.push_back(model_.options["HFUserNameToPrint"]);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"On", "Twice", "Off", "On"}));
    EXPECT_EQ(model_.options["HFDateToPrint"], "Off");
    // A choice the constraints rule out is passed over.
    dataMgr_.constraints.optionCodes["HFUserNameToPrint"] = {{"Twice", Kvpf::kCstActionDimOut}};
    // The four clicks left the setting at On; Twice is next but dimmed, so the step goes on to
    // Off.
    EXPECT_TRUE(DoubleClick(*list));
    EXPECT_EQ(model_.options["HFUserNameToPrint"], "Off");
}

TEST_F(PrintedItemsTest, DoubleClickChangesNothingWhenDisabledOrNotPermitted)
{
    {
        // This constrains the whole feature, not one choice as in the test above, and the click is
        // then reported as not handled. The code is cleared afterwards so that the second block
        // tests only the owner.
        dataMgr_.constraints.featureCodes["HFUserNameToPrint"] = Kvpf::kCstActionDimOut;
        auto list = MakeList(nullptr);
        EXPECT_FALSE(DoubleClick(*list));
        dataMgr_.constraints.featureCodes.clear();
    }
    {
        // Declared before the list, which is given its raw pointer, so the owner is destroyed
        // after it.
        auto owner = controlstest::MakeControlsOwner(1, 0);
        auto list = MakeList(owner.get());
        // Handled, but the user may not change settings here.
        EXPECT_TRUE(DoubleClick(*list));
    }
    EXPECT_EQ(model_.options["HFUserNameToPrint"], "Off");
    EXPECT_TRUE(dataMgr_.constrainedChanges.empty());
}

class HeaderFooterLookTest : public controlstest::ControlsTest {};

TEST_F(HeaderFooterLookTest, EachColourHasAnOutlinedSwatchAsHighAsTheText)
{
    // The order of these options fixes the indexes 0 to 2 that the cases pass to DrawItemIcons.
    AddPickOne("HFFontColor", u"Colour", {{"Blue", u"Blue"}, {"Green", u"Green"}, {"Gray", u"Gray"}}, "Blue");
    dataMgr_.layout["CMB_D056_HFFontColor"] = controlstest::LayoutNode("HFFontColor", 0, 0);
    Kvpf::CComboBox_HFFontColor combo(nullptr, &dataMgr_, nullptr, "CMB_D056_HFFontColor");
    ASSERT_TRUE(combo.Initialize(nullptr));
    combo.Refresh();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC because a new memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 40);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
    // The swatch is expected to be a square with the text height of the DC's current font as its
    // side.
    const int side = metrics.tmHeight;
    // The lower bound keeps the centre pixel clear of the outline, and the upper one keeps the
    // swatch shorter than the 40-pixel item.
    ASSERT_GT(side, 4);
    ASSERT_LT(side, 40);
    const struct {
        DWORD option;
        // A COLORREF holds blue in its high byte and red in its low one: 0xCC6633 is red 0x33,
        // green 0x66, blue 0xCC. Gray is expected as plain black, the same as the outline.
        COLORREF fill;
    } cases[] = {{0, 0xCC6633}, {1, 0x658963}, {2, 0x000000}};
    for (const auto& c : cases) {
        RECT all{0, 0, 60, 40};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        // The bitmap is painted white for each case, so pixels left by the previous swatch cannot
        // satisfy the checks.
        FillRect(dc, &all, white);
        DeleteObject(white);
        DRAWITEMSTRUCT item{};
        item.hDC = dc;
        item.rcItem = {0, 0, 60, 40};
        combo.DrawItemIcons(item, c.option);
        const int top = (40 - side) / 2;
        // With a text height of 16, top is 12: the fill is read at (8,20), the outline at (0,20)
        // and (8,12), and the untouched background at (8,11) and (17,20).
        EXPECT_EQ(GetPixel(dc, side / 2, top + side / 2), c.fill) << c.option;
        EXPECT_EQ(GetPixel(dc, 0, top + side / 2), RGB(0, 0, 0)) << c.option;
        EXPECT_EQ(GetPixel(dc, side / 2, top), RGB(0, 0, 0)) << c.option;
        // Nothing above the swatch or right of it.
        EXPECT_EQ(GetPixel(dc, side / 2, top - 1), RGB(255, 255, 255)) << c.option;
        EXPECT_EQ(GetPixel(dc, side + 1, top + side / 2), RGB(255, 255, 255)) << c.option;
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(HeaderFooterLookTest, BoldAndItalicCaptionsAreShownInTheirOwnStyle)
{
    dataMgr_.strings[20555] = u"Caption Face";
    const struct {
        const char* entry;
        const char* feature;
        // Only the italic flag differs between the two boxes; both captions are expected with
        // weight 700.
        BYTE italic;
    } cases[] = {{"CHK_D056_HFFontBold", "HFFontBold", 0}, {"CHK_D056_HFFontItalic", "HFFontItalic", 1}};
    for (const auto& c : cases) {
        AddPickOne(c.feature, u"Style", {{"Off", u"Off"}, {"On", u"On"}}, "Off");
        dataMgr_.layout[c.entry] = controlstest::LayoutNode(c.feature, 0, 0);
        Kvpf::CCheckBox_HFFontBoldItalic box(nullptr, &dataMgr_, nullptr, c.entry, 0);
        ASSERT_TRUE(box.Initialize(nullptr));
        // Initialize does not make the font; it exists only after the first EndUpdate.
        EXPECT_EQ(box.GetCaptionFont(), nullptr);
        box.EndUpdate();
        HGDIOBJ font = box.GetCaptionFont();
        ASSERT_NE(font, nullptr) << c.entry;
        LOGFONTW shown{};
        // GetObjectW returns the number of bytes it stored, so an equal size means the whole
        // structure was filled.
        ASSERT_EQ(GetObjectW(font, sizeof shown, &shown), static_cast<int>(sizeof shown));
        HDC screen = GetDC(nullptr);
        // Ten points in pixels of the screen: at 96 dots per inch, 96 * 10 / 72 rounds to 13,
        // giving -13. The minus sign asks for character height instead of cell height.
        EXPECT_EQ(shown.lfHeight, -MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 10, 72)) << c.entry;
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(shown.lfWeight, 700) << c.entry;
        EXPECT_EQ(shown.lfItalic, c.italic) << c.entry;
        EXPECT_EQ(std::u16string(shown.lfFaceName), u"Caption Face") << c.entry;
        // Built once for the control's life.
        box.EndUpdate();
        EXPECT_EQ(box.GetCaptionFont(), font) << c.entry;
    }
}

}  // namespace
