// The sheet's script: one step a line, its first word looked up in the table
// of words (kScriptWords), which names each word's arguments as the usage
// shows them and the handler that runs its lines on the window the script
// is on. A step the window refuses is kept as the script's failure, which
// ends it; the caller raises it naming its line.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/sheet_geometry.h"
#include "host/sheet_listview.h"
#include "host/sheet_script.h"
#include "host/sheet_session.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "support/timeofday.h"
#include "support/wholenumber.h"
#include "machine/treepage.h"
#include "machine/ui.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/propsheet.h"
#include "win/user.h"

namespace host {
namespace {

// What the path answering a file dialog names when it is no regular file
// (a folder, a FIFO, a device): the dialog's readers (watermark bitmaps,
// form files, favorites) take regular files only. Empty otherwise.
std::string NonRegularFileAnswer(const std::string& path)
{
    if (path.empty()) return std::string();
    return NonRegularKind(machine::HostPath(machine::FromUtf8(path)));
}

// The control a step names: its first word.
std::string ControlWord(const ScriptLine& line)
{
    std::istringstream words(line.rest);
    std::string id;
    words >> id;
    return id;
}

// A list row named `#N`: the whole number N (-1 when the word is not one).
LRESULT RowNumber(const std::string& word)
{
    long row = -1;
    return Kvpf::ParseWholeNumber(word.substr(1), 0, INT32_MAX, row) ? row : -1;
}

// The up-down control itself, or the one whose buddy the control is;
// null when neither.
HWND UpDownOf(HWND control)
{
    if (machine::ui::ClassName(control) == UPDOWN_CLASSW) return control;
    for (HWND sibling = GetWindow(GetParent(control), GW_CHILD); sibling != nullptr;
         sibling = GetWindow(sibling, GW_HWNDNEXT))
        if (machine::ui::ClassName(sibling) == UPDOWN_CLASSW &&
            reinterpret_cast<HWND>(SendMessageW(sibling, UDM_GETBUDDY, 0, 0)) == control)
            return machine::ui::Reachable(sibling) ? sibling : nullptr;
    return nullptr;
}

// The most steps that can move the control: the width of an up-down
// control's or a track bar's range (more would only press against its
// end, or wrap around again); kOtherStepBound for any other.
constexpr long kOtherStepBound = 10000;
long StepBound(HWND control)
{
    const std::u16string cls = machine::ui::ClassName(control);
    long low = 0, high = 0;
    if (cls == UPDOWN_CLASSW) {
        INT least = 0, most = 0;
        SendMessageW(control, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&least), reinterpret_cast<LPARAM>(&most));
        low = least;
        high = most;
    } else if (cls == TRACKBAR_CLASSW) {
        low = static_cast<long>(SendMessageW(control, TBM_GETRANGEMIN, 0, 0));
        high = static_cast<long>(SendMessageW(control, TBM_GETRANGEMAX, 0, 0));
    } else {
        return kOtherStepBound;
    }
    return std::max(std::labs(high - low), 1L);
}

// The points a drag may name: a mouse message carries each coordinate
// in 16 signed bits.
constexpr long kLeastCoordinate = -32768;
constexpr long kMostCoordinate = 32767;

// The largest font a font dialog is answered with, in points.
constexpr long kMostFontPoints = 1638;

// The button an `answer` word stands for; 0 for none.
int AnswerButton(const std::string& word)
{
    return word == "ok" ? IDOK : word == "cancel" ? IDCANCEL : word == "yes" ? IDYES : word == "no" ? IDNO : 0;
}

}  // namespace

