// The About dialog's texts: the version line filled from the text library's
// format, the customised mark and comment (ampersands doubled), the legal
// notice with its interface-dependent framing, the logo's text colour, and
// the font each text control takes.
#include <gtest/gtest.h>

#include <string>

#include "controls/dlgclasses/texts.h"
#include "pages/about.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

// Calls the functions that compose the About dialog's texts, and the control that shows them,
// against strings and attributes held in memory. SetUp stores the text library's pieces in
// dataMgr_, and each test then puts options or attributes into model_ and compares the text,
// colour or font that results. The functions look at the model on each call, so a test can change
// one attribute and call again. Doubling ampersands works on a plain string and needs no fixture.
class AboutTextTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The version text is the label, a line break, the filled format, a space and the suffix;
        // a customised driver adds a space and the mark. In the format the four first numbers are
        // the version, %s takes the argument string "1033" and the last %d the context. The
        // comment title brings its own trailing space, since the comment follows it directly.
        dataMgr_.strings[Kvpf::kAboutVersionLabel] = u"Plug-in";
        dataMgr_.strings[Kvpf::kAboutVersionFormat] = u"Version %d.%d.%d.%d (%s, %d)";
        dataMgr_.strings[Kvpf::kAboutVersionArgument] = u"1033";
        dataMgr_.strings[Kvpf::kAboutVersionSuffix] = u"for PostScript";
        dataMgr_.strings[Kvpf::kAboutCustomisedMark] = u"[Custom]";
        dataMgr_.strings[Kvpf::kAboutCommentTitle] = u"Comment: ";
    }
};

TEST(AboutAmpersands, EachAmpersandIsDoubled)
{
    // Windows static text takes a single ampersand as the mark of an access key and shows a
    // doubled one as one character. Pairs already present are not recognised: "&&" becomes four.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Sales & Service", "Sales && Service"}, {"&&", "&&&&"}, {"none", "none"}, {"", ""}, {"&", "&&"}};
    for (const auto& c : cases) {
        std::string text = c.in;
        Kvpf::DoubleAmpersands(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST_F(AboutTextTest, TheVersionLineCarriesTheCustomisedMarkOnlyForACustomisedDriver)
{
    std::u16string text;
    // No version resource: the numbers are 0; no sheet: context 0.
    ASSERT_TRUE(Kvpf::BuildVersionText(&dataMgr_, nullptr, nullptr, nullptr, text));
    EXPECT_EQ(text, u"Plug-in\r\nVersion 0.0.0.0 (1033, 0) for PostScript");
    model_.globalAttributes["*PDCTID:"] = "";
    Kvpf::BuildVersionText(&dataMgr_, nullptr, nullptr, nullptr, text);
    EXPECT_EQ(text, u"Plug-in\r\nVersion 0.0.0.0 (1033, 0) for PostScript") << "an empty id is no customisation";
    model_.globalAttributes["*PDCTID:"] = "KVC-1";
    Kvpf::BuildVersionText(&dataMgr_, nullptr, nullptr, nullptr, text);
    EXPECT_EQ(text, u"Plug-in\r\nVersion 0.0.0.0 (1033, 0) for PostScript [Custom]");
}

TEST_F(AboutTextTest, TheCommentNeedsACustomisedDriverAndShowsItsAmpersands)
{
    // A missing id and an empty one both suppress the comment. With an id but no comment the title
    // still appears alone. The bytes C3 A9 are UTF-8 for U+00E9, so the last row also covers the
    // conversion to UTF-16.
    const struct {
        const char* id;
        const char* comment;
        const char16_t* text;
    } cases[] = {
        {nullptr, "R & D", u""},
        {"", "R & D", u""},
        {"KVC-1", nullptr, u"Comment: "},
        {"KVC-1", "R & D \xC3\xA9", u"Comment: R && D \u00E9"},
    };
    for (const auto& c : cases) {
        model_.globalAttributes.clear();
        if (c.id != nullptr) model_.globalAttributes["*PDCTID:"] = c.id;
        if (c.comment != nullptr) model_.globalAttributes["*AdditionalVersionComment:"] = c.comment;
        // Starting from "stale" proves that the text is replaced, and emptied when there is
        // nothing to show, with the call still returning true.
        std::u16string text = u"stale";
        EXPECT_TRUE(Kvpf::GetAdditionalVersionComment(&dataMgr_, text));
        EXPECT_EQ(text, c.text) << (c.id != nullptr ? c.id : "(no id)");
    }
}

TEST_F(AboutTextTest, TheLegalNoticeStartsWithTwoEmptyLinesOffPostScript)
{
    std::u16string text;
    model_.options["PDLKind"] = "PCL";
    Kvpf::BuildLegalNoticeText(&dataMgr_, nullptr, text);
    EXPECT_EQ(text, u"\r\n\r\n");
    model_.options["PDLKind"] = "PS";
    Kvpf::BuildLegalNoticeText(&dataMgr_, nullptr, text);
    EXPECT_EQ(text, u"") << "no notice and no core driver file";
}

TEST_F(AboutTextTest, TheLogoTextIsBlackOnlyWhenTheDescriptionSaysSo)
{
    // White is the answer when the attribute is absent, and also for "black", because the
    // comparison with "Black" minds the case.
    EXPECT_EQ(Kvpf::GetLogoTextColor(&dataMgr_), RGB(255, 255, 255));
    model_.featureAttributes[{"CorporateLogo", "*FontColor:"}] = {"Black"};
    EXPECT_EQ(Kvpf::GetLogoTextColor(&dataMgr_), RGB(0, 0, 0));
    model_.featureAttributes[{"CorporateLogo", "*FontColor:"}] = {"black"};
    EXPECT_EQ(Kvpf::GetLogoTextColor(&dataMgr_), RGB(255, 255, 255));
}

TEST_F(AboutTextTest, EachTextTakesItsOwnFont)
{
    const struct {
        const char* name;
        LONG height;
        LONG weight;
        const char16_t* face;
    } cases[] = {
        {"TXT_D029_AboutModelName", 18, 700, u"Arial"},
        {"TXT_D029_VersionInfo", 10, 700, u"Arial"},
        {"TXT_D029_CommentInfo", 10, 700, u"MS Shell Dlg"},
        {"TXT_D029_CopyRightInfo", 10, 400, u"Arial"},
        {"TXT_D029_Other", 10, 400, u"Arial"},
    };
    model_.globalAttributes["*ModelName:"] = "Model \xE2\x84\xA2";
    for (const auto& c : cases) {
        // The font is read straight after construction, without a window or an Initialize call, so
        // it has to be settled by the constructor.
        Kvpf::CStaticText_VersionInfo text(nullptr, &dataMgr_, nullptr, c.name, "DLG_D029_About", 0);
        const LOGFONTW& font = text.GetFontDescription();
        EXPECT_EQ(font.lfHeight, c.height) << c.name;
        EXPECT_EQ(font.lfWeight, c.weight) << c.name;
        EXPECT_EQ(std::u16string(font.lfFaceName), c.face) << c.name;
    }
    // The model name is stored as UTF-8, and its bytes E2 84 A2 must come out as the single
    // character U+2122.
    Kvpf::CStaticText_VersionInfo model(nullptr, &dataMgr_, nullptr, "TXT_D029_AboutModelName", "DLG_D029_About", 0);
    EXPECT_EQ(model.GetShownText(), u"Model \u2122");
}

}  // namespace
}  // namespace controlstest
