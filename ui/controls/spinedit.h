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

#include "controls/editbox.h"
#include "win/commctrl.h"

namespace Kvpf {

// Whole numbers (copies, densities, sheets per subset).
class CSpinEditBox : public CEditBox_Value {
public:
    CSpinEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);

    bool Initialize(CToolTip* toolTip) override;
    void Update() override;
    bool IsCtrlID(int id) override;
    bool IsCtrlWindow(HWND window) override;
    void InitCtrl(int bits, bool valueChanged) override;
    // UDN_DELTAPOS: steps from the typed number, else the stored one.
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    // EN_UPDATE: commas disappear; an edit that empties the box is undone.
    bool OnChange(CMsgInfo& msg) override;

    virtual int GetSpinID() { return spinId_; }

protected:
    int spinId_ = 0;
    bool undoing_ = false;
};

// Lengths in the user's unit (margins, shifts, custom paper sizes).
class CSpinEditBox_Decimal : public CEditBox_Decimal {
public:
    CSpinEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         std::int16_t baseDigits);

    bool Initialize(CToolTip* toolTip) override;
    void Update() override;
    bool IsCtrlID(int id) override;
    bool IsCtrlWindow(HWND window) override;
    void InitCtrl(int bits, bool valueChanged) override;
    // UDN_DELTAPOS: one unit of the last shown digit per arrow step.
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    bool Validate() override;

    virtual int GetSpinID() { return spinId_; }
    // The display value a step reaches, within the range.
    virtual std::int32_t ComputeDeltaValue(const NMUPDOWN& notification);

protected:
    int spinId_ = 0;
};

}  // namespace Kvpf
