// `walk`: a page or dialog in each state a person can give its settings,
// each state listed (and pictured), every control put back after it.
#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/commands.h"
#include "host/sheet_geometry.h"
#include "host/sheet_session.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "support/wholenumber.h"
#include "machine/treepage.h"
#include "machine/ui.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/propsheet.h"
#include "win/user.h"

namespace host {
namespace {

// Whether an up-down steps the edit (its arrows then walk it).
bool SteppedByUpDown(HWND edit)
{
    for (HWND sibling = GetWindow(GetParent(edit), GW_CHILD); sibling != nullptr;
         sibling = GetWindow(sibling, GW_HWNDNEXT))
        if (machine::ui::ClassName(sibling) == UPDOWN_CLASSW &&
            reinterpret_cast<HWND>(SendMessageW(sibling, UDM_GETBUDDY, 0, 0)) == edit)
            return true;
    return false;
}

// The kind of states a control offers a walk: 1 a combo or single-choice
// list, 2 a check box, 3 a radio button, 4 an up-down, 5 a track bar, 6
// a time picker, 7 an edit a person types into that no up-down steps, 0
// none.
int WalkStates(HWND control)
{
    const std::u16string cls = machine::ui::ClassName(control);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (cls == u"ComboBox") return 1;
    if (cls == u"ListBox") return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) == 0 ? 1 : 0;
    if (cls == UPDOWN_CLASSW) return 4;
    if (cls == TRACKBAR_CLASSW) return 5;
    if (cls == DATETIMEPICK_CLASSW) return (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT ? 6 : 0;
    if (cls == WC_EDITW) return (style & ES_READONLY) == 0 && !SteppedByUpDown(control) ? 7 : 0;
    if (cls != u"Button") return 0;
    const LONG_PTR type = style & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) return 2;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ? 3 : 0;
}

// A number an edit shows, read in units of its last digit ("12.7" is
// 127 tenths), with its count of decimals and the mark before them.
struct ShownNumber {
    long value = 0;
    int decimals = 0;
    char16_t separator = u'.';
};

// False when the text is no number (an optional minus, digits, at most
// one decimal mark followed by digits).
bool ReadShownNumber(const std::u16string& text, ShownNumber& number)
{
    ShownNumber read;
    std::string digits;
    bool marked = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'-' && i == 0) {
            digits += '-';
        } else if (c >= u'0' && c <= u'9') {
            digits += static_cast<char>(c);
            if (marked) ++read.decimals;
        } else if ((c == u'.' || c == u',') && !marked && i > 0 && i + 1 < text.size()) {
            marked = true;
            read.separator = c;
        } else {
            return false;
        }
    }
    if (!Kvpf::ParseWholeNumber(digits, INT32_MIN, INT32_MAX, read.value)) return false;
    number = read;
    return true;
}

// The text of `value` in units of the number's last digit, with its
// decimals and mark.
std::u16string ShownText(long value, const ShownNumber& as)
{
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    if (as.decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(as.decimals))
            digits.insert(0, static_cast<std::size_t>(as.decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(as.decimals), 1, static_cast<char>(as.separator));
    }
    return machine::FromUtf8((value < 0 ? "-" : "") + digits);
}

// The edit an up-down steps when it shows a number (whole, or with
// decimals: a length in the user's unit), else null: its owner may step
// from the edit's text rather than the position. A number with
// decimals is counted in units of its last digit, as its up-down's
// range is.
HWND NumberBuddy(HWND updown, ShownNumber* shown = nullptr)
{
    HWND buddy = reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0));
    if (buddy == nullptr || machine::ui::ClassName(buddy) != WC_EDITW) return nullptr;
    ShownNumber number;
    if (!ReadShownNumber(TextOf(buddy), number)) return nullptr;
    if (shown != nullptr) *shown = number;
    return buddy;
}

// The value an up-down shows: its edit's number, else its position.
long SpinValue(HWND updown)
{
    ShownNumber shown;
    return NumberBuddy(updown, &shown) != nullptr ? shown.value
                                                  : static_cast<long>(SendMessageW(updown, UDM_GETPOS32, 0, 0));
}

// How a walk's state names an up-down's value: as its edit shows it.
std::string SpinValueText(HWND updown, long value)
{
    ShownNumber shown;
    return NumberBuddy(updown, &shown) != nullptr ? machine::ToUtf8(ShownText(value, shown)) : std::to_string(value);
}

