/*
 * Turns one textual constraint line into a target, an action, a list of solutions and a message
 * name, then answers queries about it. Load fetches the text and Parse splits it, so one of them
 * has to succeed before the queries mean anything. Matching and collecting go through the target,
 * while the methods taking a CWhyCstInfo copy the line's effect into that record. Some solution
 * values are fixed during parsing and others are looked up when the record is filled.
 */
#include "constraint.h"

#include <algorithm>

#include "cstdmm.h"
#include "csttext.h"

namespace Kvpf {

namespace {

constexpr const char* kNotSameAsPaperSize = "OutputPaperSize_NotSameAsPaperSize";
constexpr const char* kSameAsPaperSize = "SameAsPaperSize";

}  // namespace

// Starts after the first opening bracket, or at the beginning if there is none, and returns how
// many fields were found. "(A.B,CHANGE,NONE)" gives 3 and an empty fourth field; text after a
// fourth top-level comma is ignored.
int CConstraint::SplitFields(const std::string& value, std::string fields[4])
{
    const std::size_t open = value.find('(');
    std::size_t begin = open == std::string::npos ? 0 : open + 1;
    int found = 1;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = FindAtTopLevel(value, begin, ",");
        fields[i] = SubText(value, begin, end);
        if (i < 3 && end < value.size() && value[end] == ',') ++found;
        else if (i < 3) {
            for (int rest = i + 1; rest < 4; ++rest) fields[rest].clear();
            return found;
        }
        begin = end + 1;
    }
    return found;
}

bool CConstraint::ParseAction(const std::string& keyword)
{
    // Compared as whole words, so CHANGE cannot match inside SILENTCHANGE and the order of the
    // entries does not matter.
    static const std::pair<const char*, std::int32_t> kKeywords[] = {
        {"SILENTCHANGE", kCstActionSilentChange}, {"SELECTIONCHANGE", kCstActionSelectionChange},
        {"CHANGE", kCstActionChange},             {"SELECTION", kCstActionSelection},
        {"NOTALLOW", kCstActionNotAllowed},       {"SHOW", kCstActionShow},
        {"CHECKED", kCstActionChecked},
    };
    for (const auto& [text, code] : kKeywords) {
        if (keyword == text) {
            action_ = code;
            return true;
        }
    }
    if (keyword == "DIMOUTNOTALLOW") {
        std::string policy;
        // If the attribute cannot be read, the action falls back to dimming out.
        const bool read = SUCCEEDED(model_->GetGlobalAttribute("*DimoutNotAllowPolicy:", policy));
        action_ = read && policy == "NOTALLOW" ? kCstActionNotAllowed : kCstActionDimOut;
        return true;
    }
    if (keyword == "DIMOUT") {
        action_ = kCstActionDimOut;
        return true;
    }
    if (keyword == "HIDE") {
        action_ = kCstActionHide;
        return true;
    }
    // Not a keyword of the language: the line acts only as a condition.
    action_ = kCstActionNone;
    return false;
}

// Splits at the first dot: "PaperSize.A4" becomes feature PaperSize with option A4, and an item
// without a dot gets an empty option. Returns false, adding nothing, when a default or committed
// value cannot be found.
bool CConstraint::AddSolution(const std::string& item)
{
    if (item == "NONE") return true;
    const std::size_t dot = item.find('.');
    std::string feature = item.substr(0, dot);
    std::string option = dot == std::string::npos ? std::string() : item.substr(dot + 1);
    if (option == "DEFAULT" || option == "DEFAULT_PAPERSIZE") {
        std::vector<std::string> values;
        // DEFAULT_PAPERSIZE borrows the default of PaperSize, but the solution is still stored
        // under the feature named in the item.
        const std::string source = option == "DEFAULT" ? feature : "PaperSize";
        if (FAILED(model_->GetFeatureAttribute(source, "*FactoryDefault:", values)) || values.empty()) return false;
        option = values.front();
    } else if (option == "CURRENT") {
        // Resolved now, to the committed option. CURRENT_PAPERSIZE, CURRENT_OUTPUTPAPERSIZE and
        // "@" values stay as text until AddToWhy looks them up.
        if (FAILED(model_->GetCommittedOption(feature, option))) return false;
    }
    solutions_.emplace_back(std::move(feature), std::move(option));
    return true;
}

