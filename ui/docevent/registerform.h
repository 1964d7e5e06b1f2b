// The watermark tab's "register form" button: the user picks a form file in
// an open dialog whose OK button reads the description's own text, the form
// is sent to the printer (formjob.h), and after the completion message's OK
// its name becomes "FormOverlayName".
#pragma once

#include <string>

#include "controls/button.h"
#include "controls/filedialog.h"

namespace Kvpf {

// Description string whose text, when not empty, replaces the open dialog's
// OK text.
inline constexpr DWORD kFormBrowseOkText = 23083;
// Description string of the filter's description: "%s" takes the display
// name of "FormBrowseFilter".
inline constexpr DWORD kFormBrowseFilterText = 20413;

// The open dialog of one browse, hooked so that its OK button shows the
// description's text.
class CCommOpenFileDlg_SubmitForm : public CCommOpenFileDlg {
public:
    using CCommOpenFileDlg::CCommOpenFileDlg;
    // The base's filling, then OFN_EXPLORER | OFN_ENABLEHOOK |
    // OFN_HIDEREADONLY, this dialog object as the custom data and the hook.
    bool FillOpenFileName(OpenFileWork& work) override;
};

// WM_INITDIALOG keeps the custom data in DWLP_USER; CDN_INITDONE sets the
// parent dialog's OK text. Always 0.
UINT_PTR CALLBACK SubmitFormHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

class CButton_OpenRegisterForm : public CButton {
public:
    using CButton::CButton;

    LRESULT OnCommand(CMsgInfo& msg) override;
    // Browse, register, confirm, set "FormOverlayName"; always 0.
    virtual LRESULT OnClicked(CMsgInfo& msg);
    // The chosen file's full path and its name; false on Cancel.
    virtual bool BrowseFormFile(std::u16string& path, std::u16string& fileName);
};

}  // namespace Kvpf
