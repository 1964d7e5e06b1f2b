// The dialog manager: templates, creation order, base units, the default
// dialog procedure and modal loops driven by a scenario.
#include <gtest/gtest.h>

#include <string>

#include "dialog_template.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/resources.h"
#include "win/user.h"
#include "window_helpers.h"

namespace {

using machine::ui::ModalKind;
using windowtest::AsTemplate;
using windowtest::Control;
using windowtest::DialogBytes;
using windowtest::Filtered;
using windowtest::Log;
using windowtest::TestModule;

// WS_VISIBLE is left out, so a dialog made from this style alone starts hidden; the modeless test
// adds the flag itself.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Without WS_TABSTOP the label is passed over in the search for the first tab stop, which makes
// the edit control the one named in WM_INITDIALOG.
constexpr DWORD kPlain = WS_CHILD | WS_VISIBLE;

using DialogTest = windowtest::UserInterfaceTest;

// A dialog procedure that logs and answers as the test sets.
INT_PTR g_initAnswer = TRUE;
// Holds a control id cast to a handle, not a real window: the controls do not exist until the
// dialog is being created, so a test can only name one by id. Null means the procedure leaves the
// focus alone. Both globals outlive a test, so a test that changes them sets them back.
HWND g_focusOnInit = nullptr;
// For most messages a dialog procedure's return value only says whether it handled the message,
// and the result for the sender travels through DWLP_MSGRESULT. WM_INITDIALOG and the WM_CTLCOLOR
// messages are exceptions whose return value is used directly.
INT_PTR CALLBACK LoggingDialog(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Logged before the message is handled, so messages that SetFocus or EndDialog cause come
    // later in the log than the one that led to them.
    Log().push_back({dlg, msg, wParam, lParam});
    switch (msg) {
    case WM_INITDIALOG:
        // The stored id is cast back and looked up now that the controls exist. This focus lasts
        // only if the answer is FALSE; with TRUE the dialog manager focuses the control in wParam.
        if (g_focusOnInit) SetFocus(GetDlgItem(dlg, static_cast<int>(reinterpret_cast<INT_PTR>(g_focusOnInit))));
        return g_initAnswer;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The command id becomes the dialog's result, so the modal tests can compare what
            // DialogBoxIndirectParamW returns with IDOK or IDCANCEL.
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY:
        // The sender should receive this 77, not the TRUE below, which only tells the default
        // procedure that a result has been stored.
        SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 77);
        return TRUE;
    case WM_CTLCOLORSTATIC: return 55;  // a brush, answered directly
    default: return FALSE;
    }
}

// The order and styles matter to the tests: a label that is no tab stop, then an edit control with
// id 11, then the OK button. The title "Three" is also how the nesting test recognises its outer
// dialog.
std::vector<BYTE> ThreeControls()
{
    return DialogBytes(kPopup, 200, 100, u"Three",
                       {Control(0x82, 10, u"Label", 7, 7, 50, 8, kPlain), Control(0x81, 11, u"", 7, 20, 100, 14),
                        Control(0x80, IDOK, u"OK", 140, 80, 50, 14)});
}

TEST(DialogTemplateTest, ExtendedTemplateReadsBackAsWritten)
{
    const auto bytes = ThreeControls();
    platform::dialogs::DialogTemplate t;
    ASSERT_TRUE(platform::dialogs::ReadDialogTemplate(bytes.data(), bytes.size(), t));
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.title, u"Three");
    EXPECT_EQ(t.face, u"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    // This must be an ASSERT, since items 1 and 2 are indexed below and a shorter list would be
    // read out of bounds.
    ASSERT_EQ(t.items.size(), 3u);
    EXPECT_EQ(t.items[1].id, 11u);
    EXPECT_EQ(t.items[1].windowClass.ordinal, 0x81);
    EXPECT_EQ(t.items[2].title.text, u"OK");
    EXPECT_EQ(t.items[2].cx, 50);
}

