// The base of every control object: one layout entry of a tab or dialog
// bound to its dialog item (and the item that carries its caption). The
// display that owns the control routes the window messages that concern it
// to the message operations below, refreshes it after every settings change
// and asks it to validate before the page is applied. The defaults here are
// the behaviour a control without its own answer has.
#pragma once

#include <atomic>
#include <string>

#include "display/msginfo.h"
#include "win/types.h"

namespace Kvpf {

class CDspInfo;
class CSystemUIInfo;
class CToolTip;
class IDataMgr;

class CCtrlBase {
public:
    // Reads the entry's "Resource" and "Title" item ids and finds their
    // dialog items.
    CCtrlBase(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind);
    CCtrlBase(const CCtrlBase&) = delete;
    CCtrlBase& operator=(const CCtrlBase&) = delete;
    virtual ~CCtrlBase();

    // True when the control is to be kept; false drops it.
    virtual bool Initialize(CToolTip* toolTip);
    virtual bool IsCtrlID(int id);
    virtual bool IsCtrlWindow(HWND window);
    virtual bool IsTitleWindow(HWND window);
    virtual bool Validate() { return true; }
    virtual bool ValidateOnHotKey() { return Validate(); }
    virtual int BeginUpdate() { return 0; }
    virtual int EndUpdate() { return 0; }
    virtual int Refresh() { return 0; }
    virtual LRESULT OnCommand(CMsgInfo&) { return 0; }
    virtual LRESULT OnHScroll(CMsgInfo&) { return 0; }
    virtual LRESULT OnToolTipText(CMsgInfo&) { return 0; }
    virtual LRESULT OnDateTimeChange(CMsgInfo&) { return 0; }
    virtual LRESULT OnDeltaPos(CMsgInfo&) { return 0; }
    virtual LRESULT OnDrawItem(LPARAM) { return 0; }
    virtual LRESULT OnCtlColorStatic(CMsgInfo&) { return 0; }
    virtual LRESULT OnClick(CMsgInfo&) { return 0; }
    virtual LRESULT OnDblClk(CMsgInfo&) { return 0; }
    virtual LRESULT OnItemChanged(CMsgInfo&) { return 0; }
    virtual LRESULT OnKeyDown(CMsgInfo&) { return 0; }
    virtual LRESULT OnContextMenu(CMsgInfo&) { return 0; }
    virtual LRESULT OnHelp(CMsgInfo&) { return 0; }
    // The setting "pfsst_UseToolTip" is not "Off".
    virtual bool IsToolTipEnabled();
    virtual std::string GetAccessKeys() { return {}; }

    CSystemUIInfo* GetOwner() const { return owner_; }
    IDataMgr* GetDataMgr() const { return dataMgr_; }
    const std::string& GetName() const { return name_; }
    HWND GetDialogWindow() const { return dialog_; }
    HWND GetCtrlWindow() const { return ctrlWindow_; }
    HWND GetTitleWindow() const { return titleWindow_; }
    int GetCtrlID() const { return ctrlId_; }
    int GetTitleID() const { return titleId_; }
    static long LiveControls() { return liveControls_.load(); }

protected:
    CSystemUIInfo* owner_;
    IDataMgr* dataMgr_;
    HWND dialog_;
    HWND titleWindow_ = nullptr;
    int titleId_ = 0;
    HWND ctrlWindow_ = nullptr;
    int ctrlId_ = 0;
    std::string name_;
    CDspInfo* dspInfo_ = nullptr;
    std::u16string toolTipText_;
    int textKind_;

private:
    static std::atomic<long> liveControls_;
};

}  // namespace Kvpf
