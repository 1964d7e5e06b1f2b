// sheet: opens the printing-preferences (document) or printer-properties
// (device) sheet as the core driver does: CommonPropertySheetUIW with the
// core's own caller, which adds the user-interface plug-in's sheet through
// CPSFUNC_ADD_PFNPROPSHEETUIW with an OEMUIPSPARAM over the devmode. A
// script then acts on the sheet and the dialogs and message boxes it opens;
// every page and dialog shown is listed (and, with --png, pictured). OK
// writes the sheet's devmode to the file, or without one (the printing
// preferences) keeps it as the user's default devmode; the printer
// properties' own settings go into the printer's data through the plug-in.
// Cancel leaves every store as it was.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/coredriver/coredriver.h"
#include "host/coredriver/coredriverui.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/sheet_geometry.h"
#include "host/sheet_layout.h"
#include "host/sheet_listview.h"
#include "host/sheet_script.h"
#include "host/test_points.h"
#include "machine/coresheet.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "machine/treepage.h"
#include "machine/ui.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/nupbooklet.h"
#include "privatedevmode.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/gdi.h"
#include "win/propsheet.h"
#include "win/user.h"

namespace host {
namespace {

struct MenuEntry {
    std::string text;
    UINT id;
    bool checked;
    bool grayed;
    bool separator;
};

// How a menu's separator is listed.
constexpr const char* kMenuSeparator = "---";

struct ScriptLine {
    int number;
    std::string verb;
    std::string rest;
};

std::u16string TextOf(HWND window)
{
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// ` OK "TEXT"` when the OK button of an open or save dialog shows another
// text than the dialog's own ("&Open", "&Save"); else nothing.
std::string OkTextChange(HWND dialog)
{
    HWND ok = GetDlgItem(dialog, IDOK);
    if (ok == nullptr) return {};
    const std::u16string text = TextOf(ok);
    if (text.empty() || text == u"&Open" || text == u"&Save") return {};
    return " OK \"" + machine::ToUtf8(text) + "\"";
}

// A multi-line text on one listing line: each CR LF becomes " | ".
std::u16string JoinedLines(const std::u16string& text)
{
    std::u16string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            joined += u" | ";
            ++i;
        } else {
            joined += text[i];
        }
    }
    return joined;
}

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
    return ReadWholeNumber(word.substr(1), 0, INT32_MAX, row) ? row : -1;
}

// The session of one sheet: the script, the output and what went wrong.
class SheetSession {
public:
    SheetSession(std::ostream& out, std::vector<ScriptLine> script, std::string pngFolder, SheetLayout& layout,
                 bool geometry = false)
        : out_(out), script_(std::move(script)), pngFolder_(std::move(pngFolder)), layout_(layout), geometry_(geometry)
    {
    }

    // The scenario of every modal loop of the sheet.
    void OnModal(machine::ui::ModalKind kind, HWND window)
    {
        using machine::ui::ModalKind;
        if (walking_) {
            LeaveDuringWalk(kind, window);
            return;
        }
        if (kind == ModalKind::MessageBox) {
            Answer(window);
            return;
        }
        if (kind == ModalKind::Menu) {
            ListMenu(window);
            RunMenu(window);
            return;
        }
        if (kind == ModalKind::PropertySheet) {
            // A sheet opened from a page of another (a dialog's own pages)
            // is run to its end; the outer sheet then takes the steps again.
            if (sheet_ != nullptr) {
                RunInnerSheet(window);
                return;
            }
            sheet_ = outerSheet_ = window;
            ShowPage(window, 0);
        } else if (kind == ModalKind::OpenFile || kind == ModalKind::SaveFile) {
            out_ << (kind == ModalKind::OpenFile ? "open" : "save") << " dialog \""
                 << machine::ToUtf8(TextOf(window)) << "\"" << OkTextChange(window) << "\n";
        } else if (kind == ModalKind::Color || kind == ModalKind::Font) {
            out_ << (kind == ModalKind::Color ? "colour" : "font") << " dialog \"" << machine::ToUtf8(TextOf(window))
                 << "\"\n";
        } else {
            const std::string title = machine::ToUtf8(TextOf(window));
            out_ << "dialog \"" << title << "\"" << AreaGeometry(window) << "\n";
            ListControls(window);
            Picture(window, title);
        }
        Run(kind, window);
    }

    void RunInnerSheet(HWND window)
    {
        const HWND outer = sheet_;
        const bool outerOk = okPressed;
        sheet_ = window;
        okPressed = false;
        out_ << "sheet \"" << machine::ToUtf8(TextOf(window)) << "\"\n";
        ShowPage(window, 0);
        Run(machine::ui::ModalKind::PropertySheet, window);
        out_ << "closed \"" << machine::ToUtf8(TextOf(window)) << "\" " << (okPressed ? "IDOK" : "IDCANCEL") << "\n";
        sheet_ = outer;
        okPressed = outerOk;
    }

    // The script's answers that no message box took (replaced by a later
    // answer, or left at the end), as `answer WORD (line N)` joined by
    // ", "; empty when every answer was used.
    std::string UnusedAnswers() const
    {
        std::string text;
        const auto add = [&text](const ScriptAnswer& answer) {
            text += (text.empty() ? "" : ", ") + std::string("answer ") + answer.word + " (line " +
                    std::to_string(answer.line) + ")";
        };
        std::for_each(unusedAnswers_.begin(), unusedAnswers_.end(), add);
        std::for_each(answers_.begin(), answers_.end(), add);
        return text;
    }

    // The line that failed (0: none) and why.
    int failedLine = 0;
    std::string failure;
    bool okPressed = false;

private:
    void Fail(int line, const std::string& why)
    {
        if (failedLine == 0) {
            failedLine = line;
            failure = why;
        }
    }

    HWND Target(HWND window) const
    {
        if (window == sheet_) return PropSheet_GetCurrentPageHwnd(sheet_);
        return window;
    }

