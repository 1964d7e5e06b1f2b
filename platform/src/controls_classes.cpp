// The control classes as the window core registers them, InitCommonControlsEx
// and the user's choice of a row in the list controls.
#include <iterator>

#include "api_call.h"
#include "controls.h"
#include "controls_common.h"
#include "machine/ui.h"

namespace platform::controls {

const ControlClass* ControlClasses(std::size_t& count)
{
    static const ControlClass classes[] = {
        {WC_BUTTONW, ButtonProc, CS_DBLCLKS},
        {WC_EDITW, EditProc, CS_DBLCLKS},
        {WC_COMBOBOXW, ComboBoxProc, CS_DBLCLKS},
        {WC_LISTBOXW, ListBoxProc, CS_DBLCLKS},
        {WC_STATICW, StaticProc, CS_DBLCLKS},
        {UPDOWN_CLASSW, UpDownProc, 0},
        {TRACKBAR_CLASSW, TrackbarProc, 0},
        {DATETIMEPICK_CLASSW, DateTimeProc, 0},
        {WC_LISTVIEWW, ListViewProc, CS_DBLCLKS},
        {WC_TREEVIEWW, TreeViewProc, CS_DBLCLKS},
        {TOOLTIPS_CLASSW, ToolTipProc, 0},
    };
    count = std::size(classes);
    return classes;
}

namespace {

// A disabled or hidden control takes no input.
bool Usable(HWND control) { return IsWindow(control) && IsWindowEnabled(control) && IsWindowVisible(control); }

}  // namespace

bool Choose(HWND control, int index, bool doubleClick)
{
    if (!Usable(control)) return false;
    return ListBoxChoose(control, index, doubleClick) || (!doubleClick && ComboChoose(control, index)) ||
           ListViewChoose(control, index, doubleClick) || (!doubleClick && TreeViewChoose(control, index));
}

}  // namespace platform::controls

namespace machine::ui {

bool DoubleClickItem(HWND window, int index)
{
    if (!Reachable(window) || !platform::controls::Choose(window, index, true)) return false;
    Pump();
    return true;
}

int ImageListCount() { return platform::controls::LiveImageLists(); }

}  // namespace machine::ui

extern "C" PLATFORM_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    return platform::LastErrorCall("InitCommonControlsEx", FALSE, [&]() -> BOOL {
        if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return TRUE;  // the classes are registered with the window system's own
    });
}
