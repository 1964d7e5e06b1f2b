// The session of one `drvhost sheet` run (or of the dialogs another command
// opens): it hears every modal loop the sheet opens, lists each page, dialog
// and message box it shows (and, with a picture folder, pictures them), and
// runs the script's steps on them. The session's files:
//   sheet_session.cpp  the modal loops, the listings, pictures, menus and
//                      message boxes;
//   sheet_script.cpp   the script: its lines, the table of its words and
//                      their handlers, and the loop that runs them;
//   sheet_walk.cpp     `walk`: a window in each state its controls offer.
// A refused step is kept (Fail) and ends the script; the caller raises it.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/sheet_layout.h"
#include "machine/ui.h"
#include "win/types.h"

namespace host {

// One step of a script: its line's number, its first word and the rest.
struct ScriptLine {
    int number;
    std::string verb;
    std::string rest;
};

// The most bytes a script file may hold.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{1} << 20;

// The steps of the script file, blank lines and `#` comments left out (none
// without a file). Raises UsageError for a file that is no regular file or
// is larger than kMaxScriptBytes.
std::vector<ScriptLine> ReadScript(const std::string& path);

// The text of a window.
std::u16string TextOf(HWND window);
// A multi-line text on one listing line: each CR LF becomes " | ".
std::u16string JoinedLines(const std::u16string& text);

class SheetSession {
public:
    SheetSession(std::ostream& out, std::vector<ScriptLine> script, std::string pngFolder, SheetLayout& layout,
                 bool geometry = false);

    // The scenario of every modal loop of the sheet.
    void OnModal(machine::ui::ModalKind kind, HWND window);

    // The script's answers that no message box took (replaced by a later
    // answer, or left at the end), as `answer WORD (line N)` joined by
    // ", "; empty when every answer was used.
    std::string UnusedAnswers() const;

    // The first script line no window took (the sheet closed before it);
    // null when every line ran.
    const ScriptLine* LineLeft() const { return next_ < script_.size() ? &script_[next_] : nullptr; }

    // The script's words with their arguments as the usage shows them,
    // `page TITLE|#N, click ID, ...`, in the order of the table that runs
    // them.
    static std::string WordsUsage();

    // Called before each window the session lists (a page once it is made,
    // a dialog, a message box): the caller says there what the sheet did
    // as it made the window, before the window is shown.
    std::function<void()> beforeListing;

    // The line that failed (0: none) and why.
    int failedLine = 0;
    std::string failure;
    // Why a picture of --png was not written (the first one refused); the
    // run then keeps nothing.
    std::string pictureFailure;
    bool okPressed = false;
    // A time picker was shown in a dialog or set by the script: the sheet
    // chose a time of day (the delayed print's), which OK then says.
    bool timePickerShown = false;

private:
    // --- The session (sheet_session.cpp).
    void RunInnerSheet(HWND window);
    void Fail(int line, const std::string& why);
    // The window a step acts in: a sheet's current page, else the window.
    HWND Target(HWND window) const;
    void ShowPage(HWND sheet, int index);
    void ListControls(HWND window);
    std::string Geometry(HWND window, HWND child) const;
    std::string AreaGeometry(HWND window) const;
    // The rows of a list or combo box, one a line; false for another control.
    bool ListItems(HWND control);
    void ListPictureParts(HWND picture);
    void ListLayoutPicture(HWND picture);
    void ListRows(HWND list);
    void ListTreePageItems(HWND page);
    std::string Picture(HWND window, const std::string& title, const char* suffix = "");
    void ListMenu(HWND menuWindow);
    // The next script line chooses an item of the menu, or leaves it.
    void RunMenu(HWND menuWindow);
    void Answer(HWND box);
    void ReportHelp();
    void ReportLaunches();
    bool DialogClosedItself(machine::ui::ModalKind kind, HWND window);

    // --- The script (sheet_script.cpp).
    // One script line's step on the window the script runs on.
    struct ScriptWord;
    struct Step {
        machine::ui::ModalKind kind;
        HWND window;
        const ScriptLine& line;
        const ScriptWord& word;
    };
    // What the window does after a step: takes the next one, or has closed.
    enum class After { Next, Closed };
    // What a step on one control takes after the control's id: nothing, a
    // word, a word or nothing, or the rest of the line as it is (the act
    // checks it).
    enum class Argument { None, Needed, Optional, Rest };
    using WordStep = After (SheetSession::*)(const Step&);
    using ControlAct = bool (SheetSession::*)(const Step&, HWND, const std::string&);
    // A word of the script: its arguments as the usage shows them and the
    // handler of its lines. A step that acts on one control names its act,
    // which ControlWordStep runs on the control the line names with the
    // argument the row takes; most such steps report the help they asked
    // for at once.
    struct ScriptWord {
        const char* word;
        const char* arguments;
        const char* meaning;  // one line of what it does, for the usage
        WordStep step;
        ControlAct act = nullptr;
        Argument argument = Argument::None;
        bool reportsHelp = true;
    };
    static const ScriptWord kScriptWords[];

