// Push buttons of tabs and dialogs. The button's layout entry names a
// feature or pseudo-feature ("OK", "Cancel", "Help", "Defaults",
// "DefaultAll", "OpenVersions" or a real feature) whose "*Action:" says what
// a click does: open a popup menu, a dialog or a property sheet, or reset
// the page's or all features. The button takes over its window procedure to
// see the mouse pressed on the reset and cancel buttons, so that an edit box
// that loses the focus to one of them can defer its check.
#pragma once

#include <string>

#include "controls/ctrlbase.h"

namespace Kvpf {

// A control whose window procedure was taken over by CtrlSubclassProc: the
// window's GWLP_USERDATA holds this interface.
class CCtrlSubclassTarget {
public:
    virtual ~CCtrlSubclassTarget() = default;
    virtual LRESULT WindowProc(CMsgInfo& msg) = 0;
};

// Finds the control in GWLP_USERDATA and hands it the message as a CMsgInfo
// (the dialog window the control's parent); its result is the procedure's.
LRESULT CALLBACK CtrlSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CButton : public CCtrlBase, public CCtrlSubclassTarget {
public:
    CButton(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
            const std::string& pageName);
    ~CButton() override;

    int EndUpdate() override { return Refresh(); }
    LRESULT OnCommand(CMsgInfo& msg) override;
    void OnUpdate(int bits, bool valueChanged) override;
    // The caption is written into the button itself.
    int GetTitleID() override { return GetCtrlID(); }
    const std::u16string& GetValueText() override;
    // Buttons keep their font.
    int SetTitleFont() override { return 0; }
    DWORD GetRestrictedState(DWORD state) override;

    virtual const std::string& GetPageName() const { return pageName_; }
    virtual void OpenMenu(const std::string& menuName);
    virtual void OpenDialogAction(const std::string& dialogName);
    virtual void ExecuteDefaultCommand();
    virtual void ExecuteDefaultFuncID1646();
    virtual void ExecuteDefaultAllCommand();
    virtual void OnHelpKey();
    virtual HWND GetSubclassWindow() { return GetCtrlWindow(); }
    virtual void SubclassWindow();
    LRESULT WindowProc(CMsgInfo& msg) override;

    int GetPendingCtrlID() const { return pendingId_; }

protected:
    // Opens the menu under the anchor window.
    void ShowMenu(const std::string& menuName, HWND anchor);
    bool IsResetOrCancel();

    std::string pageName_;
    WNDPROC savedProc_ = nullptr;
    int pendingId_ = 0;
};

// A button with an icon that opens its menu under another dialog item.
class CButtonSummary : public CButton {
public:
    CButtonSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                   const std::string& pageName, const std::string& anchorName);
    ~CButtonSummary() override;

    int EndUpdate() override;
    void OpenMenu(const std::string& menuName) override;

private:
    std::string anchorName_;
};

// A button whose caption always carries the suffix of text kind 4.
class CButton_DOT : public CButton {
public:
    using CButton::CButton;

    const std::u16string& GetValueText() override;
};

}  // namespace Kvpf
