// The date-time picker (SysDateTimePick32): one SYSTEMTIME shown through a
// format of fields and quoted literals; the user steps the selected field.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "controls.h"
#include "controls_common.h"
#include "win/gdi.h"
#include "win/sysinfo.h"

namespace platform::controls {
namespace {

// Turns a format string into tokens, renders one SYSTEMTIME through them as the window's text, and
// lets the user step the token that is selected. DateTimeProc hands messages to Handle, which
// works on a DateTimeState: creation and DTM_SETFORMATW run Parse and then SelectFirstField, since
// the selection is an index into the new tokens. Arrow keys and the up-down child both end in
// Step, which checks the changed time with Normalised, then shows it and notifies the parent.
// Paint renders the same tokens one at a time.
enum class Field { Literal, Day, DayName, Month, MonthName, Year, Hour12, Hour24, Minute, Second, AmPm };

struct Token {
    Field field = Field::Literal;
    int width = 0;             // letters in the pattern (dd: 2)
    std::u16string literal;    // a literal's text
};

struct DateTimeState {
    SYSTEMTIME time{};
    bool none = false;  // DTS_SHOWNONE and no date
    std::vector<Token> tokens;
    // Equals tokens.size() when the format has no editable field, so check it before using it as
    // an index.
    std::size_t selected = 0;  // index of the selected field token
    // Stays null without DTS_UPDOWN; Paint then draws the drop-down button instead.
    HWND upDown = nullptr;
};

constexpr std::array<const char16_t*, 12> kMonths = {u"January", u"February", u"March",     u"April",
                                                     u"May",     u"June",     u"July",      u"August",
                                                     u"September", u"October", u"November", u"December"};
constexpr std::array<const char16_t*, 7> kDays = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                  u"Thursday", u"Friday", u"Saturday"};

// The run length decides between number and name: d and dd are the day number, ddd and longer the
// day's name. Literal tells Parse to keep the run as plain text.
Field FieldOf(char16_t letter, int width)
{
    switch (letter) {
    case u'd': return width >= 3 ? Field::DayName : Field::Day;
    case u'M': return width >= 3 ? Field::MonthName : Field::Month;
    case u'y': return Field::Year;
    case u'h': return Field::Hour12;
    case u'H': return Field::Hour24;
    case u'm': return Field::Minute;
    case u's': return Field::Second;
    case u't': return Field::AmPm;
    default: return Field::Literal;
    }
}

// Splits a format into fields and literals: letter runs of d, M, y, h, H,
// m, s, t are fields; text in single quotes ('' for a quote) and any other
// character is literal.
std::vector<Token> Parse(std::u16string_view format)
{
    std::vector<Token> tokens;
    auto literal = [&](char16_t c) {
        // Neighbouring literal characters share one token, quoted or not, so "MMMM d, yyyy" gives
        // five tokens: month, space, day, comma with space, year.
        if (tokens.empty() || tokens.back().field != Field::Literal) tokens.push_back(Token{});
        tokens.back().literal += c;
    };
    for (std::size_t i = 0; i < format.size();) {
        const char16_t c = format[i];
        if (c == u'\'') {
            // An unclosed quote makes the rest of the format literal. The index then ends at
            // size() + 1, which the outer loop's < test still stops on.
            std::size_t j = i + 1;
            for (; j < format.size(); ++j) {
                if (format[j] != u'\'') {
                    literal(format[j]);
                    continue;
                }
                if (j + 1 < format.size() && format[j + 1] == u'\'') {
                    literal(u'\'');
                    ++j;
                    continue;
                }
                break;
            }
            // Also holds for a lone quote as the last character of the format, which is kept as a
            // quote.
            if (j == i + 1) literal(u'\'');  // '' outside a quoted text
            i = j + 1;
            continue;
        }
        // A run ends where the letter changes, case included: "Mm" is a month followed by a
        // minute.
        std::size_t j = i;
        while (j < format.size() && format[j] == c) ++j;
        const int width = static_cast<int>(j - i);
        const Field field = FieldOf(c, width);
        if (field == Field::Literal) {
            for (std::size_t k = i; k < j; ++k) literal(format[k]);
        } else {
            tokens.push_back(Token{field, width, {}});
        }
        i = j;
    }
    return tokens;
}

// Pads with zeros to at least width digits, so 7 with width 2 is "07". snprintf cuts longer output
// to 15 characters and a terminator, which bounds a very long run of y.
std::u16string Number(int value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::u16string Render(const DateTimeState& s)
{
    if (s.none) return u"";
    const SYSTEMTIME& t = s.time;
    std::u16string text;
    for (const Token& token : s.tokens) {
        const int w = token.width;
        switch (token.field) {
        case Field::Literal: text += token.literal; break;
        case Field::Day: text += Number(t.wDay, w >= 2 ? 2 : 1); break;
        case Field::DayName: {
            std::u16string name = kDays[t.wDayOfWeek % 7];
            text += w == 3 ? name.substr(0, 3) : name;
            break;
        }
        case Field::Month: text += Number(t.wMonth, w >= 2 ? 2 : 1); break;
        case Field::MonthName: {
            // Maps month 1 to index 0 and 12 to 11; the modulo keeps any other value inside the
            // table.
            std::u16string name = kMonths[(t.wMonth + 11) % 12];
            text += w == 3 ? name.substr(0, 3) : name;
            break;
        }
        // For 2005, y gives "5", yy "05", yyy and yyyy "2005", and yyyyy "02005".
        case Field::Year: text += w <= 2 ? Number(t.wYear % 100, w) : Number(t.wYear, w == 3 ? 4 : w); break;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        case Field::Hour12: text += Number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, w >= 2 ? 2 : 1); break;
        case Field::Hour24: text += Number(t.wHour, w >= 2 ? 2 : 1); break;
        case Field::Minute: text += Number(t.wMinute, w >= 2 ? 2 : 1); break;
        case Field::Second: text += Number(t.wSecond, w >= 2 ? 2 : 1); break;
        case Field::AmPm: text += w == 1 ? (t.wHour < 12 ? u"A" : u"P") : (t.wHour < 12 ? u"AM" : u"PM"); break;
        }
    }
    return text;
}

// A day name can't be stepped because it follows from the date: Normalised works it out anew after
// each change.
bool Editable(Field field) { return field != Field::Literal && field != Field::DayName; }

void SelectFirstField(DateTimeState& s)
{
    s.selected = 0;
    while (s.selected < s.tokens.size() && !Editable(s.tokens[s.selected].field)) ++s.selected;
}

// The window's text is the shown text.
void Show(DateTimeState& s, HWND window)
{
    const std::u16string text = Render(s);
    // Goes straight to DefWindowProcW because Handle answers WM_SETTEXT with FALSE, so a text sent
    // to the window itself would be dropped.
    DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A date the system can keep, with its day of the week filled in.
bool Normalised(const SYSTEMTIME& in, SYSTEMTIME& out)
{
    FILETIME file{};
    // Fails for a date that does not exist, such as 30 February, and ignores the incoming
    // wDayOfWeek; converting back supplies the right one. On this failure out is untouched.
    if (!SystemTimeToFileTime(&in, &file)) return false;
    return FileTimeToSystemTime(&file, &out) != FALSE;
}

int DaysIn(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[(month + 11) % 12];
}

// The remainder of a negative number is negative in C++, hence the added span and second modulo.
// Stepping day 1 down in a 31-day month: 0 - 1 = -1, plus 31 is 30, plus low gives 31.
int Wrap(int value, int low, int high) { return low + ((value - low) % (high - low + 1) + (high - low + 1)) % (high - low + 1); }

// The user steps the selected field; the others stay (no carry), as the
// picker's arrows do.
void Step(DateTimeState& s, HWND window, int steps)
{
    if (s.none || s.selected >= s.tokens.size()) return;
    // Works on a copy, so a time that Normalised rejects leaves the state as it was.
    SYSTEMTIME t = s.time;
    switch (s.tokens[s.selected].field) {
    case Field::Day: t.wDay = static_cast<WORD>(Wrap(t.wDay + steps, 1, DaysIn(t.wYear, t.wMonth))); break;
    case Field::Month:
    case Field::MonthName:
        t.wMonth = static_cast<WORD>(Wrap(t.wMonth + steps, 1, 12));
        // 31 January stepped to February becomes the 28th or 29th. Without this, Normalised would
        // reject the date and the step would be lost.
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
        break;
    case Field::Year:
        // Years stop at the ends instead of wrapping; 1601 is the first year a FILETIME can hold.
        // The day is then limited too, for 29 February moving to a common year.
        t.wYear = static_cast<WORD>(std::clamp(t.wYear + steps, 1601, 9999));
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
        break;
    case Field::Hour12:
    // A 12-hour field also runs through all 24 hours, so 11 AM steps to 12 PM, and 23 wraps to 0
    // on the same date.
    case Field::Hour24: t.wHour = static_cast<WORD>(Wrap(t.wHour + steps, 0, 23)); break;
    case Field::Minute: t.wMinute = static_cast<WORD>(Wrap(t.wMinute + steps, 0, 59)); break;
    case Field::Second: t.wSecond = static_cast<WORD>(Wrap(t.wSecond + steps, 0, 59)); break;
    // Flips the half-day whatever the sign or size of steps: 9 becomes 21, and 21 becomes 9.
    case Field::AmPm: t.wHour = static_cast<WORD>((t.wHour + 12) % 24); break;
    default: return;
    }
    if (!Normalised(t, s.time)) return;
    // The new text is stored before the parent hears of the change. Step is the one place that
    // sends this notification; DTM_SETSYSTEMTIME does not.
    Show(s, window);
    NMDATETIMECHANGE record{};
    record.dwFlags = GDT_VALID;
    record.st = s.time;
    NotifyParent(window, record.nmhdr, DTN_DATETIMECHANGE);
}

// Skips literals and day names on the way. When no editable field lies in that direction, the
// selection stays where it is.
void MoveField(DateTimeState& s, int direction)
{
    std::size_t i = s.selected;
    while (true) {
        // Tested before the decrement, since an unsigned index would wrap round below 0.
        if (direction < 0 && i == 0) return;
        i = direction < 0 ? i - 1 : i + 1;
        if (i >= s.tokens.size()) return;
        if (Editable(s.tokens[i].field)) {
            s.selected = i;
            return;
        }
    }
}

// The field: framed, in the window colour, the shown text with the
// selected field marked while the picker has the focus; at its right the
// drop-down button of the calendar, or the up-down of DTS_UPDOWN (a child
// that paints itself).
void Paint(const DateTimeState& s, HWND window)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(window, &client);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    FillColour(dc, client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    Frame(dc, client);
    RECT text{client.left + 3, client.top + 1, client.right - 2, client.bottom - 1};
    if (s.upDown == nullptr) {
        const RECT button{std::max<LONG>(client.left + 1, client.right - 1 - GetSystemMetrics(SM_CXVSCROLL)),
                          client.top + 1, client.right - 1, client.bottom - 1};
        DrawArrowButton(dc, button, Arrow::Down, enabled);
        text.right = button.left;
    } else {
        RECT arrows{};
        // These are screen coordinates, so only the width is taken from them.
        GetWindowRect(s.upDown, &arrows);
        text.right -= arrows.right - arrows.left;
    }
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(window));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // Token by token, so the selected field can be marked.
    for (std::size_t i = 0; i < s.tokens.size() && !s.none; ++i) {
        // A copy holding a single token lets Render produce just that part, exactly as it appears
        // in the full text.
        DateTimeState one = s;
        one.tokens.assign(1, s.tokens[i]);
        const std::u16string part = Render(one);
        RECT measured{0, 0, 0, 0};
        DrawTextW(dc, part.c_str(), static_cast<int>(part.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        // Cut at the button or up-down; once that edge is reached, later tokens get boxes of no
        // width.
        RECT box{text.left, text.top, std::min<LONG>(text.left + measured.right, text.right), text.bottom};
        const bool marked = i == s.selected && GetFocus() == window;
        if (marked) FillColour(dc, box, GetSysColor(COLOR_HIGHLIGHT));
        const COLORREF old = marked ? SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT)) : 0;
        DrawTextW(dc, part.c_str(), static_cast<int>(part.size()), &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (marked) SetTextColor(dc, old);
        text.left = box.right;
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    EndPaint(window, &paint);
}

const char16_t* DefaultFormat(DWORD style)
{
    // DTS_TIMEFORMAT contains the DTS_UPDOWN bit, so all its bits are compared; a plain & test
    // would take a date picker with an up-down for a time picker.
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return u"h:mm:ss tt";
    if (style & DTS_LONGDATEFORMAT) return u"dddd, MMMM d, yyyy";
    return u"M/d/yyyy";
}

LRESULT Handle(DateTimeState& s, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        GetLocalTime(&s.time);
        s.tokens = Parse(DefaultFormat(StyleOf(window)));
        SelectFirstField(s);
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        Show(s, window);
        if (StyleOf(window) & DTS_UPDOWN) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // A strip 16 wide at the right edge over the full height: in a picker 120 wide it
            // starts at 104.
            s.upDown = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, create->cx - 16, 0, 16,
                                       create->cy, window, nullptr, create->hInstance, nullptr);
            // Its steps come back as UDN_DELTAPOS and move the field; its own
            // position never moves.
            SendMessageW(s.upDown, UDM_SETRANGE32, static_cast<WPARAM>(-1), 1);
        }
        return result;
    }
    case DTM_GETSYSTEMTIME: {
        auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!out) return GDT_ERROR;
        // The caller's structure is not written when there is no date.
        if (s.none) return GDT_NONE;
        *out = s.time;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME:
        if (wParam == GDT_NONE) {
            if (!(StyleOf(window) & DTS_SHOWNONE)) return FALSE;
            // The time keeps its last value, but Render and Step ignore it until a GDT_VALID set
            // clears the flag.
            s.none = true;
        } else if (wParam == GDT_VALID) {
            const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
            SYSTEMTIME normal{};
            if (!in || !Normalised(*in, normal)) return FALSE;
            s.time = normal;
            s.none = false;
        } else {
            return FALSE;
        }
        Show(s, window);
        return TRUE;
    case DTM_SETFORMATW: {
        const auto* format = reinterpret_cast<LPCWSTR>(lParam);
        // A null format brings back the default for the window's style.
        s.tokens = Parse(format ? format : DefaultFormat(StyleOf(window)));
        SelectFirstField(s);
        Show(s, window);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->hwndFrom == s.upDown && static_cast<int>(header->code) == UDN_DELTAPOS) {
            Step(s, window, reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
            // A nonzero answer to UDN_DELTAPOS stops the up-down from changing its position, so it
            // never sticks at an end of its range and can keep reporting steps both ways.
            return 1;
        }
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: return 0;  // the up-down's reports; the step is already done
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: Step(s, window, 1); break;
        case VK_DOWN: Step(s, window, -1); break;
        case VK_LEFT: MoveField(s, -1); break;
        case VK_RIGHT: MoveField(s, 1); break;
        default: break;
        }
        return 0;
    case WM_PAINT: Paint(s, window); return 0;
    case WM_SETTEXT: return FALSE;  // the text follows the time
    // Without DLGC_WANTARROWS a dialog would use the arrow keys to move between its controls, and
    // they would not reach WM_KEYDOWN here.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK DateTimeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProcedure<DateTimeState, Handle>(window, message, wParam, lParam);
}

}  // namespace platform::controls