// The words in the order the usage lists them.
const SheetSession::ScriptWord SheetSession::kScriptWords[] = {
    {"page", "TITLE|#N", "show the page of that title, or the Nth page", &SheetSession::PageStep},
    {"click", "ID", "click the control", &SheetSession::ControlWordStep, &SheetSession::ClickStep, Argument::Rest,
     false},
    {"select", "ID ITEM|#N",
     "pick a list's or combo box's item by its text, #N or the option keyword of the control's feature; a report "
     "list's row by its first column's text or #N",
     &SheetSession::ControlWordStep, &SheetSession::SelectStep, Argument::Rest, false},
    {"type", "ID TEXT|\"TEXT\"", "type the text into the control (in quotes: without them, blanks at its ends kept)",
     &SheetSession::ControlWordStep, &SheetSession::TypeStep, Argument::Rest, false},
    {"spin", "ID N", "step an up-down control (or the edit it steps) N times, up for N > 0",
     &SheetSession::ControlWordStep, &SheetSession::SpinStep, Argument::Rest, false},
    {"answer", "ok|cancel|yes|no", "the answer to the next message box (lines in a row: the next boxes in turn)",
     &SheetSession::AnswerStep},
    {"list", "", "list the window's controls again", &SheetSession::ListStep},
    {"walk", "[N/M]",
     "list the window in each state its settings' controls offer, one control changed at a time, a question "
     "answered Yes (N/M: the Nth of every M controls)",
     &SheetSession::WalkStep},
    {"apply", "", "press Apply", &SheetSession::ApplyStep},
    {"ok", "", "OK of the window; the sheet's OK writes its devmode", &SheetSession::EndWindowStep},
    {"cancel", "", "Cancel of the window", &SheetSession::EndWindowStep},
    {"submit", "", "OK of a dialog that, when refused, prints stayed \"TITLE\" and goes on with the dialog",
     &SheetSession::EndWindowStep},
    {"leave", "", "Cancel of the dialog, file dialog or dialog's own sheet open over the sheet",
     &SheetSession::EndWindowStep},
    {"file", "PATH|cancel", "answer an open or save dialog", &SheetSession::FileStep},
    {"choose", "ITEM|RRGGBB|FACE,POINTS[,bold]|PATH",
     "pick an item of the popup menu (a grayed one refused), or answer an open colour, font or file dialog",
     &SheetSession::ChooseStep},
    {"rightclick", "ID", "right-click the control; a popup menu prints menu: ITEM [checked] [grayed] | ...",
     &SheetSession::ControlWordStep, &SheetSession::RightClickStep, Argument::None},
    {"dblclick", "ID [ROW|#N]", "double-click the control, or a row of a list box", &SheetSession::ControlWordStep,
     &SheetSession::DoubleClickStep, Argument::Optional},
    {"key", "ID F1|alt+X|tab|up|down|left|right|home|end|pageup|pagedown|CODE",
     "press the key on the control: F1 asks for help (help: FILE::TOPIC), alt+X the access key, tab moves the "
     "focus; CODE a key code",
     &SheetSession::ControlWordStep, &SheetSession::KeyStep, Argument::Needed},
    {"tip", "ID", "print the control's tip (tip ID: TEXT)", &SheetSession::ControlWordStep, &SheetSession::TipStep,
     Argument::None},
    {"scroll", "ID N [page|across]",
     "N arrow steps (or page steps) on a track bar, right or down for N > 0; on a tree view its scroll bar's "
     "arrows (or track), across: the bar along the bottom",
     &SheetSession::ControlWordStep, &SheetSession::ScrollStep, Argument::Needed},
    {"time", "ID HH:MM", "set a time picker's hours and minutes, stepped with the arrow keys",
     &SheetSession::ControlWordStep, &SheetSession::TimeStep, Argument::Needed},
    {"drag", "ID X1 Y1 X2 Y2", "press the left button at (X1, Y1) of the control, move to (X2, Y2), release",
     &SheetSession::ControlWordStep, &SheetSession::DragStep, Argument::Needed},
    {"items", "ID", "list the rows of a list or combo box, item #N \"TEXT\" a line", &SheetSession::ControlWordStep,
     &SheetSession::ItemsStep, Argument::None},
    {"item", "NAME",
     "select an item of a tree page (the Advanced tabs); its editors below the tree are then 12291 list, 12292 "
     "number, 12294 push button, 12295 check box",
     &SheetSession::TreePageStep},
    {"push", "NAME", "press the extended push button of a tree page's item", &SheetSession::TreePageStep},
    {"tick", "", "move the machine's timers on to the next WM_TIMER", &SheetSession::TickStep},
};

std::string SheetSession::WordsUsage()
{
    std::string text;
    for (const ScriptWord& word : kScriptWords) {
        // Appended piece by piece: g++ misreads "x" + string as overlapping
        // copies here.
        text.append(text.empty() ? "  " : "\n  ").append(word.word);
        if (*word.arguments != '\0') text.append(" ").append(word.arguments);
        text.append("\n      ").append(Wrapped(word.meaning, 6, 79, 6));
    }
    return text;
}

