// The tabs and dialogs that need a class of their own: they own an extra
// object, set an open-state pseudo-setting ("IsOpen...", "True" while open,
// "False" once closed), or act when they become active or are left. The
// display creator's rows pick them by layout name. The classes of the
// pages, special pages and watermarks are declared with their operations
// (pages/pageclasses.h, sppages/spclasses.h, watermark/wmclasses.h).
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

class CDlgAdvancedTraySelection : public CDspDlgWithOpenState {
public:
    CDlgAdvancedTraySelection(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
        : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenAdvancedTraySelection")
    {
    }
    LRESULT OnInitDialog(CMsgInfo& msg) override;
};

class CTabFax : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

#define KVPF_PLAIN_TAB(Class, Base) \
    class Class : public Base {     \
    public:                         \
        using Base::Base;           \
    }
KVPF_PLAIN_TAB(CTabTrayOutput, CDspTab);
#undef KVPF_PLAIN_TAB

}  // namespace Kvpf