    HWND Control(HWND window, const ScriptLine& line, std::string& rest)
    {
        std::istringstream words(line.rest);
        std::string id;
        words >> id;
        std::getline(words >> std::ws, rest);
        // A control is named by its item id, a whole decimal number, or by
        // its layout entry; a word that begins with a digit is an id.
        long number = 0;
        if (!id.empty() && std::isdigit(static_cast<unsigned char>(id[0]))) {
            if (!ReadWholeNumber(id, 1, INT32_MAX, number)) {
                Fail(line.number, "\"" + id + "\" is no control id (a decimal number from 1 to " +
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
            Fail(line.number, "unknown or unreachable control \"" + id + "\"");
            return nullptr;
        }
        return control;
    }

    void ShowPage(HWND sheet, int index)
    {
        machine::ui::Activate(sheet, index);
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        const std::string title = machine::ToUtf8(TextOf(page));
        out_ << "page " << index + 1 << " \"" << title << "\"" << AreaGeometry(page) << "\n";
        ListControls(page);
        Picture(page, title);
    }

    void ListControls(HWND window)
    {
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            const std::u16string cls = machine::ui::ClassName(child);
            std::string state = !(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) ? "hidden"
                                : IsWindowEnabled(child)                           ? "enabled"
                                                                                   : "disabled";
            if (cls == u"Button" && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED) state += ",checked";
            std::u16string text;
            if (cls == u"ComboBox" || cls == u"ListBox") {
                const bool combo = cls == u"ComboBox";
                const LRESULT selected = SendMessageW(child, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
                if (selected >= 0) text = ListItemText(child, combo, selected);
            } else if (cls == TRACKBAR_CLASSW) {
                text = machine::FromUtf8(std::to_string(SendMessageW(child, TBM_GETPOS, 0, 0)));
            } else {
                text = TextOf(child);
            }
            text = JoinedLines(text);
            const std::string entry = layout_.EntryOf(window, GetDlgCtrlID(child));
            out_ << "  " << GetDlgCtrlID(child) << " " << machine::ToUtf8(cls) << " " << state << " \""
                 << machine::ToUtf8(text) << "\"" << (entry.empty() ? "" : " " + entry) << Geometry(window, child)
                 << "\n";
            if (cls == u"Static") {
                ListPictureParts(child);
                ListLayoutPicture(child);
            }
            for (const machine::ui::TreeItemText& item : machine::ui::TreeItems(child))
                out_ << "    " << std::string(static_cast<std::size_t>(item.depth) * 2, ' ') << "node \""
                     << machine::ToUtf8(item.text) << "\"" << (item.expanded ? " [expanded]" : "") << "\n";
            ListRows(child);
            // With --geometry every choice a combo or list offers is listed
            // too, so what it shows can be read without dropping it down.
            if (geometry_ && (cls == u"ComboBox" || cls == u"ListBox")) ItemsStep(child, {});
        }
        ListTreePageItems(window);
    }

    // With --geometry, ` @X,Y,W,H`: the control's rectangle in pixels in its
    // page's or dialog's client area, then how its text fits it.
    std::string Geometry(HWND window, HWND child) const
    {
        if (!geometry_) return {};
        return ControlGeometry(window, child) + TextFit(child);
    }

    // With --geometry, the client area of a page or dialog on its line.
    std::string AreaGeometry(HWND window) const { return geometry_ ? ClientGeometry(window) : std::string(); }

    // A composed picture's parts in drawing order and its icons' tooltips,
    // one a line below it: `    parts: ID@X,Y ...`, `    tip ID: TEXT`.
    void ListPictureParts(HWND picture)
    {
        const LRESULT length = SendMessageW(picture, Kvpf::kFinishingPictureQuery, 0, 0);
        if (length <= 0) return;
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessageW(picture, Kvpf::kFinishingPictureQuery, static_cast<WPARAM>(text.size()),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        std::istringstream lines(machine::ToUtf8(text));
        for (std::string line; std::getline(lines, line);) out_ << "    " << line << "\n";
    }

    // The N-up, booklet or poster layout picture's id below it:
    // `    picture: ID` (0 when the settings have no picture).
    void ListLayoutPicture(HWND picture)
    {
        DWORD id = 0;
        if (SendMessageW(picture, Kvpf::kLayoutPictureQuery, 0, reinterpret_cast<LPARAM>(&id)) != 1) return;
        out_ << "    picture: " << id << "\n";
    }

    // A report list's rows below it: `    row #N "TEXT" ... [selected]`.
    void ListRows(HWND list)
    {
        const std::vector<ListViewRow> rows = ListViewRows(list);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out_ << "    row #" << i;
            for (const std::string& text : rows[i].texts) out_ << " \"" << text << "\"";
            out_ << (rows[i].selected ? " [selected]\n" : "\n");
        }
    }

    // The items of a common tree page as its caller holds them, hidden ones
    // included: `  item LEVEL "NAME: SELECTION" [disabled] [hidden] [changed]`.
    void ListTreePageItems(HWND page)
    {
        std::vector<machine::compstui::TreePageItem> items;
        if (!machine::compstui::TreePageItems(page, items)) return;
        for (const machine::compstui::TreePageItem& item : items) {
            out_ << "  item " << item.level << " \"" << machine::ToUtf8(item.text) << "\"";
            if (item.flags & OPTIF_DISABLED) out_ << " [disabled]";
            if (item.flags & OPTIF_HIDE) out_ << " [hidden]";
            if (item.flags & OPTIF_CHANGEONCE) out_ << " [changed]";
            out_ << "\n";
        }
    }

    // `item NAME` selects the tree page's item of that name (as the user
    // clicks it in the tree); `push NAME` then presses its extended push
    // button. The page's editing controls are then reached by their ids.
    bool RunTreePageStep(HWND window, const ScriptLine& line)
    {
        if (line.verb != "item" && line.verb != "push") return false;
        HWND page = Target(window);
        HWND tree = machine::ui::Item(page, CPSUI_TREEVIEW_ID);
        std::vector<machine::compstui::TreePageItem> items;
        if (tree == nullptr || !machine::compstui::TreePageItems(page, items)) {
            Fail(line.number, "no tree page is shown");
            return true;
        }
        const std::u16string name = machine::FromUtf8(line.rest);
        const std::vector<machine::ui::TreeItemText> rows = machine::ui::TreeItems(tree);
        int row = -1;
        for (std::size_t i = 0; i < rows.size() && row < 0; ++i)
            if (rows[i].text == name || rows[i].text.rfind(name + u": ", 0) == 0) row = static_cast<int>(i);
        if (name.empty() || row < 0 || !machine::ui::SelectTreeItem(tree, static_cast<std::size_t>(row))) {
            Fail(line.number, "no tree item \"" + line.rest + "\"");
            return true;
        }
        if (line.verb == "push") {
            HWND button = machine::ui::Item(page, CPSUI_TV_EXTPUSH_ID);
            if (button == nullptr || !machine::ui::Reachable(button) || !machine::ui::Click(button))
                Fail(line.number, "push refused");
        }
        ReportHelp();
        return true;
    }

    // Pictures the window as DIR/NN-TITLE.png (NN-TITLE-walk.png in a
    // walk's state); the file's name, empty when none was written.
    std::string Picture(HWND window, const std::string& title, const char* suffix = "")
    {
        if (pngFolder_.empty()) return {};
        std::string name = title;
        for (char& c : name)
            if (c == ' ' || c == '/' || c == '\\') c = '_';
        char number[16];
        std::snprintf(number, sizeof number, "%02d", ++pictures_);
        HBITMAP bitmap = machine::ui::Snapshot(window);
        if (bitmap == nullptr) return {};
        const std::string file = std::string(number) + "-" + name + suffix + ".png";
        machine::WritePng(bitmap, pngFolder_ + "/" + file);
        DeleteObject(bitmap);
        return file;
    }

    // The items of a popup menu, submenus' items after their caption's.
    static void MenuItems(HMENU menu, std::vector<MenuEntry>& items)
    {
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
            if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
            if ((info.fType & MFT_SEPARATOR) != 0) {
                items.push_back(MenuEntry{kMenuSeparator, 0, false, false, true});
                continue;
            }
            std::u16string text(static_cast<std::size_t>(GetMenuStringW(menu, static_cast<UINT>(i), nullptr, 0, MF_BYPOSITION)) + 1, u'\0');
            text.resize(static_cast<std::size_t>(
                GetMenuStringW(menu, static_cast<UINT>(i), text.data(), static_cast<int>(text.size()), MF_BYPOSITION)));
            // Menus padded to the width of their button end in blanks.
            while (!text.empty() && text.back() == u' ') text.pop_back();
            items.push_back(MenuEntry{machine::ToUtf8(text), info.wID, (info.fState & MFS_CHECKED) != 0,
                                      (info.fState & MFS_GRAYED) != 0, false});
            if (info.hSubMenu != nullptr) MenuItems(info.hSubMenu, items);
        }
    }

    // One line: `menu: ITEM [checked] [grayed] | ITEM ...`.
    void ListMenu(HWND menuWindow)
    {
        std::vector<MenuEntry> items;
        MenuItems(reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0)), items);
        out_ << "menu:";
        for (std::size_t i = 0; i < items.size(); ++i) {
            out_ << (i == 0 ? " " : " | ") << items[i].text;
            if (items[i].checked) out_ << " [checked]";
            if (items[i].grayed) out_ << " [grayed]";
        }
        out_ << "\n";
    }

    // --- `walk`: the page or dialog in each state a person can give its
    // settings. Every shown, enabled control bound to a layout entry is put
    // through its states one at a time (each item of a combo or list, each
    // radio button, a check box's other state, an up-down's or a track
    // bar's least and greatest value (a spin box's with decimals too), a
    // time picker's first and last minute of the day, the longest text an
    // edit takes (a number's least and greatest); on a tree page each item
    // chosen, then its editor's states), the window listed after each change it took
    // under `walk "TITLE" @0,0,W,H ID "STATE"`, then put back. A control a
    // change shows or enables is walked in that state as well, and so on
    // down to kWalkDepth levels. A question a change raises ("...?", Yes or
    // No) is answered Yes, and every control of the window the answer
    // changed is put back with the control; any other message box (a
    // constraint refusing the change) is answered Cancel, one that only
    // tells OK; a window it opens is closed as Cancel; a state the window
    // did not take is not listed.
    // `walk N/M` walks the Nth of every M of those controls and tree items
    // (in the window's order), so that a long walk can be taken in shares.
    void Walk(HWND window, const ScriptLine& line)
    {
        long share = 1, shares = 1;
        const std::size_t slash = line.rest.find('/');
        const bool wholeWalk = line.rest.empty();
        if (!wholeWalk && (slash == std::string::npos ||
                           !ReadWholeNumber(line.rest.substr(slash + 1), 1, 1000, shares) ||
                           !ReadWholeNumber(line.rest.substr(0, slash), 1, shares, share))) {
            Fail(line.number, "walk: \"" + line.rest + "\" is no share N/M of the controls");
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
    void LeaveDuringWalk(machine::ui::ModalKind kind, HWND window)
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
    std::vector<HWND> WalkedControls(HWND window) const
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

    // The kind of states a control offers a walk: 1 a combo or single-choice
    // list, 2 a check box, 3 a radio button, 4 an up-down, 5 a track bar, 6
    // a time picker, 7 an edit a person types into that no up-down steps, 0
    // none.
    static int WalkStates(HWND control)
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

    // Lists the window in the state named. With --png a state that shows
    // other controls than every state pictured before is pictured as well
    // (and one that `pictured` asks for: a control's own drawing changed),
    // named below the listing: `  picture "FILE"`.
    void ListWalkState(HWND window, const std::string& state, bool pictured = false)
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

    // How many controls deep a walk follows the controls a state shows: a
    // control shown by a control that a change showed, and so on.
    static constexpr int kWalkDepth = 4;

    // Lists the state the change took, then walks the controls it showed
    // or enabled (those not in `before`, which holds every control shown
    // at an outer level too, so that no control is walked within its own
    // state), down to kWalkDepth levels.
    void WalkedState(HWND window, const std::vector<HWND>& before, const std::string& outer, const std::string& state,
                     bool pictured = false)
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
    void WalkControl(HWND window, HWND control, const std::vector<HWND>& before, const std::string& outer)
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
    std::vector<std::pair<HWND, std::u16string>> WalkValues(HWND window) const
    {
        std::vector<std::pair<HWND, std::u16string>> values;
        for (HWND control : WalkedControls(window)) values.emplace_back(control, WalkValue(control));
        return values;
    }

    // Puts back each control that shows another value, radio buttons last:
    // the one a group had checked is clicked again once every other
    // control is back.
    void PutBackAll(const std::vector<std::pair<HWND, std::u16string>>& values)
    {
        for (const bool radios : {false, true})
            for (const auto& [control, value] : values)
                if ((WalkStates(control) == 3) == radios && machine::ui::Reachable(control) &&
                    WalkValue(control) != value)
                    PutBack(control, value);
    }

    // The sheet's pages in order (each made when first shown).
    std::vector<int> PageIndexes() const
    {
        std::vector<int> indexes;
        for (int i = 0; SendMessageW(sheet_, PSM_INDEXTOHWND, static_cast<WPARAM>(i), 0) != 0 ||
                        SendMessageW(sheet_, PSM_INDEXTOPAGE, static_cast<WPARAM>(i), 0) != 0;
             ++i)
            indexes.push_back(i);
        return indexes;
    }

    // The place of the page among the sheet's pages; -1 when none.
    int PageIndex(HWND page) const
    {
        for (const int i : PageIndexes())
            if (reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_INDEXTOHWND, static_cast<WPARAM>(i), 0)) == page)
                return i;
        return -1;
    }

    // Reads the values of every other page's controls, each page shown in
    // turn, then shows the walked page again (once a walk: each control
    // walked is put back, so the values hold for the rest of it).
    void ReadPages(HWND page)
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
    void PutBackPages(HWND page)
    {
        const int walked = PageIndex(page);
        for (const auto& [index, values] : walkPages_) {
            machine::ui::Activate(sheet_, index);
            PutBackAll(values);
        }
        if (walked >= 0) machine::ui::Activate(sheet_, walked);
    }

    void WalkStatesOf(HWND window, HWND control, const std::vector<HWND>& before, const std::string& outer)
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

    static std::u16string WalkValueText(long value) { return machine::FromUtf8(std::to_string(value)); }

    // What a walk changes of a control, as a text: a list's item, a box's
    // mark, an up-down's or track bar's value, a picker's time ("H M S"),
    // an edit's text.
    static std::u16string WalkValue(HWND control)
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

    // Puts a control back to the value WalkValue read, as a person does:
    // the item chosen, the box clicked (a three-state one at most twice
    // more), the radio button clicked, the up-down's arrow clicked from one
    // step beside the value, the track bar's arrow key pressed from one
    // step beside it, the picker's arrows stepped at the time, the text
    // typed.
    void PutBack(HWND control, const std::u16string& value)
    {
        if (!machine::ui::Reachable(control) || WalkValue(control) == value) return;
        const int kind = WalkStates(control);
        long number = 0;
        if (kind != 6 && kind != 7 && !ReadWholeNumber(machine::ToUtf8(value), INT32_MIN, INT32_MAX, number)) return;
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

    // Sets a time picker to the time, then one step up and one down bring
    // the owner the change as a person's arrows do (they step the field
    // chosen and wrap around); whether the picker shows that time of day.
    static bool ReachTime(HWND picker, const SYSTEMTIME& time)
    {
        SYSTEMTIME set = time;
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&set));
        machine::ui::Key(VK_UP, picker);
        if (IsWindow(picker)) machine::ui::Key(VK_DOWN, picker);
        SYSTEMTIME now{};
        return IsWindow(picker) && SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)) == GDT_VALID &&
               now.wHour == time.wHour && now.wMinute == time.wMinute && now.wSecond == time.wSecond;
    }

    // Whether an up-down steps the edit (its arrows then walk it).
    static bool SteppedByUpDown(HWND edit)
    {
        for (HWND sibling = GetWindow(GetParent(edit), GW_CHILD); sibling != nullptr;
             sibling = GetWindow(sibling, GW_HWNDNEXT))
            if (machine::ui::ClassName(sibling) == UPDOWN_CLASSW &&
                reinterpret_cast<HWND>(SendMessageW(sibling, UDM_GETBUDDY, 0, 0)) == edit)
                return true;
        return false;
    }

    // A time picker at its ends, the first and last second of its day.
    // Each end is pictured: the picker draws its text itself.
    void WalkTimePicker(HWND window, HWND picker, const std::vector<HWND>& before, const std::string& outer)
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
    void WalkEdit(HWND window, HWND edit, const std::vector<HWND>& before, const std::string& outer)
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
        if (IsWindow(edit) && TextOf(edit) != std::u16string(limit, u'W')) walkText(std::u16string(limit, u'9'), "longest ");
        if (bounded) {
            walkText(machine::FromUtf8(std::to_string(most)), "greatest ");
            walkText(machine::FromUtf8(std::to_string(least)), "least ");
        }
        if (changed) PutBack(edit, original);
    }

    // Puts the text into the edit in place of its own, then moves the
    // focus on, as a person leaves the box. All but the last character
    // arrive at once (as pasted), the last is typed: the box's limit then
    // stops a text longer than it takes, and its owner checks the whole.
    static void TypeAndLeave(HWND edit, const std::u16string& text)
    {
        machine::ui::Focus(edit);
        SetWindowTextW(edit, text.empty() ? u"" : text.substr(0, text.size() - 1).c_str());
        if (!text.empty() && IsWindow(edit)) machine::ui::Type(edit, text.substr(text.size() - 1));
        if (IsWindow(edit)) machine::ui::Key(VK_TAB, edit);
    }

    // The first two whole numbers of a message, least first: the range an
    // owner names when it refuses a number ("... from 1 to 99"); false when
    // it names none.
    static bool RangeIn(const std::string& message, long& least, long& most)
    {
        std::vector<long> numbers;
        for (std::size_t at = 0; at < message.size();) {
            const std::size_t start = message.find_first_of("0123456789", at);
            if (start == std::string::npos) break;
            const std::size_t end = message.find_first_not_of("0123456789", start);
            const bool negative = start > 0 && message[start - 1] == '-' && (start < 2 || message[start - 2] == ' ');
            long number = 0;
            if (ReadWholeNumber(message.substr(start, end == std::string::npos ? end : end - start), 0, INT32_MAX, number))
                numbers.push_back(negative ? -number : number);
            at = end;
        }
        if (numbers.size() < 2) return false;
        least = numbers[0];
        most = numbers[1];
        return least < most;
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
    static bool ReadShownNumber(const std::u16string& text, ShownNumber& number)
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
        if (!ReadWholeNumber(digits, INT32_MIN, INT32_MAX, read.value)) return false;
        number = read;
        return true;
    }

    // The text of `value` in units of the number's last digit, with its
    // decimals and mark.
    static std::u16string ShownText(long value, const ShownNumber& as)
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
    static HWND NumberBuddy(HWND updown, ShownNumber* shown = nullptr)
    {
        HWND buddy = reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0));
        if (buddy == nullptr || machine::ui::ClassName(buddy) != WC_EDITW) return nullptr;
        ShownNumber number;
        if (!ReadShownNumber(TextOf(buddy), number)) return nullptr;
        if (shown != nullptr) *shown = number;
        return buddy;
    }

    // The value an up-down shows: its edit's number, else its position.
    static long SpinValue(HWND updown)
    {
        ShownNumber shown;
        return NumberBuddy(updown, &shown) != nullptr ? shown.value
                                                      : static_cast<long>(SendMessageW(updown, UDM_GETPOS32, 0, 0));
    }

    // How a walk's state names an up-down's value: as its edit shows it.
    static std::string SpinValueText(HWND updown, long value)
    {
        ShownNumber shown;
        return NumberBuddy(updown, &shown) != nullptr ? machine::ToUtf8(ShownText(value, shown)) : std::to_string(value);
    }

    // Puts an up-down one step short of `value` (its position, and the
    // number its edit shows), then clicks the arrow that reaches it (up for
    // `arrow` > 0), so that the control and its owner see a person's click
    // arrive at the value.
    static void SpinTo(HWND updown, INT value, int arrow)
    {
        const INT next = value - arrow;
        ShownNumber shown;
        if (HWND buddy = NumberBuddy(updown, &shown)) SetWindowTextW(buddy, ShownText(next, shown).c_str());
        SendMessageW(updown, UDM_SETPOS32, 0, static_cast<LPARAM>(next));
        machine::ui::Spin(updown, arrow);
    }

    // A tree page's items: each chosen in turn (its editor then shown),
    // and its editor walked.
    template <typename Mine>
    void WalkTreePage(HWND page, Mine mine)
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

    // The next script line chooses an item (`choose ITEM`); any other line
    // leaves the menu without a choice and runs on the window below.
    void RunMenu(HWND menuWindow)
    {
        if (next_ >= script_.size() || failedLine != 0 || script_[next_].verb != "choose") {
            machine::ui::Cancel(menuWindow);
            return;
        }
        const ScriptLine line = script_[next_++];
        lastLine_ = line.number;
        std::vector<MenuEntry> items;
        MenuItems(reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0)), items);
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const MenuEntry& e) { return !e.separator && e.text == line.rest; });
        if (found == items.end()) {
            Fail(line.number, "no menu item \"" + line.rest + "\"");
        } else if (!machine::ui::Choose(menuWindow, found->id)) {
            Fail(line.number, "menu item \"" + line.rest + "\" cannot be chosen");
        } else {
            out_ << "chose \"" << line.rest << "\"\n";
            return;
        }
        machine::ui::Cancel(menuWindow);
    }

    void Answer(HWND box)
    {
        const std::string title = machine::ToUtf8(TextOf(box));
        std::string text;
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            if (machine::ui::ClassName(child) == u"Static") text = machine::ToUtf8(TextOf(child));
        if (answers_.empty()) {
            Fail(lastLine_, "no answer left for a message box");
            out_ << "message \"" << title << "\": " << text << " -> none\n";
            machine::ui::Cancel(box);
            return;
        }
        const auto [id, word, number] = answers_.front();
        answers_.pop_front();
        out_ << "message \"" << title << "\": " << text << " -> " << word << "\n";
        HWND button = machine::ui::Item(box, id);
        if (button != nullptr) machine::ui::Click(button);
    }

    // `file PATH` answers an open or save dialog with the path; false (the
    // line failed) when the dialog refuses it or none is open.
    bool AnswerFileDialog(machine::ui::ModalKind kind, HWND window, const ScriptLine& line)
    {
        if (kind != machine::ui::ModalKind::OpenFile && kind != machine::ui::ModalKind::SaveFile) {
            Fail(line.number, "no open or save dialog to answer");
            return false;
        }
        const std::string title = machine::ToUtf8(TextOf(window));
        if (const std::string kind = NonRegularFileAnswer(line.rest); !kind.empty()) {
            Fail(line.number, "file \"" + line.rest + "\" refused: it is " + kind + ", not a regular file");
            return false;
        }
        if (line.rest.empty() || !machine::ui::ChooseFile(window, machine::FromUtf8(line.rest))) {
            Fail(line.number, "file \"" + line.rest + "\" refused");
            return false;
        }
        out_ << "closed \"" << title << "\" IDOK \"" << line.rest << "\"\n";
        return true;
    }

    // --- The steps that act on one control and report what it showed.
    bool RightClickStep(HWND control, const std::string&)
    {
        return machine::ui::RightClick(control);
    }

    // The rows of a list or combo box, one a line: `    item #N "TEXT"`.
    bool ItemsStep(HWND control, const std::string&)
    {
        const std::u16string cls = machine::ui::ClassName(control);
        const bool combo = cls == u"ComboBox";
        if (!combo && cls != u"ListBox") return false;
        const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            out_ << "    item #" << i << " \"" << machine::ToUtf8(JoinedLines(ListItemText(control, combo, i)))
                 << "\"\n";
        return count >= 0;
    }

    // A double click on a list row named by its text or by #N; without a
    // row, on the control itself.
    bool DoubleClickStep(HWND control, const std::string& row)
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
    bool KeyStep(HWND control, const std::string& key)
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

    bool TipStep(HWND control, const std::string& id)
    {
        out_ << "tip " << id << ": " << machine::ToUtf8(machine::ui::RequestTip(control)) << "\n";
        return true;
    }

    // The up-down control itself, or the one whose buddy the control is;
    // null when neither.
    static HWND UpDownOf(HWND control)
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
    static constexpr long kOtherStepBound = 10000;
    static long StepBound(HWND control)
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

    // `scroll ID N [page]`: N arrow steps on a track bar (or scroll bar), or N
    // page steps (Page Down for N > 0, Page Up for N < 0).
    bool ScrollStep(HWND control, const std::string& rest)
    {
        std::istringstream words(rest);
        std::string count, unit, extra;
        words >> count >> unit;
        if (words >> extra) return false;
        long steps = 0;
        if (!ReadWholeNumber(count, -StepBound(control), StepBound(control), steps) || steps == 0) return false;
        if (unit.empty()) return machine::ui::Scroll(control, static_cast<int>(steps));
        if (unit != "page" && unit != "pages") return false;
        for (long i = 0; i < std::labs(steps); ++i)
            if (!machine::ui::Key(steps > 0 ? VK_NEXT : VK_PRIOR, control)) return false;
        return true;
    }

    // The points a drag may name: a mouse message carries each coordinate
    // in 16 signed bits.
    static constexpr long kLeastCoordinate = -32768;
    static constexpr long kMostCoordinate = 32767;

    // `drag ID X1 Y1 X2 Y2`: the left button pressed at (X1, Y1) of the
    // control's client area, the mouse moved to (X2, Y2) with it held, and
    // released there.
    bool DragStep(HWND control, const std::string& rest)
    {
        std::istringstream words(rest);
        std::string x1, y1, x2, y2, extra;
        long coordinates[4] = {};
        if (!(words >> x1 >> y1 >> x2 >> y2) || (words >> extra)) return false;
        const std::string* texts[] = {&x1, &y1, &x2, &y2};
        for (std::size_t i = 0; i < 4; ++i)
            if (!ReadWholeNumber(*texts[i], kLeastCoordinate, kMostCoordinate, coordinates[i])) return false;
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

    // The largest font a font dialog is answered with, in points.
    static constexpr long kMostFontPoints = 1638;

    // `choose VALUE` answers an open colour, font or file dialog: "RRGGBB",
    // "FACE,POINTS[,bold]" or a path. False (the line failed) when the
    // value has not the dialog's form or the dialog refuses it.
    bool AnswerChooser(machine::ui::ModalKind kind, HWND window, const ScriptLine& line)
    {
        using machine::ui::ModalKind;
        const std::string title = machine::ToUtf8(TextOf(window));
        bool done = false;
        if (kind == ModalKind::Color) {
            const bool hex = line.rest.size() == 6 && std::all_of(line.rest.begin(), line.rest.end(), [](char c) {
                                 return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                             });
            const unsigned long rgb = hex ? std::strtoul(line.rest.c_str(), nullptr, 16) : 0;
            done = hex && machine::ui::ChooseColor(window, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        } else if (kind == ModalKind::Font) {
            std::istringstream parts(line.rest);
            std::string face, points, weight, extra;
            std::getline(parts, face, ',');
            std::getline(parts, points, ',');
            std::getline(parts, weight, ',');
            long size = 0;
            done = ReadWholeNumber(points, 1, kMostFontPoints, size) && (weight.empty() || weight == "bold") &&
                   !std::getline(parts, extra) &&
                   machine::ui::ChooseFont(window, machine::FromUtf8(face), static_cast<int>(size), weight == "bold");
        } else if (kind == ModalKind::OpenFile || kind == ModalKind::SaveFile) {
            if (const std::string what = NonRegularFileAnswer(line.rest); !what.empty()) {
                Fail(line.number, "\"" + line.rest + "\" refused: it is " + what + ", not a regular file");
                return false;
            }
            done = !line.rest.empty() && machine::ui::ChooseFile(window, machine::FromUtf8(line.rest));
        } else {
            Fail(line.number, "no menu or chooser dialog is open");
            return false;
        }
        if (!done) {
            Fail(line.number, "\"" + line.rest + "\" refused");
            return false;
        }
        out_ << "closed \"" << title << "\" IDOK \"" << line.rest << "\"\n";
        return true;
    }

    // `time ID HH:MM`: the user steps the picker's hour and minute fields with
    // the arrow keys, as on the keyboard; each step reports the change.
    bool TimeStep(HWND picker, const std::string& rest)
    {
        const std::size_t colon = rest.find(':');
        long hour = -1, minute = -1;
        if (colon == std::string::npos || !ReadWholeNumber(rest.substr(0, colon), 0, 23, hour) ||
            !ReadWholeNumber(rest.substr(colon + 1), 0, 59, minute) ||
            machine::ui::ClassName(picker) != DATETIMEPICK_CLASSW)
            return false;
        auto now = [picker](SYSTEMTIME& time) {
            return SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID;
        };
        constexpr int kFields = 8;
        if (!machine::ui::Focus(picker)) return false;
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

    // The help the steps asked the viewer for: the file's name and topic.
    void ReportHelp()
    {
        const std::vector<machine::ui::HelpRequest> requests = machine::ui::HelpRequests();
        for (std::size_t i = helpSeen_; i < requests.size(); ++i) {
            std::string file = machine::ToUtf8(requests[i].file);
            file.erase(0, file.find_last_of("\\/") == std::string::npos ? 0 : file.find_last_of("\\/") + 1);
            out_ << "help: " << file << "::" << machine::ToUtf8(requests[i].topic) << "\n";
        }
        helpSeen_ = requests.size();
    }

    // What the steps asked the shell to open (nothing runs).
    void ReportLaunches()
    {
        const std::vector<machine::ui::ShellLaunch> launches = machine::ui::ShellLaunches();
        for (std::size_t i = launchesSeen_; i < launches.size(); ++i) {
            const std::u16string verb = launches[i].verb.empty() ? u"open" : launches[i].verb;
            out_ << "launch: " << machine::ToUtf8(verb) << " " << machine::ToUtf8(launches[i].file);
            if (!launches[i].parameters.empty()) out_ << " " << machine::ToUtf8(launches[i].parameters);
            out_ << "\n";
        }
        launchesSeen_ = launches.size();
    }

    using ControlStep = bool (SheetSession::*)(HWND, const std::string&);
    // Whether a step takes a word after the control's id.
    enum class Argument { None, Needed, Optional };
    struct ControlStepRow {
        const char* verb;
        ControlStep step;
        Argument argument;
    };
    static constexpr ControlStepRow kControlSteps[] = {
        {"rightclick", &SheetSession::RightClickStep, Argument::None},
        {"key", &SheetSession::KeyStep, Argument::Needed},
        {"tip", &SheetSession::TipStep, Argument::None},
        {"scroll", &SheetSession::ScrollStep, Argument::Needed},
        {"time", &SheetSession::TimeStep, Argument::Needed},
        {"drag", &SheetSession::DragStep, Argument::Needed},
        {"dblclick", &SheetSession::DoubleClickStep, Argument::Optional},
        {"items", &SheetSession::ItemsStep, Argument::None},
    };

    // Runs a control step of the table; false when the verb is none of them.
    bool RunControlStep(HWND window, const ScriptLine& line)
    {
        for (const ControlStepRow& row : kControlSteps) {
            if (line.verb != row.verb) continue;
            std::string rest;
            HWND control = Control(window, line, rest);
            if (control == nullptr) return true;
            std::istringstream words(line.rest);
            std::string id;
            words >> id;
            const bool argumentRefused = (row.argument == Argument::Needed && rest.empty()) ||
                                         (row.argument == Argument::None && !rest.empty());
            if (argumentRefused || !(this->*row.step)(control, row.argument != Argument::None ? rest : id))
                Fail(line.number, line.verb + " refused");
            ReportHelp();
            return true;
        }
        return false;
    }

    // A dialog that one of its own buttons ended: reported as the user
    // sees it close, and no further step goes to it.
    bool DialogClosedItself(machine::ui::ModalKind kind, HWND window)
    {
        INT_PTR result = 0;
        if (kind != machine::ui::ModalKind::Dialog || !machine::ui::DialogEnded(window, &result)) return false;
        out_ << "closed \"" << machine::ToUtf8(TextOf(window)) << "\" " << (result == IDOK ? "IDOK" : "IDCANCEL")
             << "\n";
        return true;
    }

    // Runs script lines on the window until one closes it.
    void Run(machine::ui::ModalKind kind, HWND window)
    {
        const bool isSheet = kind == machine::ui::ModalKind::PropertySheet;
        while (next_ < script_.size() && failedLine == 0) {
            ReportLaunches();
            if (DialogClosedItself(kind, window)) return;
            const ScriptLine line = script_[next_++];
            lastLine_ = line.number;
            std::string rest;
            // `leave` ends whatever a step opened over the sheet (a dialog,
            // a dialog's own sheet, a file dialog) as Cancel, and does
            // nothing on the sheet itself: a script may follow each click
            // with it whether or not the click opened a window.
            if (line.verb == "leave" && window == outerSheet_) continue;
            if (line.verb == "ok" || line.verb == "cancel" || line.verb == "submit" || line.verb == "leave") {
                const bool ok = line.verb == "ok" || line.verb == "submit";
                if (isSheet) {
                    okPressed = ok;
                    ok ? machine::ui::Ok(window) : machine::ui::Cancel(window);
                } else {
                    const std::string title = machine::ToUtf8(TextOf(window));
                    ok ? machine::ui::Ok(window) : machine::ui::Cancel(window);
                    // A dialog whose OK refused its entries stays open: for
                    // the next steps after `submit`, as Cancel after `ok`.
                    bool cancelled = !ok;
                    if (ok && kind == machine::ui::ModalKind::Dialog && !machine::ui::Ended(window)) {
                        out_ << "stayed \"" << title << "\"\n";
                        if (line.verb == "submit") continue;
                        machine::ui::Cancel(window);
                        cancelled = true;
                    }
                    out_ << "closed \"" << title << "\" " << (cancelled ? "IDCANCEL" : "IDOK") << "\n";
                }
                return;
            } else if (line.verb == "file") {
                if (AnswerFileDialog(kind, window, line)) return;
            } else if (line.verb == "list") {
                ListControls(Target(window));
            } else if (line.verb == "walk") {
                Walk(window, line);
            } else if (line.verb == "apply") {
                if (!isSheet || !machine::ui::Apply(window)) Fail(line.number, "Apply stopped");
            } else if (line.verb == "page") {
                int index = -1;
                for (int i = 0; isSheet; ++i) {
                    HWND page = reinterpret_cast<HWND>(SendMessageW(window, PSM_INDEXTOHWND, static_cast<WPARAM>(i), 0));
                    const bool exists = page != nullptr || SendMessageW(window, PSM_INDEXTOPAGE, static_cast<WPARAM>(i), 0) != 0;
                    if (!exists) break;
                    if (page == nullptr) {
                        machine::ui::Activate(window, i);
                        page = PropSheet_GetCurrentPageHwnd(window);
                    }
                    // A page by its title, or by its place as `#N` (1 the first).
                    if (machine::ToUtf8(TextOf(page)) == line.rest || line.rest == "#" + std::to_string(i + 1)) {
                        index = i;
                        break;
                    }
                }
                if (index < 0)
                    Fail(line.number, "no page \"" + line.rest + "\"");
                else
                    ShowPage(window, index);
            } else if (line.verb == "answer") {
                const std::string& word = line.rest;
                const int id = word == "ok" ? IDOK : word == "cancel" ? IDCANCEL : word == "yes" ? IDYES : word == "no" ? IDNO : 0;
                if (id == 0)
                    Fail(line.number, "unknown answer \"" + word + "\"");
                else {
                    // Answers on lines of their own one after another answer
                    // the next message boxes in turn; an answer after any
                    // other step replaces those not used.
                    if (next_ < 2 || script_[next_ - 2].verb != "answer") {
                        unusedAnswers_.insert(unusedAnswers_.end(), answers_.begin(), answers_.end());
                        answers_.clear();
                    }
                    answers_.push_back(ScriptAnswer{id, word, line.number});
                }
            } else if (line.verb == "click" || line.verb == "select" || line.verb == "type" || line.verb == "spin") {
                HWND control = Control(window, line, rest);
                if (control == nullptr) continue;
                bool done = true;
                if (line.verb == "click") {
                    done = machine::ui::Click(control);
                } else if (line.verb == "type") {
                    // A read-only box takes no typing (its text stays as
                    // the sheet shows it).
                    if (machine::ui::ClassName(control) == WC_EDITW &&
                        (GetWindowLongPtrW(control, GWL_STYLE) & ES_READONLY) != 0) {
                        Fail(line.number, "type: control \"" + ControlWord(line) + "\" is read-only");
                        continue;
                    }
                    // The user clicks into the box before replacing its text,
                    // so the box that had the focus checks its own value
                    // first, never the emptied one.
                    machine::ui::Focus(control);
                    SetWindowTextW(control, u"");
                    // A text in double quotes is typed without them, so that
                    // it may begin or end with blanks.
                    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
                    done = machine::ui::Type(control, machine::FromUtf8(rest));
                } else if (line.verb == "spin") {
                    long steps = 0;
                    // A spin box is named by its edit as well: its arrows are
                    // the up-down control whose buddy the edit is.
                    control = UpDownOf(control);
                    if (control == nullptr) {
                        Fail(line.number, "spin: control \"" + ControlWord(line) + "\" is no up-down control");
                        continue;
                    }
                    const long bound = StepBound(control);
                    if (!ReadWholeNumber(rest, -bound, bound, steps) || steps == 0) {
                        Fail(line.number, "spin: \"" + rest + "\" is not a number of steps from 1 to " +
                                              std::to_string(bound) + " either way");
                        continue;
                    }
                    done = machine::ui::Spin(control, static_cast<int>(steps));
                } else if (IsListView(control)) {
                    const int row = FindListViewRow(control, rest);
                    done = row >= 0 && machine::ui::SelectItem(control, row);
                } else {
                    const bool combo = machine::ui::ClassName(control) == u"ComboBox";
                    LRESULT index = -1;
                    if (!rest.empty() && rest[0] == '#') {
                        index = RowNumber(rest);
                        if (index < 0) {
                            Fail(line.number, "select: \"" + rest + "\" is not an item number");
                            continue;
                        }
                    } else
                        index = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                             static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(machine::FromUtf8(rest).c_str()));
                    // Not a shown text: an option keyword of the control's feature.
                    if (index < 0 && !rest.empty() && rest[0] != '#') {
                        const std::u16string shown = layout_.OptionTextOf(Target(window), GetDlgCtrlID(control), rest);
                        if (!shown.empty())
                            index = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                                 static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(shown.c_str()));
                    }
                    done = index >= 0 && machine::ui::SelectItem(control, static_cast<int>(index));
                }
                if (!done) Fail(line.number, line.verb + " refused");
            } else if (line.verb == "tick") {
                if (!machine::ui::ElapseToNextTimer()) Fail(line.number, "no timer runs");
            } else if (line.verb == "choose") {
                if (AnswerChooser(kind, window, line)) return;
            } else if (!RunTreePageStep(window, line) && !RunControlStep(window, line)) {
                Fail(line.number, "unknown step \"" + line.verb + "\"");
            }
        }
        ReportLaunches();
        if (DialogClosedItself(kind, window)) return;
        // No ok or cancel: the window ends as Cancel.
        if (!isSheet) out_ << "closed \"" << machine::ToUtf8(TextOf(window)) << "\" IDCANCEL\n";
        machine::ui::Cancel(window);
    }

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

std::vector<ScriptLine> ReadScript(const std::string& path)
{
    std::vector<ScriptLine> lines;
    if (path.empty()) return lines;
    // A folder, a FIFO or a device is no script: a bad argument, refused
    // before anything is opened (and again on the open descriptor, should
    // one be put in place meanwhile).
    if (const std::string kind = NonRegularKind(path); !kind.empty())
        throw UsageError("the script " + path + " is " + kind + ", not a regular file");
    std::istringstream in(
        ReadRegularHostFileBytes(path, "the script", "the script " + path + " is ", ", not a regular file"));
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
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

// Raises HostError naming the line of a refused step. Answers no message
// box took (the box they were meant for did not come, or a later answer
// replaced them) are said in a line of the listing, `unused answers: answer
// WORD (line N), ...`: the run did not do all its writer meant.
void RequireScriptDone(const SheetSession& session, std::ostream& out)
{
    if (session.failedLine != 0)
        throw HostError("script line " + std::to_string(session.failedLine) + ": " + session.failure);
    const std::string unused = session.UnusedAnswers();
    if (!unused.empty()) out << "unused answers: " << unused << "\n";
}

}  // namespace

int RunSheet(const Arguments& args, std::ostream& out)
{
    testpoints::ArmFaults();
    const std::vector<std::string>& positional = args;
    const std::string devmodeFile = args.Name("--devmode");
    const std::string scriptFile = args.Name("--script");
    const std::string pngFolder = args.Name("--png");
    const bool readOnly = args.Has("--read-only");
    const bool geometry = args.Has("--geometry");
    if (positional[1] != "document" && positional[1] != "device")
        throw UsageError("the sheet is document or device, not \"" + positional[1] + "\"");
    CheckPrinterName(positional[0]);
    std::vector<ScriptLine> script = ReadScript(scriptFile);
    if (!pngFolder.empty()) std::filesystem::create_directories(pngFolder);

    win::ScopedPrinter printer = OpenPrinterOrThrow(positional[0], PRINTER_ALL_ACCESS);
    // Contexts on the printer (the printer's own fonts, for the font lists)
    // are the core driver's, as in the spooler's process.
    const auto contexts = coredriver::RegisterCoreDriver(printer.get());
    coredriver::CoreDriverUI ui(printer.get(), positional[0]);
    std::vector<BYTE> devmode;
    if (!devmodeFile.empty() && std::filesystem::exists(devmodeFile)) {
        const std::vector<BYTE> given = ReadDevmodeFile(devmodeFile);
        devmode = ui.BeginSheetDevmode(reinterpret_cast<const DEVMODEW*>(given.data()));
    } else {
        // Without a file the sheet opens over the user's default devmode
        // (the one set-value and the other commands keep), else a new one.
        const std::vector<BYTE> kept = devmodeFile.empty() ? ReadUserDevmode(printer.get()) : std::vector<BYTE>();
        devmode = ui.BeginSheetDevmode(kept.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(kept.data()));
    }
    machine::CoreSheetRequest request;
    request.plugin = ui.Plugin();
    request.coreUI = ui.CoreUI();
    request.printer = printer.get();
    request.printerName = machine::FromUtf8(positional[0]);
    request.module = ui.Module();
    request.devmode = reinterpret_cast<DEVMODEW*>(devmode.data());
    request.pluginBlock = Kvpf::GetOemPrivateDevmode(request.devmode, Kvpf::kCorePostScript);
    request.document = positional[1] == "document";
    request.readOnly = readOnly;

    SheetLayout layout(positional[0]);
    SheetSession session(out, std::move(script), pngFolder, layout, geometry);
    machine::ui::SetScenario([&session](machine::ui::ModalKind kind, HWND window) { session.OnModal(kind, window); });
    DWORD result = 0;
    const std::size_t debugBefore = machine::DebugStrings().size();
    const LONG answer = machine::OpenCoreSheet(request, &result);
    machine::ui::ClearScenario();
    if (answer < 0) {
        // The plug-in says on the debug output what it could not make.
        std::string why;
        const std::vector<std::u16string> said = machine::DebugStrings();
        for (std::size_t i = debugBefore; i < said.size(); ++i) {
            std::string line = machine::ToUtf8(said[i]);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (!line.empty()) why += "\n  " + line;
        }
        throw HostError("the sheet could not be made (" + std::to_string(answer) + ")" + why);
    }
    RequireScriptDone(session, out);
    const bool ok = answer == CPSUI_OK;
    // OK keeps the sheet's devmode: in the file given, else (the printing
    // preferences) as the user's default devmode that the next command and
    // job start from. The printer-properties sheet's own settings went into
    // the printer's data on OK through the plug-in; without a file it has no
    // devmode of its own to keep.
    std::string kept = request.document ? "" : "the printer's data";
    if (ok && (request.document || !devmodeFile.empty())) {
        ui.EndSheetDevmode(devmode);
        if (devmodeFile.empty())
            WriteUserDevmode(printer.get(), devmode);
        else
            WriteDevmodeFile(devmodeFile, devmode);
        kept += (kept.empty() ? "" : " and ") +
                (devmodeFile.empty() ? std::string("the user's default devmode") : "devmode file " + devmodeFile);
    }
    out << "result " << (ok ? "ok" : "cancel") << "\n";
    if (ok) out << "kept in " << kept << "\n";
    return kExitOk;
}

}  // namespace host

namespace host {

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
