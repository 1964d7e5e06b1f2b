// The dialogs and property pages of the paper, output and job settings that
// need a class of their own (their operations live in this folder); the
// display creator's rows pick them by layout name.
#pragma once

#include <cstdint>
#include <string>

#include "display/dspclasses.h"

namespace Kvpf {

// The poster and booklet dialog (pages/posterbooklet.cpp): "True" in its
// open state from initialisation on; its tool tips are always shown.
class CDlgPosterBooklet : public CDspDlgWithOpenState {
public:
    CDlgPosterBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
        : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenPosterBookletDialog")
    {
    }
    bool IsToolTipEnabled() override { return true; }
    LRESULT OnInitDialog(CMsgInfo& msg) override;
};

// The secure-print and sample-print dialogs (their operations live with the
// job dialogs of the pages): the user ID at initialisation tells Cancel
// whether the user arrived without one.
class CDlgSecurePrint : public CDspDlg {
public:
    using CDspDlg::CDspDlg;

    // Keeps "SecurePrintUserID" as it is when the dialog opens.
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // An empty user ID on "PLW" keeps the dialog open (message 07).
    LRESULT OnOK(CMsgInfo& msg) override;
    // Message 16 when the dialog began without a user ID on "PLW".
    LRESULT OnCancel(CMsgInfo& msg) override;

protected:
    // The job type the dialog stands for.
    virtual const char* JobTypeOption() const { return "SecurePrint"; }
    // Whether the controls hear of the cancel before the message.
    virtual bool CancelControlsFirst() const { return false; }
    void TellReturnToNormalPrint();

    std::u16string userIdAtStart_;
};

class CDlgSamplePrint : public CDlgSecurePrint {
public:
    using CDlgSecurePrint::CDlgSecurePrint;

protected:
    const char* JobTypeOption() const override { return "SamplePrint"; }
    bool CancelControlsFirst() const override { return true; }
};

// The enter-user-details dialog of the print-time prompt (its operations
// live with the job dialogs of the pages).
class CDlgEnterUserDetails : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnOK(CMsgInfo& msg) override;
};

// The accounting dialog (its operations live with the job dialogs of the
// pages): items 30075 and 30076 only for the "Standard" system, item 30077
// where the sheet shows the printer's account settings read-only; OK checks
// the job owner name and the billing-ID password.
class CDlgAccounting : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT RefreshAllCtrls(CMsgInfo& msg) override;
    LRESULT OnOK(CMsgInfo& msg) override;

private:
    void ShowNotes();
};

// The About dialog: in the new corporate style ("pfsst_NewCI" "On") item
// 30081 is hidden before the controls end their update, which lays the
// dialog out around the logo.
class CDlgAbout : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT SetFocusToCtrl(CMsgInfo& msg) override;
};

// The colour-profile settings page: on activation, a profile file in use
// that no longer passes the file check is cleared (monitor to "None", input
// image to "Monitor") with message 10 (pages/profilepage.cpp).
class CDlgProFileSettings : public CDspPropPage {
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnSetActive(CMsgInfo& msg) override;
};

// The edge-erase page: "IsOpenEdgeErasePropPage" is "True" exactly while it
// is the active page of its sheet.
class CPropPageEdgeErase : public CDspPropPage {
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    // A page that refuses to be left stays open.
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

}  // namespace Kvpf