    void Run(machine::ui::ModalKind kind, HWND window);
    HWND Control(HWND window, const ScriptLine& line, std::string& rest);
    bool AnswerFileDialog(machine::ui::ModalKind kind, HWND window, const ScriptLine& line);
    bool AnswerChooser(machine::ui::ModalKind kind, HWND window, const ScriptLine& line);
    // The handlers of the words.
    After EndWindowStep(const Step& step);
    After FileStep(const Step& step);
    After ListStep(const Step& step);
    After WalkStep(const Step& step);
    After ApplyStep(const Step& step);
    After PageStep(const Step& step);
    After AnswerStep(const Step& step);
    After TickStep(const Step& step);
    After ChooseStep(const Step& step);
    After TreePageStep(const Step& step);
    After ControlWordStep(const Step& step);
    // The acts of the steps on one control.
    bool ClickStep(const Step&, HWND control, const std::string&);
    bool SelectStep(const Step& step, HWND control, const std::string& rest);
    bool TypeStep(const Step& step, HWND control, const std::string& rest);
    bool SpinStep(const Step& step, HWND control, const std::string& rest);
    bool RightClickStep(const Step&, HWND control, const std::string&);
    bool ItemsStep(const Step&, HWND control, const std::string&);
    bool DoubleClickStep(const Step&, HWND control, const std::string& row);
    bool KeyStep(const Step&, HWND control, const std::string& key);
    bool TipStep(const Step&, HWND control, const std::string& id);
    bool ScrollStep(const Step&, HWND control, const std::string& rest);
    bool DragStep(const Step&, HWND control, const std::string& rest);
    bool TimeStep(const Step&, HWND picker, const std::string& rest);

    // --- `walk` (sheet_walk.cpp).
    void Walk(HWND window, const ScriptLine& line);
    void LeaveDuringWalk(machine::ui::ModalKind kind, HWND window);
    std::vector<HWND> WalkedControls(HWND window) const;
    void ListWalkState(HWND window, const std::string& state, bool pictured = false);
    void WalkedState(HWND window, const std::vector<HWND>& before, const std::string& outer, const std::string& state,
                     bool pictured = false);
    void WalkControl(HWND window, HWND control, const std::vector<HWND>& before, const std::string& outer);
    std::vector<std::pair<HWND, std::u16string>> WalkValues(HWND window) const;
    void PutBackAll(const std::vector<std::pair<HWND, std::u16string>>& values);
    std::vector<int> PageIndexes() const;
    int PageIndex(HWND page) const;
    void ReadPages(HWND page);
    void PutBackPages(HWND page);
    void WalkStatesOf(HWND window, HWND control, const std::vector<HWND>& before, const std::string& outer);
    void PutBack(HWND control, const std::u16string& value);
    void WalkTimePicker(HWND window, HWND picker, const std::vector<HWND>& before, const std::string& outer);
    void WalkEdit(HWND window, HWND edit, const std::vector<HWND>& before, const std::string& outer);
    template <typename Mine>
    void WalkTreePage(HWND page, Mine mine);

    std::ostream& out_;
    std::vector<ScriptLine> script_;
    std::string pngFolder_;
    std::size_t next_ = 0;
    int lastLine_ = 0;
    int pictures_ = 0;
    HWND sheet_ = nullptr;
    HWND outerSheet_ = nullptr;
    struct ScriptAnswer {
        int id;
        std::string word;
        int line;
    };
    std::deque<ScriptAnswer> answers_;
    // Answers that a later answer replaced before a message box asked.
    std::vector<ScriptAnswer> unusedAnswers_;
    SheetLayout& layout_;
    bool geometry_ = false;
    // While a walk runs: every window that opens is closed as Cancel.
    bool walking_ = false;
    // The sets of shown controls of the states a walk pictured.
    std::vector<std::vector<HWND>> walkPictured_;
    // How many controls deep the walk's present change lies (0: a control
    // shown as the walk found the window).
    int walkDepth_ = 0;
    // The text of the last message box a walk's change raised.
    std::string walkMessage_;
    // How many questions the walk answered Yes, and how many No; whether it
    // answers Yes now, and whether it lists only states not listed before
    // (those behind a Yes).
    int walkYesAnswers_ = 0;
    int walkDeclined_ = 0;
    bool walkYesAllowed_ = true;
    bool walkYesOnly_ = false;
    // The states the walk listed.
    std::set<std::string> walkListed_;
    // The values of the other pages' controls as a walk found them, by
    // the pages' places in the sheet.
    std::vector<std::pair<int, std::vector<std::pair<HWND, std::u16string>>>> walkPages_;
    std::size_t helpSeen_ = 0;
    std::size_t launchesSeen_ = 0;
};

// Raises HostError naming the line of a refused step. Answers no message
// box took (the box they were meant for did not come, or a later answer
// replaced them) are said in a line of the listing, `unused answers: answer
// WORD (line N), ...`: the run did not do all its writer meant.
void RequireScriptDone(const SheetSession& session, std::ostream& out);

}  // namespace host