TEST(DialogTemplateTest, EveryTruncationOfATemplateIsRefused)
{
    const auto bytes = ThreeControls();
    // Only the stated size shrinks while the buffer stays whole. A reader that ignored the size
    // would therefore succeed instead of crashing, and the expectation catches that.
    for (std::size_t size = 0; size < bytes.size() - 1; ++size) {
        platform::dialogs::DialogTemplate t;
        EXPECT_FALSE(platform::dialogs::ReadDialogTemplate(bytes.data(), size, t)) << size << " bytes";
    }
}

TEST(DialogTemplateTest, ClassicTemplateIsReadToo)
{
    // style, exStyle, 1 item, 0 0 40 20; no menu, class, title; one item:
    // style, exStyle, 2 2 30 10, id 5, class 0x0080, title "B", no data.
    const std::vector<BYTE> bytes = {
        0x00, 0x00, 0xC8, 0x80, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 40, 0, 20, 0,  // head
        0, 0, 0, 0, 0, 0,  // menu, class, title (24 bytes: aligned)
        0x00, 0x00, 0x01, 0x50, 0, 0, 0, 0, 2, 0, 2, 0, 30, 0, 10, 0, 5, 0,  // item
        0xFF, 0xFF, 0x80, 0x00, 'B', 0, 0, 0, 0, 0};
    platform::dialogs::DialogTemplate t;
    // The style bytes 00 00 C8 80 are 0x80C80000 in little-endian order. DS_SETFONT (0x40) is not
    // set in it, so no point size or face name follows the title and the item starts right after
    // the three empty words.
    ASSERT_TRUE(platform::dialogs::ReadDialogTemplate(bytes.data(), bytes.size(), t));
    EXPECT_FALSE(t.extended);
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].id, 5u);
    EXPECT_EQ(t.items[0].title.text, u"B");
    // Ordinal 0x0080, which follows the 0xFFFF marker in the item, stands for the button class.
    EXPECT_EQ(platform::dialogs::PredefinedClass(t.items[0].windowClass.ordinal), u"Button");
}

TEST_F(DialogTest, ChildrenAreMadeInTemplateOrderWithTheFontBeforeInitDialog)
{
    const auto bytes = ThreeControls();
    g_initAnswer = TRUE;
    g_focusOnInit = nullptr;
    // The last argument, 1234, comes back as the lParam of WM_INITDIALOG, which is checked below.
    HWND dlg = CreateDialogIndirectParamW(TestModule(), AsTemplate(bytes), nullptr, LoggingDialog, 1234);
    ASSERT_NE(dlg, nullptr);

    HWND label = GetDlgItem(dlg, 10);
    HWND edit = GetDlgItem(dlg, 11);
    HWND ok = GetDlgItem(dlg, IDOK);
    ASSERT_TRUE(label && edit && ok);
    // GW_CHILD gives the first child and GW_HWNDNEXT the one after it, so the chain label, edit,
    // OK shows that each control was placed behind the one before it.
    EXPECT_EQ(GetWindow(dlg, GW_CHILD), label);
    EXPECT_EQ(GetWindow(label, GW_HWNDNEXT), edit);
    EXPECT_EQ(GetWindow(edit, GW_HWNDNEXT), ok);
    EXPECT_EQ(machine::ui::ClassName(edit), u"Edit");
    EXPECT_EQ(machine::ui::Text(ok), u"OK");

    // The dialog procedure saw the font, then WM_INITDIALOG with the first
    // tab stop and the parameter; answering TRUE gave that control the focus.
    const auto seen = Filtered({WM_SETFONT, WM_INITDIALOG});
    // Two entries mean one of each message; a repeated WM_SETFONT or WM_INITDIALOG would fail
    // here.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, WM_SETFONT);
    EXPECT_EQ(seen[1].second, WM_INITDIALOG);
    windowtest::Logged init{};
    for (const auto& e : Log())
        if (e.message == WM_INITDIALOG) init = e;
    EXPECT_EQ(reinterpret_cast<HWND>(init.wParam), edit);
    EXPECT_EQ(init.lParam, 1234);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(IsWindowVisible(dlg) == FALSE);  // no WS_VISIBLE in the template
    DestroyWindow(dlg);
}

