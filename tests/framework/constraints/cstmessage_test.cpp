/*
 * Checks message boxes from the composed text down to what the box log records, and the text
 * helpers that feed them. Boxes are built from pieces or resource ids, shown against a queued
 * answer and then read back from the log. Section selection is tested alone as a plain function on
 * strings. The feature texts and length limits come from the names and attributes the fixture sets
 * up, with a few more added by the tests that need them.
 */
#include "cstmessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cstmessage_fixture.h"
#include "cstmessages.h"
#include "machine/machine.h"
#include "win/msgbox.h"

namespace {

using namespace Kvpf;
using cstmessagefixture::kLibraries;
using cstmessagefixture::MessageTest;

// --- Composing a box -----------------------------------------------------------------

TEST_F(MessageTest, BodyIsThePiecesInOrderEachFormattedWithItsInserts)
{
    struct Case {
        const char* name;
        std::vector<MessagePiece> pieces;
        std::u16string body;
    };
    // Formatting happens only when a piece has inserts, which is why "100%%" in the first row
    // keeps both percent signs.
    const std::vector<Case> cases = {
        {"a marker without inserts stays as written", {{u"Tray %1 is 100%% full", {}}}, u"Tray %1 is 100%% full"},
        {"one insert replaces its marker", {{u"Tray %1 is empty", {u"2"}}}, u"Tray 2 is empty"},
        {"inserts go by number, not by position", {{u"%2 before %1", {u"one", u"two"}}}, u"two before one"},
        {"pieces follow each other with nothing between",
         {{u"First.", {}}, {u"[%1]", {u"second"}}, {u"Third.\n", {}}},
         u"First.[second]Third.\n"},
        // The resource texts must not name more inserts than they get; when
        // one does, the reader still sees its words.
        {"a template naming a missing insert shows unformatted", {{u"%1 and %2", {u"only"}}}, u"%1 and %2"},
        {"an insert that formats to nothing adds nothing", {{u"%1", {u""}}, {u"rest", {}}}, u"rest"},
    };
    for (const Case& c : cases) {
        // The log is cleared for each row so that its single entry belongs to the box just shown.
        machine::ResetMessageBoxes();
        CMessage box(dataMgr_, kLibraries, owner_, kMessageStyleWarning);
        for (const MessagePiece& piece : c.pieces) box.AddTextString(piece.text, piece.inserts);
        // Composing before showing also checks that ComposeBody does not use up the pieces: Show
        // must arrive at the same body again.
        EXPECT_EQ(box.ComposeBody(), c.body) << c.name;
        box.Show();
        const auto log = machine::MessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].text, c.body) << c.name;
    }
}

TEST_F(MessageTest, MissingResourceTextsGiveAnEmptyCaptionAndPieceButTheBoxIsShown)
{
    machine::QueueMessageBoxAnswer(IDOK);
    CMessage box(dataMgr_, kLibraries, owner_, kMessageStyleWarning);
    box.SetCaption(u"kept");
    box.LoadCaption(9999);  // no library holds it: the caption stays
    // The lost insert must not appear anywhere: a piece whose text is not found adds nothing, so
    // the body holds only the 4106 piece.
    box.AddText(9998, {u"lost"});
    box.AddText(4106, {u"Tray", u"2"});
    EXPECT_EQ(box.Show(), IDOK);

    // Id 4106 does exist, as the first box shows. Only the library list differs here, so the empty
    // caption comes from the list and not from the id.
    CMessage fresh(dataMgr_, u"other.dll", owner_, kMessageStyleWarning);
    fresh.LoadCaption(4106);
    fresh.Show();

    const auto log = machine::MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].caption, u"kept");
    EXPECT_EQ(log[0].text, u"<4106 Tray|2>");
    EXPECT_EQ(log[1].caption, u"");  // another library list finds nothing
}

