// The session of a sheet: every modal loop the sheet opens (the sheet, its
// pages, dialogs, file, colour and font dialogs, menus and message boxes)
// listed as it shows, pictured with a picture folder, then handed to the
// script.
#include "host/sheet_session.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/host_error.h"
#include "host/sheet_geometry.h"
#include "host/sheet_listview.h"
#include "host/test_points.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "machine/treepage.h"
#include "machine/ui.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/nupbooklet.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/gdi.h"
#include "win/propsheet.h"
#include "win/scoped.h"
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

// The items of a popup menu, submenus' items after their caption's.
void MenuItems(HMENU menu, std::vector<MenuEntry>& items)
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
        const int length = GetMenuStringW(menu, static_cast<UINT>(i), nullptr, 0, MF_BYPOSITION);
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        text.resize(static_cast<std::size_t>(
            GetMenuStringW(menu, static_cast<UINT>(i), text.data(), static_cast<int>(text.size()), MF_BYPOSITION)));
        // Menus padded to the width of their button end in blanks.
        while (!text.empty() && text.back() == u' ') text.pop_back();
        items.push_back(MenuEntry{machine::ToUtf8(text), info.wID, (info.fState & MFS_CHECKED) != 0,
                                  (info.fState & MFS_GRAYED) != 0, false});
        if (info.hSubMenu != nullptr) MenuItems(info.hSubMenu, items);
    }
}

}  // namespace

// The text of a window.
std::u16string TextOf(HWND window)
{
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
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

SheetSession::SheetSession(std::ostream& out, std::vector<ScriptLine> script, std::string pngFolder,
                           SheetLayout& layout, bool geometry)
    : out_(out), script_(std::move(script)), pngFolder_(std::move(pngFolder)), layout_(layout), geometry_(geometry)
{
}

// The scenario of every modal loop of the sheet.
void SheetSession::OnModal(machine::ui::ModalKind kind, HWND window)
{
    using machine::ui::ModalKind;
    if (beforeListing) beforeListing();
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
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            if (machine::ui::ClassName(child) == DATETIMEPICK_CLASSW) timePickerShown = true;
        ListControls(window);
        Picture(window, title);
    }
    Run(kind, window);
}

void SheetSession::RunInnerSheet(HWND window)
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
std::string SheetSession::UnusedAnswers() const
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

void SheetSession::Fail(int line, const std::string& why)
{
    if (failedLine == 0) {
        failedLine = line;
        failure = why;
    }
}

HWND SheetSession::Target(HWND window) const
{
    if (window == sheet_) return PropSheet_GetCurrentPageHwnd(sheet_);
    return window;
}

void SheetSession::ShowPage(HWND sheet, int index)
{
    machine::ui::Activate(sheet, index);
    // A page made now (its first showing) may have changed the settings.
    if (beforeListing) beforeListing();
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    const std::string title = machine::ToUtf8(TextOf(page));
    testpoints::PageListed(title);
    out_ << "page " << index + 1 << " \"" << title << "\"" << AreaGeometry(page) << "\n";
    ListControls(page);
    Picture(page, title);
}

void SheetSession::ListControls(HWND window)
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
            if (selected >= 0) text = ShownItemText(child, combo, selected);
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
        if (geometry_ && (cls == u"ComboBox" || cls == u"ListBox")) ListItems(child);
    }
    ListTreePageItems(window);
}

// With --geometry, ` @X,Y,W,H`: the control's rectangle in pixels in its
// page's or dialog's client area, then how its text fits it.
std::string SheetSession::Geometry(HWND window, HWND child) const
{
    if (!geometry_) return {};
    return ControlGeometry(window, child) + TextFit(child);
}

// With --geometry, the client area of a page or dialog on its line.
std::string SheetSession::AreaGeometry(HWND window) const { return geometry_ ? ClientGeometry(window) : std::string(); }

// The rows of a list or combo box, one a line: `    item #N "TEXT"`.
bool SheetSession::ListItems(HWND control)
{
    const std::u16string cls = machine::ui::ClassName(control);
    const bool combo = cls == u"ComboBox";
    if (!combo && cls != u"ListBox") return false;
    const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        out_ << "    item #" << i << " \"" << machine::ToUtf8(JoinedLines(ShownItemText(control, combo, i)))
             << "\"\n";
    return count >= 0;
}