// Puts an up-down one step short of `value` (its position, and the
// number its edit shows), then clicks the arrow that reaches it (up for
// `arrow` > 0), so that the control and its owner see a person's click
// arrive at the value.
void SpinTo(HWND updown, INT value, int arrow)
{
    const INT next = value - arrow;
    ShownNumber shown;
    if (HWND buddy = NumberBuddy(updown, &shown)) SetWindowTextW(buddy, ShownText(next, shown).c_str());
    SendMessageW(updown, UDM_SETPOS32, 0, static_cast<LPARAM>(next));
    machine::ui::Spin(updown, arrow);
}

std::u16string WalkValueText(long value) { return machine::FromUtf8(std::to_string(value)); }

// What a walk changes of a control, as a text: a list's item, a box's
// mark, an up-down's or track bar's value, a picker's time ("H M S"),
// an edit's text.
std::u16string WalkValue(HWND control)
{
    switch (WalkStates(control)) {
    case 1:
        return WalkValueText(static_cast<long>(SendMessageW(
            control, machine::ui::ClassName(control) == u"ComboBox" ? CB_GETCURSEL : LB_GETCURSEL, 0, 0)));
    case 2:
    case 3: return WalkValueText(static_cast<long>(SendMessageW(control, BM_GETCHECK, 0, 0)));
    case 4: return WalkValueText(SpinValue(control));
    case 5: return WalkValueText(static_cast<long>(SendMessageW(control, TBM_GETPOS, 0, 0)));
    case 6: {
        SYSTEMTIME time{};
        if (SendMessageW(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID) return {};
        return machine::FromUtf8(std::to_string(time.wHour) + " " + std::to_string(time.wMinute) + " " +
                                 std::to_string(time.wSecond));
    }
    case 7: return TextOf(control);
    default: return {};
    }
}

// Sets a time picker to the time, then one step up and one down bring
// the owner the change as a person's arrows do (they step the field
// chosen and wrap around); whether the picker shows that time of day.
bool ReachTime(HWND picker, const SYSTEMTIME& time)
{
    SYSTEMTIME set = time;
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&set));
    machine::ui::Key(VK_UP, picker);
    if (IsWindow(picker)) machine::ui::Key(VK_DOWN, picker);
    SYSTEMTIME now{};
    return IsWindow(picker) &&
           SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)) == GDT_VALID &&
           now.wHour == time.wHour && now.wMinute == time.wMinute && now.wSecond == time.wSecond;
}

// Puts the text into the edit in place of its own, then moves the
// focus on, as a person leaves the box. All but the last character
// arrive at once (as pasted), the last is typed: the box's limit then
// stops a text longer than it takes, and its owner checks the whole.
void TypeAndLeave(HWND edit, const std::u16string& text)
{
    machine::ui::Focus(edit);
    SetWindowTextW(edit, text.empty() ? u"" : text.substr(0, text.size() - 1).c_str());
    if (!text.empty() && IsWindow(edit)) machine::ui::Type(edit, text.substr(text.size() - 1));
    if (IsWindow(edit)) machine::ui::Key(VK_TAB, edit);
}

// The first two whole numbers of a message, least first: the range an
// owner names when it refuses a number ("... from 1 to 99"); false when
// it names none.
bool RangeIn(const std::string& message, long& least, long& most)
{
    std::vector<long> numbers;
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t start = message.find_first_of("0123456789", at);
        if (start == std::string::npos) break;
        const std::size_t end = message.find_first_not_of("0123456789", start);
        const bool negative = start > 0 && message[start - 1] == '-' && (start < 2 || message[start - 2] == ' ');
        long number = 0;
        if (Kvpf::ParseWholeNumber(message.substr(start, end == std::string::npos ? end : end - start), 0, INT32_MAX,
                                   number))
            numbers.push_back(negative ? -number : number);
        at = end;
    }
    if (numbers.size() < 2) return false;
    least = numbers[0];
    most = numbers[1];
    return least < most;
}

// How many controls deep a walk follows the controls a state shows: a
// control shown by a control that a change showed, and so on.
constexpr int kWalkDepth = 4;

}  // namespace

