// The up-down control (msctls_updown32): a position in a range, stepped by
// its arrows, optionally written into a buddy window as a number.
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <map>
#include <mutex>
#include <string_view>

#include "controls.h"
#include "controls_common.h"
#include "machine/ui.h"

namespace platform::controls {
namespace {

struct UpDownState {
    int minimum = 100;  // the default range runs backwards: the upper arrow counts down
    int maximum = 0;
    int position = 0;
    HWND buddy = nullptr;
    int base = 10;
};

int Lowest(const UpDownState& s) { return std::min(s.minimum, s.maximum); }
int Highest(const UpDownState& s) { return std::max(s.minimum, s.maximum); }
int Clamped(const UpDownState& s, int value) { return std::clamp(value, Lowest(s), Highest(s)); }

std::u16string Format(int value, int base, bool thousands)
{
    char buffer[32];
    if (base == 16) {
        std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(value));
        return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
    }
    std::snprintf(buffer, sizeof buffer, "%d", value < 0 ? -value : value);
    std::string digits(buffer);
    std::u16string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (thousands && i > 0 && (digits.size() - i) % 3 == 0) text += u',';
        text += static_cast<char16_t>(digits[i]);
    }
    return value < 0 ? u"-" + text : text;
}

// The buddy's text as a number (thousands separators skipped); false when it
// is not one.
bool ParseBuddy(const UpDownState& s, int& value)
{
    const std::u16string text = machine::ui::Text(s.buddy);
    long long number = 0;
    bool negative = false, any = false;
    std::size_t i = 0;
    if (s.base == 16 && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) i = 2;
    else if (!text.empty() && text[0] == u'-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (s.base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (s.base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else if (c == u',' && s.base == 10) continue;
        if (digit < 0) return false;
        number = number * s.base + digit;
        if (number > 0x7FFFFFFF) return false;
        any = true;
    }
    if (!any) return false;
    value = static_cast<int>(negative ? -number : number);
    return true;
}

bool IsEditBuddy(const UpDownState& s)
{
    if (!s.buddy || !IsWindow(s.buddy)) return false;
    WCHAR name[16] = {};
    GetClassNameW(s.buddy, name, 16);
    // Class names compare without regard to case.
    const std::u16string_view edit = WC_EDITW;
    const std::u16string_view found = name;
    return found.size() == edit.size() && std::equal(found.begin(), found.end(), edit.begin(), [](char16_t a, char16_t b) {
               return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
           });
}

void WriteBuddy(const UpDownState& s, HWND window)
{
    if (!s.buddy || !(StyleOf(window) & UDS_SETBUDDYINT)) return;
    const std::u16string text = Format(s.position, s.base, !(StyleOf(window) & UDS_NOTHOUSANDS));
    SetWindowTextW(s.buddy, text.c_str());
}

// Reads a number buddy into the position first, as the control does
// before it answers or steps; false when the buddy holds no number (the
// position stays).
bool ReadBuddy(UpDownState& s, HWND window)
{
    if (!s.buddy || !(StyleOf(window) & UDS_SETBUDDYINT)) return true;
    int value = 0;
    if (!ParseBuddy(s, value)) return false;
    s.position = Clamped(s, value);
    return true;
}

LRESULT SetPosition(UpDownState& s, HWND window, int value)
{
    const int previous = s.position;
    s.position = Clamped(s, value);
    WriteBuddy(s, window);
    return previous;
}

void Scrolled(HWND window, int code, int position)
{
    HWND parent = GetParent(window);
    if (!parent) return;
    const UINT message = (StyleOf(window) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageW(parent, message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(window));
}

void Step(UpDownState& s, HWND window, int steps)
{
    ReadBuddy(s, window);
    NMUPDOWN record{};
    record.iPos = s.position;
    record.iDelta = s.minimum > s.maximum ? -steps : steps;
    if (NotifyParent(window, record.hdr, UDN_DELTAPOS) == 0) {
        // The parent may have moved the position or changed the step.
        long long next = static_cast<long long>(s.position) + record.iDelta;
        if (next < Lowest(s) || next > Highest(s)) {
            if (StyleOf(window) & UDS_WRAP) next = next < Lowest(s) ? Highest(s) : Lowest(s);
            else next = std::clamp<long long>(next, Lowest(s), Highest(s));
        }
        if (next != s.position) {
            s.position = static_cast<int>(next);
            WriteBuddy(s, window);
            Scrolled(window, SB_THUMBPOSITION, s.position);
        }
    }
    Scrolled(window, SB_ENDSCROLL, s.position);
}

// With UDS_ARROWKEYS the control takes the up and down keys pressed in its
// buddy: it subclasses the buddy and steps as its upper or lower arrow
// does. The buddy's earlier procedure gets every other message.
struct ArrowKeyBuddy {
    WNDPROC previous = nullptr;
    HWND upDown = nullptr;  // null once the control lets the buddy go
};

std::mutex& ArrowKeyLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<HWND, ArrowKeyBuddy>& ArrowKeyBuddies()
{
    static auto* buddies = new std::map<HWND, ArrowKeyBuddy>;
    return *buddies;
}

LRESULT CALLBACK ArrowKeyBuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam)
{
    ArrowKeyBuddy entry;
    {
        std::lock_guard<std::mutex> guard(ArrowKeyLock());
        auto it = ArrowKeyBuddies().find(buddy);
        if (it == ArrowKeyBuddies().end()) return DefWindowProcW(buddy, message, wParam, lParam);
        entry = it->second;
        if (message == WM_NCDESTROY) ArrowKeyBuddies().erase(it);
    }
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && entry.upDown != nullptr &&
        IsWindowEnabled(entry.upDown)) {
        if (auto state = TableOf<UpDownState>().Get(entry.upDown)) Step(*state, entry.upDown, wParam == VK_UP ? 1 : -1);
        return 0;
    }
    return entry.previous != nullptr ? CallWindowProcW(entry.previous, buddy, message, wParam, lParam)
                                     : DefWindowProcW(buddy, message, wParam, lParam);
}

