/*
 * Holds what a control shows of one feature: its name, state, options and current value, read from
 * the data manager and from constraint codes. A factory picks the class by the feature's
 * attributes, and Refresh then binds the object to a feature and works out the state of the
 * feature and of its options. Values travel separately: UpdateValue reads the stored one in,
 * ApplyValue writes the held one out, and SelectOption and SetNumber make a change through the
 * constraint handler. The update steps answer whether something changed, so false stands for
 * "nothing new" as well as for a failed read.
 */
#include "controls/dspinfo.h"

#include <algorithm>
#include <cstdlib>

#include "cstrecords.h"
#include "icsthandler.h"
#include "idatamgr.h"
#include "routines/customization.h"
#include "routines/queryroutines.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

// The option getters return references, so an index past the list needs empty strings that outlive
// the call; a temporary would leave the caller with a dangling reference.
const std::string kNoOptionName;
const std::u16string kNoOptionText;

// The first value of a feature attribute; false when the feature lacks it
// or its first value is empty.
bool FirstAttributeValue(IDataMgr* dataMgr, const std::string& feature, const char* attribute, std::string& value)
{
    std::vector<std::string> values;
    if (dataMgr == nullptr || dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK) return false;
    if (values.empty() || values.front().empty()) return false;
    value = values.front();
    return true;
}

// The decimal value of a limit attribute; 0 when it does not read as one.
std::int32_t LimitValue(const std::string& text)
{
    std::int32_t value = 0;
    return ParseWholeNumber(text, value) ? value : 0;
}

// A missing, unreadable or negative limit becomes 0. The sign is tested before the cast, since -1
// cast to DWORD would become 4294967295.
DWORD LengthLimit(IDataMgr* dataMgr, const std::string& feature, const char* attribute)
{
    std::string value;
    if (!FirstAttributeValue(dataMgr, feature, attribute, value)) return 0;
    const std::int32_t number = LimitValue(value);
    return number > 0 ? static_cast<DWORD>(number) : 0;
}

// The state an option gets from its constraint code; kKeepState for codes
// that leave it as it is.
constexpr DWORD kKeepState = 0xFFFFFFFF;

// With warnings off, a change or selection change that would warn is shown as state 1, like a
// silent change: kCstActionChange gives 2 with warnings and 1 without. This also decides where
// GetNextEnabledIndex may stop, as it accepts states 0 and 1 only.
DWORD OptionStateForCode(std::int32_t code, bool warningsShown)
{
    switch (code) {
    case kCstActionSilentChange:
        return 1;
    case kCstActionChange:
        return warningsShown ? 2 : 1;
    case kCstActionSelectionChange:
        return warningsShown ? 3 : 1;
    case kCstActionSelection:
        return 3;
    case kCstActionNotAllowed:
        return 4;
    case kCstActionShow:
        return 0;
    case kCstActionDimOut:
        return 6;
    case kCstActionHide:
        return 7;
    default:
        return kKeepState;
    }
}

}  // namespace

// --- CDspInfo

CDspInfo* CDspInfo::CreateDspInfo(IDataMgr* dataMgr, const std::string& feature, ICstHandler* cstHandler)
{
    std::vector<std::string> options;
    std::string value;
    const bool hasOptions = dataMgr != nullptr && dataMgr->EnumOptionsToVector(feature, options, 0) == S_OK &&
                            !options.empty();
    // The order of the tests decides the class. Options win over limits, so a list with
    // "*MaxLength:" becomes a list with free text, and a feature without options that has both
    // "*MaxValue:" and "*MaxLength:" becomes a number.
    if (hasOptions) {
        if (FirstAttributeValue(dataMgr, feature, "*MaxLength:", value))
            return new CDspInfo_SelectText(dataMgr, cstHandler);
        return new CDspInfo_Select(dataMgr, cstHandler);
    }
    if (FirstAttributeValue(dataMgr, feature, "*MaxValue:", value)) return new CDspInfo_Value(dataMgr, cstHandler);
    if (FirstAttributeValue(dataMgr, feature, "*MaxLength:", value)) return new CDspInfo_Text(dataMgr, cstHandler);
    // The feature name has only served to choose the class; it is not passed to the constructor.
    // The object is bound to its feature by a later Refresh or Initialize.
    return new CDspInfo(dataMgr, cstHandler);
}

bool CDspInfo::Initialize(const std::string& feature)
{
    // Binding the same feature again is no change and keeps the state, so a repeated Refresh does
    // not fall back to normal before UpdateState compares.
    if (feature == featureName_) return false;
    featureName_ = feature;
    displayName_.clear();
    if (dataMgr_ == nullptr || !dataMgr_->GetFeatureDisplayNameW(feature, displayName_)) displayName_.clear();
    state_ = kCtrlStateNormal;
    return true;
}