// A tree page's items: each chosen in turn (its editor then shown),
// and its editor walked.
template <typename Mine>
void SheetSession::WalkTreePage(HWND page, Mine mine)
{
    HWND tree = machine::ui::Item(page, CPSUI_TREEVIEW_ID);
    std::vector<machine::compstui::TreePageItem> items;
    if (tree == nullptr || !machine::compstui::TreePageItems(page, items)) return;
    const std::size_t rows = machine::ui::TreeItems(tree).size();
    for (std::size_t row = 0; row < rows && IsWindow(tree); ++row) {
        if (!mine()) continue;
        const std::vector<machine::ui::TreeItemText> now = machine::ui::TreeItems(tree);
        if (row >= now.size() || !machine::ui::SelectTreeItem(tree, row)) break;
        const std::string item = "item \"" + machine::ToUtf8(now[row].text) + "\" ";
        std::vector<HWND> editors;
        for (const int id : {CPSUI_TV_COMBOBOX_ID, CPSUI_TV_UPDOWN_ID, CPSUI_TV_EXTCHKBOX_ID}) {
            HWND editor = machine::ui::Item(page, id);
            if (editor != nullptr && machine::ui::Reachable(editor) && IsWindowEnabled(editor))
                editors.push_back(editor);
        }
        if (editors.empty()) continue;
        ListWalkState(page, item + "\"chosen\"");
        // The editors' states show no other control of the page: none
        // is walked within them.
        std::vector<HWND> shown = WalkedControls(page);
        shown.insert(shown.end(), editors.begin(), editors.end());
        for (HWND editor : editors) WalkControl(page, editor, shown, item);
    }
}

// `walk`: the page or dialog in each state a person can give its
// settings. Every shown, enabled control bound to a layout entry is put
// through its states one at a time (each item of a combo or list, each
// radio button, a check box's other state, an up-down's or a track
// bar's least and greatest value (a spin box's with decimals too), a
// time picker's first and last minute of the day, the longest text an
// edit takes (a number's least and greatest); on a tree page each item
// chosen, then its editor's states), the window listed after each change
// it took under `walk "TITLE" @0,0,W,H ID "STATE"`, then put back. A control a
// change shows or enables is walked in that state as well, and so on
// down to kWalkDepth levels. A question a change raises ("...?", Yes or
// No) is answered Yes, and every control of the window the answer
// changed is put back with the control; any other message box (a
// constraint refusing the change) is answered Cancel, one that only
// tells OK; a window it opens is closed as Cancel; a state the window
// did not take is not listed.
// `walk N/M` walks the Nth of every M of those controls and tree items
// (in the window's order), so that a long walk can be taken in shares.
void SheetSession::Walk(HWND window, const ScriptLine& line)
{
    long share = 1, shares = 1;
    const std::size_t slash = line.rest.find('/');
    const bool wholeWalk = line.rest.empty();
    if (!wholeWalk && (slash == std::string::npos ||
                       !Kvpf::ParseWholeNumber(line.rest.substr(slash + 1), 1, 1000, shares) ||
                       !Kvpf::ParseWholeNumber(line.rest.substr(0, slash), 1, shares, share))) {
        Fail(line.number, "walk: " + ShownText(line.rest) + " is no share N/M of the controls");
        return;
    }
    HWND target = Target(window);
    walking_ = true;
    walkPages_.clear();
    walkListed_.clear();
    // The window as the walk finds it is not pictured again.
    walkPictured_.assign(1, {});
    for (HWND child = GetWindow(target, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) walkPictured_.front().push_back(child);
    const std::vector<HWND> bound = WalkedControls(target);
    std::size_t index = 0;
    const auto mine = [&] { return static_cast<long>(index++ % static_cast<std::size_t>(shares)) == share - 1; };
    for (HWND control : bound)
        if (mine() && IsWindow(target)) WalkControl(target, control, bound, "");
    if (IsWindow(target)) WalkTreePage(target, mine);
    walking_ = false;
}

// A window that opened during a walk: closed as Cancel; a message box
// answered Cancel, or No, or (a box that only tells) OK.
void SheetSession::LeaveDuringWalk(machine::ui::ModalKind kind, HWND window)
{
    if (kind != machine::ui::ModalKind::MessageBox) {
        out_ << "opened \"" << machine::ToUtf8(TextOf(window)) << "\" -> cancel\n";
        machine::ui::Cancel(window);
        return;
    }
    std::string text;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (machine::ui::ClassName(child) == u"Static") text = machine::ToUtf8(TextOf(child));
    // A question ("...?") is answered Yes: the state it lets through
    // is walked, and then put back.
    const bool question = machine::ui::Item(window, IDYES) != nullptr;
    const int id = question && walkYesAllowed_                      ? IDYES
                   : machine::ui::Item(window, IDCANCEL) != nullptr ? IDCANCEL
                   : machine::ui::Item(window, IDNO) != nullptr     ? IDNO
                                                                    : IDOK;
    walkMessage_ = text;
    if (id == IDYES) ++walkYesAnswers_;
    if (question && id != IDYES) ++walkDeclined_;
    out_ << "message \"" << machine::ToUtf8(TextOf(window)) << "\": " << text << " -> "
         << (id == IDYES ? "yes" : id == IDCANCEL ? "cancel" : id == IDNO ? "no" : "ok") << "\n";
    HWND button = machine::ui::Item(window, id);
    if (button == nullptr || !machine::ui::Click(button)) machine::ui::Cancel(window);
}

// The shown, enabled controls of the window a walk changes: those
// bound to a layout entry (an up-down also through its edit).
std::vector<HWND> SheetSession::WalkedControls(HWND window) const
{
    std::vector<HWND> controls;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!machine::ui::Reachable(child) || !IsWindowEnabled(child)) continue;
        const std::u16string cls = machine::ui::ClassName(child);
        bool isBound = !layout_.EntryOf(window, GetDlgCtrlID(child)).empty();
        if (cls == UPDOWN_CLASSW) {
            HWND buddy = reinterpret_cast<HWND>(SendMessageW(child, UDM_GETBUDDY, 0, 0));
            isBound = isBound || (buddy != nullptr && !layout_.EntryOf(window, GetDlgCtrlID(buddy)).empty());
        }
        if (isBound && WalkStates(child) != 0) controls.push_back(child);
    }
    return controls;
}

