// GetComboBoxInfo: the record checked here, filled by the combo box itself
// (CB_GETCOMBOBOXINFO).
#include "win/commctrl.h"
#include "win/user.h"

// Checks the caller's record, whose cbSize must be set beforehand, and then the window, before the
// combo box fills in the rest; each kind of failure sets its own last error.
extern "C" PLATFORM_API BOOL WINAPI GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi)
{
    if (pcbi == nullptr || pcbi->cbSize != sizeof(COMBOBOXINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(hwndCombo)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window that leaves this message to DefWindowProcW answers 0, so one that is not a combo
    // box fails here.
    if (SendMessageW(hwndCombo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(pcbi)) == FALSE) {
        SetLastError(ERROR_INVALID_COMBOBOX_MESSAGE);
        return FALSE;
    }
    return TRUE;
}
