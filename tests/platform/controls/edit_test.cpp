// Edits: typing, the one-step undo, the limit and the modes that refuse
// input.
#include "controls_fixture.h"
#include "machine/ui.h"

namespace controlstest {
namespace {

class EditTest : public ControlsTest {
protected:
    // Installs the probe after creation, so each later notification is recorded with the edit's
    // text at that moment.
    HWND MakeEdit(DWORD style = 0, const WCHAR* text = u"")
    {
        HWND edit = Make(WC_EDITW, style | WS_TABSTOP, 10, text);
        probe_ = [](HWND control) { return TextOf(control); };
        return edit;
    }
    // Drops what typing said about the focus.
    std::vector<Heard> Changes()
    {
        // Take leaves the focus codes of edits in, because they come by WM_COMMAND, so they are
        // removed here. A test that calls Take directly has to get the focus notices out of the
        // way first.
        std::vector<Heard> heard = Take();
        std::erase_if(heard, [](const Heard& h) { return h.code == EN_SETFOCUS || h.code == EN_KILLFOCUS; });
        return heard;
    }
};

TEST_F(EditTest, EachTypedCharacterSendsUpdateThenChangeWithTheNewText)
{
    HWND edit = MakeEdit();
    ASSERT_TRUE(machine::ui::Type(edit, u"ab"));
    // The text has already changed when EN_UPDATE arrives, so both codes of a pair carry the same
    // text.
    EXPECT_EQ(Changes(), (std::vector<Heard>{Command(10, EN_UPDATE, u"a"), Command(10, EN_CHANGE, u"a"),
                                             Command(10, EN_UPDATE, u"ab"), Command(10, EN_CHANGE, u"ab")}));
    EXPECT_EQ(TextOf(edit), u"ab");
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, UndoTakesBackTheTypedRunAndASecondUndoRedoesIt)
{
    HWND edit = MakeEdit(0, u"12");
    // Puts the caret behind "12", so that the typed characters are appended.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    ASSERT_TRUE(machine::ui::Type(edit, u"34"));
    ASSERT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    // Clears the notices of typing and focus, leaving only those of the undo to compare.
    Take();

    // Both typed characters go at once: a run of typing is a single undo step, from "1234" back to
    // "12".
    EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(TextOf(edit), u"12");
    EXPECT_EQ(Take(), (std::vector<Heard>{Command(10, EN_UPDATE, u"12"), Command(10, EN_CHANGE, u"12")}));

    // The undo has itself become the step to take back, so "34" returns.
    SendMessageW(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(edit), u"1234");
}

TEST_F(EditTest, EmptiedUndoBufferAndSetTextLeaveNothingToUndo)
{
    HWND edit = MakeEdit();
    machine::ui::Type(edit, u"x");
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    SendMessageW(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(edit), u"x");

    // Makes the edit modified and undoable again; otherwise the two checks at the end would not
    // show that setting the text resets both.
    machine::ui::Type(edit, u"y");
    Take();
    ASSERT_TRUE(SetWindowTextW(edit, u"set"));
    EXPECT_EQ(Take(), (std::vector<Heard>{Command(10, EN_UPDATE, u"set"), Command(10, EN_CHANGE, u"set")}))
        << "a single-line edit reports a set text too";
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, TypingReplacesTheSelection)
{
    HWND edit = MakeEdit(0, u"hello world");
    SendMessageW(edit, EM_SETSEL, 0, 5);
    DWORD start = 0, end = 0;
    // With pointers the message writes both ends of the selection; the end is the position after
    // the last selected character.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
    // The focus arrives by a click, which would select nothing: select again.
    machine::ui::Focus(edit);
    SendMessageW(edit, EM_SETSEL, 0, 5);
    // Sent directly, so that no focus change comes between selecting and typing.
    SendMessageW(edit, WM_CHAR, u'J', 0);
    EXPECT_EQ(TextOf(edit), u"J world");
    // Without pointers the result packs the start in the low word and the end in the high word:
    // both are 1, a bare caret behind the "J".
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(1, 1));
}

struct RefusalCase {
    const char* name;
    DWORD style;
    // 0 leaves the edit's own limit in place.
    int limit;
    std::u16string typed;
    std::u16string kept;
    // The notification codes in the order they are heard, without the focus ones.
    std::vector<int> codes;
};

class EditRefusalTest : public EditTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EditRefusalTest, RefusedCharactersChangeNothing)
{
    const RefusalCase& c = GetParam();
    HWND edit = MakeEdit(c.style, u"12");
    if (c.limit) SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    SendMessageW(edit, EM_SETSEL, 2, 2);
    // Each character goes straight to the edit, so a refusal is the control's own decision.
    for (char16_t ch : c.typed) SendMessageW(edit, WM_CHAR, ch, 0);
    EXPECT_EQ(TextOf(edit), c.kept);
    std::vector<int> codes;
    for (const Heard& h : Changes()) codes.push_back(h.code);
    EXPECT_EQ(codes, c.codes);
}

// With ES_NUMBER the "a" is dropped without a code and the "3" is taken. A read-only edit refuses
// the backspace as well as the digit and sends nothing. With a limit of 3, the "3" fills "12" up
// to "123", and the "4" then brings only EN_MAXTEXT.
INSTANTIATE_TEST_SUITE_P(
    Modes, EditRefusalTest,
    ::testing::Values(RefusalCase{"number", ES_NUMBER, 0, u"a3", u"123", {EN_UPDATE, EN_CHANGE}},
                      RefusalCase{"readonly", ES_READONLY, 0, u"3\b", u"12", {}},
                      RefusalCase{"limit", 0, 3, u"34", u"123", {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditTest, LimitDoesNotCutATextSetByTheProgram)
{
    HWND edit = MakeEdit();
    // The limit of 2 binds typing only: the six characters set below stay whole, and the limit
    // itself is unchanged afterwards.
    SendMessageW(edit, EM_LIMITTEXT, 2, 0);
    SetWindowTextW(edit, u"longer");
    EXPECT_EQ(TextOf(edit), u"longer");
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 2);
}

TEST_F(EditTest, ReadOnlyAndPasswordModesFollowTheirMessages)
{
    HWND edit = MakeEdit();
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY);
    // Has to be switched off again before the typing below, which a read-only edit would refuse.
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    EXPECT_FALSE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY);

    SendMessageW(edit, EM_SETPASSWORDCHAR, u'*', 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'*');
    machine::ui::Type(edit, u"secret");
    EXPECT_EQ(TextOf(edit), u"secret") << "the text stays readable to the program";
}

}  // namespace
}  // namespace controlstest