// Lists the window in the state named. With --png a state that shows
// other controls than every state pictured before is pictured as well
// (and one that `pictured` asks for: a control's own drawing changed),
// named below the listing: `  picture "FILE"`.
void SheetSession::ListWalkState(HWND window, const std::string& state, bool pictured)
{
    const std::string title = machine::ToUtf8(TextOf(window));
    out_ << "walk \"" << title << "\"" << AreaGeometry(window) << " " << state << "\n";
    ListControls(window);
    std::vector<HWND> shown;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) shown.push_back(child);
    const bool seen = std::find(walkPictured_.begin(), walkPictured_.end(), shown) != walkPictured_.end();
    if (seen && !pictured) return;
    if (!seen) walkPictured_.push_back(shown);
    const std::string file = Picture(window, title, "-walk");
    if (!file.empty()) out_ << "  picture \"" << file << "\"\n";
}

// Lists the state the change took, then walks the controls it showed
// or enabled (those not in `before`, which holds every control shown
// at an outer level too, so that no control is walked within its own
// state), down to kWalkDepth levels.
void SheetSession::WalkedState(HWND window, const std::vector<HWND>& before, const std::string& outer,
                               const std::string& state, bool pictured)
{
    // Walked again for the states behind a question: those the first
    // walk listed are not listed twice.
    if (walkYesOnly_) {
        if (walkListed_.count(outer + state) != 0) return;
        walkYesOnly_ = false;
        WalkedState(window, before, outer, state, pictured);
        walkYesOnly_ = true;
        return;
    }
    walkListed_.insert(outer + state);
    ListWalkState(window, outer + state, pictured);
    if (walkDepth_ >= kWalkDepth || !IsWindow(window)) return;
    const std::vector<HWND> now = WalkedControls(window);
    std::vector<HWND> shown = before;
    for (HWND control : now)
        if (std::find(before.begin(), before.end(), control) == before.end()) shown.push_back(control);
    ++walkDepth_;
    for (HWND control : now)
        if (std::find(before.begin(), before.end(), control) == before.end())
            WalkControl(window, control, shown, outer + state + " ");
    --walkDepth_;
}

