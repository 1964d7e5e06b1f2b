// Modal displays: CDspDlg, a dialog opened by a UI command, and
// CDspPropSheet, a modal property sheet of CDspPropPage pages.
// DspDialogProc turns the dialog's window messages into CMsgInfo records.
#pragma once

#include <memory>
#include <vector>

#include "display/dspbasic.h"
#include "display/dsptab.h"

namespace Kvpf {

class CDspDlg : public CDspBasic {
public:
    using CDspBasic::CDspBasic;

    INT_PTR CreatePage() override { return 0; }
    LRESULT OnMessage(CMsgInfo& msg) override;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // IDOK or IDCANCEL; -1 when the dialog cannot be made.
    virtual INT_PTR Open();
    virtual LRESULT OnOK(CMsgInfo& msg);
    virtual LRESULT OnCancel(CMsgInfo& msg);
};

class CDspPropSheet : public CDspDlg {
public:
    using CDspDlg::CDspDlg;

    INT_PTR Open() override;
    // The position of the page among the sheet's children (their count when
    // none is named so); it becomes the start page.
    virtual std::uint32_t FindPageIndex(const std::string& pageName);
    virtual void CreatePages();

    const std::vector<std::unique_ptr<CDspPropPage>>& Pages() const { return pages_; }

protected:
    std::vector<std::unique_ptr<CDspPropPage>> pages_;
    std::uint32_t startPage_ = 0;
};

INT_PTR CALLBACK DspDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Kvpf
