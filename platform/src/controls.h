// The control classes inside the platform: their window procedures (the
// window core registers them as global classes) and what the user's actions
// of machine/ui.h need from them beyond window messages.
#pragma once

#include <optional>
#include <string>

#include "win/commctrl.h"

namespace platform::controls {

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DateTimeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One control class: its name, procedure and class style (CS_DBLCLKS for
// the controls that tell a double click from two clicks).
struct ControlClass {
    const WCHAR* name;
    WNDPROC procedure;
    UINT style;
};
// Every control class, in a fixed order.
const ControlClass* ControlClasses(std::size_t& count);

// ----- The user's choices in lists -------------------------------------------

bool IsButton(HWND window);

bool ListBoxChoose(HWND window, int index, bool doubleClick);
bool ComboChoose(HWND window, int index);
bool ListViewChoose(HWND window, int index, bool doubleClick);
bool TreeViewChoose(HWND window, int index);

// Chooses row index of a list box, combo box, list view or tree view (the
// tree's rows in display order: expanded branches open), as a click on it
// does: the control takes the focus, its selection moves and its parent
// hears the notifications of the real control. False (nothing done) for a
// window that is not such a control, is disabled or hidden, or has no such
// row; a combo box takes no double click.
bool Choose(HWND control, int index, bool doubleClick);

// The text a tool tip shows for a tool window at the cursor (screen
// coordinates), asking the tool's owner when the text is a callback; none
// when no tool tip knows the window.
std::optional<std::u16string> ToolTipText(HWND tool, POINT cursor);

// Image lists made and not yet destroyed.
int LiveImageLists();

}  // namespace platform::controls
