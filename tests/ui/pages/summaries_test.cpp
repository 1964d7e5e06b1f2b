// The paper and finishing summaries: which lines they show for the job's
// paper, trays, covers, separators and finishing, how each line is worded
// (labels without access keys, tray paper from the device, tab numbers), and
// when they open their menu on the focus.
#include "pages/summaries.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui/fixtures/controls_fixture.h"
#include "win/window.h"

namespace {

using Settings = std::map<std::string, std::string>;

// Builds the paper and finishing summaries from settings in memory and compares the whole text,
// line breaks included. SetUp describes the features, labels, strings and tray contents once and
// keeps a copy of the settings. Each case restores a copy, applies its few changes, builds a new
// box and calls BuildSummary without a window. The text then passes through SummaryNarrow, which
// turns it into plain characters that can be compared and printed. Separate tests ask a box for
// the paper in a tray and for the menu it opens.
std::string SummaryNarrow(const std::u16string& text)
{
    std::string out;
    // A carriage return becomes "|" and a line feed "/", so a complete line break reads "|/" and a
    // missing half of it is noticed. Other characters are cut to one byte, so expected texts have
    // to stay within ASCII.
    for (char16_t c : text) out.push_back(c == u'\r' ? '|' : c == u'\n' ? '/' : static_cast<char>(c));
    return out;
}

class SummariesTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The access key mark in the label must not reach the summary: "Paper &Size" is expected
        // as "Paper Size". The same holds for the other paper labels here.
        AddPickOne("PaperSize", u"Paper &Size", {{"A4", u"A4 (210 x 297 mm)"}, {"A3", u"A3 (297 x 420 mm)"},
                                                  {"Postcard", u"Postcard"}}, "A4");
        // The order of the options matters, since trays are told apart by their place behind the
        // two automatic entries.
        AddPickOne("InputBin", u"Paper &Source",
                   {{"Auto", u"Auto Select"}, {"Auto_Type_Color", u"Auto (Type and Colour)"}, {"Tray1", u"Tray 1"},
                    {"Tray2", u"Tray 2"}, {"Tray3", u"Tray 3"}, {"Tray4", u"Tray 4"}, {"Bypass", u"Bypass Tray"},
                    {"Interposer", u"Interposer"}},
                   "Tray2");
        AddPickOne("PaperType", u"Paper &Type", {{"Plain", u"Plain"}, {"Tab1", u"Tab Stock 1 (Pre-cut)"},
                                                  {"Thick", u"Thick (106-163 g/m2)"}}, "Plain");
        // "Tab1" is worded differently here than under "PaperType", so the text shows which
        // feature was read. The bypass tray uses "Tab Stock 1 (Pre-cut)" under PostScript and "Tab
        // Stock 1" under "PLW", while the back cover uses the latter even under PostScript.
        AddPickOne("BypassPaperType", u"Bypass Type", {{"Plain", u"Plain"}, {"Tab1", u"Tab Stock 1"}}, "Tab1");
        AddPickOne("OHPPaperType", u"Transparency Type", {{"Plain", u"Plain Backing"}}, "Plain");
        AddPickOne("PaperColor", u"Paper &Colour", {{"White", u"White"}, {"Blue", u"Blue"}}, "White");
        for (const char* tray : {"FrontCoverTray", "BackCoverTray", "SeparatorTray", "OHPPaperTray"})
            AddPickOne(tray, u"Tray", {{"Auto", u"Auto"}, {"Tray3", u"Tray 3"}, {"Bypass", u"Bypass Tray"},
                                       {"Interposer", u"Interposer"}}, "Tray3");
        AddPickOne("InterposerPaperType", u"Interposer Paper", {{"TabStock", u"Tab Stock"}, {"Plain", u"Plain"}},
                   "Plain");
        // The left bracket brings its own leading space, which gives "Tray 2 (A4" with no space
        // added elsewhere.
        dataMgr_.featureNames["Parentheses_Left"] = u" (";
        dataMgr_.featureNames["Parentheses_Right"] = u")";
        // Taking the access key out of "Transparency (&O)" leaves the space in front of the
        // bracket. This is why the expected line reads "Transparency : ".
        dataMgr_.strings = {{3038, u"Mi&xed Sizes"}, {3039, u"Paper &Tray"},       {3040, u"Front Cover"},
                            {3041, u"Back Cover"},   {3042, u"Separators"},         {3043, u"Transparency (&O)"},
                            {3044, u"Auto-select"},  {35091, u"()"},                {35092, u"()"}};
        // An ordinary job from tray 2 with covers, separators and mixed sizes off. Trays 2 and 3
        // hold different paper, so a line that reads the wrong tray shows the wrong size, colour
        // or type. "NumberInSequence" supplies the "(3)" behind tab stock.
        Settings base = {{"JobType", "Normal"},          {"EnableMixSizePrint", "False"},
                         {"pfsst_DeviceType", "Printer"}, {"PDLKind", "PS"},
                         {"AddFrontCover", "Off"},       {"AddBackCover", "Off"},
                         {"InsertSeparators", "Off"},    {"SeparatorOptions", "None"},
                         {"NumberInSequence", "3"},      {"pfsst_FeatureSet", "KV"},
                         {"GetTrayInfomation", "On"},    {"PaperSize_Tray2", "A4"},
                         {"PaperColor_Tray2", "White"},  {"PaperType_Tray2", "Plain"},
                         {"PaperSize_Tray3", "A3"},      {"PaperColor_Tray3", "Blue"},
                         {"PaperType_Tray3", "Thick"}};
        for (const auto& [feature, value] : base) model_.options[feature] = value;
        dataMgr_.layout["EDT_T003_PaperSummary"] = controlstest::LayoutNode("", 0, 0);
        dataMgr_.layout["EDT_T003_FinishingSummary"] = controlstest::LayoutNode("", 0, 0);
        // Taken last, so that it holds the defaults of the features as well as the base settings.
        saved_ = model_.options;
    }

    std::string PaperSummary(const Settings& changes)
    {
        // Starts from the saved settings each time, so changes from one case never reach the next.
        model_.options = saved_;
        for (const auto& [feature, value] : changes) {
            // "-" stands for a setting that cannot be read and removes it. An empty value would be
            // a different case, a setting that is present.
            if (value == "-")
                model_.options.erase(feature);
            else
                model_.options[feature] = value;
        }
        Kvpf::CEditBox_PaperSummary box(nullptr, &dataMgr_, nullptr, "EDT_T003_PaperSummary");
        return SummaryNarrow(box.BuildSummary());
    }

    Settings saved_;
};

