// Pages of a property sheet: CDspTab, a page of the printing-preferences or
// printer-properties sheet that the core driver shows (added through its
// common-property-sheet callback, reporting apply to it), and CDspPropPage,
// a page of a sheet the plug-in opens itself. PropPageDialogProc turns the
// page's window messages into CMsgInfo records.
#pragma once

#include "display/dspbasic.h"
#include "win/propsheet.h"

namespace Kvpf {

class CDspTab : public CDspBasic {
public:
    using CDspBasic::CDspBasic;
    ~CDspTab() override;

    // The page handle the core driver returned; 0 without its callback.
    INT_PTR CreatePage() override;
    LRESULT OnMessage(CMsgInfo& msg) override;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    virtual LRESULT OnUpdateMessage(CMsgInfo& msg);
    virtual LRESULT OnSetActive(CMsgInfo& msg);
    virtual LRESULT OnApply(CMsgInfo& msg);
    virtual LRESULT OnKillActive(CMsgInfo& msg);
    virtual LRESULT OnReset(CMsgInfo&) { return 0; }
    virtual LRESULT OnQueryCancel(CMsgInfo& msg);
    virtual LRESULT OnReloadRequest(CMsgInfo& msg);

protected:
    // The page entry of the display's template (step 2 of page creation).
    bool FillPage(PROPSHEETPAGEW& page);
    // Puts the page under the plug-in's manifest, so that the page's
    // controls are the common controls the manifest names. The context is
    // made on the first call (again after a failed one) and released with
    // the display.
    void UseModuleActivationContext(PROPSHEETPAGEW& page);

    HANDLE activationContext_ = INVALID_HANDLE_VALUE;
};

class CDspPropPage : public CDspTab {
public:
    using CDspTab::CDspTab;

    LRESULT OnUpdateMessage(CMsgInfo& msg) override;
    LRESULT OnApply(CMsgInfo& msg) override;
    // Fills the page's entry of its sheet.
    virtual bool CreatePage(PROPSHEETPAGEW& page);
    using CDspTab::CreatePage;
};

INT_PTR CALLBACK PropPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Kvpf