// Walks the control through its states, then puts it back, and every
// other control of the window a state changed (a template that sets
// the unit). A change a question let through (answered Yes) may have
// changed the sheet's other pages as well: their controls are then put
// back too. On a sheet's page the questions are first answered No; when
// one came, every page's controls are read (once a walk) before the
// control is walked again, the states behind a Yes alone listed.
void SheetSession::WalkControl(HWND window, HWND control, const std::vector<HWND>& before, const std::string& outer)
{
    if (!machine::ui::Reachable(control) || !IsWindowEnabled(control)) return;
    const std::vector<std::pair<HWND, std::u16string>> values = WalkValues(window);
    const bool page = sheet_ != nullptr && window == PropSheet_GetCurrentPageHwnd(sheet_);
    const int yesAnswers = walkYesAnswers_;
    if (page && walkYesAllowed_) {
        const int declined = walkDeclined_;
        walkYesAllowed_ = false;
        WalkStatesOf(window, control, before, outer);
        walkYesAllowed_ = true;
        if (walkDeclined_ != declined && machine::ui::Reachable(control)) {
            // Walked again, its questions answered Yes, listing the
            // states the first walk did not reach; the other pages'
            // values are read first.
            ReadPages(window);
            walkYesOnly_ = true;
            WalkStatesOf(window, control, before, outer);
            walkYesOnly_ = false;
        }
    } else {
        WalkStatesOf(window, control, before, outer);
    }
    if (!IsWindow(window)) return;
    PutBackAll(values);
    if (page && walkYesAnswers_ != yesAnswers) PutBackPages(window);
}

// The value of each control a walk changes on the window.
std::vector<std::pair<HWND, std::u16string>> SheetSession::WalkValues(HWND window) const
{
    std::vector<std::pair<HWND, std::u16string>> values;
    for (HWND control : WalkedControls(window)) values.emplace_back(control, WalkValue(control));
    return values;
}

// Puts back each control that shows another value, radio buttons last:
// the one a group had checked is clicked again once every other
// control is back.
void SheetSession::PutBackAll(const std::vector<std::pair<HWND, std::u16string>>& values)
{
    for (const bool radios : {false, true})
        for (const auto& [control, value] : values)
            if ((WalkStates(control) == 3) == radios && machine::ui::Reachable(control) &&
                WalkValue(control) != value)
                PutBack(control, value);
}

// The sheet's pages in order (each made when first shown).
std::vector<int> SheetSession::PageIndexes() const
{
    std::vector<int> indexes;
    for (int i = 0; SendMessageW(sheet_, PSM_INDEXTOHWND, static_cast<WPARAM>(i), 0) != 0 ||
                    SendMessageW(sheet_, PSM_INDEXTOPAGE, static_cast<WPARAM>(i), 0) != 0;
         ++i)
        indexes.push_back(i);
    return indexes;
}

// The place of the page among the sheet's pages; -1 when none.
int SheetSession::PageIndex(HWND page) const
{
    for (const int i : PageIndexes())
        if (reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_INDEXTOHWND, static_cast<WPARAM>(i), 0)) == page)
            return i;
    return -1;
}

// Reads the values of every other page's controls, each page shown in
// turn, then shows the walked page again (once a walk: each control
// walked is put back, so the values hold for the rest of it).
void SheetSession::ReadPages(HWND page)
{
    if (!walkPages_.empty()) return;
    const int walked = PageIndex(page);
    for (const int i : PageIndexes()) {
        if (i == walked) continue;
        machine::ui::Activate(sheet_, i);
        walkPages_.emplace_back(i, WalkValues(PropSheet_GetCurrentPageHwnd(sheet_)));
    }
    machine::ui::Activate(sheet_, walked);
}

// Puts back the controls of other pages that show another value than
// ReadPages read, each page shown in turn, then shows the walked page.
void SheetSession::PutBackPages(HWND page)
{
    const int walked = PageIndex(page);
    for (const auto& [index, values] : walkPages_) {
        machine::ui::Activate(sheet_, index);
        PutBackAll(values);
    }
    if (walked >= 0) machine::ui::Activate(sheet_, walked);
}

