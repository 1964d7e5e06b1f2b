// The zoom text: the fixed text under N-up or booklet printing, the
// detailed text of PLW (shortened paper names, the joint, the percentage
// through a resource format cut to its nine characters) and when its tool
// tip is on; the paper-size combo box's custom-size caption.
#include "pages/zoomtext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui/fixtures/controls_fixture.h"

namespace {

// Builds zoom-text controls and the paper-size display info over a prepared model and compares the
// texts they produce. The zoom tests keep a base set of options in saved_ and apply each case's
// changes to a fresh copy, so no case sees another's settings. The tool-tip and combo-box tests
// set the model directly instead. Texts are narrowed character by character, which suits the ASCII
// names used here.
std::string ZoomNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class ZoomTextTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        AddPickOne("PaperSize", u"Paper Size", {{"A3", u"A3  (297 x 420 mm)"}, {"Odd", u"Odd Size"}}, "A3");
        AddPickOne("OutputPaperSize", u"Output Size",
                   {{"SameAsPaperSize", u"Same as Paper Size"}, {"A4", u"A4 (210 x 297 mm)"}}, "A4");
        // Filled with 150, the third string would read "(150% zoom)". Its first nine characters
        // are "(150% zoo", which is why the expected texts below break off there.
        dataMgr_.strings = {{13500, u" -> "}, {13501, u"N-up"}, {13502, u"(%d%% zoom)"}};
        saved_ = {{"PDLKind", "PLW"},     {"MultipleUp", "None"}, {"PageLayout", "Normal"},
                  {"FitToNewPage", "On"}, {"ApplicationZoom", "On"}, {"SpecifyZoomValue", "150"},
                  {"PaperSize", "A3"},    {"OutputPaperSize", "A4"}};
    }

    // Starts from saved_ each time, then applies the changes. The value "-" removes a feature, so
    // an unreadable setting can be told from an empty one. The control is built only afterwards,
    // from the finished options.
    std::string Zoom(const std::map<std::string, std::string>& changes, const char* name = "TXT_D007_ZoomInfo")
    {
        model_.options = saved_;
        for (const auto& [feature, value] : changes) {
            if (value == "-")
                model_.options.erase(feature);
            else
                model_.options[feature] = value;
        }
        Kvpf::CStaticText_ZoomInfo_AdvancePaperSelection text(nullptr, &dataMgr_, nullptr, name, "DLG_D007", 0);
        return ZoomNarrow(text.BuildZoomText());
    }

    std::map<std::string, std::string> saved_;
};

TEST_F(ZoomTextTest, TextsForTheLanguageAndTheLayout)
{
    // Under PLW the paper names come first, joined by " -> " unless the output size is the same as
    // the paper size, and N-up or booklet replaces just the percentage. Under PS the fixed N-up
    // text stands alone.
    const struct {
        std::map<std::string, std::string> settings;
        const char* text;
    } cases[] = {
        {{}, "A3 -> A4(150% zoo"},
        {{{"OutputPaperSize", "SameAsPaperSize"}}, "A3(150% zoo"},
        {{{"PaperSize", "Odd"}, {"OutputPaperSize", "SameAsPaperSize"}}, "Odd Size(150% zoo"},
        {{{"MultipleUp", "2Up"}}, "A3 -> A4N-up"},
        {{{"PageLayout", "Booklet"}}, "A3 -> A4N-up"},
        // A zoom that cannot be read ends the text after the names.
        {{{"SpecifyZoomValue", "-"}}, "A3 -> A4"},
        {{{"OutputPaperSize", "-"}}, ""},
        {{{"PDLKind", "PS"}, {"MultipleUp", "4Up"}}, "N-up"},
        {{{"PDLKind", "PS"}, {"PaperSize", "-"}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Zoom(c.settings), c.text);
}

TEST_F(ZoomTextTest, ThePercentFormatCannotReadOrWriteBeyondItsNineCharacters)
{
    // Just one argument is supplied: the first %s takes "150", the later %s and %d conversions are
    // empty, and %n stays as plain text, giving "150%n".
    dataMgr_.strings[13502] = u"%s%s%d%n%d";
    EXPECT_EQ(Zoom({}), "A3 -> A4150%n");
    dataMgr_.strings[13502] = u"%d percent of the page";
    // The lowest 32-bit number has eleven characters with its sign, so the number itself is cut to
    // the nine allowed: "-21474836".
    EXPECT_EQ(Zoom({{"SpecifyZoomValue", "-2147483648"}}), "A3 -> A4-21474836");
}

TEST_F(ZoomTextTest, PlwAlwaysShowsTheToolTipOfThePaperPagesTexts)
{
    model_.options = saved_;
    // The general setting is off, so a tool tip in the loop can come only from PLW together with
    // the control's name. The two checks after it change one of these at a time: first another
    // name, then another language.
    model_.options["pfsst_UseToolTip"] = "Off";
    for (const char* name : {"TXT_T013_PaperSizeZoomInfo", "TXT_T016_PaperSizeZoomInfo", "TXT_D060_PaperSizeZoomInfo",
                             "TXT_D061_PaperSizeZoomInfo"}) {
        Kvpf::CStaticText_ZoomInfo_AdvancePaperSelection text(nullptr, &dataMgr_, nullptr, name, "T", 0);
        EXPECT_TRUE(text.IsToolTipEnabled()) << name;
    }
    Kvpf::CStaticText_ZoomInfo_AdvancePaperSelection dialog(nullptr, &dataMgr_, nullptr, "TXT_D007_ZoomInfo", "D", 0);
    EXPECT_FALSE(dialog.IsToolTipEnabled());
    model_.options["PDLKind"] = "PS";
    Kvpf::CStaticText_ZoomInfo_AdvancePaperSelection tab(nullptr, &dataMgr_, nullptr, "TXT_T013_PaperSizeZoomInfo", "T", 0);
    EXPECT_FALSE(tab.IsToolTipEnabled());
}

TEST_F(ZoomTextTest, TheComboBoxShowsTheCustomSizeWithItsDimensions)
{
    // Removes the list made in SetUp, so that A4 and SpecifySize are the only options and have the
    // indexes 0 and 1.
    model_.optionLists.erase({"PaperSize", 0});
    AddPickOne("PaperSize", u"Paper Size", {{"A4", u"A4"}, {"SpecifySize", u"Custom %s by %s"}}, "A4");
    // The stored dimensions are ten times the shown ones and the last digit is dropped: 1005 shows
    // as 100 and 3000 as 300. Width fills the first %s, length the second.
    model_.options["CustomPageWidth"] = "1005";
    model_.options["CustomPageLength"] = "3000";
    Kvpf::CDspInfo_PaperSize info(&dataMgr_, nullptr);
    info.Refresh("PaperSize");
    // Stops the test on a wrong count, since the lines below index options 0 and 1.
    ASSERT_EQ(info.GetOptionCount(), 2u);
    EXPECT_EQ(ZoomNarrow(info.GetOptionDisplayName(0)), "A4");
    EXPECT_EQ(ZoomNarrow(info.GetOptionDisplayName(1)), "Custom 100 by 300");
}

}  // namespace
