// The special-paper choices (spchoices.h).
#include "sppages/spchoices.h"

#include "controls/tooltip.h"
#include "cstmessages.h"
#include "controls/msginfo.h"
#include "controls/printcolour.h"
#include "idatamgr.h"
#include "sppages/spaddctrls.h"
#include "sppages/spdisplayinfo.h"
#include "support/convert.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// Counts UTF-16 units, not bytes, and applies to the text after the sizes have been put in.
constexpr std::size_t kMaxDisplayText = 255;
// Names of the first set; the copy functions append "2nd" to reach the second set, so a feature
// added here needs a counterpart with that suffix.
constexpr const char* kSetFeatures[] = {"SPPaperSize", "SPPaperType", "SPPaperColor", "SPTray8Inserter",
                                        "OpenSPAdvancedPaperSelection"};


// Replaces every "%<digit>" of the text by its insertion, once, left to
// right; other text stays as it is.
std::u16string Substitute(const std::u16string& text, const std::u16string& first, const std::u16string& second)
{
    // Only "%1" and "%2" are replaced: with "210" and "297", "%1 x %2" becomes "210 x 297", while
    // "%3" or a "%" at the end stays. Inserted text goes straight to the result and is not
    // searched again.
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2')) {
            out += text[i + 1] == u'1' ? first : second;
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Integer division drops the tenth instead of rounding, so a stored 2159 shows as "215". A setting
// that cannot be read shows as "0".
std::u16string TenthsText(IDataMgr* dataMgr, const char* feature)
{
    std::int32_t value = 0;
    if (dataMgr->GetOptionInt(feature, value) != S_OK) value = 0;
    return Utf8ToWide(std::to_string(value / 10));
}

}  // namespace

std::u16string SpecifySizeText(IDataMgr* dataMgr, const std::u16string& optionText)
{
    std::u16string text = Substitute(optionText, TenthsText(dataMgr, "SPCustomPageWidth"),
                                     TenthsText(dataMgr, "SPCustomPageLength"));
    if (text.size() > kMaxDisplayText) text.resize(kMaxDisplayText);
    return text;
}

// The text is rebuilt on each call, so it follows a changed custom size. The reference points at
// the one member buffer, so the next "SpecifySize" call on this object overwrites it; copy the
// text to keep it longer.
const std::u16string& CDspInfo_SPPaper::GetOptionDisplayName(DWORD index) const
{
    if (GetOption(index) != "SpecifySize") return CDspInfo_Select::GetOptionDisplayName(index);
    displayText_ = SpecifySizeText(dataMgr_, CDspInfo_Select::GetOptionDisplayName(index));
    return displayText_;
}

// --- No change.

bool CDspInfo_NoChange::Initialize(const std::string& feature)
{
    // Set before the base class initializes, so the flag's name is already there should the base
    // call one of the overrides below.
    noChangeFeature_ = feature + "NoChange";
    return CDspInfo_Select::Initialize(feature);
}

// Putting the entry in front moves each real option up by one: A and B, loaded as 0 and 1, end as
// 1 and 2 behind "NoChange" at 0. The other methods rely on that 0. A missing description string
// only leaves the entry's text empty.
bool CDspInfo_NoChange::LoadOptionList(std::vector<DspOption>& options)
{
    if (!CDspInfo_Select::LoadOptionList(options)) return false;
    std::u16string text;
    if (dataMgr_ == nullptr || !dataMgr_->LoadDescriptionString(kSPNoChangeText, text)) text.clear();
    options.insert(options.begin(), DspOption{"NoChange", text, 0});
    return true;
}

// Returns whether the shown index moved. A flag that is unset or holds anything but "On" leaves
// the decision to the real setting.
bool CDspInfo_NoChange::UpdateValue()
{
    if (CurrentSettingOrEmpty(dataMgr_, noChangeFeature_) != "On") return CDspInfo_Select::UpdateValue();
    if (currentIndex_ == 0) return false;
    currentIndex_ = 0;
    return true;
}

// The position counts enabled options and is turned into a list index first. Picking "NoChange"
// writes only the flag; currentIndex_ follows at the next UpdateValue. For a real option the flag
// goes "Off" first, since an "On" left behind would make UpdateValue jump back to index 0.
bool CDspInfo_NoChange::SelectOption(CCstMessageCreator* messages, DWORD position)
{
    const DWORD index = GetEnabledOption(position);
    if (index == currentIndex_) return false;
    if (index == 0) {
        dataMgr_->SetOptionA(noChangeFeature_, "On");
        return true;
    }
    dataMgr_->SetOptionA(noChangeFeature_, "Off");
    return CDspInfo_Select::SelectOption(messages, position);
}

// Writes the held index back to the settings. At index 0 the paper feature itself is left alone,
// and a flag that is already "On" is not written again, which the false result reports.
bool CDspInfo_NoChange::ApplyValue()
{
    if (currentIndex_ == 0) {
        if (CurrentSettingOrEmpty(dataMgr_, noChangeFeature_) == "On") return false;
        dataMgr_->SetOptionA(noChangeFeature_, "On");
        return true;
    }
    dataMgr_->SetOptionA(noChangeFeature_, "Off");
    return CDspInfo_Select::ApplyValue();
}