void SheetSession::WalkStatesOf(HWND window, HWND control, const std::vector<HWND>& before, const std::string& outer)
{
    const std::string id = std::to_string(GetDlgCtrlID(control));
    switch (WalkStates(control)) {
    case 1: {
        const bool combo = machine::ui::ClassName(control) == u"ComboBox";
        const UINT current = combo ? CB_GETCURSEL : LB_GETCURSEL;
        const LRESULT original = SendMessageW(control, current, 0, 0);
        const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count && machine::ui::Reachable(control); ++i) {
            if (i == original) continue;
            const std::string item = machine::ToUtf8(JoinedLines(ListItemText(control, combo, i)));
            machine::ui::SelectItem(control, static_cast<int>(i));
            if (IsWindow(control) && SendMessageW(control, current, 0, 0) == i)
                WalkedState(window, before, outer, id + " \"" + item + "\"");
        }
        if (original >= 0) PutBack(control, WalkValueText(original));
        break;
    }
    case 2: {
        const LRESULT original = SendMessageW(control, BM_GETCHECK, 0, 0);
        machine::ui::Click(control);
        if (!IsWindow(control) || SendMessageW(control, BM_GETCHECK, 0, 0) == original) break;
        WalkedState(window, before, outer, id + (original == BST_CHECKED ? " \"unchecked\"" : " \"checked\""));
        PutBack(control, WalkValueText(original));
        break;
    }
    case 3: {
        if (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) break;
        std::vector<HWND> checked;
        for (HWND other = GetWindow(GetParent(control), GW_CHILD); other != nullptr;
             other = GetWindow(other, GW_HWNDNEXT))
            if (WalkStates(other) == 3 && SendMessageW(other, BM_GETCHECK, 0, 0) == BST_CHECKED)
                checked.push_back(other);
        machine::ui::Click(control);
        if (!IsWindow(control) || SendMessageW(control, BM_GETCHECK, 0, 0) != BST_CHECKED) break;
        WalkedState(window, before, outer, id + " \"" + machine::ToUtf8(TextOf(control)) + "\"");
        for (HWND other : checked) PutBack(other, WalkValueText(BST_CHECKED));
        break;
    }
    case 4: {
        INT least = 0, most = 0;
        SendMessageW(control, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&least), reinterpret_cast<LPARAM>(&most));
        if (most < least) std::swap(least, most);
        const long original = SpinValue(control);
        // An edit may show its number in coarser units than the range
        // counts (a length in tenths of an inch, its range in
        // hundredths): each end is sought at one, ten and a hundred
        // range units to the edit's last digit, the end rounded inward.
        const bool buddy = NumberBuddy(control) != nullptr;
        for (const bool greatest : {true, false}) {
            for (const INT units : {1, 10, 100}) {
                if ((units > 1 && !buddy) || !machine::ui::Reachable(control)) break;
                const INT end = greatest ? most / units : (least >= 0 ? (least + units - 1) / units : least / units);
                if (end == SpinValue(control)) break;
                SpinTo(control, end, greatest ? 1 : -1);
                if (!IsWindow(control) || SpinValue(control) != end) continue;
                WalkedState(window, before, outer,
                            id + (greatest ? " \"greatest " : " \"least ") + SpinValueText(control, end) + "\"");
                break;
            }
        }
        PutBack(control, WalkValueText(original));
        break;
    }
    case 5: {
        // End and Home move a track bar to its ends; one arrow step from
        // beside its first position puts it back.
        const auto position = [control] { return static_cast<long>(SendMessageW(control, TBM_GETPOS, 0, 0)); };
        const long original = position();
        const long least = static_cast<long>(SendMessageW(control, TBM_GETRANGEMIN, 0, 0));
        for (const int key : {VK_END, VK_HOME}) {
            const long end = key == VK_END ? static_cast<long>(SendMessageW(control, TBM_GETRANGEMAX, 0, 0)) : least;
            if (end == position() || !machine::ui::Reachable(control)) continue;
            machine::ui::Key(key, control);
            if (IsWindow(control) && position() == end)
                WalkedState(window, before, outer,
                            id + (key == VK_END ? " \"greatest " : " \"least ") + std::to_string(end) + "\"");
        }
        PutBack(control, WalkValueText(original));
        break;
    }
    case 6: WalkTimePicker(window, control, before, outer); break;
    case 7: WalkEdit(window, control, before, outer); break;
    default:
        break;
    }
}