std::string ScriptWordsUsage() { return SheetSession::WordsUsage(); }

// Runs script lines on the window until one closes it.
void SheetSession::Run(machine::ui::ModalKind kind, HWND window)
{
    while (next_ < script_.size() && failedLine == 0) {
        ReportLaunches();
        if (DialogClosedItself(kind, window)) return;
        const ScriptLine line = script_[next_++];
        lastLine_ = line.number;
        const ScriptWord* word = std::find_if(std::begin(kScriptWords), std::end(kScriptWords),
                                              [&line](const ScriptWord& row) { return line.verb == row.word; });
        if (word == std::end(kScriptWords)) {
            Fail(line.number, "unknown step " + ShownText(line.verb));
            continue;
        }
        if ((this->*word->step)(Step{kind, window, line, *word}) == After::Closed) return;
    }
    ReportLaunches();
    if (DialogClosedItself(kind, window)) return;
    // No ok or cancel: the window ends as Cancel.
    if (kind != machine::ui::ModalKind::PropertySheet)
        out_ << "closed \"" << machine::ToUtf8(TextOf(window)) << "\" IDCANCEL\n";
    machine::ui::Cancel(window);
}

// The control a step names by the first word after its own (`rest` then
// holds the words after the control's); null, the line failed, when the
// word names no control the user can reach.
HWND SheetSession::Control(HWND window, const ScriptLine& line, std::string& rest)
{
    std::istringstream words(line.rest);
    std::string id;
    words >> id;
    std::getline(words >> std::ws, rest);
    // A control is named by its item id, a whole decimal number, or by
    // its layout entry; a word that begins with a digit is an id.
    long number = 0;
    if (!id.empty() && std::isdigit(static_cast<unsigned char>(id[0]))) {
        if (!Kvpf::ParseWholeNumber(id, 1, INT32_MAX, number)) {
            Fail(line.number, ShownText(id) + " is no control id (a decimal number from 1 to " +
                                  std::to_string(INT32_MAX) + ")");
            return nullptr;
        }
    } else if (!id.empty()) {
        number = layout_.ItemOf(Target(window), id);
    }
    HWND control = number != 0 ? machine::ui::Item(Target(window), static_cast<int>(number)) : nullptr;
    // The mouse hovers over a dimmed control as well: its tip is asked
    // of whatever shows one there.
    const bool hovered = line.verb == "tip" && control != nullptr && IsWindowVisible(control) &&
                         machine::ui::Reachable(GetParent(control));
    if (control == nullptr || (!hovered && !machine::ui::Reachable(control))) {
        Fail(line.number, "unknown or unreachable control " + ShownText(id));
        return nullptr;
    }
    return control;
}

// `ok` and `submit` end the window by its OK, `cancel` and `leave` by its
// Cancel. A dialog whose OK refused its entries stays open: for the next
// steps after `submit`, as Cancel after `ok`. `leave` ends whatever a step
// opened over the sheet (a dialog, a dialog's own sheet, a file dialog) and
// does nothing on the sheet itself: a script may follow each click with it
// whether or not the click opened a window.
SheetSession::After SheetSession::EndWindowStep(const Step& step)
{
    const std::string& verb = step.line.verb;
    HWND window = step.window;
    if (verb == "leave" && window == outerSheet_) return After::Next;
    const bool ok = verb == "ok" || verb == "submit";
    if (step.kind == machine::ui::ModalKind::PropertySheet) {
        okPressed = ok;
        ok ? machine::ui::Ok(window) : machine::ui::Cancel(window);
        return After::Closed;
    }
    const std::string title = machine::ToUtf8(TextOf(window));
    ok ? machine::ui::Ok(window) : machine::ui::Cancel(window);
    bool cancelled = !ok;
    if (ok && step.kind == machine::ui::ModalKind::Dialog && !machine::ui::Ended(window)) {
        out_ << "stayed \"" << title << "\"\n";
        if (verb == "submit") return After::Next;
        machine::ui::Cancel(window);
        cancelled = true;
    }
    out_ << "closed \"" << title << "\" " << (cancelled ? "IDCANCEL" : "IDOK") << "\n";
    return After::Closed;
}

SheetSession::After SheetSession::FileStep(const Step& step)
{
    return AnswerFileDialog(step.kind, step.window, step.line) ? After::Closed : After::Next;
}