TEST_F(MessageTest, CheckedBoxEndsItsBodyWithALineFeedAndAnswersTheDefaultOnceSuppressed)
{
    // One answer is queued for two calls. The default, IDOK, differs from the queued IDYES, so the
    // return values tell the shown box from the suppressed one.
    machine::QueueMessageBoxAnswer(IDYES, true);
    CMessage box(dataMgr_, kLibraries, owner_, kMessageStyleYesNo);
    box.LoadCaption(4013);
    box.AddText(4015, {});
    EXPECT_EQ(box.ShowWithCheck(IDOK, u"PRN-A"), IDYES);
    EXPECT_EQ(box.ShowWithCheck(IDOK, u"PRN-A"), IDOK);

    const auto log = machine::MessageBoxLog();
    // A single entry proves that the second call returned its default without showing a box.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, u"<4015>\n");
    EXPECT_TRUE(log[0].checkBox);
    EXPECT_EQ(log[0].valueName, u"PRN-A");
}

// --- Text sections -----------------------------------------------------------------------

TEST(SelectTextSection, PicksTheSectionOfTheKeyOrFallsBack)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::string key;
        std::u16string expected;
    };
    // A text is a head followed by pairs of key and section text, all separated by carriage
    // returns. Here the head is "Type" and the one pair maps CMB_D005_RetrieveDocType to "Document
    // Type".
    const std::u16string sections = u"Type\rCMB_D005_RetrieveDocType\rDocument Type";
    // Two carriage returns in a row make an empty key, and its section serves any key that has
    // none of its own.
    const std::u16string fallback = u"Type\r\rDocument Type";
    const std::vector<Case> cases = {
        {"no variants, any key", u"Paper &Size", "CMB_X", u"Paper &Size"},
        {"no variants, empty key", u"Paper &Size", "", u"Paper &Size"},
        {"the key's section", sections, "CMB_D005_RetrieveDocType", u"Document Type"},
        {"another key gives the head", sections, "EDT_D005_RetrieveDocName", u"Type"},
        {"the empty key gives the head", sections, "", u"Type"},
        {"keys compare with case", sections, "cmb_d005_retrievedoctype", u"Type"},
        {"the empty key matches an empty section key", fallback, "", u"Document Type"},
        {"a key no section names falls back to the last empty-key section", fallback, "CMB_X", u"Document Type"},
        {"the second section", u"Head\rA\rFirst\rB\rSecond", "B", u"Second"},
        {"an empty-key section with an empty text is no fallback", u"Head\rA\rFirst\r\r", "CMB_X", u"Head"},
        {"a key without its text ends the scan", u"Head\rA\rFirst\rB", "B", u"Head"},
        // Texts whose sections cannot be read to their end give the head.
        {"a break after the head alone", u"Head\r", "", u"Head"},
        {"a break after a section key", u"Head\rA\r", "A", u"Head"},
        {"a break after a section text", u"Head\rA\rFirst\r", "A", u"Head"},
        {"sections after an empty key", u"Head\r\rAny\rA\rFirst", "A", u"Head"},
        {"sections after an empty key, empty key asked", u"Head\r\rAny\rA\rFirst", "", u"Head"},
        // The variants of single controls (after a line feed) are not shown.
        {"a control's variant is cut", u"Job Type\nBTN_Setup\nJob Settings...", "", u"Job Type"},
        {"a control's variant is cut for any key", u"Job Type\nBTN_Setup\nJob Settings...", "BTN_Setup", u"Job Type"},
        {"a section's control variant is cut", u"Type\rCMB_X\rDocument Type\nBTN_Y\nOther", "CMB_X",
         u"Document Type"},
    };
    for (const Case& c : cases) {
        // SelectTextSection rewrites its argument in place, so each row works on a copy.
        std::u16string text = c.text;
        SelectTextSection(text, c.key);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// --- Display texts and limits -----------------------------------------------------------

TEST_F(MessageTest, BuildFeatureTextGivesTheTextsUsersSeeOrRefusesTheFeature)
{
    dataMgr_.featureNames["wmName"] = u"Watermark Name";
    dataMgr_.featureNames["HFFont"] = u"Header &Font";
    dataMgr_.featureNames["HFDatePosition"] = u"Date";
    dataMgr_.featureNames["Ampersands"] = u"Black && White(&B)";
    // The name has an empty-key section, so the expected text is "No Watermark" and not the head
    // "None". This shows that option names pass through section selection too.
    dataMgr_.optionNames[{"Watermark", "None"}] = u"None\r\rNo Watermark";
    // HFUserIDToPrint gets an option name but no feature name: only its Off text is borrowed, for
    // a header position without an option.
    dataMgr_.optionNames[{"HFUserIDToPrint", "Off"}] = u"Of&f";
    dataMgr_.optionNames[{"HFDatePosition", "TopLeft"}] = u"Top Left";
    // Both kinds of ampersand meet here: the trailing "(&S)" is removed as an accelerator, while
    // "&&" becomes one literal ampersand, giving "Save & Print".
    dataMgr_.optionNames[{"Ampersands", "On"}] = u"Save && Print(&S)";
    // The current name is used only when the row passes an option. With an empty option the result
    // is the Watermark None text, even though CONFIDENTIAL is still set.
    manager_.options["wmName"] = "CONFIDENTIAL";

    struct Case {
        const char* name;
        std::string feature;
        std::string option;
        bool built;
        std::vector<std::u16string> texts;
    };
    const std::vector<Case> cases = {
        {"display names without accelerators", "PaperType", "Label", true, {u"Paper Type", u"Labels"}},
        {"watermark name: the current name, not the option", "wmName", "anything", true,
         {u"Watermark Name", u"CONFIDENTIAL"}},
        {"no watermark name: the text of Watermark None", "wmName", "", true, {u"Watermark Name", u"No Watermark"}},
        {"header font: the keyword itself", "HFFont", "MS-Gothic", true, {u"Header Font", u"MS-Gothic"}},
        {"header position: its option", "HFDatePosition", "TopLeft", true, {u"Date", u"Top Left"}},
        {"no header position: Off of the user id", "HFDatePosition", "", true, {u"Date", u"Off"}},
        {"doubled ampersands are listed once", "Ampersands", "On", true, {u"Black & White", u"Save & Print"}},
        {"an option without a name gives an empty text", "PaperType", "Unknown", true, {u"Paper Type", u""}},
        {"a feature without a name is refused", "NoName", "On", false, {}},
        {"a feature the macro names is refused", "Silent", "On", false, {}},
    };
    for (const Case& c : cases) {
        CCstMessage message(dataMgr_, kLibraries, owner_);
        // The entry already in the list shows that texts are appended after existing ones, and
        // that a refused feature leaves the list as it was.
        std::vector<std::u16string> texts = {u"before"};
        EXPECT_EQ(message.BuildFeatureText(c.feature, c.option, texts), c.built) << c.name;
        std::vector<std::u16string> expected = {u"before"};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(texts, expected) << c.name;
    }
}

TEST_F(MessageTest, LengthLimitsDefaultTheMinimumAndReportAMissingMaximum)
{
    // Two values are given to show that the first one, 32, is taken as the limit. No minimum is
    // set, so that one comes out as 0.
    manager_.featureAttributes[{"Name32", "*MaxLength:"}] = {"32", "64"};
    struct Case {
        const char* feature;
        bool hasMaximum;
        std::u16string minimum;
        std::u16string maximum;
    };
    const std::vector<Case> cases = {
        {"Name32", true, u"0", u"32"},
        {"DocName", true, u"1", u"33"},
        {"NoLimits", false, u"0", u"untouched"},
    };
    for (const Case& c : cases) {
        CCstMessage message(dataMgr_, kLibraries, owner_);
        // Both outputs start with a marker text. The minimum is overwritten in every row, with 0
        // when the feature has none, while a missing maximum returns false and leaves the caller's
        // string alone.
        std::u16string minimum = u"untouched";
        std::u16string maximum = u"untouched";
        EXPECT_EQ(message.GetLengthLimits(c.feature, minimum, maximum), c.hasMaximum) << c.feature;
        EXPECT_EQ(minimum, c.minimum) << c.feature;
        EXPECT_EQ(maximum, c.maximum) << c.feature;
    }
}

}  // namespace