// Choosing a tray replaces the colour line with a tray line, while "Auto" shows colour and type
// and no tray. Tray paper is given in brackets, as in "Tray 2 (A4, White, Plain)". With mixed
// sizes A4 is paired with A3, but a postcard has no partner and its line stays with nothing after
// the colon. A fax job keeps the size line alone, even with a cover and mixed sizes on.
TEST_F(SummariesTest, PaperSummaryLinesFollowTrayCoversAndSeparators)
{
    const struct {
        Settings settings;
        const char* text;
    } cases[] = {
        {{}, "A4 (210 x 297 mm)|/Paper Type: Plain|/Paper Tray: Tray 2 (A4, White, Plain)"},
        {{{"pfsst_DeviceType", "MFP"}}, "A4 (210 x 297 mm)|/Paper Tray: Tray 2 (A4, White, Plain)"},
        // Without device communication the tray paper is not told.
        {{{"GetTrayInfomation", "Off"}}, "A4 (210 x 297 mm)|/Paper Type: Plain|/Paper Tray: Tray 2"},
        {{{"InputBin", "Auto"}}, "A4 (210 x 297 mm)|/Paper Colour: White|/Paper Type: Plain"},
        {{{"InputBin", "Bypass"}, {"PaperType", "Tab1"}},
         "A4 (210 x 297 mm)|/Bypass Tray, Tab Stock 1 (Pre-cut) (3)"},
        {{{"InputBin", "Bypass"}, {"PDLKind", "PLW"}}, "A4 (210 x 297 mm)|/Bypass Tray, Tab Stock 1 (3)"},
        {{{"EnableMixSizePrint", "True"}, {"InputBin", "Auto"}},
         "A4 (210 x 297 mm)|/Mixed Sizes: A3 (297 x 420 mm)|/Paper Colour: White|/Paper Type: Plain"},
        {{{"EnableMixSizePrint", "True"}, {"PaperSize", "Postcard"}, {"InputBin", "Auto"}},
         "Postcard|/Mixed Sizes: |/Paper Colour: White|/Paper Type: Plain"},
        {{{"AddFrontCover", "On"}, {"AddBackCover", "On"}, {"BackCoverTray", "Bypass"}, {"InputBin", "Auto"}},
         "A4 (210 x 297 mm)|/Paper Colour: White|/Paper Type: Plain|/Front Cover: Tray 3 (A3, Blue, Thick)"
         "|/Back Cover: Bypass Tray, Tab Stock 1 (3)"},
        {{{"InsertSeparators", "On"}, {"SeparatorTray", "Interposer"}, {"InputBin", "Auto"}},
         "A4 (210 x 297 mm)|/Paper Colour: White|/Paper Type: Plain|/Separators: Interposer"},
        {{{"InsertSeparators", "On"}, {"SeparatorTray", "Interposer"}, {"InterposerPaperType", "TabStock"},
          {"InputBin", "Auto"}},
         "A4 (210 x 297 mm)|/Paper Colour: White|/Paper Type: Plain|/Separators: Interposer, Tab Stock"},
        // A cover whose switch cannot be read is left out.
        {{{"AddFrontCover", "-"}, {"InputBin", "Auto"}}, "A4 (210 x 297 mm)|/Paper Colour: White|/Paper Type: Plain"},
        {{{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Auto"}, {"InputBin", "Auto"}},
         "A4 (210 x 297 mm)|/Paper Colour: White|/Paper Type: Plain|/Transparency : Auto-select"},
        {{{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Bypass"}, {"InputBin", "Auto"}},
         "A4 (210 x 297 mm)|/Paper Colour: White|/Paper Type: Plain|/Transparency : Bypass Tray, Plain Backing"},
        {{{"JobType", "Fax"}, {"AddFrontCover", "On"}, {"EnableMixSizePrint", "True"}}, "A4 (210 x 297 mm)"},
    };
    for (const auto& c : cases) {
        // The cases leave out the label that all of them share, and it is put in front here.
        const std::string text = PaperSummary(c.settings);
        // The first line is the paper size with its label.
        EXPECT_EQ(text, std::string("Paper Size: ") + c.text);
    }
}

TEST_F(SummariesTest, AutoTypeColourDoesNotCountAsATray)
{
    // Tray 1 is the first tray after both automatic entries.
    model_.options["InputBin"] = "Tray1";
    model_.options["PaperSize_Tray1"] = "A3";
    model_.options["PaperColor_Tray1"] = "Blue";
    // "Custom1" is not among the paper types, so its wording has to come from
    // "Custom1_CustomName". That name is shown whole, with the brackets the user typed, whereas
    // "Thick (106-163 g/m2)" appears as "Thick" in a tray line.
    model_.options["PaperType_Tray1"] = "Custom1";
    model_.options["Custom1_CustomName"] = "Letterhead (ours)";
    Kvpf::CEditBox_PaperSummary box(nullptr, &dataMgr_, nullptr, "EDT_T003_PaperSummary");
    std::u16string info;
    ASSERT_TRUE(box.GetTrayPaperInfo("Tray1", info));
    EXPECT_EQ(SummaryNarrow(info), "A3, Blue, Letterhead (ours)");
    // A name that is no option of the paper source gives false instead of an empty description.
    EXPECT_FALSE(box.GetTrayPaperInfo("Nowhere", info));
}

// One staple takes its position from "1Staple" and two staples from "2Staple". Punching together
// with two staples shows the edge under each of them. A position needs mixed sizes to be readable
// and off; otherwise the line ends without its colon, as in "1 Staple". An unreadable finishing
// feature drops its own line and leaves the others.
TEST_F(SummariesTest, FinishingSummaryLines)
{
    AddPickOne("StapleInMenu", u"Staple", {{"Off", u"Off"}, {"Staple1", u"1 Staple"}, {"Staple2", u"2 Staples"},
                                           {"Staple4", u"4 Staples"}}, "Off");
    AddPickOne("1Staple", u"Position", {{"P_TL_L_TL", u"Top &Left"}}, "P_TL_L_TL");
    AddPickOne("2Staple", u"Edge", {{"P_L_L_T", u"Left Edge"}}, "P_L_L_T");
    AddPickOne("PunchHoleInMenu", u"Punch", {{"None", u"None"}, {"Punch", u"&Punch"}}, "None");
    // The line for a fold is a title and the option's label. The titles come from the feature
    // names set below: "BiFoldMutiple" uses "BiFoldMultipleTitle", while "Odd" uses its own
    // keyword and gives "Other Fold: Odd".
    AddPickOne("FoldingType", u"Fold", {{"Off", u"Off"}, {"BiFoldMutiple", u"Multiple &Sheets"}, {"Odd", u"Odd"}},
               "Off");
    // The binding side is added to the half-sheet line only while mixed sizes are off.
    AddPickOne("ZFoldHalfSheet", u"Z-Fold &Half Sheet", {{"Off", u"Off"}, {"On", u"On"}}, "Off");
    AddPickOne("ZFoldHalfSheetOrientation", u"Side", {{"LeftBind", u"&Left Binding"}}, "LeftBind");
    AddPickOne("Collate", u"Collate", {{"On", u"Collated"}, {"Off", u"Uncollated"}}, "On");
    dataMgr_.featureNames["BiFoldMultipleTitle"] = u"Bi-Fold";
    dataMgr_.featureNames["Odd"] = u"Other Fold";
    const struct {
        Settings settings;
        const char* text;
    } cases[] = {
        {{}, "Collated"},
        {{{"JobType", "Fax"}, {"StapleInMenu", "Staple1"}}, ""},
        {{{"StapleInMenu", "Staple1"}}, "1 Staple:|/Top Left|/Collated"},
        {{{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}}, "1 Staple|/Collated"},
        // Mixed sizes that cannot be read hide the positions.
        {{{"StapleInMenu", "Staple4"}, {"EnableMixSizePrint", "-"}}, "4 Staples|/Collated"},
        {{{"StapleInMenu", "Staple2"}, {"PunchHoleInMenu", "Punch"}},
         "2 Staples:|/Left Edge|/&Punch:|/Left Edge|/Collated"},
        {{{"FoldingType", "BiFoldMutiple"}}, "Bi-Fold: Multiple Sheets|/Collated"},
        {{{"FoldingType", "Odd"}}, "Other Fold: Odd|/Collated"},
        {{{"ZFoldHalfSheet", "On"}}, "Z-Fold Half Sheet: Left Binding|/Collated"},
        {{{"ZFoldHalfSheet", "On"}, {"EnableMixSizePrint", "True"}, {"Collate", "Off"}},
         "Z-Fold Half Sheet|/Uncollated"},
        {{{"StapleInMenu", "-"}, {"PunchHoleInMenu", "-"}, {"FoldingType", "-"}, {"ZFoldHalfSheet", "-"}},
         "Collated"},
    };
    // A copy of its own is needed, because saved_ was taken in SetUp, before the finishing
    // features were added.
    const Settings saved = model_.options;
    for (const auto& c : cases) {
        model_.options = saved;
        for (const auto& [feature, value] : c.settings) {
            if (value == "-")
                model_.options.erase(feature);
            else
                model_.options[feature] = value;
        }
        // Built after the settings of the case are in place, so nothing from an earlier box can
        // influence the text.
        Kvpf::CEditBox_FinishingSummary box(nullptr, &dataMgr_, nullptr, "EDT_T003_FinishingSummary");
        EXPECT_EQ(SummaryNarrow(box.BuildSummary()), c.text);
    }
}

// The name of the box decides: the two "T003" boxes name their menus, and the "D007" box shows the
// same summary but answers an empty name.
TEST_F(SummariesTest, OnlyTheTabsBoxesOpenAMenuWhileTheirButtonIsEnabled)
{
    // Only the paper button gets a layout entry. The finishing box is asked without one for its
    // button and must still name its menu.
    dataMgr_.layout["BTN_T003_SelectPaper"] = controlstest::LayoutNode("", 0, 0);
    Kvpf::CEditBox_PaperSummary tab(nullptr, &dataMgr_, nullptr, "EDT_T003_PaperSummary");
    Kvpf::CEditBox_PaperSummary dialog(nullptr, &dataMgr_, nullptr, "EDT_D007_PaperSummary");
    Kvpf::CEditBox_FinishingSummary finishing(nullptr, &dataMgr_, nullptr, "EDT_T003_FinishingSummary");
    // A button the layout does not place counts as enabled.
    EXPECT_EQ(tab.GetSummaryMenuName(), "MN_SelectPaper");
    EXPECT_EQ(dialog.GetSummaryMenuName(), "");
    EXPECT_EQ(finishing.GetSummaryMenuName(), "MN_SelectFinishing");
}

}  // namespace