bool CConstraint::Parse(const std::string& value)
{
    std::string fields[4];
    // The message is optional, the first three fields are not. Returning here leaves the members
    // untouched.
    if (SplitFields(value, fields) < 3) return false;

    const std::size_t prefix = fields[0].find_first_of(".#^$:&");
    feature_ = fields[0].substr(0, prefix);
    // Replaced by the real feature name before the target is created, with the difference kept in
    // the flag.
    if (feature_ == kNotSameAsPaperSize) {
        feature_ = "OutputPaperSize";
        notSameAsPaperSize_ = true;
    }
    if (prefix == std::string::npos) {
        kind_ = kTargetNone;
    } else {
        // The prefix character stays with the target text: "PaperSize.A4" passes ".A4".
        target_ = CTarget::Create(feature_, fields[0].substr(prefix), access_, model_);
        kind_ = target_->GetKind();
    }

    if (fields[1] == "NORMAL")
        action_ = kCstActionNone;
    else
        ParseAction(fields[1]);

    // Results are ignored, so an item that cannot be resolved is dropped while the others remain.
    for (const std::string& item : SplitListItems(fields[2])) AddSolution(item);
    messageName_ = fields[3];
    return true;
}

bool CConstraint::Load(const DxdNodeHandle& entry)
{
    std::string value;
    if (!access_ || !access_->GetValueString(&entry, value)) return false;
    return Parse(value);
}

bool CConstraint::MatchesString(const std::string& feature, const std::u16string& value)
{
    // The kind test also keeps target_ from being used when the line has no target.
    if (feature != feature_ || kind_ != kTargetString) return false;
    return target_->MatchesString(value);
}

bool CConstraint::IsConstrainedOption(const std::string& feature, const std::string& option)
{
    if (feature != feature_ || kind_ == kTargetNone) return false;
    if (notSameAsPaperSize_ && option == kSameAsPaperSize) return false;
    return target_->IsMember(option);
}

bool CConstraint::CollectOptions(CCstOptionsInfo& options)
{
    if (!target_) return true;
    OptionList list;
    target_->Evaluate(list);
    // Evaluation may yield SameAsPaperSize, which such a line must not constrain, just as
    // IsConstrainedOption rejects it.
    if (notSameAsPaperSize_) std::erase(list, std::string(kSameAsPaperSize));
    for (const std::string& option : list) options.AddOption(option, action_, messageName_);
    return true;
}

bool CConstraint::AddCurrentAsCause(CWhyCstInfo& result)
{
    std::string option;
    // A feature that cannot be read is still recorded as a cause, with an empty option.
    if (FAILED(model_->GetOption(feature_, option))) option.clear();
    result.AddCause(feature_, option, action_);
    return true;
}

bool CConstraint::AddToWhy(CWhyCstInfo& result)
{
    // Raises the action but does not lower it, so with several lines the highest code wins; the
    // numeric order of the codes matters.
    if (result.GetAction() < action_) result.SetAction(action_);
    // Always: the record ends with the message of the last line that fired.
    result.SetMessageName(messageName_);
    for (const auto& [feature, option] : solutions_) {
        std::string value;
        if (option == "CURRENT_PAPERSIZE" || option == "CURRENT_OUTPUTPAPERSIZE") {
            const char* source = option == "CURRENT_PAPERSIZE" ? "PaperSize" : "OutputPaperSize";
            // Skips just this solution; the action and message set above stay in the record.
            if (FAILED(model_->GetOption(source, value))) continue;
        } else if (option.starts_with("@")) {
            auto macro = CTarget::Create(feature, option, access_, model_);
            // Anything other than a macro target gives null here and is skipped. Of a macro's
            // list, the first member becomes the value.
            auto* evaluated = dynamic_cast<CTarget_Macro*>(macro.get());
            OptionList list;
            if (!evaluated || !evaluated->EvaluateList(list) || list.empty()) continue;
            value = list.front();
        } else {
            value = option;
        }
        result.AddSolution(feature, value, action_);
    }
    return true;
}

bool CConstraint::AddSwitchValues(CWhyCstInfo& result)
{
    CMacroSwitchMap* map = model_->GetSwitchMap();
    // False tells the caller that there were no switch values to add.
    if (!map || map->GetItems().empty()) return false;
    for (const auto& [feature, value] : map->GetItems()) result.AddSwitchValue(feature, value, action_);
    return true;
}

}  // namespace Kvpf
