// The window manager's tables, shared by the files of the window system:
// classes, windows (keys of the table, records shared so that a procedure
// running for a window keeps its record alive), per-thread state and the
// one lock. The lock is never held while a window procedure runs: callers
// copy what they need out of a record, release the lock, then call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "win/resources.h"
#include "win/threads.h"
#include "win/user.h"

namespace platform::windows {

struct ClassRecord {
    std::u16string name;
    WNDCLASSEXW info{};  // as registered; its name and menu name are not kept
    ATOM atom = 0;
    int windows = 0;
};

// What the dialog manager keeps with a dialog window.
struct DialogState {
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HFONT font = nullptr;
    HFONT ownFont = nullptr;  // made from the template, deleted with the dialog
    int baseX = 0;  // pixels of 4 horizontal dialog units
    int baseY = 0;  // pixels of 8 vertical dialog units
    UINT templateId = 0;  // the RT_DIALOG id it was made from (0: by name or in memory)
    int defaultId = IDOK;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<ClassRecord> cls;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // the parent of a child, the owner of a top-level window
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    WNDPROC proc = nullptr;
    std::vector<BYTE> extra;
    RECT rect{};  // in the parent's client coordinates (a child) or the screen's
    DWORD thread = 0;
    std::map<std::u16string, HANDLE> properties;
    bool destroying = false;
    bool needsPaint = false;
    std::shared_ptr<DialogState> dialog;  // shared with a modal loop that outlives the window
};

struct Table {
    std::recursive_mutex lock;
    std::map<HWND, std::shared_ptr<Window>> windows;  // ordered by handle: creation order
    std::vector<std::shared_ptr<ClassRecord>> classes;
    ATOM nextAtom = 0xC000;
    UINT_PTR next = 0x10010;  // window handles step by 2 as on the real system
    std::uint64_t removed = 0;  // how many windows have left the table
};

// The table, with the system classes registered on first use.
Table& Windows();
using Guard = std::lock_guard<std::recursive_mutex>;

// How many windows have left the table so far (handles are not used again,
// so while this stays the same every window known to be there still is).
std::uint64_t WindowsRemoved();

// The window under the table's lock, or null with ERROR_INVALID_WINDOW_HANDLE.
Window* Find(Table& t, HWND hWnd);
// A window's children (or owned top-level windows) in creation order.
std::vector<HWND> Children(Table& t, HWND parent);
std::vector<HWND> Owned(Table& t, HWND owner);

// Lower-cases A-Z for names that compare without regard to case.
std::u16string Folded(std::u16string_view text);

// Frame insets of a style: the border on each side and the caption.
struct Frame {
    int border = 0;
    int caption = 0;
};
Frame FrameOf(DWORD style, DWORD exStyle);
// The window's rectangle and its client origin in screen coordinates.
RECT ScreenRect(Table& t, const Window& w);
POINT ClientOrigin(Table& t, const Window& w);

// The system's own window procedures behind the built-in classes.
LRESULT CALLBACK MenuWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Ends a tracked popup menu with a choice (0: none); false when the window
// tracks no menu or the item cannot be chosen.
bool EndMenu(HWND menuWindow, UINT chosen);
bool IsMenuWindow(HWND window);

// Dialogs made by the dialog manager from a template's bytes or from the
// module's RT_DIALOG resource (modeless; null with the error). A page is
// made a child control parent at (0, 0) whatever its template says.
HWND MakeDialogFromBytes(HINSTANCE instance, const BYTE* bytes, std::size_t size, HWND parent, DLGPROC proc,
                         LPARAM param, UINT templateId, bool page);
HWND MakeDialogFromResource(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param, bool page);
// The module's RT_DIALOG template read; false with the lookup's error.
bool ReadResourceTemplate(HINSTANCE instance, LPCWSTR name, dialogs::DialogTemplate& out);

// Property sheets: whether the window is a sheet's frame, and the user's
// buttons on it (false when the sheet refused).
bool IsSheet(HWND window);
bool SheetActivate(HWND sheet, int page);
bool SheetApply(HWND sheet);
bool SheetOk(HWND sheet);
bool SheetCancel(HWND sheet);

// The common dialogs' windows, and their OK and Cancel.
bool IsCommonDialog(HWND window);
bool CommonDialogOk(HWND window);
bool CommonDialogCancel(HWND window);

// A memory context with a surface of its own (32 bits, at least 1x1)
// selected; false when either cannot be made (nothing is left behind).
bool MakeSurface(int width, int height, HDC& dc, HBITMAP& surface);

// Sends a message the way SendMessageW does (0 for a window that is gone).
LRESULT Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Delivers the calling thread's sent and posted messages and pending
// paints until none is left; the count delivered.
int PumpThread();
// Drops what belongs to a destroyed window (timers, queued messages, focus).
void ForgetWindow(HWND hWnd);
// The focus, active and capture windows of every thread that were it.
void ForgetState(HWND hWnd);

}  // namespace platform::windows
