/*
 * Runs the booklet trimming dialog, whose trim width is stored as the amount cut off but shown as
 * the width that remains. GetTrimWidthLimit turns one into the other by subtracting from half the
 * long edge of the paper, and since it is its own inverse, CDspInfo_TrimWidth uses it for reading,
 * writing and the range. The long edge is the live paper's unless "BookletTrim" is "Off"; then it
 * is the one OnOK kept. Values stay in tenths of a millimetre until a control formats them for the
 * current unit.
 */
#include "pages/dialogs/trim.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "controls/decimaltext.h"
#include "controls/statictext.h"
#include "idatamgr.h"
#include "pages/dialogs/unitfmt.h"
#include "pages/templatefmt.h"
#include "papergeometry.h"
#include "routines/queryroutines.h"
#include "win/nls.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr std::size_t kTrimRangeTextMax = 128;
constexpr std::size_t kTrimValueTextMax = 64;

// Papers a trimmed booklet is made on as they are.
constexpr const char* kTrimBookletPapers[] = {"A3", "A4", "A5", "B4", "B5", "Statement", "Letter", "Tabloid"};

std::u16string TrimDisplayText(IDataMgr* dataMgr, const std::string& feature)
{
    std::u16string text;
    if (dataMgr == nullptr || !dataMgr->GetFeatureDisplayNameW(feature, text)) text.clear();
    return text;
}

// The long edge of the live paper, in tenths of a millimetre.
bool LivePaperLongEdge(IDataMgr* dataMgr, std::int32_t& longEdge)
{
    std::string holder, paper;
    // Two steps: "StandardPaperSize" holds the name of another feature, and that feature holds the
    // paper.
    if (dataMgr->GetOptionA("StandardPaperSize", holder) != S_OK || dataMgr->GetOptionA(holder, paper) != S_OK)
        return false;
    std::unique_ptr<CPaperInfo> info = CPaperInfo::CreateForPaperSize(dataMgr->GetDeviceModelMgr(), paper);
    if (info == nullptr) return false;
    const std::int32_t larger = std::max(info->width, info->height);
    if (larger <= 0) return false;
    // Thousandths of a millimetre rounded to tenths: 420000 becomes 4200, and 279450 becomes 2795.
    longEdge = (larger + 50) / 100;
    return true;
}

// The user's country code (LOCALE_ICOUNTRY), 0 when unknown.
int UserCountryCode()
{
    WCHAR text[8] = {};
    // The call returns 0 on failure. The text is zero-terminated, so the loop below ends at the
    // terminator or at the first character that is not a digit.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 8) <= 0) return 0;
    int country = 0;
    for (const WCHAR* c = text; *c >= u'0' && *c <= u'9'; ++c) country = country * 10 + (*c - u'0');
    return country;
}

}  // namespace

bool GetTrimLongEdge(IDataMgr* dataMgr, std::int32_t& longEdge)
{
    std::string trim;
    if (dataMgr == nullptr || dataMgr->GetOptionA("BookletTrim", trim) != S_OK) return false;
    // With trimming off, the size kept by the last confirmed dialog is used, so a later change of
    // paper does not move the result.
    if (trim == "Off") return dataMgr->GetOptionInt("TrimWidthLongEdgeSize", longEdge) == S_OK;
    return LivePaperLongEdge(dataMgr, longEdge);
}

// Mirrors a width within half the long edge. For a long edge of 4200, a stored 50 is shown as
// 2050, and 2050 turns back into 50. An unknown long edge gives 0 for whatever value is passed.
std::int32_t GetTrimWidthLimit(std::int32_t value, IDataMgr* dataMgr)
{
    std::int32_t longEdge = 0;
    if (!GetTrimLongEdge(dataMgr, longEdge)) return 0;
    // Halving drops the odd tenth: 2159 gives 1079. The subtraction is done in 64 bits and then
    // clamped, so extreme values cannot overflow.
    const std::int64_t result = static_cast<std::int64_t>(longEdge / 2) - value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(result, INT32_MIN, INT32_MAX));
}

std::u16string FormatTrimValue(std::int32_t value, IDataMgr* dataMgr)
{
    // Formats the magnitude alone, without the sign. The smallest 32-bit value is raised by one
    // first, because negating it would overflow.
    const std::int32_t magnitude = value < 0 ? -std::max(value, INT32_MIN + 1) : value;
    // The value must already be in display units: 2055 stands for 205.5 mm, 809 for 8.09 inches.
    // Callers convert beforehand.
    const bool inches = IsUnitsInches(dataMgr);
    std::u16string text = FormatDecimalText(magnitude, inches ? 100 : 10, inches ? 2 : 1,
                                            GetDecimalSeparatorOf(dataMgr), false);
    if (text.size() > kTrimValueTextMax) text.resize(kTrimValueTextMax);
    return text;
}

