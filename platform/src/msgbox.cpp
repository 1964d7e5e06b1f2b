// Message boxes answered from the process's queue of scripted answers, each
// box logged as it was shown.
#include "win/msgbox.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"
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

// Shows one box: checks the owner and the style, takes the next answer and
// logs the box. The record comes back for the caller's check box.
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
    std::lock_guard<std::mutex> guard(boxes.lock);
    if (boxes.answers.empty()) {
        // Closed without a choice: the Cancel button's answer when there is one.
        shown.answer = Offers(style, IDCANCEL) ? IDCANCEL : 0;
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