TEST_F(DialogTest, FocusStaysWhereTheProcedurePutItWhenInitDialogAnswersFalse)
{
    const auto bytes = ThreeControls();
    g_initAnswer = FALSE;
    // The OK button is chosen because the edit control would get the focus by default, so the two
    // outcomes can be told apart.
    g_focusOnInit = reinterpret_cast<HWND>(static_cast<INT_PTR>(IDOK));
    // WM_INITDIALOG is sent during this call, so the globals can be reset straight after it,
    // before an ASSERT could leave the test with them changed.
    HWND dlg = CreateDialogIndirectParamW(TestModule(), AsTemplate(bytes), nullptr, LoggingDialog, 0);
    g_initAnswer = TRUE;
    g_focusOnInit = nullptr;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, DialogUnitsMapByTheFontsBaseUnitsAndTheScreenResolution)
{
    const auto bytes = ThreeControls();
    struct Case {
        const char* logpixels;
        RECT units;
        RECT pixels;
    } cases[] = {
        // The sans face at 8 points and 96 dpi: 6 pixels of average
        // width, 14 of height; at 120 dpi 7.5 and 17.5, rounded.
        {"96", {4, 8, 8, 16}, {6, 14, 12, 28}},
        {"96", {7, 7, 57, 15}, {11, 12, 86, 26}},
        {"120", {4, 8, 8, 16}, {8, 18, 16, 36}},
    };
    for (const auto& c : cases) {
        // Set before the dialog is created, because both its font and the places of its controls
        // depend on the resolution.
        machine::SetSetting("logpixels", c.logpixels);
        HWND dlg = CreateDialogIndirectParamW(TestModule(), AsTemplate(bytes), nullptr, LoggingDialog, 0);
        ASSERT_NE(dlg, nullptr);
        RECT r = c.units;
        // Horizontal units are scaled by width/4 and vertical ones by height/8. At 96 dpi, 57
        // gives 57*6/4 = 85.5, rounded to 86. At 120 dpi the base units are rounded first, to 8
        // and 18: 8 units then give 8*8/4 = 16, where an unrounded 7.5 would give 15.
        ASSERT_TRUE(MapDialogRect(dlg, &r));
        EXPECT_EQ(r.left, c.pixels.left) << c.logpixels;
        EXPECT_EQ(r.top, c.pixels.top) << c.logpixels;
        EXPECT_EQ(r.right, c.pixels.right) << c.logpixels;
        EXPECT_EQ(r.bottom, c.pixels.bottom) << c.logpixels;
        // The label's place is its template rectangle mapped.
        RECT label{};
        GetWindowRect(GetDlgItem(dlg, 10), &label);
        POINT origin{0, 0};
        // GetWindowRect answers in screen coordinates, so the screen position of the client area's
        // corner is subtracted before comparing.
        ClientToScreen(dlg, &origin);
        // The label's x, y, width and height of 7, 7, 50, 8 written as edges: 7+50 = 57 and 7+8 =
        // 15.
        RECT expected{7, 7, 57, 15};
        MapDialogRect(dlg, &expected);
        EXPECT_EQ(label.left - origin.x, expected.left);
        EXPECT_EQ(label.bottom - origin.y, expected.bottom);
        DestroyWindow(dlg);
    }
    HWND plain = windowtest::MakeWindow(WS_OVERLAPPED);
    RECT r{};
    // Cleared first, so the error checked below can only come from the failing call.
    SetLastError(0);
    EXPECT_FALSE(MapDialogRect(plain, &r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINDOW_NOT_DIALOG));
    EXPECT_FALSE(EndDialog(plain, 1));
    DestroyWindow(plain);
}