const char* GetBookletTrimPaperForCountry(int country)
{
    // The codes are telephone country codes. 55 and 593 lie in the gaps between the ranges and
    // give "A3", as does 0 for an unknown country.
    const bool tabloid = country == 1 || country == 2 || (country >= 50 && country <= 54) ||
                         (country >= 56 && country <= 59) || (country >= 500 && country <= 592) ||
                         (country >= 594 && country <= 599);
    return tabloid ? "Tabloid" : "A3";
}

// --- Display information

bool CDspInfo_TrimWidth::UpdateValue()
{
    std::int32_t stored = 0;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionInt(featureName_, stored) != S_OK) return false;
    const std::int32_t shown = GetTrimWidthLimit(stored, dataMgr_);
    // False means nothing new to show, be it an unreadable option or an unchanged number. The
    // shown number also moves when the long edge does, even if the stored one stays.
    if (shown == number_) return false;
    number_ = shown;
    return true;
}

bool CDspInfo_TrimWidth::ApplyValue()
{
    if (dataMgr_ == nullptr) return false;
    std::int32_t stored = 0;
    // Compared in shown form, so an unchanged number causes no write.
    if (dataMgr_->GetOptionInt(featureName_, stored) == S_OK && GetTrimWidthLimit(stored, dataMgr_) == number_)
        return false;
    return SUCCEEDED(dataMgr_->SetOptionInt(featureName_, GetTrimWidthLimit(number_, dataMgr_)));
}

// Mirroring reverses the order, so the stored minimum yields the shown maximum. With half an edge
// of 2100, a stored range of 0 to 100 is shown as 2000 to 2100.
std::int32_t CDspInfo_TrimWidth::GetMaxValue() const { return GetTrimWidthLimit(minValue_, dataMgr_); }

std::int32_t CDspInfo_TrimWidth::GetMinValue() const { return GetTrimWidthLimit(maxValue_, dataMgr_); }

// --- Controls

namespace {

// The trim-width information in place of the generic one.
template <class Control>
bool InstallTrimWidthInfo(Control& control, IDataMgr* dataMgr, CToolTip* toolTip)
{
    // Display info that is already there is kept, so calling again adds no second set of tips.
    if (control.HasDspInfo()) return true;
    control.SetDspInfo(new CDspInfo_TrimWidth(dataMgr));
    control.AddTips(toolTip);
    // Asked after the info is installed, since the feature comes from it. Update then brings the
    // control to its unavailable state.
    if (!control.IsFeatureAvailable()) {
        control.Update();
        return false;
    }
    return true;
}

}  // namespace

bool CSpinEditBox_TrimWidth::Initialize(CToolTip* toolTip)
{
    // Update also brings the up-down control to the box's state.
    return InstallTrimWidthInfo(*this, dataMgr_, toolTip);
}

void CSpinEditBox_TrimWidth::ShowInputError()
{
    std::u16string title = GetPlainTitle();
    // Only the first line of the title goes into the range message.
    if (const std::size_t at = title.find_first_of(u"\r\n"); at != std::u16string::npos) title.erase(at);
    ShowRangeError(title);
}

std::int32_t CSpinEditBox_TrimWidth::ToDisplay(std::int32_t stored) { return StoredToDisplayValue(stored, GetUnits()); }

void CSpinEditBox_TrimWidth::GetRange(std::int32_t& maximum, std::int32_t& minimum)
{
    // Maximum comes first in the parameter list. GetMaxValue and GetMinValue work in tenths of a
    // millimetre, so both are converted to the current unit here.
    maximum = ToDisplay(GetMaxValue());
    minimum = ToDisplay(GetMinValue());
}

bool CStaticText_DisplayTrimWidth::Initialize(CToolTip* toolTip)
{
    return InstallTrimWidthInfo(*this, dataMgr_, toolTip);
}

