// The display that owns controls: it makes one control per child entry of
// its layout node, receives every window message of its dialog as a
// CMsgInfo, finds the control the message concerns and hands it over, and
// refreshes all controls once after a settings change (WM_APP + 1, posted).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/settingscommands.h"
#include "controls/ctrlbase.h"
#include "controls/tooltip.h"
#include "display/dspbase.h"
#include "controls/msginfo.h"

namespace Kvpf {

class CDspBasic : public CDspBase {
public:
    // Reads the node's "Resource" id, "*HelpTopic:" and its title (the
    // string of the "Name" resource).
    CDspBasic(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    ~CDspBasic() override;

    virtual void SetFocusCtrlName(const std::string& name) { focusCtrl_ = name; }
    virtual HWND GetWindow() const { return window_; }
    virtual DWORD GetResourceID() const { return resourceId_; }
    virtual const std::u16string& GetTitle() const { return title_; }
    virtual void* GetCreationContext() const { return creationContext_; }
    virtual void SetCreationContext(void* context) { creationContext_ = context; }
    // Initialises the control (with the tool tip when it shows tips) and
    // keeps it; a control that refuses is deleted.
    virtual void AddCtrl(CCtrlBase* control);
    virtual void Attach(HWND window);
    virtual LRESULT OnMessage(CMsgInfo& msg);
    virtual LRESULT RefreshAllCtrls(CMsgInfo& msg);
    virtual LRESULT UpdateHotKeyTable();
    virtual LRESULT OnInitDialog(CMsgInfo&) { return 0; }
    virtual LRESULT OnNotify(CMsgInfo& msg);
    virtual LRESULT OnDrawItem(CMsgInfo& msg);
    virtual LRESULT OnCommand(CMsgInfo& msg);
    virtual LRESULT OnHScroll(CMsgInfo& msg);
    virtual LRESULT OnDateTimeChange(CMsgInfo& msg);
    virtual LRESULT OnDeltaPos(CMsgInfo& msg);
    virtual bool IsDeltaPosActive();
    virtual LRESULT OnClick(CMsgInfo& msg);
    virtual LRESULT OnDblClk(CMsgInfo& msg);
    virtual LRESULT OnItemChanged(CMsgInfo& msg);
    virtual LRESULT OnKeyDown(CMsgInfo& msg);
    virtual LRESULT OnGetDispInfo(CMsgInfo& msg);
    virtual LRESULT OnCtlColorStatic(CMsgInfo& msg);
    virtual LRESULT SetFocusToCtrl(CMsgInfo& msg);
    virtual LRESULT OnDestroy(CMsgInfo&) { return 0; }
    virtual LRESULT OnContextMenu(CMsgInfo& msg);
    virtual LRESULT OnHelp(CMsgInfo& msg);
    virtual bool ValidateAllCtrls(CMsgInfo& msg);
    virtual bool ValidateOnApply(CMsgInfo& msg);
    virtual bool BeginUpdateAllCtrls(CMsgInfo& msg);
    virtual CCtrlBase* FindCtrlForMessage(CMsgInfo& msg);
    virtual CCtrlBase* FindCtrlByTitleWindow(CMsgInfo& msg);
    virtual void CreateCtrlsFromLayout();

    const std::vector<std::unique_ptr<CCtrlBase>>& Controls() const { return controls_; }

protected:
    DWORD resourceId_ = 0;
    HWND window_ = nullptr;
    std::string helpTopic_;
    std::u16string title_;
    CToolTip toolTip_;
    std::vector<std::unique_ptr<CCtrlBase>> controls_;
    void* creationContext_ = nullptr;
    std::string focusCtrl_;
};

// The body of the displays' dialog procedures: on WM_INITDIALOG the
// attaching display (null: not handled) is attached to the window; every
// other message finds the display in the window's DWLP_USER slot. An
// invalid-argument error (a layout that does not match the code) is logged
// and the message answered FALSE.
INT_PTR RouteDisplayMessage(CDspBasic* attaching, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            const char* procedure);

// Sets "Units" back to its "DefaultOption" when it differs (the data
// manager's form is in base/settingscommands.h).
void ResetUnits(CDspBase& display);

}  // namespace Kvpf
