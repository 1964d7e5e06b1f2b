// A user at the headless screen, end to end: a dialog filled in and
// confirmed, a two-page property sheet, and a popup menu. The dialog and
// the pages come from templates built in memory; the dialog uses the
// system's controls, the pages the tests' stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/commctrl.h"
#include "win/propsheet.h"
#include "win/user.h"
#include "window_helpers.h"

namespace {

using machine::ui::ModalKind;
using windowtest::AsTemplate;
using windowtest::Control;
using windowtest::DialogBytes;
using windowtest::TestModule;

constexpr int kNameEdit = 101;
constexpr DWORD kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// A module without classes of its own: its dialogs get the system's controls.
const auto kApplication = reinterpret_cast<HINSTANCE>(0x7B0000);
constexpr int kPaperCombo = 102;

using UserEndToEndTest = windowtest::UserInterfaceTest;

// What the dialog procedure saw and kept when it ended.
struct FormResult {
    bool sawUpdate = false;
    bool sawSelEndOk = false;
    std::u16string name;
    std::u16string paper;
};

INT_PTR CALLBACK FormDialog(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* result = reinterpret_cast<FormResult*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        for (const char16_t* paper : {u"Letter", u"Legal", u"A4"})
            SendDlgItemMessageW(dlg, kPaperCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kNameEdit && HIWORD(wParam) == EN_UPDATE) result->sawUpdate = true;
        if (LOWORD(wParam) == kPaperCombo && HIWORD(wParam) == CBN_SELENDOK) result->sawSelEndOk = true;
        if (LOWORD(wParam) == IDOK) {
            WCHAR text[64] = {};
            GetDlgItemTextW(dlg, kNameEdit, text, 64);
            result->name = text;
            const auto selected = SendDlgItemMessageW(dlg, kPaperCombo, CB_GETCURSEL, 0, 0);
            SendDlgItemMessageW(dlg, kPaperCombo, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                                reinterpret_cast<LPARAM>(text));
            result->paper = text;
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
    const auto form = DialogBytes(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 90, u"Job name",
                                  {Control(0x81, kNameEdit, u"", 7, 7, 120, 14, kTab | WS_BORDER | ES_AUTOHSCROLL),
                                   Control(0x85, kPaperCombo, u"", 7, 28, 120, 60, kTab | CBS_DROPDOWNLIST),
                                   Control(0x80, IDOK, u"OK", 90, 70, 50, 14, kTab | BS_DEFPUSHBUTTON),
                                   Control(0x80, IDCANCEL, u"Cancel", 143, 70, 50, 14, kTab)});
    machine::ui::SetScenario([](ModalKind kind, HWND dlg) {
        ASSERT_EQ(kind, ModalKind::Dialog);
        ASSERT_TRUE(machine::ui::Type(machine::ui::Item(dlg, kNameEdit), u"hello"));
        ASSERT_TRUE(machine::ui::SelectItem(machine::ui::Item(dlg, kPaperCombo), 2));
        ASSERT_TRUE(machine::ui::Click(machine::ui::Item(dlg, IDOK)));
    });
    FormResult result;
    EXPECT_EQ(DialogBoxIndirectParamW(kApplication, AsTemplate(form), nullptr, FormDialog,
                                      reinterpret_cast<LPARAM>(&result)),
              IDOK);
    EXPECT_TRUE(result.sawUpdate);
    EXPECT_TRUE(result.sawSelEndOk);
    EXPECT_EQ(result.name, u"hello");
    EXPECT_EQ(result.paper, u"A4");
    EXPECT_EQ(machine::ui::WindowCount(), windowsBefore_);
    ASSERT_EQ(machine::ui::ModalRecords().size(), 1u);
    EXPECT_TRUE(machine::ui::ModalRecords()[0].answered);
}

struct PageLog {
    int keepOnce = 0;
    int applied = 0;
};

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
    SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
    return TRUE;
}

TEST_F(UserEndToEndTest, PropertySheetPageKeepsTheFocusOnceThenAppliesBothPages)
{
    const std::vector<BYTE> templates[2] = {
        DialogBytes(WS_CHILD, 180, 100, u"Basic", {Control(0x81, 201, u"", 7, 7, 80, 14)}),
        DialogBytes(WS_CHILD, 180, 100, u"Layout", {Control(0x81, 202, u"", 7, 7, 80, 14)}),
    };
    PageLog logs[2] = {{1, 0}, {0, 0}};
    PROPSHEETPAGEW pages[2] = {};
    for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].dwFlags = PSP_DLGINDIRECT;
        pages[i].hInstance = TestModule();
        pages[i].pResource = AsTemplate(templates[i]);
        pages[i].pfnDlgProc = Page;
        pages[i].lParam = reinterpret_cast<LPARAM>(&logs[i]);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.hInstance = TestModule();
    header.pszCaption = u"Document Properties";
    header.nPages = 2;
    header.ppsp = pages;
    machine::ui::SetScenario([](ModalKind kind, HWND sheet) {
        ASSERT_EQ(kind, ModalKind::PropertySheet);
        EXPECT_FALSE(machine::ui::Activate(sheet, 1));  // the page stays once
        EXPECT_NE(machine::ui::Item(sheet, 201), nullptr);
        EXPECT_EQ(machine::ui::Item(sheet, 202), nullptr);  // not made yet
        EXPECT_TRUE(machine::ui::Activate(sheet, 1));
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
        grayedRefused = !machine::ui::Choose(menuWindow, 32u);
        EXPECT_TRUE(machine::ui::Choose(menuWindow, 33u));
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 33);
    EXPECT_TRUE(grayedRefused);
    EXPECT_EQ(GetMenuState(menu, 31, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    DestroyMenu(menu);
    DestroyWindow(owner);
    EXPECT_EQ(machine::ui::WindowCount(), windowsBefore_);
}

}  // namespace