int CStaticText_DisplayTrimWidth::Refresh()
{
    GetDisplayState();
    const bool inches = IsUnitsInches(dataMgr_);
    // The limits come already mirrored from the display info; without it the range reads from 0 to
    // 0.
    std::int32_t minimum = dspInfo_ != nullptr ? dspInfo_->GetMinValue() : 0;
    std::int32_t maximum = dspInfo_ != nullptr ? dspInfo_->GetMaxValue() : 0;
    // Converted here because FormatTrimValue just places the decimal point: 2050 tenths of a
    // millimetre become about 807, shown as 8.07.
    if (inches) {
        minimum = TenthMmToHundredthInch(minimum);
        maximum = TenthMmToHundredthInch(maximum);
    }
    const std::u16string unit = TrimDisplayText(dataMgr_, inches ? "Units_Inches" : "Units_Millimeter");
    KeptText() = FillTemplate(TrimDisplayText(dataMgr_, "InputRange"),
                              {FormatTrimValue(minimum, dataMgr_), FormatTrimValue(maximum, dataMgr_), unit},
                              kTrimRangeTextMax);
    // The text is kept even when the control has no dialog item to show it.
    if (ctrlId_ != 0) SetDlgItemTextW(dialog_, ctrlId_, KeptText().c_str());
    Update();
    return 1;
}

int CStaticText_TrimmingSize::Refresh()
{
    GetDisplayState();
    std::int32_t trim = 0;
    // Reads the stored trim, not the mirrored width, so this text gives the amount cut off. An
    // unreadable option shows as 0.
    if (dataMgr_ == nullptr || dataMgr_->GetOptionInt("TrimWidth", trim) != S_OK) trim = 0;
    const bool inches = IsUnitsInches(dataMgr_);
    const std::u16string value = FormatLengthText(trim, inches, GetDecimalSeparatorOf(dataMgr_));
    // The unit as the dialog's unit texts and buttons name it; the inch sign
    // or "mm" when the library has no text for it.
    std::u16string unit = UnitDisplayText(dataMgr_, inches ? "Inches" : "Millimeter");
    if (unit.empty()) unit = inches ? u"\"" : u"mm";
    // The template comes from the description: its inserts are filled in
    // bounds, extra ones read empty.
    KeptText() = FormatInserts(TrimDisplayText(dataMgr_, GetFeatureName()), {value, unit});
    if (ctrlId_ != 0) SetDlgItemTextW(dialog_, ctrlId_, KeptText().c_str());
    Update();
    return 1;
}

LRESULT CCheckBox_TrimWidth::OnCommand(CMsgInfo& msg)
{
    lastResult_ = true;
    // Read before the base handler runs, so the decision below rests on what the user clicked and
    // not on a state changed by the constraints.
    const bool checked = ctrlId_ != 0 && IsDlgButtonChecked(dialog_, ctrlId_) == BST_CHECKED;
    // Selects "On"/"True" or "Off"/"False" under the constraints and posts
    // the refresh.
    CCheckBox::OnCommand(msg);
    if (!checked || dataMgr_ == nullptr) return 1;
    std::string kind, paper;
    if (dataMgr_->GetOptionA("PDLKind", kind) != S_OK) {
        // A failed read is reported through lastResult_ as well as the return value; the base
        // handler's selection stands.
        lastResult_ = false;
        return 0;
    }
    if (kind != "PS") return 1;
    if (dataMgr_->GetOptionA("PaperSize", paper) != S_OK) {
        lastResult_ = false;
        return 0;
    }
    for (const char* standard : kTrimBookletPapers)
        if (paper == standard) return 1;
    // Reached when the box is checked, the kind is "PS" and the paper is not in the list. Country
    // code 1 then selects "Tabloid", 81 selects "A3".
    dataMgr_->SetOptionA("BookletOutputPaperSize", GetBookletTrimPaperForCountry(UserCountryCode()));
    // A second refresh, since the base handler posted its own before the output paper was set.
    msg.PostUpdateMessage();
    return 1;
}

// --- Dialog

LRESULT CDlgTrimmerSquareFold::OnInitDialog(CMsgInfo& msg)
{
    // Set ahead of the base call, so the controls initialized there already find the dialog marked
    // open.
    SetOpenState("True");
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CDlgTrimmerSquareFold::OnOK(CMsgInfo& msg)
{
    // A rejected value leaves the dialog open, with nothing written below.
    if (!ValidateAllCtrls(msg)) return 0;
    std::string trim;
    // An unreadable "BookletTrim" keeps nothing but still ends the dialog:
    // the controls have accepted their values.
    if (dataMgr_ != nullptr && dataMgr_->GetOptionA("BookletTrim", trim) == S_OK && trim == "On") {
        std::int32_t longEdge = 0;
        // Keeps the live paper's long edge for GetTrimLongEdge to use once "BookletTrim" is "Off".
        // If the paper cannot be read, the earlier size stays.
        if (LivePaperLongEdge(dataMgr_, longEdge)) dataMgr_->SetOptionInt("TrimWidthLongEdgeSize", longEdge);
    }
    EndDialog(window_, IDOK);
    return 0;
}

}  // namespace Kvpf
