/*
 * Fills and drives the page-order boxes and the page-layout buttons. Each control's Initialize
 * attaches a display info object, which turns settings into list entries and back. For the page
 * layout, UpdateValue carries the setting to the current index and ApplyValue carries the index to
 * the setting. While BookletLayout is On, it overrides the chosen button in both directions.
 */
#include "pages/pagelayout.h"

#include <vector>

#include "controls/dlgclasses/combos.h"
#include "controls/dlgclasses/radios.h"
#include "idatamgr.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// Both page-order combo boxes: the display info with the 2-up texts, the
// tool tip kept as the combo box keeps it; an unavailable feature hides the
// box.
template <class Combo>
bool InitializeImageOrderCombo(Combo& combo, IDataMgr* dataMgr, CToolTip* toolTip)
{
    // A box that already has its display info keeps it, so the texts are loaded once.
    if (combo.HasDspInfo()) return true;
    std::u16string regularHorz;
    std::u16string converseHorz;
    if (dataMgr != nullptr) {
        if (!dataMgr->LoadDescriptionString(kImageOrderRegularHorz2UpText, regularHorz)) regularHorz.clear();
        if (!dataMgr->LoadDescriptionString(kImageOrderConverseHorz2UpText, converseHorz)) converseHorz.clear();
    }
    combo.SetDspInfo(new CDspInfo_ImageOrder(dataMgr, regularHorz, converseHorz));
    combo.SetToolTip(toolTip);
    if (combo.IsFeatureAvailable()) return true;
    combo.Update();
    return false;
}

}  // namespace

// --- Page order

CDspInfo_ImageOrder::CDspInfo_ImageOrder(IDataMgr* dataMgr, const std::u16string& regularHorz,
                                         const std::u16string& converseHorz)
    : CDspInfo_Select(dataMgr, nullptr), regularHorz_(regularHorz), converseHorz_(converseHorz)
{
}

// The result is a reference, so the 2-up texts have to be members loaded beforehand. MultipleUp is
// read at each call, so the names change with it without rebuilding the list. An index past the
// list goes to the base class.
const std::u16string& CDspInfo_ImageOrder::GetOptionDisplayName(DWORD index) const
{
    if (CurrentSettingOrEmpty(dataMgr_, "MultipleUp") == "2Up" && index < options_.size()) {
        if (options_[index].name == "Regular_Horz") return regularHorz_;
        if (options_[index].name == "Converse_Horz") return converseHorz_;
    }
    return CDspInfo_Select::GetOptionDisplayName(index);
}

bool CComboBox_ImageOrder::Initialize(CToolTip* toolTip) { return InitializeImageOrderCombo(*this, dataMgr_, toolTip); }

bool CIconicComboBox_ImageOrder::Initialize(CToolTip* toolTip)
{
    return InitializeImageOrderCombo(*this, dataMgr_, toolTip);
}

// --- Page layout

CDspInfo_PageLayout::CDspInfo_PageLayout(IDataMgr* dataMgr) : CDspInfo_Select(dataMgr, nullptr) {}

bool CDspInfo_PageLayout::Initialize(const std::string& feature)
{
    // CDspInfo is called directly because the loop below fills the list itself.
    if (!CDspInfo::Initialize(feature)) return false;
    ClearOptions();
    std::vector<std::string> keywords;
    // Without a data manager or a successful enumeration the keywords are empty, so the loop can
    // use dataMgr_ unchecked.
    if (dataMgr_ == nullptr || dataMgr_->EnumOptionsToVector(featureName_, keywords, 0) != S_OK) keywords.clear();
    // Walks backwards: the keywords A, Booklet, B give the options B, A.
    for (auto keyword = keywords.rbegin(); keyword != keywords.rend(); ++keyword) {
        if (*keyword == "Booklet") continue;
        std::u16string text;
        if (!dataMgr_->GetOptionDisplayNameW(featureName_, *keyword, text)) text.clear();
        AddOption(*keyword, text, 0);
    }
    return true;
}

bool CDspInfo_PageLayout::UpdateValue()
{
    // The booklet, which the booklet binding sets, has no button of its
    // own: neither the poster nor the normal layout is in force, and no
    // button is ticked (past the list), as for any other value without one.
    const std::string value = CurrentSettingOrEmpty(dataMgr_, "BookletLayout") == "On"
                                  ? std::string("Booklet")
                                  : CurrentSettingOrEmpty(dataMgr_, featureName_);
    auto index = static_cast<DWORD>(options_.size());
    for (DWORD i = 0; i < options_.size(); ++i)
        if (options_[i].name == value) {
            index = i;
            break;
        }
    if (index == currentIndex_) return false;
    SetCurrentIndex(index);
    return true;
}

bool CDspInfo_PageLayout::ApplyValue()
{
    if (dataMgr_ == nullptr) return false;
    const std::string value = CurrentSettingOrEmpty(dataMgr_, featureName_);
    if (CurrentSettingOrEmpty(dataMgr_, "BookletLayout") == "On") {
        if (value != "Booklet") dataMgr_->SetOptionA(featureName_, "Booklet");
        return true;
    }
    // UpdateValue leaves the index at the list size when no option matches, for example 2 with two
    // options, and such an index must not write anything.
    if (currentIndex_ >= options_.size() || options_[currentIndex_].name == value) return false;
    dataMgr_->SetOptionA(featureName_, options_[currentIndex_].name);
    return true;
}

// The position counts enabled options only, so it has to be mapped to an index of the full list.
// While the booklet is on, that index is still checked and stored, but ApplyValue ignores it and
// keeps Booklet; the next UpdateValue moves it past the list again.
bool CDspInfo_PageLayout::SelectOption(CCstMessageCreator* messages, DWORD position)
{
    if (CurrentSettingOrEmpty(dataMgr_, "BookletLayout") != "On") return CDspInfo_Select::SelectOption(messages, position);
    const DWORD index = GetEnabledOption(position);
    if (index >= options_.size() || position >= CountEnabledOptions(GetOptionCount())) return false;
    SetCurrentIndex(index);
    return ApplyValue();
}

bool CRadioButtons_PageLayout::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    SetDspInfo(new CDspInfo_PageLayout(dataMgr_));
    AddTips(toolTip);
    AddButtonTools(toolTip);
    if (IsFeatureAvailable()) return true;
    Update();
    return false;
}

}  // namespace Kvpf
