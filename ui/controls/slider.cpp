/*
 * Ties a track bar to the number of a feature. InitCtrl sets the range and steps, ShowValue moves
 * the thumb to the stored number, and OnHScroll sends the user's moves back. Thumb moves go
 * through SetNumber with a message creator, page steps through PageTo; both post an update only
 * when the display info takes the value. ToPosition and FromPosition sit between values and thumb
 * positions, so a derived slider can use another scale.
 */
#include "controls/slider.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "controls/dspinfo.h"
#include "cstmessage.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

CSliderCtrl::CSliderCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind)
    : CCtrlBase(owner, dataMgr, dialog, name, textKind)
{
}

LRESULT CSliderCtrl::OnHScroll(CMsgInfo& msg)
{
    switch (LOWORD(msg.wParam)) {
    case TB_PAGEUP:
        return PageUp(msg);
    case TB_PAGEDOWN:
        return PageDown(msg);
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
    case TB_ENDTRACK:
        return OnPositionChange(msg);
    default:
        // Line steps and the ends: the TB_ENDTRACK that follows them takes
        // the new position.
        return 0;
    }
}

void CSliderCtrl::InitCtrl(int, bool)
{
    if (titleWindow_ != nullptr) {
        SetWindowTextW(titleWindow_, GetValueText().c_str());
        // Its caption reads like the page's other captions.
        SetTitleFont();
    }
    if (dspInfo_ == nullptr || ctrlWindow_ == nullptr) return;
    const std::int32_t maximum = ToPosition(dspInfo_->GetMaxValue());
    const std::int32_t minimum = ToPosition(dspInfo_->GetMinValue());
    // Must come before the page size and tick spacing below, which both use frequency_.
    LoadFrequency();
    SendMessageW(ctrlWindow_, TBM_SETRANGEMAX, TRUE, maximum);
    SendMessageW(ctrlWindow_, TBM_SETRANGEMIN, TRUE, minimum);
    SendMessageW(ctrlWindow_, TBM_SETPAGESIZE, 0, frequency_);
    SendMessageW(ctrlWindow_, TBM_SETTICFREQ, static_cast<WPARAM>(frequency_), 0);
}

void CSliderCtrl::ShowValue()
{
    // TBM_SETPOS raises no scroll message, so showing a value does not store it again.
    if (dspInfo_ != nullptr && ctrlWindow_ != nullptr)
        SendMessageW(ctrlWindow_, TBM_SETPOS, TRUE, ToPosition(dspInfo_->GetNumber()));
    Update();
}

LRESULT CSliderCtrl::OnPositionChange(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || dataMgr_ == nullptr) return 0;
    // Asked from the control, since TB_ENDTRACK carries no position in its message.
    const auto position = static_cast<std::int32_t>(SendMessageW(ctrlWindow_, TBM_GETPOS, 0, 0));
    auto messages = CreateCtrlMessageCreator(dataMgr_, dialog_);
    if (!dspInfo_->SetNumber(messages.get(), FromPosition(position))) return 0;
    msg.PostUpdateMessage();
    return 1;
}

LRESULT CSliderCtrl::PageDown(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr) return 0;
    // Added in 64 bits so that a number near the 32-bit limit cannot wrap before it is limited: 95
    // with a step of 10 and a maximum of 100 gives 105, stored as 100.
    const std::int64_t value = static_cast<std::int64_t>(dspInfo_->GetNumber()) + frequency_;
    return PageTo(msg, static_cast<std::int32_t>(std::min<std::int64_t>(value, dspInfo_->GetMaxValue())));
}

LRESULT CSliderCtrl::PageUp(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr) return 0;
    const std::int64_t value = static_cast<std::int64_t>(dspInfo_->GetNumber()) - frequency_;
    return PageTo(msg, static_cast<std::int32_t>(std::max<std::int64_t>(value, dspInfo_->GetMinValue())));
}

LRESULT CSliderCtrl::PageTo(CMsgInfo& msg, std::int32_t value)
{
    // The callers have checked dspInfo_ and limited the value. The thumb is corrected when it
    // stands elsewhere, because the TB_ENDTRACK that follows makes OnPositionChange store whatever
    // position it finds.
    dspInfo_->SetNumberValue(value);
    const std::int32_t position = ToPosition(value);
    if (SendMessageW(ctrlWindow_, TBM_GETPOS, 0, 0) != position) SendMessageW(ctrlWindow_, TBM_SETPOS, TRUE, position);
    if (!dspInfo_->ApplyValue()) return 0;
    msg.PostUpdateMessage();
    return 1;
}

void CSliderCtrl::LoadFrequency()
{
    std::vector<std::string> values;
    const std::string feature = GetFeatureName();
    if (dataMgr_ == nullptr || feature.empty() ||
        dataMgr_->GetFeatureAttributeList(feature, "*Frequency:", values) != S_OK || values.empty())
        return;
    // Parsed into a local, so a text that is no whole number leaves the earlier step, at first 1,
    // in place.
    std::int32_t frequency = 0;
    if (ParseWholeNumber(values.front(), frequency)) frequency_ = frequency;
}

}  // namespace Kvpf
