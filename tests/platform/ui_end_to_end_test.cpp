// A user at the headless screen, end to end: a dialog filled in and
// confirmed, a two-page property sheet, and a popup menu. The dialog and
// the pages come from a resource script compiled by the resource compiler,
// and are made of the system's own controls.
#include <gtest/gtest.h>

#include <string>

#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/commctrl.h"
#include "win/modules.h"
#include "win/propsheet.h"
#include "win/resources.h"
#include "win/scoped.h"
#include "win/user.h"
#include "window_helpers.h"

namespace {

using machine::ui::ModalKind;

// Plays the user for three modal calls: a dialog box, a property sheet and a popup menu. Each test
// sets a scenario before the modal call, because the scenario runs while that call is open; the
// return value and the recorded results are checked afterwards. The dialog procedures report
// through a pointer that arrives with WM_INITDIALOG and is kept in DWLP_USER. The fixture supplies
// the compiled templates as a module.
constexpr int kFormDialog = 100;
constexpr int kNameEdit = 101;
constexpr int kPaperCombo = 102;
// The script uses 201 and 202 twice, as the template id of a page and as the id of the edit on it.
// Item(sheet, 201) therefore tells whether that page's dialog exists.
constexpr int kBasicPage = 201;
constexpr int kLayoutPage = 202;

// One dialog and two page templates, as a driver's resource library holds
// them.
constexpr const char* kScript = R"(#include "rcdefs.h"
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US

100 DIALOGEX 0, 0, 200, 90
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Job name"
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT        101, 7, 7, 120, 14, ES_AUTOHSCROLL
    COMBOBOX        102, 7, 28, 120, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 90, 70, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 143, 70, 50, 14
END

201 DIALOGEX 0, 0, 180, 100
STYLE DS_SETFONT | WS_CHILD
CAPTION "Basic"
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT        201, 7, 7, 80, 14
END

202 DIALOGEX 0, 0, 180, 100
STYLE DS_SETFONT | WS_CHILD
CAPTION "Layout"
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT        202, 7, 7, 80, 14
END
)";

