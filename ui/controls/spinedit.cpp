#include "controls/spinedit.h"

#include <algorithm>

#include "display/dspinfo.h"
#include "idatamgr.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

int ReadSpinID(IDataMgr* dataMgr, const std::string& name)
{
    std::u16string library;
    DWORD id = 0;
    if (dataMgr == nullptr || !dataMgr->GetLayoutResource(name, "SubResource", library, id)) return 0;
    return static_cast<int>(id);
}

HWND SpinWindowOf(HWND dialog, int spinId) { return spinId != 0 ? GetDlgItem(dialog, spinId) : nullptr; }

// The box's parts follow one another: the up-down control is hidden with an
// unavailable feature (the box and its title when the dialog lacks it).
template <class Box>
bool InitializeSpinParts(Box& box, HWND spin, bool initialized)
{
    if (!box.IsFeatureAvailable()) box.SetCtrlState(kCtrlStateHidden, spin);
    return initialized;
}

void SetSpinRange(HWND spin, std::int32_t minimum, std::int32_t maximum)
{
    if (spin != nullptr) SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
}

}  // namespace

// --- Whole numbers

CSpinEditBox::CSpinEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CEditBox_Value(owner, dataMgr, dialog, name, 1), spinId_(ReadSpinID(dataMgr, name))
{
}

bool CSpinEditBox::Initialize(CToolTip* toolTip)
{
    return InitializeSpinParts(*this, SpinWindowOf(dialog_, spinId_), CEditBox_Value::Initialize(toolTip));
}

void CSpinEditBox::Update()
{
    CEditBox_Value::Update();
    if (HWND spin = SpinWindowOf(dialog_, spinId_)) UpdateCtrlState(spin);
}

bool CSpinEditBox::IsCtrlID(int id) { return CEditBox_Value::IsCtrlID(id) || (spinId_ != 0 && id == spinId_); }

bool CSpinEditBox::IsCtrlWindow(HWND window)
{
    return CEditBox_Value::IsCtrlWindow(window) || (window != nullptr && window == SpinWindowOf(dialog_, spinId_));
}

void CSpinEditBox::InitCtrl(int bits, bool valueChanged)
{
    CEditBox_Value::InitCtrl(bits, valueChanged);
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    SetSpinRange(SpinWindowOf(dialog_, spinId_), minimum, maximum);
}

LRESULT CSpinEditBox::OnDeltaPos(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || msg.lParam == 0) return 1;
    auto* notification = reinterpret_cast<NMUPDOWN*>(msg.lParam);
    std::u16string text;
    GetText(text);
    const std::int32_t base = IsInvalidNumber(text) ? dspInfo_->GetNumber() : ToStored(AcceptedValue(text));
    notification->iPos = base;
    if (HWND spin = SpinWindowOf(dialog_, spinId_)) SendMessageW(spin, UDM_SETPOS32, 0, static_cast<LPARAM>(base));
    const std::int64_t stepped = static_cast<std::int64_t>(base) + notification->iDelta;
    const std::int32_t value =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(stepped, GetMinValue(), std::max(GetMinValue(), GetMaxValue())));
    dspInfo_->SetNumberValue(value);
    if (dspInfo_->ApplyValue()) msg.PostUpdateMessage();
    return 1;
}

bool CSpinEditBox::OnChange(CMsgInfo&)
{
    // The undo below raises EN_UPDATE again: that one is left alone, so two
    // refused texts cannot undo each other without end.
    if (undoing_) return true;
    std::u16string text;
    GetText(text);
    std::u16string cleaned = text;
    cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), u','), cleaned.end());
    if (IsValidText(cleaned)) {
        if (cleaned != text) SetText(cleaned);
    } else {
        undoing_ = true;
        SendMessageW(ctrlWindow_, EM_UNDO, 0, 0);
        undoing_ = false;
    }
    SendMessageW(ctrlWindow_, EM_EMPTYUNDOBUFFER, 0, 0);
    return true;
}

// --- Decimal lengths

CSpinEditBox_Decimal::CSpinEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name, std::int16_t baseDigits)
    : CEditBox_Decimal(owner, dataMgr, dialog, name, baseDigits), spinId_(ReadSpinID(dataMgr, name))
{
}

bool CSpinEditBox_Decimal::Initialize(CToolTip* toolTip)
{
    return InitializeSpinParts(*this, SpinWindowOf(dialog_, spinId_), CEditBox_Decimal::Initialize(toolTip));
}

void CSpinEditBox_Decimal::Update()
{
    CEditBox_Decimal::Update();
    if (HWND spin = SpinWindowOf(dialog_, spinId_)) UpdateCtrlState(spin);
}

bool CSpinEditBox_Decimal::IsCtrlID(int id)
{
    return CEditBox_Decimal::IsCtrlID(id) || (spinId_ != 0 && id == spinId_);
}

bool CSpinEditBox_Decimal::IsCtrlWindow(HWND window)
{
    return CEditBox_Decimal::IsCtrlWindow(window) || (window != nullptr && window == SpinWindowOf(dialog_, spinId_));
}

void CSpinEditBox_Decimal::InitCtrl(int bits, bool valueChanged)
{
    CEditBox_Decimal::InitCtrl(bits, valueChanged);
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    SetSpinRange(SpinWindowOf(dialog_, spinId_), minimum, maximum);
}

std::int32_t CSpinEditBox_Decimal::ComputeDeltaValue(const NMUPDOWN& notification)
{
    std::u16string text;
    GetText(text);
    IsInvalidNumber(text);  // an accepted text becomes the current value
    std::int32_t step = GetUnitScale();
    for (int digits = GetFractionDigits(); digits > 0 && step > 1; --digits) step /= 10;
    const std::int64_t value = static_cast<std::int64_t>(current_) + static_cast<std::int64_t>(step) * notification.iDelta;
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    GetRange(maximum, minimum);
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return static_cast<std::int32_t>(value);
}

LRESULT CSpinEditBox_Decimal::OnDeltaPos(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr || msg.lParam == 0) return 1;
    current_ = ComputeDeltaValue(*reinterpret_cast<const NMUPDOWN*>(msg.lParam));
    dspInfo_->SetNumberValue(ToStored(current_));
    dspInfo_->ApplyValue();
    msg.PostUpdateMessage();
    return 1;
}

bool CSpinEditBox_Decimal::Validate()
{
    if (dspInfo_ == nullptr) return true;
    std::u16string text;
    GetText(text);
    if (IsInvalidNumber(text)) {
        ShowStoredValue();
        ShowInputError();
        SetFocus(ctrlWindow_);
        return false;
    }
    dspInfo_->SetNumberValue(ToStored(current_));
    dspInfo_->ApplyValue();
    return true;
}

}  // namespace Kvpf
