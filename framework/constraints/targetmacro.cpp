// The targets that nest: macros (with their switches and cases) and set
// expressions over operand targets. Each nesting step is one evaluation
// level of the what-if model, so a macro that names itself, directly or
// through others, ends in a failed evaluation instead of an endless one.

#include "cstdmm.h"
#include "csttext.h"
#include "target.h"

namespace Kvpf {

// --- Macros.

bool CTarget_Macro::Expand(DxdNodeHandle& entry)
{
    // The first character of the text is a marker and is dropped, and the rest names the macro. A
    // "*ConstraintMacro:" entry is tried first, so it hides a "*Macro:" of the same name.
    if (text_.empty() || !access_) return false;
    const std::string name = text_.substr(1);
    return access_->FindChild(nullptr, "*ConstraintMacro:", name, &entry) ||
           access_->FindChild(nullptr, "*Macro:", name, &entry);
}

// Reads the feature name from the switch entry and finds its present value, asking the model's
// options first, so a name that begins with "$" is taken as a global attribute only when no option
// answers to it. An unknown ordinary feature still counts as resolved.
bool CTarget_Macro::ResolveSwitchValue(const DxdNodeHandle& switchEntry, std::string& feature, std::string& value)
{
    if (!access_->GetValueString(&switchEntry, feature)) return false;
    if (SUCCEEDED(model_->GetOption(feature, value))) return true;
    if (!feature.starts_with("$")) {
        // Matches only a case that lists this value.
        value = "E_FAIL";
        return true;
    }
    // "$Name" stands for the global attribute "*Name:".
    std::string key(1, '*');
    // Skips the "$" and closes the key with a colon, so "$Model" becomes "*Model:".
    key.append(feature, 1, std::string::npos).push_back(':');
    return SUCCEEDED(model_->GetGlobalAttribute(key, value));
}

// Tries the cases in node order and takes the first whose text, evaluated as a target of the
// switch's feature, holds the present value. One case can therefore cover several options.
bool CTarget_Macro::FindCase(const DxdNodeHandle& switchEntry, DxdNodeHandle& caseEntry)
{
    std::string feature;
    std::string value;
    if (!ResolveSwitchValue(switchEntry, feature, value)) return false;
    for (DWORD n = 0;; ++n) {
        DxdNodeHandle candidate;
        // Running out of cases is the normal end of this loop and means that nothing matched.
        if (!access_->FindKey(&switchEntry, "*Case:", n, &candidate)) return false;
        std::string caseText;
        if (!access_->GetValueString(&candidate, caseText)) continue;
        OptionList list;
        CreateChild(feature, caseText)->Evaluate(list);
        // After a failed evaluation the list cannot be relied on, so the search stops instead of
        // trying later cases.
        if (model_->EvaluationFailed()) return false;
        if (ListHolds(list, value)) {
            caseEntry = candidate;
            return true;
        }
    }
}

// Follows the matching case downwards, since a case can hold a switch of its own, and the deepest
// "*Return:" on that path wins. If the case leads to no return, the entry falls back to its own
// "*Return:", which thus serves as the default.
bool CTarget_Macro::EvaluateSwitch(const DxdNodeHandle& entry, DxdNodeHandle& returnEntry)
{
    CCstDMM::EvaluationLevel level(*model_);
    if (!level.Ok()) return false;
    DxdNodeHandle switchEntry;
    if (access_->FindKey(&entry, "*Switch:", 0, &switchEntry)) {
        // The switch is recorded before any case is tried, so the map also learns of switches for
        // which no case matches.
        if (CMacroSwitchMap* map = model_->GetSwitchMap()) {
            std::string feature;
            std::string value;
            if (ResolveSwitchValue(switchEntry, feature, value)) map->Set(feature, value);
        }
        DxdNodeHandle caseEntry;
        if (FindCase(switchEntry, caseEntry) && EvaluateSwitch(caseEntry, returnEntry)) return true;
        // Without this check a failed evaluation would look like a missing case and be answered
        // with the default return.
        if (!level.Ok()) return false;
    }
    return access_->FindKey(&entry, "*Return:", 0, &returnEntry);
}

bool CTarget_Macro::FindReturnText(std::string& text)
{
    DxdNodeHandle entry;
    DxdNodeHandle returnEntry;
    return Expand(entry) && EvaluateSwitch(entry, returnEntry) && access_->GetValueString(&returnEntry, text);
}

bool CTarget_Macro::IsMember(const std::string& option)
{
    // The level is opened before the macro is looked up, so the nested evaluation of the return
    // text happens inside it.
    CCstDMM::EvaluationLevel level(*model_);
    std::string text;
    if (!level.Ok() || !FindReturnText(text)) return false;
    const bool member = CreateChild(feature_, text)->IsMember(option);
    // Failure must be ruled out before the negation is applied, or a negated macro would turn the
    // false of a failed evaluation into true.
    if (!level.Ok()) return false;
    return member != negated_;
}

bool CTarget_Macro::EvaluateOptions(OptionList& list)
{
    CCstDMM::EvaluationLevel level(*model_);
    std::string text;
    if (!level.Ok() || !FindReturnText(text)) return false;
    // Collected apart from the caller's list, so that a failure part way leaves that list as it
    // was.
    OptionList own;
    CreateChild(feature_, text)->Evaluate(own);
    if (!level.Ok()) return false;
    list.insert(list.end(), own.begin(), own.end());
    AddSameAsPaperSize(list);
    return true;
}

bool CTarget_Macro::EvaluateList(OptionList& list) { return EvaluateOptions(list); }

// Reports the switch directly under the macro entry. Switches nested inside its cases are not
// searched.
bool CTarget_Macro::GetSwitch(std::string& feature, std::string& value)
{
    DxdNodeHandle entry;
    DxdNodeHandle switchEntry;
    return Expand(entry) && access_->FindKey(&entry, "*Switch:", 0, &switchEntry) &&
           ResolveSwitchValue(switchEntry, feature, value);
}

// --- Set expressions.

void CTarget_Logic::ParseNegation()
{
    if (text_.empty() || text_.front() != '!') return;
    const std::size_t open = text_.find_first_not_of(" \t", 1);
    if (open == std::string::npos || text_[open] != '(') return;
    // The parenthesis must close at the end: "!(a+b)" negates the whole,
    // "!a+b" negates only its first operand.
    const std::string inner = text_.substr(open);
    // For "!(a)+b" the inner text is "(a)+b", whose parenthesis closes at 2 and not at the last
    // position 4, so the text stays whole and is not negated here.
    if (FindAtTopLevel(inner, 0, ")") != inner.size() - 1) return;
    negated_ = true;
    text_ = inner;
}

// Cuts the text at its top-level operators and leaves each operator at the front of the part it
// introduces: "a+b-c" gives "a", "+b" and "-c". The children need that sign to know how they
// combine.
void CTarget_Logic::SplitOperands(std::vector<std::unique_ptr<CTarget>>& operands)
{
    auto split = [&](std::string_view separators) {
        std::vector<std::string> parts;
        std::size_t begin = 0;
        std::size_t from = 0;
        while (from < text_.size()) {
            const std::size_t at = FindAtTopLevel(text_, from, separators);
            if (at >= text_.size() || separators.find(text_[at]) == std::string_view::npos) break;
            // An operator at the very start cuts off nothing, so "+a" does not yield an empty
            // part.
            if (at > begin) parts.push_back(text_.substr(begin, at - begin));
            begin = at;
            from = at + 1;
        }
        if (begin < text_.size()) parts.push_back(text_.substr(begin));
        return parts;
    };
    std::vector<std::string> parts = split("+-");
    // Intersections are split only when no top-level plus or minus divides the text. "a*b+c"
    // therefore becomes "a*b" and "+c", which makes "*" bind tighter.
    if (parts.size() < 2) parts = split("*");
    for (const std::string& part : parts) operands.push_back(CreateChild(feature_, part));
}

bool CTarget_Logic::EvaluateOptions(OptionList& list)
{
    CCstDMM::EvaluationLevel level(*model_);
    if (!level.Ok()) return false;
    std::vector<std::unique_ptr<CTarget>> operands;
    SplitOperands(operands);
    // All operands work on this one list from left to right, so their order matters. The caller's
    // list is extended only after every operand has succeeded.
    OptionList own;
    for (auto& operand : operands) {
        operand->Evaluate(own);
        if (!level.Ok()) return false;
    }
    list.insert(list.end(), own.begin(), own.end());
    AddSameAsPaperSize(list);
    return true;
}

bool CTarget_Logic::IsMember(const std::string& option)
{
    CCstDMM::EvaluationLevel level(*model_);
    if (!level.Ok()) return false;
    std::vector<std::unique_ptr<CTarget>> operands;
    SplitOperands(operands);
    // The running answer starts as false and is updated from left to right. For option a in
    // "a+b-a" it becomes true, stays true at b, and ends false at the difference.
    bool member = false;
    for (auto& operand : operands) {
        const bool holds = operand->IsMember(option);
        if (!level.Ok()) return false;
        switch (operand->GetSetOperator()) {
        case kSetDifference:
            if (holds) member = false;
            break;
        case kSetIntersection: member = member && holds; break;
        default:
            if (holds) member = true;
            break;
        }
    }
    return member != negated_;
}

bool CTarget_Logic::GetSwitch(std::string& feature, std::string& value)
{
    // An operand that cannot be split further is made again from the same
    // text ("x(.A3-.B)"): each step is a level, so that ends too.
    CCstDMM::EvaluationLevel level(*model_);
    if (!level.Ok()) return false;
    std::vector<std::unique_ptr<CTarget>> operands;
    SplitOperands(operands);
    // The first operand that reports a switch decides the answer, and later operands are not
    // asked.
    for (auto& operand : operands) {
        const bool found = operand->GetSwitch(feature, value);
        if (!level.Ok()) return false;
        if (found) return true;
    }
    return false;
}

}  // namespace Kvpf