// Without a handler the feature counts as unconstrained and gets the normal state. A code outside
// the cases below leaves the state as it was, and the answer is true only when the state really
// moved.
bool CDspInfo::UpdateState()
{
    ICstHandler* handler = GetCstHandler();
    const std::int32_t code = handler != nullptr ? handler->GetFeatureConstraint(featureName_) : kCstActionNone;
    DWORD state = state_;
    switch (code) {
    case kCstActionNone:
    case kCstActionShow:
        state = kCtrlStateNormal;
        break;
    case kCstActionChecked:
        state = kCtrlStateEnabled;
        break;
    case kCstActionDimOut:
        state = kCtrlStateDisabled;
        break;
    case kCstActionHide:
        state = kCtrlStateHidden;
        break;
    default:
        break;
    }
    if (state == state_) return false;
    state_ = state;
    return true;
}

bool CDspInfo::Refresh(const std::string& feature)
{
    // Each step is run into a variable of its own, since chaining the calls with || would skip the
    // later ones after the first true. The binding comes first because both state steps look up
    // featureName_, and the option states need the list it loads.
    const bool bound = Initialize(feature);
    const bool state = UpdateState();
    const bool options = UpdateOptionStates();
    return bound || state || options;
}

// The base holds a single name and text, so the index is ignored here and in GetOptionDisplayName.
const std::string& CDspInfo::GetOption(DWORD) const { return optionName_; }

const std::u16string& CDspInfo::GetOptionDisplayName(DWORD) const { return optionText_; }

// The handler given at creation takes precedence over the data manager's. It is not owned here:
// InstallOwnedHandler leaves the ownership with the control and passes on the bare pointer. The
// result can be null, which the callers test.
ICstHandler* CDspInfo::GetCstHandler() const
{
    if (cstHandler_ != nullptr) return cstHandler_;
    return dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
}

// --- CDspInfo_Select

bool CDspInfo_Select::Initialize(const std::string& feature)
{
    const bool bound = CDspInfo::Initialize(feature);
    // A false from the base means the same feature again. Its option list may still have changed,
    // so it is reloaded unless the attribute rules that out; a feature without the attribute is
    // reloaded on every call.
    if (!bound && dataMgr_ != nullptr) {
        DWORD type = 0;
        DWORD size = 0;
        const BYTE* data = nullptr;
        // A feature whose option list cannot change says so with an empty
        // (false) "NeedOptionUpdate"; its list is not reloaded.
        if (dataMgr_->GetFeatureAttribute(feature.c_str(), "NeedOptionUpdate", &type, &data, &size) == S_OK &&
            (size == 0 || data == nullptr || data[0] == 0))
            return false;
    }
    const bool reloaded = ReloadOptions();
    return bound || reloaded;
}

bool CDspInfo_Select::UpdateOptionStates()
{
    ICstHandler* handler = GetCstHandler();
    CCstOptionsInfo constrained;
    if (handler != nullptr) handler->CollectConstrainedOptions(featureName_, constrained);
    const bool warningsShown = dataMgr_ != nullptr && dataMgr_->GetDeviceModelMgr() != nullptr &&
                               IsWarningDisplayEnabled(*dataMgr_->GetDeviceModelMgr());
    bool changed = false;
    for (DspOption& option : options_) {
        const auto& items = constrained.GetItems();
        auto found = std::find_if(items.begin(), items.end(),
                                  [&](const CCstOptionsInfo::Item& item) { return item.option == option.name; });
        // An option the handler did not collect goes back to state 0, which is how a lifted
        // constraint clears its earlier state.
        DWORD state = found == items.end() ? 0 : OptionStateForCode(found->code, warningsShown);
        // A hide code is not applied to the option for which IsFixedToOption holds; that option
        // keeps the state it had.
        if (found != items.end() && found->code == kCstActionHide && dataMgr_->GetDeviceModelMgr() != nullptr &&
            IsFixedToOption(*dataMgr_->GetDeviceModelMgr(), featureName_, option.name))
            state = kKeepState;
        if (state == kKeepState || state == option.state) continue;
        option.state = state;
        changed = true;
    }
    return changed;
}

bool CDspInfo_Select::UpdateValue()
{
    std::string current;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA(featureName_, current) != S_OK) return false;
    // A stored option that the list lacks selects index 0. With options A, B and C, a stored "C"
    // gives 2 and a stored "X" gives 0.
    DWORD index = 0;
    for (DWORD i = 0; i < options_.size(); ++i) {
        if (options_[i].name == current) {
            index = i;
            break;
        }
    }
    if (index == currentIndex_) return false;
    currentIndex_ = index;
    return true;
}

