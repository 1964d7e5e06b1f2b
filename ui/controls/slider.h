// The slider (track bar) of a numeric feature: its range is the feature's
// value range, its page step and tick spacing the feature's "*Frequency:".
// Moving the thumb sets the feature under the constraints; a page step
// stops at the range's ends.
#pragma once

#include <cstdint>

#include "controls/ctrlbase.h"

namespace Kvpf {

class CSliderCtrl : public CCtrlBase {
public:
    CSliderCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind);

    int EndUpdate() override { return Refresh(); }
    LRESULT OnHScroll(CMsgInfo& msg) override;
    void InitCtrl(int bits, bool valueChanged) override;
    void ShowValue() override;

    // The thumb's position stored as the value; 1 when the feature took it.
    virtual LRESULT OnPositionChange(CMsgInfo& msg);
    virtual std::int32_t FromPosition(std::int32_t position) { return position; }
    virtual std::int32_t ToPosition(std::int32_t value) { return value; }
    virtual LRESULT PageDown(CMsgInfo& msg);
    virtual LRESULT PageUp(CMsgInfo& msg);
    // The feature's "*Frequency:" (first value); unchanged when missing.
    virtual void LoadFrequency();
    virtual int GetFrequency() { return frequency_; }

private:
    LRESULT PageTo(CMsgInfo& msg, std::int32_t value);

    int frequency_ = 1;
};

}  // namespace Kvpf