// The window tests' fixture with the script compiled into a library.
class UserEndToEndTest : public windowtest::UserInterfaceTest {
protected:
    // The base set-up runs first because the library is written to the machine it prepares. If the
    // load fails, GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        UserInterfaceTest::SetUp();
        WriteResourceLibrary(Host(u"C:\\Forms\\") + "/forms.rc", kScript);
        library_.reset(LoadLibraryExW(u"C:\\Forms\\forms.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(library_) << GetLastError();
    }
    void TearDown() override
    {
        // Unloads here because the member's destructor would run only after the base TearDown.
        library_.reset();
        UserInterfaceTest::TearDown();
    }
    HINSTANCE Library() const { return library_.get(); }

private:
    win::ScopedModule library_;
};

// What the dialog procedure saw and kept when it ended.
struct FormResult {
    bool sawUpdate = false;
    bool sawSelEndOk = false;
    std::u16string name;
    std::u16string paper;
};

INT_PTR CALLBACK FormDialog(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Still zero for messages that arrive before WM_INITDIALOG, such as WM_SETFONT, so the pointer
    // is used only under WM_COMMAND.
    auto* result = reinterpret_cast<FormResult*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        // The combo box has no CBS_SORT style, so the entries keep this order: Letter is 0, Legal
        // 1, A4 2.
        for (const char16_t* paper : {u"Letter", u"Legal", u"A4"})
            SendDlgItemMessageW(dlg, kPaperCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kNameEdit && HIWORD(wParam) == EN_UPDATE) result->sawUpdate = true;
        if (LOWORD(wParam) == kPaperCombo && HIWORD(wParam) == CBN_SELENDOK) result->sawSelEndOk = true;
        if (LOWORD(wParam) == IDOK) {
            // CB_GETLBTEXT takes no buffer size, so this array must hold the longest entry with
            // its terminator; "Letter" needs 7 characters.
            WCHAR text[64] = {};
            GetDlgItemTextW(dlg, kNameEdit, text, 64);
            result->name = text;
            const auto selected = SendDlgItemMessageW(dlg, kPaperCombo, CB_GETCURSEL, 0, 0);
            SendDlgItemMessageW(dlg, kPaperCombo, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                                reinterpret_cast<LPARAM>(text));
            result->paper = text;
            // IDOK becomes the result of DialogBoxParamW, which destroys the dialog before it
            // returns, so the texts are copied out first.
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

TEST_F(UserEndToEndTest, DialogIsFilledInAndConfirmedByTheScenario)
{
    // A failed ASSERT in the lambda leaves only the lambda; the checks after the modal call still
    // run.
    machine::ui::SetScenario([](ModalKind kind, HWND dlg) {
        ASSERT_EQ(kind, ModalKind::Dialog);
        ASSERT_EQ(machine::ui::ClassName(machine::ui::Item(dlg, kNameEdit)), u"Edit");
        ASSERT_EQ(machine::ui::ClassName(machine::ui::Item(dlg, kPaperCombo)), u"ComboBox");
        ASSERT_TRUE(machine::ui::Type(machine::ui::Item(dlg, kNameEdit), u"hello"));
        ASSERT_TRUE(machine::ui::SelectItem(machine::ui::Item(dlg, kPaperCombo), 2));
        ASSERT_TRUE(machine::ui::Click(machine::ui::Item(dlg, IDOK)));
    });
    FormResult result;
    EXPECT_EQ(DialogBoxParamW(Library(), MAKEINTRESOURCEW(kFormDialog), nullptr, FormDialog,
                              reinterpret_cast<LPARAM>(&result)),
              IDOK);
    EXPECT_TRUE(result.sawUpdate);
    EXPECT_TRUE(result.sawSelEndOk);
    EXPECT_EQ(result.name, u"hello");
    EXPECT_EQ(result.paper, u"A4");
    EXPECT_EQ(machine::ui::WindowCount(), windowsBefore_);
    // SetUp cleared the records, so the one expected here belongs to this dialog. The size is
    // asserted before element 0 is read.
    ASSERT_EQ(machine::ui::ModalRecords().size(), 1u);
    EXPECT_TRUE(machine::ui::ModalRecords()[0].answered);
    EXPECT_EQ(machine::ui::ModalRecords()[0].templateId, static_cast<UINT>(kFormDialog));
}

// A nonzero keepOnce makes the page refuse to be left one time; applied counts its PSN_APPLY
// notifications.
struct PageLog {
    int keepOnce = 0;
    int applied = 0;
};

// Serves both pages. Unlike in FormDialog, lParam of WM_INITDIALOG points to the page's
// PROPSHEETPAGEW, and the log pointer is that structure's own lParam.
INT_PTR CALLBACK Page(HWND page, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        return TRUE;
    }
    if (msg != WM_NOTIFY) return FALSE;
    auto* log = reinterpret_cast<PageLog*>(GetWindowLongPtrW(page, DWLP_USER));
    LRESULT answer = 0;
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case PSN_KILLACTIVE:
        if (log->keepOnce) {
            log->keepOnce = 0;
            answer = TRUE;
        }
        break;
    case PSN_APPLY: ++log->applied; break;
    default: break;
    }
    // A dialog procedure answers a notification through DWLP_MSGRESULT and returns TRUE to make it
    // count. For PSN_KILLACTIVE, TRUE keeps the page active; the 0 left for PSN_APPLY accepts the
    // changes.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
    return TRUE;
}

TEST_F(UserEndToEndTest, PropertySheetPageKeepsTheFocusOnceThenAppliesBothPages)
{
    const int templates[2] = {kBasicPage, kLayoutPage};
    PageLog logs[2] = {{1, 0}, {0, 0}};
    PROPSHEETPAGEW pages[2] = {};
    for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].hInstance = Library();
        pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
        pages[i].pfnDlgProc = Page;
        pages[i].lParam = reinterpret_cast<LPARAM>(&logs[i]);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // Says that ppsp is an array of page structures, not of page handles.
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.hInstance = Library();
    header.pszCaption = u"Document Properties";
    header.nPages = 2;
    header.ppsp = pages;
    machine::ui::SetScenario([](ModalKind kind, HWND sheet) {
        ASSERT_EQ(kind, ModalKind::PropertySheet);
        // The first page starts with keepOnce 1: this attempt is refused and resets it to 0, so
        // the second Activate succeeds.
        EXPECT_FALSE(machine::ui::Activate(sheet, 1));  // the page stays once
        EXPECT_NE(machine::ui::Item(sheet, kBasicPage), nullptr);
        EXPECT_EQ(machine::ui::Item(sheet, kLayoutPage), nullptr);  // not made yet
        EXPECT_TRUE(machine::ui::Activate(sheet, 1));
        // By now both pages have been shown, so each gets PSN_APPLY here and again from Ok, which
        // gives the count of 2.
        EXPECT_TRUE(machine::ui::Apply(sheet));
        EXPECT_TRUE(machine::ui::Ok(sheet));
    });
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(logs[0].applied, 2);  // Apply and OK
    EXPECT_EQ(logs[1].applied, 2);
    EXPECT_EQ(machine::ui::WindowCount(), windowsBefore_);
}

TEST_F(UserEndToEndTest, PopupMenuReturnsTheScriptedChoiceAndRefusesTheGrayedItem)
{
    HWND owner = windowtest::MakeWindow(WS_OVERLAPPED | WS_VISIBLE);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 31, u"Show tips");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 32, u"Restore");
    AppendMenuW(menu, MF_STRING, 33, u"Help");
    bool grayedRefused = false;
    machine::ui::SetScenario([&](ModalKind kind, HWND menuWindow) {
        ASSERT_EQ(kind, ModalKind::Menu);
        // Refusing the grayed item leaves the menu open, so item 33 can still be chosen
        // afterwards.
        grayedRefused = !machine::ui::Choose(menuWindow, 32u);
        EXPECT_TRUE(machine::ui::Choose(menuWindow, 33u));
    });
    // With TPM_RETURNCMD the result is the id of the chosen item instead of a success flag.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 33);
    EXPECT_TRUE(grayedRefused);
    EXPECT_EQ(GetMenuState(menu, 31, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    DestroyMenu(menu);
    // The owner was made after windowsBefore_ was taken, so it has to go before the counts are
    // compared.
    DestroyWindow(owner);
    EXPECT_EQ(machine::ui::WindowCount(), windowsBefore_);
}

}  // namespace