// Writes the held option straight to the store, without the constraint handling of SelectOption.
// An option already stored is not written again, and true means that a write took place and
// succeeded.
bool CDspInfo_Select::ApplyValue()
{
    if (dataMgr_ == nullptr || currentIndex_ >= options_.size()) return false;
    std::string current;
    if (dataMgr_->GetOptionA(featureName_, current) == S_OK && current == options_[currentIndex_].name) return false;
    return SUCCEEDED(dataMgr_->SetOptionA(featureName_, options_[currentIndex_].name));
}

// The position counts only the options that are not hidden, as a control lists them, and is
// translated to an index into the whole list.
bool CDspInfo_Select::SelectOption(CCstMessageCreator* messages, DWORD position)
{
    const DWORD index = GetEnabledOption(position);
    // A position past the enabled options names no option: nothing to set.
    if (index >= options_.size() || position >= CountEnabledOptions(GetOptionCount())) return false;
    if (index == currentIndex_) return false;
    // The index moves before the change is tried and stays there whatever the answer; the next
    // UpdateValue sets it from the stored option again.
    currentIndex_ = index;
    if (dataMgr_ == nullptr) return false;
    return dataMgr_->ChangeOptionWithConstraints(featureName_, options_[index].name, GetCstHandler(), messages);
}

const std::string& CDspInfo_Select::GetOption(DWORD index) const
{
    return index < options_.size() ? options_[index].name : kNoOptionName;
}

const std::u16string& CDspInfo_Select::GetOptionDisplayName(DWORD index) const
{
    return index < options_.size() ? options_[index].displayText : kNoOptionText;
}

DWORD CDspInfo_Select::GetOptionState(DWORD index) const
{
    return index < options_.size() ? options_[index].state : kCtrlStateHidden;
}

// Looks at the first count entries only, at most the whole list. Enabled means not hidden here: a
// dimmed option still counts, as it still takes a place in the control.
DWORD CDspInfo_Select::CountEnabledOptions(DWORD count) const
{
    const std::size_t end = std::min<std::size_t>(count, options_.size());
    return static_cast<DWORD>(std::count_if(options_.begin(), options_.begin() + static_cast<std::ptrdiff_t>(end),
                                            [](const DspOption& option) { return option.state != kCtrlStateHidden; }));
}

// With the second of three options hidden, position 1 gives index 2. Position 2 does not exist
// there and gives 0, so a caller has to check the range itself.
DWORD CDspInfo_Select::GetEnabledOption(DWORD position) const
{
    DWORD seen = 0;
    for (DWORD i = 0; i < options_.size(); ++i) {
        if (options_[i].state == kCtrlStateHidden) continue;
        if (seen == position) return i;
        ++seen;
    }
    return 0;
}

// The first match wins among equal texts. The answer 0 means either the first option or no match.
DWORD CDspInfo_Select::FindOptionByDisplayName(const std::u16string& text) const
{
    for (DWORD i = 0; i < options_.size(); ++i)
        if (options_[i].displayText == text) return i;
    return 0;
}

DWORD CDspInfo_Select::GetNextEnabledIndex() const
{
    const auto count = static_cast<DWORD>(options_.size());
    if (count == 0) return currentIndex_;
    // Walks on from the current option with wrap-around and leaves out the current one: with four
    // options and index 2 it tries 3, 0 and 1. When none of them qualifies, the index stays.
    for (DWORD step = 1; step < count; ++step) {
        const DWORD index = (currentIndex_ + step) % count;
        if (options_[index].state == 0 || options_[index].state == 1) return index;
    }
    return currentIndex_;
}

void CDspInfo_Select::AddOption(const std::string& name, const std::u16string& displayText, DWORD state)
{
    options_.push_back({name, displayText, state});
}

void CDspInfo_Select::ClearOptions()
{
    if (options_.empty()) return;
    options_.clear();
    currentIndex_ = 0;
}

bool CDspInfo_Select::ReloadOptions()
{
    std::vector<DspOption> fresh;
    if (!LoadOptionList(fresh)) return false;
    // States are left out of the comparison, since a freshly loaded list has state 0 throughout
    // and would otherwise seem changed. The sizes are compared first because std::equal reads as
    // many entries of options_ as fresh has.
    const bool same = fresh.size() == options_.size() &&
                      std::equal(fresh.begin(), fresh.end(), options_.begin(), [](const DspOption& a, const DspOption& b) {
                          return a.name == b.name && a.displayText == b.displayText;
                      });
    if (same) return false;
    // The new entries all start at state 0, so UpdateOptionStates has to run afterwards, as it
    // does in Refresh.
    options_ = std::move(fresh);
    return true;
}

bool CDspInfo_Select::LoadOptionList(std::vector<DspOption>& options)
{
    std::vector<std::string> names;
    if (dataMgr_ == nullptr || dataMgr_->EnumOptionsToVector(featureName_, names, 0) != S_OK) return false;
    options.clear();
    options.reserve(names.size());
    for (const std::string& name : names) {
        DspOption option{name, {}, 0};
        if (!dataMgr_->GetOptionDisplayNameW(featureName_, name, option.displayText)) option.displayText.clear();
        options.push_back(std::move(option));
    }
    return true;
}