SheetSession::After SheetSession::ListStep(const Step& step)
{
    ListControls(Target(step.window));
    return After::Next;
}

SheetSession::After SheetSession::WalkStep(const Step& step)
{
    Walk(step.window, step.line);
    return After::Next;
}

SheetSession::After SheetSession::ApplyStep(const Step& step)
{
    if (step.kind != machine::ui::ModalKind::PropertySheet || !machine::ui::Apply(step.window))
        Fail(step.line.number, "Apply stopped");
    return After::Next;
}

// A page by its title, or by its place as `#N` (1 the first).
SheetSession::After SheetSession::PageStep(const Step& step)
{
    HWND window = step.window;
    const std::string& wanted = step.line.rest;
    int index = -1;
    for (int i = 0; step.kind == machine::ui::ModalKind::PropertySheet; ++i) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(window, PSM_INDEXTOHWND, static_cast<WPARAM>(i), 0));
        const bool exists =
            page != nullptr || SendMessageW(window, PSM_INDEXTOPAGE, static_cast<WPARAM>(i), 0) != 0;
        if (!exists) break;
        if (page == nullptr) {
            machine::ui::Activate(window, i);
            page = PropSheet_GetCurrentPageHwnd(window);
        }
        if (machine::ToUtf8(TextOf(page)) == wanted ||
            (wanted.size() > 1 && wanted[0] == '#' && wanted.compare(1, std::string::npos, std::to_string(i + 1)) == 0)) {
            index = i;
            break;
        }
    }
    if (index < 0)
        Fail(step.line.number, "no page " + ShownText(wanted));
    else
        ShowPage(window, index);
    return After::Next;
}

// Answers on lines of their own one after another answer the next message
// boxes in turn; an answer after any other step replaces those not used.
SheetSession::After SheetSession::AnswerStep(const Step& step)
{
    const std::string& word = step.line.rest;
    const int id = AnswerButton(word);
    if (id == 0) {
        Fail(step.line.number, "unknown answer " + ShownText(word));
        return After::Next;
    }
    if (next_ < 2 || script_[next_ - 2].verb != "answer") {
        unusedAnswers_.insert(unusedAnswers_.end(), answers_.begin(), answers_.end());
        answers_.clear();
    }
    answers_.push_back(ScriptAnswer{id, word, step.line.number});
    return After::Next;
}

bool SheetSession::ClickStep(const Step&, HWND control, const std::string&)
{
    return machine::ui::Click(control);
}

// A list's item by its shown text, by `#N`, or by the option keyword of the
// control's feature; a report list's row by its first column's text or #N.
bool SheetSession::SelectStep(const Step& step, HWND control, const std::string& rest)
{
    if (IsListView(control)) {
        const int row = FindListViewRow(control, rest);
        return row >= 0 && machine::ui::SelectItem(control, row);
    }
    const bool combo = machine::ui::ClassName(control) == u"ComboBox";
    LRESULT index = -1;
    if (!rest.empty() && rest[0] == '#') {
        index = RowNumber(rest);
        if (index < 0) {
            Fail(step.line.number, "select: " + ShownText(rest) + " is not an item number");
            return false;
        }
    } else {
        index = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(machine::FromUtf8(rest).c_str()));
    }
    // Not a shown text: an option keyword of the control's feature.
    if (index < 0 && !rest.empty() && rest[0] != '#') {
        const std::u16string shown = layout_.OptionTextOf(Target(step.window), GetDlgCtrlID(control), rest);
        if (!shown.empty())
            index = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(shown.c_str()));
    }
    return index >= 0 && machine::ui::SelectItem(control, static_cast<int>(index));
}

bool SheetSession::TypeStep(const Step& step, HWND control, const std::string& rest)
{
    // A read-only box takes no typing (its text stays as the sheet shows
    // it).
    if (machine::ui::ClassName(control) == WC_EDITW && (GetWindowLongPtrW(control, GWL_STYLE) & ES_READONLY) != 0) {
        Fail(step.line.number, "type: control " + ShownText(ControlWord(step.line)) + " is read-only");
        return false;
    }
    // The user clicks into the box before replacing its text, so the box
    // that had the focus checks its own value first, never the emptied one.
    machine::ui::Focus(control);
    SetWindowTextW(control, u"");
    // A text in double quotes is typed without them, so that it may begin
    // or end with blanks.
    const bool quoted = rest.size() >= 2 && rest.front() == '"' && rest.back() == '"';
    return machine::ui::Type(control, machine::FromUtf8(quoted ? rest.substr(1, rest.size() - 2) : rest));
}

