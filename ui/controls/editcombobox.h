// The editable combo box (layout "*EditComboBox:"): the options of a feature
// that takes both options and free text in its list, and the feature's
// current text in its edit field. The edit field's window procedure is taken
// over so that the hot-key handler sees its keys first.
//
// Error style: Booleans and the message results of the control base.
#pragma once

#include <string>

#include "controls/combobox.h"

namespace Kvpf {

class CHotKeyEvent;

class CEditComboBox : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CEditComboBox() override;

    int BeginUpdate() override;
    int EndUpdate() override;
    int Refresh() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ShowValue() override;
    void OnUpdate(int bits, bool valueChanged) override;

    // The edit field's text; empty when it has none.
    virtual void GetEditText(std::u16string& text);
    virtual LRESULT OnEditUpdate(CMsgInfo&) { return 1; }
    virtual LRESULT OnKillFocus(CMsgInfo&) { return 1; }
    // Whether a focus loss may be checked now: not while the focus went to
    // Cancel (2) or the cancel-like items 3110 and 3033, nor while a flag is
    // set; false for no message.
    virtual bool CanValidate(CMsgInfo* msg);
    // Takes over the edit field's procedure, once.
    virtual void SubclassEdit();
    // Every message of the edit field: the hot-key handler first.
    virtual LRESULT EditWindowProc(CMsgInfo& msg);

    HWND GetEditWindow() const { return editWindow_; }

protected:
    // The message through the hot-key handler, then, unhandled, to the edit
    // field's own procedure (E_FAIL when there is none).
    LRESULT PassEditMessage(CMsgInfo& msg, CHotKeyEvent& hotKey);

    // Set by derived boxes before they report an invalid entry.
    static constexpr BYTE kFlagReporting = 1;
    // Set from BeginUpdate to EndUpdate.
    static constexpr BYTE kFlagUpdating = 2;

    BYTE flags_ = 0;
    WNDPROC savedEditProc_ = nullptr;
    HWND editWindow_ = nullptr;
};

}  // namespace Kvpf
