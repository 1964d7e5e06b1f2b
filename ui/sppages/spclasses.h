// The special pages' dialogs and tab that need a class of their own (their
// operations live in this folder); the display creator's rows pick them by
// layout name.
#pragma once

#include <cstdint>
#include <string>

#include "display/dspclasses.h"

namespace Kvpf {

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

}  // namespace Kvpf