const std::u16string& CDspInfo_NoChange::GetOptionDisplayName(DWORD index) const
{
    if (GetOption(index) != "SpecifySize") return CDspInfo_Select::GetOptionDisplayName(index);
    displayText_ = SpecifySizeText(dataMgr_, CDspInfo_Select::GetOptionDisplayName(index));
    return displayText_;
}

// --- The combo box.

bool CComboBox_NoChange::IsEditingSeveral() { return IsEditingSeveralSP(); }

bool CComboBox_NoChange::Initialize(CToolTip* toolTip)
{
    // The choice between the two display infos is made once, at the first call; a later change in
    // how many elements are edited does not replace it.
    if (HasDspInfo()) return true;
    if (IsEditingSeveral())
        SetDspInfo(new CDspInfo_NoChange(dataMgr_));
    else
        SetDspInfo(new CDspInfo_SPPaper(dataMgr_));
    SetToolTip(toolTip);
    if (!IsFeatureAvailable()) {
        SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return true;
}

bool CSelectOptionBitmap_NoChange::IsEditingSeveral() { return IsEditingSeveralSP(); }

bool CSelectOptionBitmap_NoChange::DrawsInGrey() { return !PrintsInColour(dataMgr_); }

bool CSelectOptionBitmap_NoChange::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo()) return true;
    if (IsEditingSeveral()) {
        SetDspInfo(new CDspInfo_NoChange(dataMgr_));
    } else {
        // With a single element the display info comes from the feature the layout ties to this
        // control's name, unlike the combo box, which takes the special-paper kind. A failed
        // lookup passes an empty feature on.
        std::string feature;
        if (dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name_, feature)) feature.clear();
        SetDspInfo(CDspInfo::CreateDspInfo(dataMgr_, feature, nullptr));
    }
    AddTips(toolTip);
    if (!IsFeatureAvailable()) {
        SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return true;
}

// Returns 0 when there is no picture to show. For "NoChange" the option right behind it is asked
// for a "*Bitmap:" attribute, as a sample of whether the feature has pictures at all; a list with
// "NoChange" alone therefore shows none.
int CSelectOptionBitmap_NoChange::GetPictureID()
{
    constexpr int kNoChangePicture = 54227;
    if (dataMgr_ == nullptr || dspInfo_ == nullptr || dspInfo_->GetOptionCount() == 0) return 0;
    const DWORD current = dspInfo_->GetCurrentIndex();
    if (dspInfo_->GetOption(current) != "NoChange") return CSelectOptionBitmap::GetPictureID();
    if (current + 1 >= dspInfo_->GetOptionCount()) return 0;
    std::vector<std::string> values;
    return dataMgr_->GetOptionAttributeList(GetFeatureName(), dspInfo_->GetOption(current + 1), "*Bitmap:", values) ==
                   S_OK
               ? kNoChangePicture
               : 0;
}

void CopyFirstPaperSetToSecond(IDataMgr* dataMgr)
{
    for (const char* feature : kSetFeatures) {
        std::u16string value;
        // A value that cannot be read is copied as empty, so the second set does not keep an old
        // value next to new ones.
        if (dataMgr->GetOptionW(feature, value) != S_OK) value.clear();
        dataMgr->SetOptionW(std::string(feature) + "2nd", value);
    }
}

void CopySecondPaperSetToFirst(IDataMgr* dataMgr)
{
    for (const char* feature : kSetFeatures) dataMgr->SetOptionA(feature, CurrentSettingOrEmpty(dataMgr, std::string(feature) + "2nd"));
}

void SwitchInsertersOff(IDataMgr* dataMgr)
{
    // Only an inserter that is "On" is written, so an unset one is not given a value.
    for (const char* inserter : {"SPTray8Inserter", "SPTray8Inserter2nd"})
        if (CurrentSettingOrEmpty(dataMgr, inserter) == "On") dataMgr->SetOptionA(inserter, "Off");
}

void CComboBox_NoChange::OnSelChange(CMsgInfo& msg)
{
    // The base class goes first so that the copies below read the new choice. A change to one
    // feature copies the whole set, including the inserter and the advanced selection, which keeps
    // both covers identical while "CoverOptions" is "Both".
    CComboBox::OnSelChange(msg);
    const std::string feature = GetFeatureName();
    const bool both = CurrentSettingOrEmpty(dataMgr_, "CoverOptions") == "Both";
    if (feature == "SPPaperSize" || feature == "SPPaperColor" || feature == "SPPaperType") {
        SwitchInsertersOff(dataMgr_);
        if (both) CopyFirstPaperSetToSecond(dataMgr_);
    } else if ((feature == "SPPaperSize2nd" || feature == "SPPaperColor2nd" || feature == "SPPaperType2nd") && both) {
        CopySecondPaperSetToFirst(dataMgr_);
    }
    msg.PostUpdateMessage();
}

}  // namespace Kvpf