void TakeArrowKeys(HWND window, HWND buddy)
{
    if (buddy == nullptr || !IsWindow(buddy) || !(StyleOf(window) & UDS_ARROWKEYS)) return;
    std::lock_guard<std::mutex> guard(ArrowKeyLock());
    auto [it, added] = ArrowKeyBuddies().try_emplace(buddy);
    it->second.upDown = window;
    if (added)
        it->second.previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ArrowKeyBuddyProc)));
}

// The buddy keeps the subclass (a later subclass may sit on top of it) but
// no longer steps this control.
void ReleaseArrowKeys(HWND window, HWND buddy)
{
    std::lock_guard<std::mutex> guard(ArrowKeyLock());
    auto it = ArrowKeyBuddies().find(buddy);
    if (it != ArrowKeyBuddies().end() && it->second.upDown == window) it->second.upDown = nullptr;
}

LRESULT Handle(UpDownState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (StyleOf(window) & UDS_AUTOBUDDY) s.buddy = GetWindow(window, GW_HWNDPREV);
        TakeArrowKeys(window, s.buddy);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
        ReleaseArrowKeys(window, s.buddy);
        return DefWindowProcW(window, message, wParam, lParam);
    case UDM_SETRANGE:
        s.maximum = static_cast<SHORT>(LOWORD(lParam));
        s.minimum = static_cast<SHORT>(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE: return MAKELONG(s.maximum, s.minimum);
    case UDM_SETRANGE32:
        s.minimum = static_cast<int>(wParam);
        s.maximum = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (auto* low = reinterpret_cast<int*>(wParam)) *low = s.minimum;
        if (auto* high = reinterpret_cast<int*>(lParam)) *high = s.maximum;
        return 0;
    case UDM_SETPOS: return SetPosition(s, window, static_cast<SHORT>(LOWORD(lParam)));
    case UDM_SETPOS32: return SetPosition(s, window, static_cast<int>(lParam));
    case UDM_GETPOS: {
        const bool read = ReadBuddy(s, window);
        return MAKELONG(s.position, read ? 0 : 1);
    }
    case UDM_GETPOS32: {
        const bool read = ReadBuddy(s, window);
        if (auto* error = reinterpret_cast<BOOL*>(lParam)) *error = read ? FALSE : TRUE;
        return s.position;
    }
    case UDM_SETBUDDY: {
        HWND previous = s.buddy;
        ReleaseArrowKeys(window, previous);
        s.buddy = reinterpret_cast<HWND>(wParam);
        TakeArrowKeys(window, s.buddy);
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s.buddy);
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        const int previous = s.base;
        s.base = static_cast<int>(wParam);
        return previous;
    }
    case UDM_GETBASE: return s.base;
    case WM_LBUTTONDOWN: {
        // A click on an arrow puts the caret into an edit buddy before the
        // step, so the buddy's own focus handling runs when the user moves
        // on, as it does after typing.
        if (IsEditBuddy(s) && IsWindowEnabled(s.buddy) && GetFocus() != s.buddy) SetFocus(s.buddy);
        // The upper arrow is the upper half (the right half of a horizontal
        // control).
        RECT client{};
        GetClientRect(window, &client);
        const bool up = (StyleOf(window) & UDS_HORZ) ? GET_X_LPARAM(lParam) >= client.right / 2
                                                     : GET_Y_LPARAM(lParam) < client.bottom / 2;
        Step(s, window, up ? 1 : -1);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        if (HDC dc = BeginPaint(window, &paint)) {
            RECT client{};
            GetClientRect(window, &client);
            DrawUpDownFace(window, dc, client, (StyleOf(window) & UDS_HORZ) != 0);
            EndPaint(window, &paint);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (StyleOf(window) & UDS_ARROWKEYS) {
            if (wParam == VK_UP || wParam == VK_RIGHT) Step(s, window, 1);
            if (wParam == VK_DOWN || wParam == VK_LEFT) Step(s, window, -1);
        }
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<UpDownState, Handle>(window, message, wParam, lParam);
}

bool UpDownStep(HWND window, int steps)
{
    auto s = TableOf<UpDownState>().Get(window);
    if (!s || steps == 0) return false;
    Step(*s, window, steps);
    return true;
}

}  // namespace platform::controls
