// Message boxes: shown as a dialog that the scenario answers when one is
// set, else answered from the process's queue of scripted answers; each box
// logged as it was shown.
#include "win/msgbox.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "api_call.h"
#include "dialog_template.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "win/commctrl.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/shell.h"
#include "win/window.h"

namespace {

struct BoxState {
    std::mutex lock;
    std::deque<machine::MessageBoxAnswer> answers;
    std::vector<machine::MessageBoxRecord> log;
};

BoxState& Boxes()
{
    static BoxState* state = new BoxState;  // boxes may still be shown during exit
    return *state;
}

// Whether a box of this style has the button that gives `answer`.
bool Offers(UINT style, int answer)
{
    switch (style & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
    case MB_CANCELTRYCONTINUE: return answer == IDCANCEL || answer == IDTRYAGAIN || answer == IDCONTINUE;
    default: return false;
    }
}

// The buttons of a box, in the order they are shown.
std::vector<std::pair<int, const char16_t*>> ButtonsOf(UINT style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    default: return {{IDOK, u"OK"}};
    }
}

// The answer of a box closed without a choice: Cancel when it offers Cancel,
// OK when OK is its only button, else none.
int ClosedAnswer(UINT style)
{
    if (Offers(style, IDCANCEL)) return IDCANCEL;
    return (style & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

// The box's dialog: its text, the check box when asked for, and a row of
// buttons, the one MB_DEFBUTTONn names being the default button.
std::vector<BYTE> BoxTemplate(const machine::MessageBoxRecord& shown)
{
    const auto buttons = ButtonsOf(shown.style);
    const short lines = static_cast<short>(1 + std::count(shown.text.begin(), shown.text.end(), u'\n'));
    const short width = static_cast<short>(std::max(180, 56 * static_cast<int>(buttons.size()) + 14));
    short y = static_cast<short>(7 + lines * 10 + 7);

    platform::dialogs::DialogTemplate t = platform::dialogs::ShellFontDialog(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, width, 0, shown.caption);
    const auto add = [&t](DWORD id, WORD classOrdinal, const std::u16string& text, short x, short top, short cx,
                          short cy, DWORD style) {
        t.items.push_back(platform::dialogs::PredefinedItem(classOrdinal, id, text, x, top, cx, cy,
                                                            WS_CHILD | WS_VISIBLE | style));
    };
    add(0xFFFF, 0x82, shown.text, 7, 7, static_cast<short>(width - 14), static_cast<short>(lines * 10), SS_NOPREFIX);
    if (shown.checkBox) {
        add(machine::ui::kMessageBoxCheckId, 0x80, u"&Do not show this message again", 7, y,
            static_cast<short>(width - 14), 10, BS_AUTOCHECKBOX | WS_TABSTOP);
        y = static_cast<short>(y + 16);
    }
    const std::size_t defaultButton = std::min<std::size_t>((shown.style >> 8) & 0x3, buttons.size() - 1);
    short x = static_cast<short>(width - 7 - 56 * static_cast<int>(buttons.size()) + 6);
    for (std::size_t i = 0; i < buttons.size(); ++i, x = static_cast<short>(x + 56))
        add(static_cast<DWORD>(buttons[i].first), 0x80, buttons[i].second, x, y, 50, 14,
            WS_TABSTOP | (i == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
    t.cy = static_cast<short>(y + 14 + 7);
    return platform::dialogs::WriteDialogTemplate(t);
}

// What the box's procedure keeps: the style it answers for and the answer.
struct BoxAnswer {
    UINT style = 0;
    int answer = 0;
    bool ended = false;
    bool ticked = false;
};

INT_PTR CALLBACK BoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    auto* answer = reinterpret_cast<BoxAnswer*>(GetWindowLongPtrW(box, DWLP_USER));
    const int id = LOWORD(wParam);
    if (!answer || answer->ended || !Offers(answer->style, id)) return FALSE;
    answer->answer = id;
    answer->ticked = IsDlgButtonChecked(box, machine::ui::kMessageBoxCheckId) == BST_CHECKED;
    answer->ended = true;
    EndDialog(box, id);
    return TRUE;
}

// Shows the box as a dialog over its owner and lets the scenario answer it.
// A box the scenario leaves open is closed as the user closes it without a
// choice (see ShowBox).
void AskScenario(machine::MessageBoxRecord& shown)
{
    const std::vector<BYTE> bytes = BoxTemplate(shown);
    BoxAnswer answer;
    answer.style = shown.style;
    HWND owner = shown.owner ? GetAncestor(shown.owner, GA_ROOT) : nullptr;
    HWND box = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner, BoxProc,
                                          reinterpret_cast<LPARAM>(&answer));
    if (!box) {
        shown.answer = 0;
        return;
    }
    ShowWindow(box, SW_SHOWNORMAL);
    const bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    const auto ended = [&] { return answer.ended || !IsWindow(box); };
    const auto cancel = [&] {
        answer.answer = ClosedAnswer(shown.style);
        answer.ticked = false;
        answer.ended = true;
    };
    const bool answered = machine::ui::RunModal(machine::ui::ModalKind::MessageBox, box, ended, cancel);
    if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(box)) DestroyWindow(box);
    shown.answer = answer.answer;
    shown.ticked = shown.checkBox && answer.ticked;
    machine::ui::Record({machine::ui::ModalKind::MessageBox, box, 0, answered, shown.answer});
}

// Shows one box: checks the owner and the style, asks the scenario (when
// one is set) or takes the next queued answer, and logs the box. The record
// comes back for the caller's check box.
int ShowBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style, const WCHAR* valueName,
            machine::MessageBoxRecord& shown)
{
    if (owner != nullptr && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if ((style & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    shown.owner = owner;
    shown.caption = caption != nullptr ? caption : u"Error";
    shown.text = text != nullptr ? text : u"";
    shown.style = style;
    shown.checkBox = valueName != nullptr;
    shown.valueName = valueName != nullptr ? valueName : u"";

    BoxState& boxes = Boxes();
    if (machine::ui::HasScenario()) {
        AskScenario(shown);
        std::lock_guard<std::mutex> guard(boxes.lock);
        boxes.log.push_back(shown);
        return shown.answer;
    }
    std::lock_guard<std::mutex> guard(boxes.lock);
    if (boxes.answers.empty()) {
        // Closed without a choice: the Cancel button's answer when there is one.
        shown.answer = ClosedAnswer(style);
    } else {
        machine::MessageBoxAnswer next = boxes.answers.front();
        boxes.answers.pop_front();
        if (Offers(style, next.answer)) {
            shown.answer = next.answer;
            shown.ticked = shown.checkBox && next.tick;
        } else {
            shown.answer = 0;
            SetLastError(ERROR_INVALID_PARAMETER);
        }
    }
    boxes.log.push_back(shown);
    return shown.answer;
}

// The current user's store of boxes not to be shown again, opened (and made
// when `create`) for reading and writing; null when it cannot be opened.
win::ScopedKey DontShowAgainKey(bool create)
{
    HKEY key = nullptr;
    LONG rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, 0, nullptr, 0,
                                       KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr)
                     : RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, 0, KEY_QUERY_VALUE, &key);
    return win::ScopedKey(rc == ERROR_SUCCESS ? key : nullptr);
}

bool IsSuppressed(LPCWSTR valueName)
{
    win::ScopedKey key = DontShowAgainKey(false);
    return key && RegQueryValueExW(key.get(), valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void Suppress(LPCWSTR valueName)
{
    static constexpr WCHAR kNo[] = u"no";
    win::ScopedKey key = DontShowAgainKey(true);
    if (key)
        RegSetValueExW(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kNo), sizeof kNo);
}

}  // namespace

extern "C" {

PLATFORM_API int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    return platform::LastErrorCall("MessageBoxW", 0, [&] {
        machine::MessageBoxRecord shown;
        return ShowBox(hWnd, lpText, lpCaption, uType, nullptr, shown);
    });
}

PLATFORM_API int WINAPI SHMessageBoxCheckW(HWND hwnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType, int iDefault,
                                           LPCWSTR pszRegVal)
{
    return platform::LastErrorCall("SHMessageBoxCheckW", 0, [&] {
        if (pszRegVal == nullptr || *pszRegVal == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (IsSuppressed(pszRegVal)) return iDefault;
        machine::MessageBoxRecord shown;
        int answer = ShowBox(hwnd, pszText, pszCaption, uType, pszRegVal, shown);
        if (answer != 0 && shown.ticked) Suppress(pszRegVal);
        return answer;
    });
}

}  // extern "C"

namespace {

// The shell's light-weight utility library, where programs look the checked
// box up at run time.
const machine::SystemModuleRegistration kShlwapi{u"shlwapi.dll",
                                                 {{"SHMessageBoxCheckW", machine::ExportOf(&SHMessageBoxCheckW)}}};

}  // namespace

namespace machine {

void QueueMessageBoxAnswer(int answer, bool tick)
{
    BoxState& boxes = Boxes();
    std::lock_guard<std::mutex> guard(boxes.lock);
    boxes.answers.push_back({answer, tick});
}

std::size_t QueuedMessageBoxAnswers()
{
    BoxState& boxes = Boxes();
    std::lock_guard<std::mutex> guard(boxes.lock);
    return boxes.answers.size();
}

std::vector<MessageBoxRecord> MessageBoxLog()
{
    BoxState& boxes = Boxes();
    std::lock_guard<std::mutex> guard(boxes.lock);
    return boxes.log;
}

void ResetMessageBoxes()
{
    BoxState& boxes = Boxes();
    std::lock_guard<std::mutex> guard(boxes.lock);
    boxes.answers.clear();
    boxes.log.clear();
}

}  // namespace machine