TEST_F(DialogTest, DefaultProcedureAnswersThroughMessageResultExceptDirectMessages)
{
    const auto bytes = ThreeControls();
    HWND dlg = CreateDialogIndirectParamW(TestModule(), AsTemplate(bytes), nullptr, LoggingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    NMHDR header{GetDlgItem(dlg, 11), 11, 0};
    EXPECT_EQ(SendMessageW(dlg, WM_NOTIFY, 11, reinterpret_cast<LPARAM>(&header)), 77);
    EXPECT_EQ(SendMessageW(dlg, WM_CTLCOLORSTATIC, 0, 0), 55);
    // LoggingDialog answers FALSE to this message, so the reply comes from the default dialog
    // procedure: the default button's id in the low word and DC_HASDEFID in the high word.
    EXPECT_EQ(LOWORD(SendMessageW(dlg, DM_GETDEFID, 0, 0)), IDOK);
    EXPECT_EQ(HIWORD(SendMessageW(dlg, DM_GETDEFID, 0, 0)), DC_HASDEFID);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ModalDialogWithoutScenarioIsCancelledAndRecorded)
{
    const auto bytes = ThreeControls();
    HWND owner = windowtest::MakeWindow(WS_OVERLAPPED | WS_VISIBLE);
    // Starts as true, so the check below also fails if the scenario is not run at all.
    bool ownerEnabledInLoop = true;
    // With no scenario nobody would answer the dialog; the loop is expected to cancel it instead
    // of waiting, and to mark the record as not answered.
    machine::ui::SetScenario(nullptr);
    EXPECT_EQ(DialogBoxIndirectParamW(TestModule(), AsTemplate(bytes), owner, LoggingDialog, 0), IDCANCEL);
    const auto records = machine::ui::ModalRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, ModalKind::Dialog);
    EXPECT_FALSE(records[0].answered);
    EXPECT_EQ(records[0].result, IDCANCEL);

    machine::ui::SetScenario([&](ModalKind, HWND) { ownerEnabledInLoop = IsWindowEnabled(owner) != FALSE; });
    DialogBoxIndirectParamW(TestModule(), AsTemplate(bytes), owner, LoggingDialog, 0);
    EXPECT_FALSE(ownerEnabledInLoop);
    // The owner is disabled only while the modal loop runs and must accept input again once the
    // call returns.
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(DialogTest, KeysOfADialogSendItsCommands)
{
    const auto bytes = ThreeControls();
    struct Case {
        int key;
        INT_PTR result;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const auto& c : cases) {
        machine::ui::SetScenario([&](ModalKind, HWND dlg) {
            // The focus is put on the edit control so that Return has to reach OK through the
            // dialog's key handling and not through a focused button. An ASSERT in here leaves
            // only the lambda, not the test.
            ASSERT_TRUE(machine::ui::Focus(GetDlgItem(dlg, 11)));
            ASSERT_TRUE(machine::ui::Key(c.key));
        });
        // Escape gives IDCANCEL although the template has no Cancel button: the key sends the
        // command itself.
        EXPECT_EQ(DialogBoxIndirectParamW(TestModule(), AsTemplate(bytes), nullptr, LoggingDialog, 0), c.result);
        EXPECT_TRUE(machine::ui::ModalRecords().back().answered);
    }
}

TEST_F(DialogTest, ModalLoopsNestOnOneThread)
{
    const auto outer = ThreeControls();
    const auto inner = DialogBytes(kPopup, 100, 50, u"Inner", {Control(0x80, IDOK, u"OK", 10, 10, 50, 14)});
    INT_PTR innerResult = 0;
    // The same scenario serves both loops and tells them apart by title. The outer call opens the
    // inner dialog, whose scenario presses OK; only after that call returns is the outer OK
    // clicked, so the inner loop ends first.
    machine::ui::SetScenario([&](ModalKind, HWND dlg) {
        if (machine::ui::Text(dlg) == u"Three") {
            // Opening the inner dialog runs the scenario again, nested.
            innerResult = DialogBoxIndirectParamW(TestModule(), AsTemplate(inner), dlg, LoggingDialog, 0);
            machine::ui::Click(GetDlgItem(dlg, IDOK));
        } else {
            machine::ui::Ok(dlg);
        }
    });
    EXPECT_EQ(DialogBoxIndirectParamW(TestModule(), AsTemplate(outer), nullptr, LoggingDialog, 0), IDOK);
    EXPECT_EQ(innerResult, IDOK);
    const auto records = machine::ui::ModalRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].answered && records[1].answered);
}