// A spin box is named by its edit as well: its arrows are the up-down
// control whose buddy the edit is.
bool SheetSession::SpinStep(const Step& step, HWND control, const std::string& rest)
{
    HWND updown = UpDownOf(control);
    if (updown == nullptr) {
        Fail(step.line.number, "spin: control " + ShownText(ControlWord(step.line)) + " is no up-down control");
        return false;
    }
    const long bound = StepBound(updown);
    long steps = 0;
    if (!Kvpf::ParseWholeNumber(rest, -bound, bound, steps) || steps == 0) {
        Fail(step.line.number,
             "spin: " + ShownText(rest) + " is not a number of steps from 1 to " + std::to_string(bound) +
                 " either way");
        return false;
    }
    return machine::ui::Spin(updown, static_cast<int>(steps));
}

SheetSession::After SheetSession::TickStep(const Step& step)
{
    if (!machine::ui::ElapseToNextTimer()) Fail(step.line.number, "no timer runs");
    return After::Next;
}

SheetSession::After SheetSession::ChooseStep(const Step& step)
{
    return AnswerChooser(step.kind, step.window, step.line) ? After::Closed : After::Next;
}

// `item NAME` selects the tree page's item of that name (as the user
// clicks it in the tree); `push NAME` then presses its extended push
// button. The page's editing controls are then reached by their ids.
SheetSession::After SheetSession::TreePageStep(const Step& step)
{
    const ScriptLine& line = step.line;
    HWND page = Target(step.window);
    HWND tree = machine::ui::Item(page, CPSUI_TREEVIEW_ID);
    std::vector<machine::compstui::TreePageItem> items;
    if (tree == nullptr || !machine::compstui::TreePageItems(page, items)) {
        Fail(line.number, "no tree page is shown");
        return After::Next;
    }
    const std::u16string name = machine::FromUtf8(line.rest);
    const std::vector<machine::ui::TreeItemText> rows = machine::ui::TreeItems(tree);
    int row = -1;
    for (std::size_t i = 0; i < rows.size() && row < 0; ++i)
        if (rows[i].text == name || rows[i].text.rfind(name + u": ", 0) == 0) row = static_cast<int>(i);
    if (name.empty() || row < 0 || !machine::ui::SelectTreeItem(tree, static_cast<std::size_t>(row))) {
        Fail(line.number, "no tree item " + ShownText(line.rest));
        return After::Next;
    }
    if (line.verb == "push") {
        HWND button = machine::ui::Item(page, CPSUI_TV_EXTPUSH_ID);
        if (button == nullptr || !machine::ui::Reachable(button) || !machine::ui::Click(button))
            Fail(line.number, "push refused");
    }
    ReportHelp();
    return After::Next;
}

// Runs the act of a step on one control: the control the line names, with
// the rest of the line or the word after the control's id as the row takes
// it (else the id itself); an act that said why it failed keeps its own
// reason. Most acts then report the help they asked for.
SheetSession::After SheetSession::ControlWordStep(const Step& step)
{
    std::string rest;
    HWND control = Control(step.window, step.line, rest);
    if (control == nullptr) return After::Next;
    const Argument argument = step.word.argument;
    const bool argumentRefused =
        (argument == Argument::Needed && rest.empty()) || (argument == Argument::None && !rest.empty());
    if (argumentRefused ||
        !(this->*step.word.act)(step, control, argument != Argument::None ? rest : ControlWord(step.line)))
        Fail(step.line.number, step.line.verb + " refused");
    if (step.word.reportsHelp) ReportHelp();
    return After::Next;
}

