// The spin edit boxes: a numeric edit box paired with an up-down control
// that steps its value. The layout node names the edit item in "Resource"
// and the up-down item in "SubResource". A step writes the new value to the
// feature at once; typing follows the numeric edit boxes. The up-down
// control shows and hides, enables and disables with the box.
//
// Error style: as the edit boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/editbox.h"
#include "controls/dspinfo.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

// The node's "SubResource" item id; 0 when it names none.
int ReadSpinResource(IDataMgr* dataMgr, const std::string& name);

// The up-down part both spin boxes add to their edit box: its id read from
// "SubResource", its state following the box, its range the box's.
template <class EditBox>
class CSpinParts : public EditBox {
public:
    template <class... Extra>
    CSpinParts(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, Extra... extra)
        : EditBox(owner, dataMgr, dialog, name, extra...), spinId_(ReadSpinResource(dataMgr, name))
    {
    }

    // An unavailable feature hides the up-down control too (the box and its
    // title when the dialog lacks it).
    bool Initialize(CToolTip* toolTip) override
    {
        const bool initialized = EditBox::Initialize(toolTip);
        if (!this->IsFeatureAvailable()) this->SetCtrlState(kCtrlStateHidden, GetSpinWindow());
        return initialized;
    }
    // The up-down's tip is the box's.
    std::vector<HWND> TipWindows() override { return {GetSpinWindow()}; }
    void Update() override
    {
        EditBox::Update();
        if (HWND spin = GetSpinWindow()) this->UpdateCtrlState(spin);
    }
    bool IsCtrlID(int id) override { return EditBox::IsCtrlID(id) || (spinId_ != 0 && id == spinId_); }
    bool IsCtrlWindow(HWND window) override
    {
        return EditBox::IsCtrlWindow(window) || (window != nullptr && window == GetSpinWindow());
    }
    void InitCtrl(int bits, bool valueChanged) override
    {
        EditBox::InitCtrl(bits, valueChanged);
        std::int32_t maximum = 0;
        std::int32_t minimum = 0;
        this->GetRange(maximum, minimum);
        if (HWND spin = GetSpinWindow())
            SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
    }

    virtual int GetSpinID() { return spinId_; }

protected:
    HWND GetSpinWindow() { return spinId_ != 0 ? GetDlgItem(this->GetDialogWindow(), spinId_) : nullptr; }

    int spinId_;
};

// Whole numbers (copies, densities, sheets per subset).
class CSpinEditBox : public CSpinParts<CEditBox_Value> {
public:
    CSpinEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);

    // UDN_DELTAPOS: steps from the typed number, else the stored one.
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    // EN_UPDATE: commas disappear; an edit that empties the box is undone.
    bool OnChange(CMsgInfo& msg) override;

protected:
    bool undoing_ = false;
};

// Lengths in the user's unit (margins, shifts, custom paper sizes).
class CSpinEditBox_Decimal : public CSpinParts<CEditBox_Decimal> {
public:
    CSpinEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         std::int16_t baseDigits);

    // UDN_DELTAPOS: one unit of the last shown digit per arrow step.
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    bool Validate() override;

    // The display value a step reaches, within the range.
    virtual std::int32_t ComputeDeltaValue(const NMUPDOWN& notification);
};

}  // namespace Kvpf
