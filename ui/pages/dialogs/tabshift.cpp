/*
 * Keeps the value and unit of the tab margin shift in step with the chosen template. Picking an
 * entry in the combo box writes the template's value at once, while the unit follows when the unit
 * buttons next fetch their display state; both come from one table. The value, unit buttons and
 * unit text share one test, TabMarginShiftDimming, which their constraint handler also asks, so
 * the dimming and its tip agree.
 */
#include "pages/dialogs/tabshift.h"

#include <memory>

#include "cstmessage.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr std::int32_t kTabShiftDimmed = 8;
// The tip of the value and its unit while they are dimmed.
constexpr DWORD kTabShiftDimmedTip = 4209;

struct TabShiftTemplateRow {
    const char* shift;
    std::int32_t value;
    const char* unit;  // null: the unit stays
};

// 127 tenths of a millimetre is 12.7 mm, half an inch.
constexpr TabShiftTemplateRow kTabShiftTemplates[] = {
    {"LetterTemplate", 127, "Inches"},
    {"A4Template", 127, "Millimeter"},
    {"NoShift", 0, nullptr},
};

// Null for "Custom", for an unknown name and for the empty string of an unreadable option. The
// result points into the static table, so callers need not free it.
const TabShiftTemplateRow* FindTabShiftTemplate(const std::string& shift)
{
    for (const TabShiftTemplateRow& row : kTabShiftTemplates)
        if (shift == row.shift) return &row;
    return nullptr;
}

std::string CurrentTabMarginShift(IDataMgr* dataMgr)
{
    std::string shift;
    if (dataMgr == nullptr || dataMgr->GetOptionA("TabMarginShift", shift) != S_OK) shift.clear();
    return shift;
}

template <class Control>
void InstallTabShiftHandler(Control& control, IDataMgr* dataMgr)
{
    InstallOwnedHandler(control, dataMgr, std::make_unique<CCstHandler_TabMarginShift>(dataMgr->GetCstHandler(), dataMgr));
}

}  // namespace

bool GetTabMarginShiftTemplateValue(const std::string& shift, std::int32_t& value)
{
    const TabShiftTemplateRow* row = FindTabShiftTemplate(shift);
    // The caller's value stays untouched when there is no row.
    if (row == nullptr) return false;
    value = row->value;
    return true;
}

const char* GetTabMarginShiftTemplateUnit(const std::string& shift)
{
    const TabShiftTemplateRow* row = FindTabShiftTemplate(shift);
    // Null has two sources: no row at all, or "NoShift", whose row leaves the unit alone.
    return row != nullptr ? row->unit : nullptr;
}

DWORD TabMarginShiftDimming(IDataMgr* dataMgr)
{
    return CurrentTabMarginShift(dataMgr) == "Custom" ? 0 : kTabShiftDimmedTip;
}

std::int32_t CCstHandler_TabMarginShift::GetFeatureConstraint(const std::string& feature)
{
    const std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    // Outside "Custom" the wrapped handler's code is dropped, whatever it was.
    return TabMarginShiftDimming(dataMgr_) == 0 ? code : kTabShiftDimmed;
}

void CComboBox_TabMarginShift::OnSelChange(CMsgInfo& msg)
{
    const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    if (dspInfo_ != nullptr && dataMgr_ != nullptr && position >= 0) {
        // The list position counts enabled entries, so it is translated to an option index. This
        // happens before SelectOption, as a new choice may change which entries are enabled.
        const DWORD option = dspInfo_->GetEnabledOption(static_cast<DWORD>(position));
        const DWORD before = dspInfo_->GetCurrentIndex();
        CCstMessageCreator messages(*dataMgr_, StringLibraryOf(dataMgr_), dialog_);
        const bool changed = dspInfo_->SelectOption(&messages, static_cast<DWORD>(position));
        // Picking the current entry again also passes, which restores the template's value; a
        // refused change writes nothing. The bound check protects GetOption below.
        if ((changed || before == option) && option < dspInfo_->GetOptionCount()) {
            RunOptionAction(option);
            std::int32_t value = 0;
            if (GetTabMarginShiftTemplateValue(dspInfo_->GetOption(option), value))
                dataMgr_->SetOptionInt("TabMarginShiftValue", value);
        }
    }
    // Unlike the plain combo box, the tool tip keeps its text.
    msg.PostUpdateMessage();
}

bool CSpinEditBox_TabMarginShiftValue::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    if (!CSpinEditBox_Decimal::Initialize(toolTip) || dataMgr_ == nullptr) return false;
    InstallTabShiftHandler(*this, dataMgr_);
    return true;
}

bool CRadioButtons_TabMarginShiftUnits::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    if (!CRadioButtons_Units::Initialize(toolTip) || dataMgr_ == nullptr) return false;
    InstallTabShiftHandler(*this, dataMgr_);
    return true;
}

int CRadioButtons_TabMarginShiftUnits::GetDisplayState()
{
    // The base call loads the stored unit first; done later, it could overwrite the template's
    // unit chosen below.
    CCtrlBase::GetDisplayState();
    const char* unit = GetTabMarginShiftTemplateUnit(CurrentTabMarginShift(dataMgr_));
    if (unit != nullptr && dspInfo_ != nullptr) {
        for (DWORD index = 0; index < dspInfo_->GetOptionCount(); ++index) {
            if (dspInfo_->GetOption(index) != unit) continue;
            dspInfo_->SetCurrentIndex(index);
            // SetCurrentIndex alone changes the display info; ApplyValue passes the unit on to the
            // settings. If the options lack the template's unit, the loop ends without a change.
            dspInfo_->ApplyValue();
            break;
        }
    }
    return kDisplayBinding;
}

bool CStaticText_TabMarginShiftUnitsText::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    // Calls CCtrlBase directly, as the handler for the unit text is installed right below.
    if (!CCtrlBase::Initialize(toolTip) || dataMgr_ == nullptr) return false;
    InstallTabShiftHandler(*this, dataMgr_);
    return true;
}

}  // namespace Kvpf