// --- CDspInfo_Text

void BindDspTextLimits(IDataMgr* dataMgr, const std::string& feature, DWORD& maxLength, DWORD& minLength,
                       std::u16string& text)
{
    // The text of the former feature is dropped with its limits, so the next read reports a change
    // unless the stored text is empty.
    text.clear();
    maxLength = LengthLimit(dataMgr, feature, "*MaxLength:");
    minLength = LengthLimit(dataMgr, feature, "*MinLength:");
}

namespace {

bool ReadWideValue(IDataMgr* dataMgr, const std::string& feature, std::u16string& text)
{
    std::u16string value;
    if (dataMgr == nullptr || dataMgr->GetOptionW(feature, value) != S_OK || value == text) return false;
    text = value;
    return true;
}

}  // namespace

bool WriteDspTextValue(IDataMgr* dataMgr, const std::string& feature, const std::u16string& text)
{
    if (dataMgr == nullptr) return false;
    std::u16string value;
    // An equal text is not stored again; true therefore means that a different text, or one that
    // could not be compared, was written successfully.
    if (dataMgr->GetOptionW(feature, value) == S_OK && value == text) return false;
    return SUCCEEDED(dataMgr->SetOptionW(feature, text));
}

bool CDspInfo_Text::Initialize(const std::string& feature)
{
    // The limits are bound only on a new binding, because binding them also clears the text.
    if (!CDspInfoTextPart<CDspInfo>::Initialize(feature)) return false;
    BindTextLimits(feature);
    return true;
}

bool CDspInfo_Text::UpdateValue() { return ReadWideValue(dataMgr_, featureName_, text_); }


// --- CDspInfo_Value

bool CDspInfo_Value::Initialize(const std::string& feature)
{
    if (!CDspInfo::Initialize(feature)) return false;
    maxValue_ = 0;
    minValue_ = 0;
    // The lengths follow from the limits as written, with at least one character. A maximum of
    // "100" and a minimum of "-100" give a maximum length of 4, which leaves room for the sign.
    maxLength_ = 1;
    minLength_ = 1;
    std::string value;
    if (FirstAttributeValue(dataMgr_, feature, "*MaxValue:", value)) {
        maxValue_ = LimitValue(value);
        maxLength_ = static_cast<DWORD>(value.size());
    }
    if (FirstAttributeValue(dataMgr_, feature, "*MinValue:", value)) {
        minValue_ = LimitValue(value);
        maxLength_ = std::max(maxLength_, static_cast<DWORD>(value.size()));
    }
    return true;
}

bool CDspInfo_Value::UpdateValue()
{
    std::int32_t value = 0;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionInt(featureName_, value) != S_OK || value == number_) return false;
    number_ = value;
    return true;
}

bool CDspInfo_Value::ApplyValue()
{
    if (dataMgr_ == nullptr) return false;
    std::int32_t value = 0;
    if (dataMgr_->GetOptionInt(featureName_, value) == S_OK && value == number_) return false;
    return SUCCEEDED(dataMgr_->SetOptionInt(featureName_, number_));
}

bool CDspInfo_Value::SetNumber(CCstMessageCreator* messages, std::int32_t number)
{
    // Compares with the held number, not the stored one, and does not test the number against
    // minValue_ and maxValue_. As in SelectOption, the held value moves before the change is
    // tried.
    if (number == number_) return false;
    number_ = number;
    if (dataMgr_ == nullptr) return false;
    return dataMgr_->ChangeOptionIntWithConstraints(featureName_, number, GetCstHandler(), messages);
}

// --- CDspInfo_SelectText

bool CDspInfo_SelectText::Initialize(const std::string& feature)
{
    // This has to be taken before the base call, which overwrites featureName_; afterwards the two
    // names would always be equal.
    const bool anew = feature != featureName_;
    if (!CDspInfo_Select::Initialize(feature)) return false;
    // A reload of the same binding's option list keeps the text and limits.
    if (anew) BindTextLimits(feature);
    return true;
}

bool CDspInfo_SelectText::UpdateValue()
{
    std::u16string value;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionW(featureName_, value) != S_OK) return false;
    const bool changed = value != text_;
    text_ = value;
    // The index follows the text on every read: the option showing it, or
    // the option count when the text is the user's own.
    currentIndex_ = GetOptionCount();
    for (DWORD i = 0; i < options_.size(); ++i) {
        if (options_[i].displayText == text_) {
            currentIndex_ = i;
            break;
        }
    }
    // Only a changed text is reported; an index that moved because the list was reloaded is not.
    return changed;
}


}  // namespace Kvpf
