// The user at the headless screen, for tests and the host program: the
// scenario that answers modal loops, the user's actions on windows (each
// sent as the messages the real input would produce), the scripted cursor
// and keyboard, and inspectors of what happened.
//
// Actions refuse a window that a user could not reach: a window that does
// not exist, is hidden (it or a parent) or disabled, and menu items that are
// grayed, disabled or separators. A refused action returns false and
// changes nothing.
#pragma once

#if !defined(KVPF_PLATFORM_CONTROL)
#error "machine/ui.h is for tests, benchmarks, fuzz targets and the host program (link platform_control)"
#endif

#include <functional>
#include <string>
#include <vector>

#include "win/user.h"

namespace machine::ui {

// ----- Modal loops ---------------------------------------------------------

enum class ModalKind { Dialog, PropertySheet, Menu, OpenFile, SaveFile, Color, Font, MessageBox };

// The scenario: called once a modal loop has delivered what was queued, on
// the loop's thread, with the loop's window (the dialog, the sheet's frame,
// the menu window of class "#32768", the common dialog's window). It drives
// the window with the actions below and ends it (Ok, Cancel, Choose,
// EndDialog...). A nested loop started by an action calls it again, nested.
// A loop the scenario leaves open, or any loop while no scenario is set,
// ends as Cancel.
using Scenario = std::function<void(ModalKind kind, HWND window)>;
PLATFORM_API void SetScenario(Scenario scenario);
PLATFORM_API void ClearScenario();
// Whether a scenario is set.
PLATFORM_API bool HasScenario();
// A message box (ModalKind::MessageBox) is a dialog with the box's text, a
// push button per answer it offers (the answer is the button's id: IDOK,
// IDCANCEL, IDYES...) and, for SHMessageBoxCheckW, the check box "do not
// show again" with this id. Clicking a button ends the box with its answer.
inline constexpr int kMessageBoxCheckId = 0x3001;

// What each modal loop did, in the order they ended.
struct ModalRecord {
    ModalKind kind;
    HWND window;
    UINT templateId;  // dialogs and sheets' first page: the RT_DIALOG id (0: none)
    bool answered;  // ended by the scenario (false: cancelled for want of one)
    INT_PTR result;
};
PLATFORM_API std::vector<ModalRecord> ModalRecords();
PLATFORM_API void ClearRecords();

// Runs a modal loop for the window: delivers what is queued, calls the
// scenario, and when it leaves the loop open ends it with `cancel`; true
// when the scenario ended it. The window system's own loops use this.
PLATFORM_API bool RunModal(ModalKind kind, HWND window, const std::function<bool()>& ended,
                           const std::function<void()>& cancel);
PLATFORM_API void Record(const ModalRecord& record);

// A modal dialog that EndDialog has ended while its loop still runs (a button
// of its own closed it); its result. False for a dialog still open or a
// window that is no dialog.
PLATFORM_API bool DialogEnded(HWND dialog, INT_PTR* result);

// ----- Finding windows -----------------------------------------------------

// The last dialog (or property page) made from the RT_DIALOG template with
// this id that still exists; null when none does.
PLATFORM_API HWND Find(UINT templateId);
// The descendant of `root` with the control id (depth first, in creation
// order); null when none has it.
PLATFORM_API HWND Item(HWND root, int id);
// The window's text, class name, and whether a user can reach it.
PLATFORM_API std::u16string Text(HWND window);
PLATFORM_API std::u16string ClassName(HWND window);
PLATFORM_API bool Reachable(HWND window);

// ----- Actions -------------------------------------------------------------

// Left click at the centre of the window: WM_LBUTTONDOWN and WM_LBUTTONUP
// (controls turn them into their notifications).
PLATFORM_API bool Click(HWND window);
// Two left clicks in quick succession at the centre of the window. The
// second press arrives as WM_LBUTTONDBLCLK only when the window's class has
// CS_DBLCLKS; otherwise the window sees two plain clicks.
PLATFORM_API bool DoubleClick(HWND window);
// Right click: WM_RBUTTONDOWN and WM_RBUTTONUP (which raises WM_CONTEXTMENU).
PLATFORM_API bool RightClick(HWND window);
// Gives the window the focus, then types each character as WM_CHAR; false
// for a read-only edit, which takes no keystrokes.
PLATFORM_API bool Type(HWND window, std::u16string_view text);
PLATFORM_API bool Focus(HWND window);
// A key pressed on the focus window (or `window` when given): in a dialog,
// Tab moves the focus, Enter sends the default button's command and Escape
// IDCANCEL unless the control asks for the keys (WM_GETDLGCODE); otherwise
// WM_KEYDOWN and WM_KEYUP. The key counts as held down while it is sent.
PLATFORM_API bool Key(int virtualKey, HWND window = nullptr);
// The help key on the focus window (or `window`): WM_HELP with the
// window's control id, which an unanswering child passes to its parent.
PLATFORM_API bool F1(HWND window = nullptr);
// The user picking item `index` of a combo box or list box: the selection
// messages and the notifications the choice makes (combo boxes: CBN_DROPDOWN,
// CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP; list boxes: LBN_SELCHANGE).
PLATFORM_API bool SelectItem(HWND window, int index);
// List views and tree views take the choice too: the row (in display order
// for a tree) becomes the selected and focused item (LVN_ITEMCHANGING /
// LVN_ITEMCHANGED, then NM_CLICK; a tree: NM_CLICK, then TVN_SELCHANGINGW /
// TVN_SELCHANGEDW).
// A double click on row `index` of a list box (LBN_SELCHANGE, LBN_DBLCLK
// with LBS_NOTIFY) or a list view (as SelectItem, then NM_DBLCLK).
PLATFORM_API bool DoubleClickItem(HWND window, int index);
// Clicks on the up (steps > 0) or down arrow of an up-down control, or
// arrow keys on a trackbar or scroll bar (Scroll), `steps` times. Spin is
// false, and does nothing, for a window that is no up-down control.
PLATFORM_API bool Spin(HWND window, int steps);
PLATFORM_API bool Scroll(HWND window, int steps);
// Clicks on the arrows (or, with `page`, on the track) of a tree view's own
// scroll bar, down or right for steps > 0, `steps` times: WM_VSCROLL, or
// WM_HSCROLL `across`. False, and nothing done, for any other window.
PLATFORM_API bool ScrollView(HWND window, int steps, bool across, bool page);
// Hovers over the window (WM_MOUSEMOVE at its centre) and asks the tool-tip
// source for the text it shows for it (empty when none, or no source). Over
// a disabled child the move, and so the tip, is its first enabled parent's.
PLATFORM_API std::u16string RequestTip(HWND tool);
// The tool-tip control tells RequestTip what it would show for a tool.
using TipSource = std::function<std::u16string(HWND tool)>;
PLATFORM_API void SetTipSource(TipSource source);
// Asks the owner of an owner-drawn item to draw it (WM_DRAWITEM on a
// surface of the item's size) and returns the surface (a bitmap the
// caller deletes); null when the owner does not answer TRUE.
PLATFORM_API HBITMAP DrawItem(HWND item, UINT itemId = 0, UINT state = 0);

// A tree view's items as a person reads them: depth first in display
// order, each with its depth (0 at the root) and text; empty for a window
// that is no tree view.
struct TreeItemText {
    int depth;
    std::u16string text;
    // The item shows its children (TVIS_EXPANDED).
    bool expanded;
};
PLATFORM_API std::vector<TreeItemText> TreeItems(HWND tree);
// The user clicking item `index` of TreeItems' list: the closed branches
// above it are opened first (as a click on their boxes does), then its row
// is chosen as SelectItem chooses a row. False when there is no such item.
PLATFORM_API bool SelectTreeItem(HWND tree, std::size_t index);

// A picture of the window as it shows: its frame and caption, then its
// client area and those of its visible descendants, each painted afresh.
// A bitmap the caller deletes; null (ERROR_INVALID_WINDOW_HANDLE) for a
// window that is not there.
PLATFORM_API HBITMAP Snapshot(HWND window);

// Property sheets (the frame's window): activate a page by index, press
// Apply, OK or Cancel. False when the sheet refused (the page stayed, Apply
// was stopped, Cancel was refused).
PLATFORM_API bool Activate(HWND sheet, int page);
PLATFORM_API bool Apply(HWND sheet);
// OK of a property sheet, a common dialog (the file name or colour its
// structure holds), or the IDOK command of a dialog.
PLATFORM_API bool Ok(HWND window);
// Whether a dialog has been ended (EndDialog) or is gone: false while it
// stays open, as when its OK refused the entries.
PLATFORM_API bool Ended(HWND dialog);
// Cancel of a property sheet, a menu, a common dialog, or the IDCANCEL
// command of a dialog.
PLATFORM_API bool Cancel(HWND window);
// Answers an open or save dialog with a path (and the filter chosen, when
// not 0): false, the dialog staying open, when the file (open with
// OFN_FILEMUSTEXIST) or its folder (OFN_PATHMUSTEXIST) does not exist.
PLATFORM_API bool ChooseFile(HWND dialog, std::u16string_view path, DWORD filterIndex = 0);
// Answers a colour dialog with the colour.
PLATFORM_API bool ChooseColor(HWND dialog, COLORREF color);
// Answers a font dialog with a face and a size in points (bold or not): the
// caller's LOGFONTW gets the face, the weight and the height of that size
// at the screen's 96 dots per inch (negative: a character height), and
// iPointSize the size in tenths of a point. False, the dialog staying open,
// for an empty or too long face, a size of 0 or less, or a size outside
// nSizeMin..nSizeMax when the caller asked for CF_LIMITSIZE.
PLATFORM_API bool ChooseFont(HWND dialog, std::u16string_view face, int points, bool bold);
// Chooses the menu item with the id (searched in submenus too) in the
// open menu window; grayed, disabled and separator items are refused.
PLATFORM_API bool Choose(HWND menuWindow, UINT id);
// Chooses by the item's text (the '&' of the mnemonic ignored).
PLATFORM_API bool Choose(HWND menuWindow, std::u16string_view text);

// ----- Scripted input state ------------------------------------------------

PLATFORM_API void SetCursorPosition(POINT screen);
PLATFORM_API void SetKey(int virtualKey, bool down);
PLATFORM_API void ReleaseKeys();

// ----- Messages and timers -------------------------------------------------

// Delivers the calling thread's sent and posted messages and pending
// paints until none is left; the count delivered.
PLATFORM_API int Pump();
// Moves the timer clock on: each timer that fell due posts one WM_TIMER;
// then pumps.
PLATFORM_API void ElapseTimers(unsigned milliseconds);
// Moves the timer clock on to the timer due first (ElapseTimers); false,
// with nothing moved, when no timer runs.
PLATFORM_API bool ElapseToNextTimer();

// ----- Records -------------------------------------------------------------

// PSM_CHANGED received by a sheet: the page windows, in order.
PLATFORM_API std::vector<HWND> SheetChanges(HWND sheet);
// The activation context a property sheet page's window was made under
// (its description's hActCtx with PSP_USEFUSIONCONTEXT, active while the
// dialog was created); null for a page made without one or a window that
// is no page of an open sheet.
PLATFORM_API HANDLE PageActivationContext(HWND page);
// Whether an activation context is alive: made by CreateActCtxW and not yet
// released by every holder (a property sheet page holds its context until
// the page is destroyed).
PLATFORM_API bool ActivationContextLive(HANDLE context);
// The menu choices made, in order (0: a menu left without a choice).
PLATFORM_API std::vector<UINT> MenuChoices();

// The number of windows alive (all threads), for leak checks.
PLATFORM_API std::size_t WindowCount();
// Image lists made and not destroyed, for leak checks.
PLATFORM_API int ImageListCount();

// What ShellExecuteW was asked to open (nothing runs), in order; a new
// machine root starts an empty list.
struct ShellLaunch {
    HWND owner;
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    int show;
    INT_PTR result;  // what the call answered (above 32: success)
};
PLATFORM_API std::vector<ShellLaunch> ShellLaunches();

// What HtmlHelpW was asked to show, in order: the help file and the topic
// after its "::", and the viewer window answered (null: failed).
struct HelpRequest {
    HWND caller;
    std::u16string file;
    std::u16string topic;
    UINT command;
    DWORD_PTR data;
    HWND window;
};
PLATFORM_API std::vector<HelpRequest> HelpRequests();

}  // namespace machine::ui
