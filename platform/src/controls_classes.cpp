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
        {WC_BUTTONW, ButtonProc},
        {WC_EDITW, EditProc},
        {WC_COMBOBOXW, ComboBoxProc},
        {WC_LISTBOXW, ListBoxProc},
        {WC_STATICW, StaticProc},
        {UPDOWN_CLASSW, UpDownProc},
        {TRACKBAR_CLASSW, TrackbarProc},
        {DATETIMEPICK_CLASSW, DateTimeProc},
        {WC_LISTVIEWW, ListViewProc},
        {WC_TREEVIEWW, TreeViewProc},
        {TOOLTIPS_CLASSW, ToolTipProc},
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