// `file PATH` answers an open or save dialog with the path; false (the
// line failed) when the dialog refuses it or none is open.
bool SheetSession::AnswerFileDialog(machine::ui::ModalKind kind, HWND window, const ScriptLine& line)
{
    if (kind != machine::ui::ModalKind::OpenFile && kind != machine::ui::ModalKind::SaveFile) {
        Fail(line.number, "no open or save dialog to answer");
        return false;
    }
    const std::string title = machine::ToUtf8(TextOf(window));
    if (const std::string kind = NonRegularFileAnswer(line.rest); !kind.empty()) {
        Fail(line.number, "file " + ShownText(line.rest) + " refused: it is " + kind + ", not a regular file");
        return false;
    }
    if (line.rest.empty() || !machine::ui::ChooseFile(window, machine::FromUtf8(line.rest))) {
        Fail(line.number, "file " + ShownText(line.rest) + " refused");
        return false;
    }
    out_ << "closed \"" << title << "\" IDOK " << ListedText(line.rest) << "\n";
    return true;
}

// `choose VALUE` answers an open colour, font or file dialog: "RRGGBB",
// "FACE,POINTS[,bold]" or a path. False (the line failed) when the
// value has not the dialog's form or the dialog refuses it.
bool SheetSession::AnswerChooser(machine::ui::ModalKind kind, HWND window, const ScriptLine& line)
{
    using machine::ui::ModalKind;
    const std::string title = machine::ToUtf8(TextOf(window));
    bool done = false;
    if (kind == ModalKind::Color) {
        // Six hexadecimal digits and nothing else: no sign, no prefix.
        std::uint32_t rgb = 0;
        const bool hex = line.rest.size() == 6 && Kvpf::ParseWholeNumber(line.rest, rgb, 16);
        done = hex && machine::ui::ChooseColor(window, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    } else if (kind == ModalKind::Font) {
        std::istringstream parts(line.rest);
        std::string face, points, weight, extra;
        std::getline(parts, face, ',');
        std::getline(parts, points, ',');
        std::getline(parts, weight, ',');
        long size = 0;
        done = Kvpf::ParseWholeNumber(points, 1, kMostFontPoints, size) && (weight.empty() || weight == "bold") &&
               !std::getline(parts, extra) &&
               machine::ui::ChooseFont(window, machine::FromUtf8(face), static_cast<int>(size), weight == "bold");
    } else if (kind == ModalKind::OpenFile || kind == ModalKind::SaveFile) {
        if (const std::string what = NonRegularFileAnswer(line.rest); !what.empty()) {
            Fail(line.number, ShownText(line.rest) + " refused: it is " + what + ", not a regular file");
            return false;
        }
        done = !line.rest.empty() && machine::ui::ChooseFile(window, machine::FromUtf8(line.rest));
    } else {
        Fail(line.number, "no menu or chooser dialog is open");
        return false;
    }
    if (!done) {
        Fail(line.number, ShownText(line.rest) + " refused");
        return false;
    }
    out_ << "closed \"" << title << "\" IDOK " << ListedText(line.rest) << "\n";
    return true;
}

// --- The acts of the steps on one control and what they report.
bool SheetSession::RightClickStep(const Step&, HWND control, const std::string&)
{
    return machine::ui::RightClick(control);
}

// The rows of a list or combo box, one a line.
bool SheetSession::ItemsStep(const Step&, HWND control, const std::string&)
{
    return ListItems(control);
}

// A double click on a list row named by its text or by #N; without a
// row, on the control itself.
bool SheetSession::DoubleClickStep(const Step&, HWND control, const std::string& row)
{
    if (row.empty()) return machine::ui::DoubleClick(control);
    LRESULT index = -1;
    if (!row.empty() && row[0] == '#')
        index = RowNumber(row);
    else
        index = SendMessageW(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(machine::FromUtf8(row).c_str()));
    return index >= 0 && machine::ui::DoubleClickItem(control, static_cast<int>(index));
}

// F1 (the help request with the key held), alt+X (the system key with
// Alt held, as the access key's keystroke reaches the control) or tab.
bool SheetSession::KeyStep(const Step&, HWND control, const std::string& key)
{
    if (key == "F1") return machine::ui::F1(control);
    if (key == "tab") return machine::ui::Key(VK_TAB, control);
    if (const int code = VirtualKeyByName(key)) return machine::ui::Key(code, control);
    if (key.size() != 5 || key.compare(0, 4, "alt+") != 0 || !std::isalnum(static_cast<unsigned char>(key[4])))
        return false;
    const auto code = static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(key[4])));
    machine::ui::SetKey(VK_MENU, true);
    SendMessageW(control, WM_SYSKEYDOWN, code, 0x20000001);
    if (IsWindow(control)) SendMessageW(control, WM_SYSKEYUP, code, static_cast<LPARAM>(0xE0000001u));
    machine::ui::SetKey(VK_MENU, false);
    machine::ui::Pump();
    return true;
}

