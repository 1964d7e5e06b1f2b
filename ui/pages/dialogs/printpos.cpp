/*
 * Builds the text of the print-position summary and adapts the generic controls of the
 * print-position dialog. A refresh reads the options afresh: BuildSummary names the choice and,
 * for "Adjust", converts both shifts from tenths of a millimetre with ToPrintPositionDisplay and
 * lets FormatValue place the decimal point. Conversion, digit count and unit sign all rest on
 * IsPrintPositionInInches, so they have to change together. The unit controls put a constraint
 * handler of their own over the data manager's once their base initialization has succeeded.
 */
#include "pages/dialogs/printpos.h"

#include <memory>
#include <vector>

#include "display/uicommand.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "pages/dialogs/unitfmt.h"
#include "pages/pagesettings.h"
#include "pages/templatefmt.h"
#include "support/accesskeys.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr std::int32_t kPrintPositionHidden = 9;

std::u16string PrintPositionText(IDataMgr* dataMgr, const std::string& feature)
{
    std::u16string text;
    if (!dataMgr->GetFeatureDisplayNameW(feature, text)) text.clear();
    return text;
}

std::int32_t PrintPositionShift(IDataMgr* dataMgr, const char* feature)
{
    std::int32_t value = 0;
    return dataMgr->GetOptionInt(feature, value) == S_OK ? value : 0;
}

}  // namespace

// A null manager, a failed read or an empty list counts as millimetres.
bool IsPrintPositionInInches(IDataMgr* dataMgr)
{
    std::vector<std::string> defaults;
    return dataMgr != nullptr && dataMgr->GetFeatureAttributeList("Units", "DefaultOption", defaults) == S_OK &&
           !defaults.empty() && defaults.front() == "Inches";
}

std::int32_t ToPrintPositionDisplay(IDataMgr* dataMgr, std::int32_t value)
{
    // With inches as the default unit 254 (25.4 mm) becomes 100, one inch; otherwise the tenths
    // pass through unchanged.
    return IsPrintPositionInInches(dataMgr) ? TenthMmToHundredthInch(value) : value;
}

// --- Summary

std::u16string CEditBox_ImageShiftSummary::FormatValue(std::int32_t value)
{
    // Inches get one digit more because their values are hundredths, not tenths. With one
    // millimetre digit, 127 gives "12.7" in millimetres; as 50 hundredths of an inch it gives
    // "0.50".
    const int digits = millimetreDigits_ + (IsPrintPositionInInches(dataMgr_) ? 1 : 0);
    std::int64_t divisor = 1;
    for (int i = 0; i < digits; ++i) divisor *= 10;
    // Widened before negating, since the smallest 32-bit value has no positive counterpart.
    const std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    std::u16string fraction = DecimalText(magnitude % divisor);
    // "%1d" for one digit, "%02d" for two; a zero fraction digit count shows
    // the whole part alone.
    while (static_cast<int>(fraction.size()) < digits) fraction.insert(fraction.begin(), u'0');
    // The sign comes from the value itself: for -5 with one digit the whole part is 0, and "-0.5"
    // would lose its minus otherwise.
    std::u16string text = value < 0 ? u"-" : u"";
    text += DecimalText(magnitude / divisor);
    if (digits > 0) text += u"." + fraction;
    return text;
}

std::u16string CEditBox_ImageShiftSummary::BuildSummary()
{
    std::u16string text;
    if (dataMgr_ == nullptr) return text;
    // The choice the print-position dialog shows and the job uses.
    std::string choice;
    if (dataMgr_->GetOptionA("PrintPosition", choice) == S_OK) {
        std::u16string optionName;
        if (!dataMgr_->GetOptionDisplayNameW("PrintPosition", choice, optionName)) optionName.clear();
        text += StripAccessKeys(PrintPositionText(dataMgr_, "PrintPositionTitle")) + u": " + optionName;
    }
    if (!IsSettingValue(dataMgr_, "PrintPosition", "Adjust")) return text;
    const std::u16string unit = IsPrintPositionInInches(dataMgr_) ? u"\"" : u"mm";
    // The shift goes on a line of its own, below the choice when there is one.
    if (!text.empty()) text += u"\r\n";
    text += PrintPositionText(dataMgr_, "AdjustPrintPosition") + u": ";
    text += u"X:" + FormatValue(ToPrintPositionDisplay(dataMgr_, PrintPositionShift(dataMgr_, "LeftRightShift"))) + unit;
    text += u", Y:" + FormatValue(ToPrintPositionDisplay(dataMgr_, PrintPositionShift(dataMgr_, "UpDownShift"))) + unit;
    return text;
}

int CEditBox_ImageShiftSummary::Refresh()
{
    // The base refresh runs first, so the summary set below replaces any text it leaves in the
    // window.
    const int result = CEditBox_Summary::Refresh();
    const std::u16string text = BuildSummary();
    SetWindowTextW(ctrlWindow_, text.c_str());
    Update();
    return result;
}

// --- Dialog controls

std::int32_t CCstHandler_PrintPositionUnits::GetFeatureConstraint(const std::string& feature)
{
    const std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    // The wrapped handler's answer counts unless the choice is "NotAdjust", which overrides it.
    return IsSettingValue(dataMgr_, "PrintPosition", "NotAdjust") ? kPrintPositionHidden : code;
}

bool CRadioButtons_PrintPositionUnits::Initialize(CToolTip* toolTip)
{
    // A repeated call stops here and keeps the handler already installed.
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    if (!CRadioButtons_Units::Initialize(toolTip) || dataMgr_ == nullptr) return false;
    InstallOwnedHandler(*this, dataMgr_,
                        std::make_unique<CCstHandler_PrintPositionUnits>(dataMgr_->GetCstHandler(), dataMgr_));
    return true;
}

bool CStaticText_PrintPositionUnits::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    // Goes straight to CCtrlBase, passing over the initialization of CStaticText_Units.
    if (!CCtrlBase::Initialize(toolTip) || dataMgr_ == nullptr) return false;
    InstallOwnedHandler(*this, dataMgr_,
                        std::make_unique<CCstHandler_PrintPositionUnits>(dataMgr_->GetCstHandler(), dataMgr_));
    return true;
}

bool CBitmapCtrl_PrintPosition::Initialize(CToolTip* toolTip)
{
    std::string orientation;
    // Written before the base initialization, and just while there is no display info, so a later
    // call does not undo a view the user has picked. An orientation other than "Landscape" gives
    // "Portrait".
    if (!HasDspInfo() && dataMgr_ != nullptr && dataMgr_->GetOptionA("Orientation", orientation) == S_OK)
        dataMgr_->SetOptionA("PrintPositionBitmap", orientation == "Landscape" ? "Landscape" : "Portrait");
    return CBitmapCtrl::Initialize(toolTip);
}

void CButton_PrintPosition_Default::ExecuteDefaultCommand()
{
    // A button without an owner runs the command in document-properties mode.
    CUICmd_Default_PrintPosition command(dataMgr_, owner_ != nullptr ? owner_->GetMode() : kModeDocumentProperties,
                                         pageName_);
    command.Execute();
}

}  // namespace Kvpf