TEST_F(DialogTest, MissingOrBrokenTemplateGivesMinusOne)
{
    // -1 means that no dialog was created, which keeps it apart from any result that EndDialog
    // passes in these tests.
    EXPECT_EQ(DialogBoxParamW(TestModule(), MAKEINTRESOURCEW(999), nullptr, LoggingDialog, 0), -1);
    EXPECT_EQ(DialogBoxIndirectParamW(TestModule(), nullptr, nullptr, LoggingDialog, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_TRUE(machine::ui::ModalRecords().empty());
}

TEST_F(DialogTest, ItemNumbersAreReadAsTheUserTypedThem)
{
    const auto bytes = ThreeControls();
    HWND dlg = CreateDialogIndirectParamW(TestModule(), AsTemplate(bytes), nullptr, LoggingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    // The last two cases are about range: 4294967296 is one more than a UINT holds, while
    // 3000000000 fits a UINT but exceeds the signed limit of 2147483647. Spaces around the digits
    // are accepted, a trailing letter fails the whole text.
    struct Case {
        const char16_t* text;
        BOOL isSigned;
        BOOL translated;
        UINT value;
    } cases[] = {
        {u"42", FALSE, TRUE, 42},     {u" 17 ", FALSE, TRUE, 17}, {u"-5", TRUE, TRUE, static_cast<UINT>(-5)},
        {u"-5", FALSE, FALSE, 0},     {u"4x", FALSE, FALSE, 0},   {u"", FALSE, FALSE, 0},
        {u"4294967296", FALSE, FALSE, 0}, {u"3000000000", TRUE, FALSE, 0},
    };
    for (const auto& c : cases) {
        SetDlgItemTextW(dlg, 11, c.text);
        // Neither TRUE nor FALSE, so the comparison below proves that the call wrote the flag.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(dlg, 11, &translated, c.isSigned), c.value) << machine::ToUtf8(c.text);
        EXPECT_EQ(translated, c.translated) << machine::ToUtf8(c.text);
    }
    // The signed flag decides the text: the same bits written as unsigned would read 4294967284.
    ASSERT_TRUE(SetDlgItemInt(dlg, 11, static_cast<UINT>(-12), TRUE));
    EXPECT_EQ(machine::ui::Text(GetDlgItem(dlg, 11)), u"-12");
    SetLastError(0);
    EXPECT_EQ(GetDlgItem(dlg, 999), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ModelessDialogIsHiddenByEndDialogAndFoundUntilDestroyed)
{
    const auto bytes = DialogBytes(kPopup | WS_VISIBLE, 100, 50, u"Modeless", {});
    HWND dlg = CreateDialogIndirectParamW(TestModule(), AsTemplate(bytes), nullptr, LoggingDialog, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(IsWindowVisible(dlg));
    // On a modeless dialog EndDialog hides the window without destroying it, so the creator still
    // has to call DestroyWindow.
    ASSERT_TRUE(EndDialog(dlg, 5));
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_FALSE(machine::ui::Ok(dlg));  // a hidden dialog cannot be pressed
    DestroyWindow(dlg);
}

}  // namespace