bool SheetSession::TipStep(const Step&, HWND control, const std::string& id)
{
    out_ << "tip " << id << ": " << machine::ToUtf8(machine::ui::RequestTip(control)) << "\n";
    return true;
}

// `scroll ID N [page|across]`: N arrow steps on a track bar (or scroll
// bar), or N page steps (Page Down for N > 0, Page Up for N < 0); on a tree
// view, N steps on its own scroll bar, the one along the bottom `across`.
bool SheetSession::ScrollStep(const Step&, HWND control, const std::string& rest)
{
    std::istringstream words(rest);
    std::string count, unit, extra;
    words >> count >> unit;
    if (words >> extra) return false;
    long steps = 0;
    if (!Kvpf::ParseWholeNumber(count, -StepBound(control), StepBound(control), steps) || steps == 0) return false;
    if (machine::ui::ClassName(control) == WC_TREEVIEWW) {
        if (!unit.empty() && unit != "page" && unit != "pages" && unit != "across") return false;
        return machine::ui::ScrollView(control, static_cast<int>(steps), unit == "across",
                                       unit == "page" || unit == "pages");
    }
    if (unit.empty()) return machine::ui::Scroll(control, static_cast<int>(steps));
    if (unit != "page" && unit != "pages") return false;
    for (long i = 0; i < std::labs(steps); ++i)
        if (!machine::ui::Key(steps > 0 ? VK_NEXT : VK_PRIOR, control)) return false;
    return true;
}

// `drag ID X1 Y1 X2 Y2`: the left button pressed at (X1, Y1) of the
// control's client area, the mouse moved to (X2, Y2) with it held, and
// released there.
bool SheetSession::DragStep(const Step&, HWND control, const std::string& rest)
{
    std::istringstream words(rest);
    std::string x1, y1, x2, y2, extra;
    long coordinates[4] = {};
    if (!(words >> x1 >> y1 >> x2 >> y2) || (words >> extra)) return false;
    const std::string* texts[] = {&x1, &y1, &x2, &y2};
    for (std::size_t i = 0; i < 4; ++i)
        if (!Kvpf::ParseWholeNumber(*texts[i], kLeastCoordinate, kMostCoordinate, coordinates[i])) return false;
    const POINT from{static_cast<LONG>(coordinates[0]), static_cast<LONG>(coordinates[1])};
    const POINT to{static_cast<LONG>(coordinates[2]), static_cast<LONG>(coordinates[3])};
    auto press = [control](UINT message, POINT at, WPARAM keys) {
        POINT screen = at;
        ClientToScreen(control, &screen);
        machine::ui::SetCursorPosition(screen);
        if (IsWindow(control)) SendMessageW(control, message, keys, MAKELPARAM(at.x, at.y));
    };
    machine::ui::SetKey(VK_LBUTTON, true);
    press(WM_LBUTTONDOWN, from, MK_LBUTTON);
    press(WM_MOUSEMOVE, to, MK_LBUTTON);
    machine::ui::SetKey(VK_LBUTTON, false);
    press(WM_LBUTTONUP, to, 0);
    machine::ui::Pump();
    return true;
}