// Puts a control back to the value WalkValue read, as a person does:
// the item chosen, the box clicked (a three-state one at most twice
// more), the radio button clicked, the up-down's arrow clicked from one
// step beside the value, the track bar's arrow key pressed from one
// step beside it, the picker's arrows stepped at the time, the text
// typed.
void SheetSession::PutBack(HWND control, const std::u16string& value)
{
    if (!machine::ui::Reachable(control) || WalkValue(control) == value) return;
    const int kind = WalkStates(control);
    long number = 0;
    if (kind != 6 && kind != 7 && !Kvpf::ParseWholeNumber(machine::ToUtf8(value), INT32_MIN, INT32_MAX, number)) return;
    switch (kind) {
    case 1:
        if (number >= 0) machine::ui::SelectItem(control, static_cast<int>(number));
        break;
    case 2:
        for (int i = 0; i < 2 && machine::ui::Reachable(control) && WalkValue(control) != value; ++i)
            machine::ui::Click(control);
        break;
    case 3:
        if (number == BST_CHECKED) machine::ui::Click(control);
        break;
    case 4: {
        INT least = 0, most = 0;
        SendMessageW(control, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&least), reinterpret_cast<LPARAM>(&most));
        SpinTo(control, static_cast<INT>(number), number > std::min(least, most) ? 1 : -1);
        break;
    }
    case 5: {
        const int step = number > static_cast<long>(SendMessageW(control, TBM_GETRANGEMIN, 0, 0)) ? 1 : -1;
        SendMessageW(control, TBM_SETPOS, TRUE, static_cast<LPARAM>(number - step));
        machine::ui::Scroll(control, step);
        break;
    }
    case 6: {
        SYSTEMTIME time{};
        if (SendMessageW(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID) break;
        std::istringstream fields(machine::ToUtf8(value));
        int hour = 0, minute = 0, second = 0;
        if (!(fields >> hour >> minute >> second)) break;
        time.wHour = static_cast<WORD>(hour);
        time.wMinute = static_cast<WORD>(minute);
        time.wSecond = static_cast<WORD>(second);
        ReachTime(control, time);
        break;
    }
    case 7: TypeAndLeave(control, value); break;
    default: break;
    }
}

// A time picker at its ends, the first and last second of its day.
// Each end is pictured: the picker draws its text itself.
void SheetSession::WalkTimePicker(HWND window, HWND picker, const std::vector<HWND>& before, const std::string& outer)
{
    const std::u16string original = WalkValue(picker);
    SYSTEMTIME end{};
    if (original.empty() || SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&end)) != GDT_VALID)
        return;
    const std::string id = std::to_string(GetDlgCtrlID(picker));
    for (const bool latest : {true, false}) {
        end.wHour = latest ? 23 : 0;
        end.wMinute = end.wSecond = latest ? 59 : 0;
        end.wMilliseconds = 0;
        if (!machine::ui::Reachable(picker) || !ReachTime(picker, end)) continue;
        WalkedState(window, before, outer,
                    id + (latest ? " \"latest " : " \"earliest ") + machine::ToUtf8(TextOf(picker)) + "\"", true);
    }
    PutBack(picker, original);
}

// The longest text an edit takes, as many characters as its limit
// allows (wide letters, else digits when it takes no letters); for a
// number the owner bounds, the least and greatest its message names
// when it refuses a text. The text is typed as a person types it and
// the focus then leaves the box, which applies it; the first text is
// typed back at the end.
void SheetSession::WalkEdit(HWND window, HWND edit, const std::vector<HWND>& before, const std::string& outer)
{
    constexpr LRESULT kLongest = 255;
    const std::u16string original = TextOf(edit);
    const auto limit = static_cast<std::size_t>(
        std::clamp<LRESULT>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 1, kLongest));
    const std::string id = std::to_string(GetDlgCtrlID(edit));
    bool changed = false;
    long least = 0, most = 0;
    bool bounded = false;
    const auto walkText = [&](const std::u16string& text, const std::string& name) {
        if (!machine::ui::Reachable(edit) || TextOf(edit) == text) return;
        walkMessage_.clear();
        TypeAndLeave(edit, text);
        changed = true;
        if (!bounded && !walkMessage_.empty()) bounded = RangeIn(walkMessage_, least, most);
        if (IsWindow(edit) && TextOf(edit) == text && walkMessage_.empty())
            WalkedState(window, before, outer, id + " \"" + name + machine::ToUtf8(text) + "\"");
    };
    walkText(std::u16string(limit, u'W'), "longest ");
    if (IsWindow(edit) && TextOf(edit) != std::u16string(limit, u'W'))
        walkText(std::u16string(limit, u'9'), "longest ");
    if (bounded) {
        walkText(machine::FromUtf8(std::to_string(most)), "greatest ");
        walkText(machine::FromUtf8(std::to_string(least)), "least ");
    }
    if (changed) PutBack(edit, original);
}

}  // namespace host