// A composed picture's parts in drawing order and its icons' tooltips,
// one a line below it: `    parts: ID@X,Y ...`, `    tip ID: TEXT`.
void SheetSession::ListPictureParts(HWND picture)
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
void SheetSession::ListLayoutPicture(HWND picture)
{
    DWORD id = 0;
    if (SendMessageW(picture, Kvpf::kLayoutPictureQuery, 0, reinterpret_cast<LPARAM>(&id)) != 1) return;
    out_ << "    picture: " << id << "\n";
}

// A report list's rows below it: `    row #N "TEXT" ... [selected]`.
void SheetSession::ListRows(HWND list)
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
void SheetSession::ListTreePageItems(HWND page)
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

// Pictures the window as DIR/NN-TITLE.png (NN-TITLE-walk.png in a
// walk's state); the file's name, empty when none was written.
std::string SheetSession::Picture(HWND window, const std::string& title, const char* suffix)
{
    if (pngFolder_.empty() || !pictureFailure.empty()) return {};
    std::string name = title;
    for (char& c : name)
        if (c == ' ' || c == '/' || c == '\\') c = '_';
    char number[16];
    std::snprintf(number, sizeof number, "%02d", ++pictures_);
    win::ScopedGdiObject bitmap(machine::ui::Snapshot(window));
    if (!bitmap) return {};
    const std::string file = std::string(number) + "-" + name + suffix + ".png";
    try {
        WritePngOutputFile(static_cast<HBITMAP>(bitmap.get()), pngFolder_ + "/" + file, "the picture");
    } catch (const HostError& e) {
        pictureFailure = e.what();
        return {};
    }
    return file;
}

// One line: `menu: ITEM [checked] [grayed] | ITEM ...`.
void SheetSession::ListMenu(HWND menuWindow)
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

// The next script line chooses an item (`choose ITEM`); any other line
// leaves the menu without a choice and runs on the window below.
void SheetSession::RunMenu(HWND menuWindow)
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
        Fail(line.number, "no menu item " + ShownText(line.rest));
    } else if (!machine::ui::Choose(menuWindow, found->id)) {
        Fail(line.number, "menu item " + ShownText(line.rest) + " cannot be chosen");
    } else {
        out_ << "chose \"" << line.rest << "\"\n";
        return;
    }
    machine::ui::Cancel(menuWindow);
}

void SheetSession::Answer(HWND box)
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
    if (button != nullptr) {
        machine::ui::Click(button);
        return;
    }
    // A box without a Cancel button still closes as its Cancel (the Escape
    // key, the close box); any other answer the box has no button for is no
    // answer the person could give: the step is refused, naming the buttons
    // there are, and the box ends as its Cancel.
    if (id == IDCANCEL) {
        machine::ui::Cancel(box);
        return;
    }
    std::string buttons;
    for (const auto& [shown, buttonId] :
         {std::pair{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}})
        if (machine::ui::Item(box, buttonId) != nullptr) buttons += (buttons.empty() ? "" : ", ") + std::string(shown);
    Fail(number, "the message box " + ShownText(title) + " has no " + word + " button (its buttons: " + buttons + ")");
    machine::ui::Cancel(box);
}

// The help the steps asked the viewer for: the file's name and topic.
void SheetSession::ReportHelp()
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
void SheetSession::ReportLaunches()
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

// A dialog that one of its own buttons ended: reported as the user
// sees it close, and no further step goes to it.
bool SheetSession::DialogClosedItself(machine::ui::ModalKind kind, HWND window)
{
    INT_PTR result = 0;
    if (kind != machine::ui::ModalKind::Dialog || !machine::ui::DialogEnded(window, &result)) return false;
    out_ << "closed \"" << machine::ToUtf8(TextOf(window)) << "\" " << (result == IDOK ? "IDOK" : "IDCANCEL")
         << "\n";
    return true;
}

}  // namespace host