// `time ID HH:MM`: the user steps the picker's hour and minute fields with
// the arrow keys, as on the keyboard; each step reports the change.
bool SheetSession::TimeStep(const Step& step, HWND picker, const std::string& rest)
{
    std::int32_t time = 0;
    if (!Kvpf::ReadTimeOfDay(rest, time)) {
        Fail(step.line.number, ShownText(rest) + " is no time of day (HH:MM, from 00:00 to 23:59)");
        return false;
    }
    const long hour = Kvpf::TimeOfDayHour(time);
    const long minute = Kvpf::TimeOfDayMinute(time);
    if (machine::ui::ClassName(picker) != DATETIMEPICK_CLASSW) return false;
    auto now = [picker](SYSTEMTIME& time) {
        return SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID;
    };
    constexpr int kFields = 8;
    if (!machine::ui::Focus(picker)) return false;
    timePickerShown = true;
    for (int i = 0; i < kFields; ++i) machine::ui::Key(VK_LEFT, picker);
    bool hourDone = false, minuteDone = false;
    for (int field = 0; field < kFields && !(hourDone && minuteDone); ++field) {
        SYSTEMTIME before{}, after{};
        if (!now(before) || !machine::ui::Key(VK_UP, picker) || !now(after)) return false;
        const bool isHour = after.wHour != before.wHour && after.wMinute == before.wMinute;
        const bool isMinute = after.wMinute != before.wMinute && after.wHour == before.wHour;
        const long target = isHour ? hour : minute;
        const long current = isHour ? after.wHour : after.wMinute;
        if (isHour || isMinute) {
            for (long k = current; k < target; ++k) machine::ui::Key(VK_UP, picker);
            for (long k = current; k > target; --k) machine::ui::Key(VK_DOWN, picker);
            (isHour ? hourDone : minuteDone) = true;
        } else {
            machine::ui::Key(VK_DOWN, picker);
        }
        machine::ui::Key(VK_RIGHT, picker);
    }
    return hourDone && minuteDone;
}

std::vector<ScriptLine> ReadScript(const std::string& path)
{
    std::vector<ScriptLine> lines;
    if (path.empty()) return lines;
    // A folder, a FIFO or a device is no script: a bad argument, refused
    // before anything is opened (and again on the open descriptor, should
    // one be put in place meanwhile).
    const std::string named = "the script " + ShownPath(path);
    if (const std::string kind = NonRegularKind(path); !kind.empty())
        throw UsageError(named + " is " + kind + ", not a regular file");
    // Far more than any script a person writes or a program makes; a larger
    // file is refused by its size, before any of it is read (and again should
    // it grow while it is read).
    const std::string tooLarge = named + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes (1 MiB)";
    std::error_code ec;
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxScriptBytes)
        throw UsageError(tooLarge);
    std::istringstream in(ReadRegularHostFileBytes(path, "the script", named + " is ", ", not a regular file",
                                                   kMaxScriptBytes, tooLarge));
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (number == 1) DropByteOrderMark(text);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == '#') continue;
        std::istringstream words(text.substr(start));
        ScriptLine line{number, {}, {}};
        words >> line.verb;
        std::getline(words >> std::ws, line.rest);
        lines.push_back(line);
    }
    return lines;
}

// Raises HostError naming the line of a refused step, and a bad script
// (exit 2) naming the first line left when the sheet closed before it ran:
// a step after the sheet's `ok` or `cancel` would otherwise pass unrun.
// Answers no message box took (the box they were meant for did not come,
// or a later answer replaced them) are said in a line of the listing,
// `unused answers: answer WORD (line N), ...`: the run did not do all its
// writer meant.
void RequireScriptDone(const SheetSession& session, std::ostream& out)
{
    if (session.failedLine != 0)
        throw HostError("script line " + std::to_string(session.failedLine) + ": " + session.failure);
    if (!session.pictureFailure.empty()) throw HostError(session.pictureFailure);
    if (const ScriptLine* left = session.LineLeft())
        throw HostError("script line " + std::to_string(left->number) + ": " +
                            ShownText(left->verb + (left->rest.empty() ? "" : " " + left->rest)) +
                            " is left after the sheet closed; no window ran it",
                        kExitUsage);
    const std::string unused = session.UnusedAnswers();
    if (!unused.empty()) out << "unused answers: " << unused << "\n";
}

void RunWithDialogScript(std::ostream& out, const std::string& printer, const std::string& scriptFile,
                         const std::vector<machine::MessageBoxAnswer>& answers, const std::function<void()>& body)
{
    SheetLayout layout(printer);
    SheetSession session(out, ReadScript(scriptFile), std::string(), layout);
    std::size_t nextAnswer = 0;
    machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) {
        if (kind == machine::ui::ModalKind::MessageBox && nextAnswer < answers.size()) {
            HWND button = machine::ui::Item(window, answers[nextAnswer++].answer);
            if (button != nullptr)
                machine::ui::Click(button);
            else
                machine::ui::Cancel(window);
            return;
        }
        session.OnModal(kind, window);
    });
    try {
        body();
    } catch (...) {
        machine::ui::ClearScenario();
        throw;
    }
    machine::ui::ClearScenario();
    RequireScriptDone(session, out);
}

}  // namespace host
