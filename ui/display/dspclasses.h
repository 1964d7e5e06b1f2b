// The tabs and dialogs that need a class of their own: they own an extra
// object, set an open-state pseudo-setting ("IsOpen...", "True" while open,
// "False" once closed), or act when they become active or are left. The
// display creator picks them by layout name.
#pragma once

#include <string>

#include "display/dspdlg.h"
#include "display/dsptab.h"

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

#define KVPF_OPEN_STATE_DIALOG(Class, Setting)                                                    \
    class Class : public CDspDlgWithOpenState {                                                   \
    public:                                                                                       \
        Class(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)   \
            : CDspDlgWithOpenState(owner, dataMgr, name, canChange, Setting)                      \
        {                                                                                         \
        }                                                                                         \
    }

KVPF_OPEN_STATE_DIALOG(CDlgFolding, "IsOpenFoldingDialog");
KVPF_OPEN_STATE_DIALOG(CDlgTrimmerSquareFold, "IsOpenTrimmerSquareFoldDialog");
KVPF_OPEN_STATE_DIALOG(CDlgPosterBooklet, "IsOpenPosterBookletDialog");
#undef KVPF_OPEN_STATE_DIALOG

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
};

class CDlgSecurePrint : public CDspDlg {
public:
    using CDspDlg::CDspDlg;

private:
    std::u16string text_;
};

class CDlgSamplePrint : public CDspDlg {
public:
    using CDspDlg::CDspDlg;

private:
    std::u16string text_;
};

#define KVPF_PLAIN_DIALOG(Class)  \
    class Class : public CDspDlg { \
    public:                        \
        using CDspDlg::CDspDlg;    \
    }
KVPF_PLAIN_DIALOG(CDlgSaveSetting);
KVPF_PLAIN_DIALOG(CDlgLoadSetting);
KVPF_PLAIN_DIALOG(CDlgEditSetting);
KVPF_PLAIN_DIALOG(CDlgAddCovers);
KVPF_PLAIN_DIALOG(CDlgAddInserts);
KVPF_PLAIN_DIALOG(CDlgAddExceptions);
KVPF_PLAIN_DIALOG(CDlgSepcialPage);
KVPF_PLAIN_DIALOG(CDlgSpecifyPaperSize);
KVPF_PLAIN_DIALOG(CDlgSPSpecifyPaperSize);
KVPF_PLAIN_DIALOG(CDlgSPSpecifyPaperSize2nd);
KVPF_PLAIN_DIALOG(CDlgFavoriteSaveSetting);
KVPF_PLAIN_DIALOG(CDlgEnterUserDetails);
KVPF_PLAIN_DIALOG(CDlgAccounting);
KVPF_PLAIN_DIALOG(CDlgAbout);
#undef KVPF_PLAIN_DIALOG

class CTabFax : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

// The special-pages tab (its operations live with the special pages).
class CTabSepcialPage : public CDspTab {
public:
    using CDspTab::CDspTab;
    // Refreshes the special-pages constraint lists and reloads the list.
    LRESULT OnSetActive(CMsgInfo& msg) override;
};

class CTabConfiguration : public CDspTab {
public:
    using CDspTab::CDspTab;

private:
    std::string first_;
    std::string second_;
};

#define KVPF_PLAIN_TAB(Class, Base) \
    class Class : public Base {     \
    public:                         \
        using Base::Base;           \
    }
KVPF_PLAIN_TAB(CTabBasic, CDspTab);
KVPF_PLAIN_TAB(CTabPaperOutput, CDspTab);
KVPF_PLAIN_TAB(CTabLayoutWatermark, CDspTab);
KVPF_PLAIN_TAB(CTabWatermarkForm, CDspTab);
KVPF_PLAIN_TAB(CTabTrayOutput, CDspTab);
KVPF_PLAIN_TAB(CPropPageEdgeErase, CDspPropPage);
KVPF_PLAIN_TAB(CDlgProFileSettings, CDspPropPage);
#undef KVPF_PLAIN_TAB

}  // namespace Kvpf
