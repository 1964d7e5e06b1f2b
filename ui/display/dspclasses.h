// The tabs and dialogs that need a class of their own: they own an extra
// object, set an open-state pseudo-setting ("IsOpen...", "True" while open,
// "False" once closed), or act when they become active or are left. The
// display creator picks them by layout name.
#pragma once

#include <string>

#include "display/dspdlg.h"
#include "display/dsptab.h"
#include "pages/tabhooks.h"

namespace Kvpf {

// A dialog whose open-state setting returns to "False" when it is closed
// (its display destroyed: after a command's restore on cancel).
class CDspDlgWithOpenState : public CDspDlg {
public:
    CDspDlgWithOpenState(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange,
                         const char* openState);
    ~CDspDlgWithOpenState() override;

protected:
    void SetOpenState(const char* value);
    const char* openState_;
};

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

class CDlgAdvancedTraySelection : public CDspDlgWithOpenState {
public:
    CDlgAdvancedTraySelection(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
        : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenAdvancedTraySelection")
    {
    }
    LRESULT OnInitDialog(CMsgInfo& msg) override;
};

// The separator dialogs of the special pages (their operations live with
// the special pages): "True" in their open state from initialisation on.
class CDlgSeparatorsCovers : public CDspDlgWithOpenState {
public:
    CDlgSeparatorsCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
        : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenSeparatorsCoversDialog")
    {
    }
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // "InsertSeparators" "On" with no page typed keeps the dialog open.
    LRESULT OnOK(CMsgInfo& msg) override;
};

class CDlgTransparencySeparators : public CDspDlgWithOpenState {
public:
    CDlgTransparencySeparators(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
        : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenTransparencySeparatorsDialog")
    {
    }
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // Always on for "PDLKind" "PLW".
    bool IsToolTipEnabled() override;
};

// Sets "IsOpenWatermarkDialog" when made, and back to "False" when closed,
// so that the watermark features do not stay constrained as if it were open.
class CDlgEditWatermark : public CDspDlgWithOpenState {
public:
    CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    // (Its operations live with the watermarks.) A new watermark starts
    // from the defaults; the preview shows the current paper.
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // Checks the name against the stores, clears what the type does not
    // use and stores the watermark as a user watermark.
    LRESULT OnOK(CMsgInfo& msg) override;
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
// pages): items 30075 and 30076 only for the "Standard" system; OK checks
// the job owner name and the billing-ID password.
class CDlgAccounting : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT RefreshAllCtrls(CMsgInfo& msg) override;
    LRESULT OnOK(CMsgInfo& msg) override;
};

// The About dialog: in the new corporate style ("pfsst_NewCI" "On") item
// 30081 is hidden before the controls end their update, which lays the
// dialog out around the logo.
class CDlgAbout : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT SetFocusToCtrl(CMsgInfo& msg) override;
};

class CTabFax : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

// The Add Covers and Add Inserts dialogs (their operations live with the
// special pages): they work on settings while open and turn them into
// elements of the special-pages list on OK.
class CDlgAddSPPages : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    // Sets the feature and every setting the constraints tie to it.
    virtual void SetOptionWithSolutions(const std::string& feature, const std::string& option);
    virtual void SetIntOptionWithSolutions(const std::string& feature, std::int32_t value);
    virtual bool IsEditing() = 0;
    virtual bool HasElementsToLoad() = 0;
    virtual void LoadElements() = 0;
    virtual void SetCaptionFromString(DWORD id);

protected:
    // The start common to both: the document's open solutions, the open
    // state, the elements or the defaults, the caption when editing.
    void StartEditing(const char* openState, DWORD editCaption);
};

#define KVPF_ADD_SP_DIALOG(Class)                     \
    class Class : public CDlgAddSPPages {             \
    public:                                           \
        using CDlgAddSPPages::CDlgAddSPPages;         \
        LRESULT OnInitDialog(CMsgInfo& msg) override; \
        LRESULT OnOK(CMsgInfo& msg) override;         \
        LRESULT OnCancel(CMsgInfo& msg) override;     \
        bool IsEditing() override;                    \
        bool HasElementsToLoad() override;            \
        void LoadElements() override;                 \
    }
KVPF_ADD_SP_DIALOG(CDlgAddCovers);
KVPF_ADD_SP_DIALOG(CDlgAddInserts);
KVPF_ADD_SP_DIALOG(CDlgAddExceptions);
#undef KVPF_ADD_SP_DIALOG

// The custom-size dialogs of the job's paper and of the two special-paper
// sets (their operations live with the special pages): OK puts a width
// larger than the length the right way round, with a message.
#define KVPF_SP_SIZE_DIALOG(Class)                \
    class Class : public CDspDlg {                \
    public:                                       \
        using CDspDlg::CDspDlg;                   \
        LRESULT OnOK(CMsgInfo& msg) override;     \
    }
KVPF_SP_SIZE_DIALOG(CDlgSpecifyPaperSize);
KVPF_SP_SIZE_DIALOG(CDlgSPSpecifyPaperSize);
KVPF_SP_SIZE_DIALOG(CDlgSPSpecifyPaperSize2nd);
#undef KVPF_SP_SIZE_DIALOG

// The special-pages dialog: loads the list when it opens and checks the
// special pages against the finishing on OK.
class CDlgSepcialPage : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnOK(CMsgInfo& msg) override;
};

// The special-pages tab (its operations live with the special pages).
class CTabSepcialPage : public CDspTab {
public:
    using CDspTab::CDspTab;
    // Refreshes the special-pages constraint lists and reloads the list.
    LRESULT OnSetActive(CMsgInfo& msg) override;
    // Checks the special pages against the finishing, then leaves as any
    // page does; a check that fails keeps the page.
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

// The watermark pages reconcile the current watermark with the stores and
// refresh the preview settings each time they become active.
class CTabLayoutWatermark : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
};

class CTabWatermarkForm : public CTabLayoutWatermark {
public:
    using CTabLayoutWatermark::CTabLayoutWatermark;
};

#define KVPF_PLAIN_TAB(Class, Base) \
    class Class : public Base {     \
    public:                         \
        using Base::Base;           \
    }
KVPF_PLAIN_TAB(CTabTrayOutput, CDspTab);
#undef KVPF_PLAIN_TAB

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
