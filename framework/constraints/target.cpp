/*
 * Turns the text of a constraint's target into an object that can say whether an option belongs to
 * it and which options do. Create picks the class from the text and runs Parse, which takes off
 * the set operator, kind prefix, negation and outer parentheses in that order; operators and
 * limits of comparisons are read later, when a question is asked. The IsMember methods here apply
 * negation themselves, while Evaluate goes through EvaluateWithNegation and then merges into the
 * caller's list by the set operator. The model is held as a plain pointer, so it must outlive the
 * target.
 */
#include "target.h"

#include <algorithm>

#include "cstdmm.h"
#include "csttext.h"

namespace Kvpf {

namespace {

void AppendUnique(OptionList& list, const std::string& option)
{
    if (!ListHolds(list, option)) list.push_back(option);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::unique_ptr<CTarget> CTarget::Create(const std::string& feature, const std::string& text, CDXDAccess* access,
                                         CCstDMM* model)
{
    std::unique_ptr<CTarget> target;
    // A "-", "+" or "*" after the first character makes a set expression,
    // unless a digit follows it (-5 and +1 are numbers).
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    bool logic = false;
    // The search starts after the first nonblank character, so a leading set operator alone does
    // not make an expression: "-.A4" stays an option list, ".LIST(A4,A3)-.A4" becomes a
    // CTarget_Logic, and "#RANGE(-5,5)" stays a value test because a digit follows the minus.
    for (std::size_t p = text.find_first_of("-+*", first + 1); p != std::string::npos;
         p = text.find_first_of("-+*", p + 1)) {
        if (p + 1 < text.size() && text[p + 1] >= '0' && text[p + 1] <= '9') continue;
        logic = true;
        break;
    }
    // Tested before the "@", because operands of a set expression may be macros themselves:
    // "@A+@B" must not be taken for one macro.
    if (logic) {
        target = std::make_unique<CTarget_Logic>(feature, text, access, model);
    } else if (text.find('@') != std::string::npos) {
        target = std::make_unique<CTarget_Macro>(feature, text, access, model);
    } else {
        // Looks past a set operator to the kind prefix without removing either; Parse does that.
        // Text with no known prefix, or with nothing left, is treated like "." and becomes an
        // option list.
        const std::size_t lead = text.find_first_not_of("-+* ");
        const char c = lead == std::string::npos ? '\0' : text[lead];
        switch (c) {
        case '#': target = std::make_unique<CTarget_Value>(feature, text, access, model); break;
        case '^': target = std::make_unique<CTarget_PairValue>(feature, text, access, model); break;
        case '$': target = std::make_unique<CTarget_String>(feature, text, access, model); break;
        case ':': target = std::make_unique<CTarget_Option>(kTargetOptionOnly, feature, text, access, model); break;
        case '&': target = std::make_unique<CTarget_PreOption>(kTargetPreOption, feature, text, access, model); break;
        default: target = std::make_unique<CTarget_Option>(kTargetOption, feature, text, access, model); break;
        }
    }
    // Parse runs here and not in the constructor, since a virtual call made while the base is
    // being constructed would not reach an override such as CTarget_Logic::ParseNegation.
    target->Parse();
    return target;
}

CTarget::CTarget(std::int32_t kind, const std::string& feature, const std::string& text, CDXDAccess* access,
                 CCstDMM* model)
    : text_(text), kind_(kind), feature_(feature), model_(model), access_(access)
{
}

void CTarget::Parse()
{
    // Each step looks only at the front character, so the order matters: "-.!(A4,A3)" yields
    // difference, then loses its ".", then is marked negated, and ends as "A4,A3".
    ParseSetOperator();
    StripKindPrefix();
    ParseNegation();
    // The pair is dropped only if the closing parenthesis found is the last character; otherwise
    // the parentheses belong to a part of the text and must stay.
    if (!text_.empty() && text_.front() == '(' && FindAtTopLevel(text_, 0, ")") == text_.size() - 1)
        text_ = text_.substr(1, text_.size() - 2);
}

void CTarget::ParseSetOperator()
{
    setOperator_ = kSetUnion;
    if (text_.empty()) return;
    switch (text_.front()) {
    case '*': setOperator_ = kSetIntersection; break;
    case '-': setOperator_ = kSetDifference; break;
    case '+': setOperator_ = kSetUnion; break;
    default: return;
    }
    text_.erase(0, 1);
}

void CTarget::StripKindPrefix()
{
    // "@" is not among the prefixes, so a macro's text keeps it.
    if (!text_.empty() && std::string_view(".#^$:&").find(text_.front()) != std::string_view::npos)
        text_.erase(0, 1);
}

void CTarget::ParseNegation()
{
    if (!text_.empty() && text_.front() == '!') {
        negated_ = true;
        text_.erase(0, 1);
    }
}

void CTarget::Evaluate(OptionList& list)
{
    CCstDMM::EvaluationLevel level(*model_);
    if (!level.Ok()) return;
    OptionList own;
    EvaluateWithNegation(own);
    // Checked again because the nesting limit can be hit further down, during the evaluation.
    // Returning before the merge leaves the caller's list as it was instead of combining it with a
    // partial result.
    if (!level.Ok()) return;
    // With {A4,A3,B5} in the list and {A3} as own options, difference leaves {A4,B5}, intersection
    // leaves {A3} and union changes nothing, as options already held are not added twice.
    switch (setOperator_) {
    case kSetDifference:
        std::erase_if(list, [&](const std::string& option) { return ListHolds(own, option); });
        break;
    case kSetIntersection:
        std::erase_if(list, [&](const std::string& option) { return !ListHolds(own, option); });
        break;
    default:
        for (const std::string& option : own) AppendUnique(list, option);
        break;
    }
}

void CTarget::EvaluateWithNegation(OptionList& list)
{
    if (!negated_) {
        EvaluateOptions(list);
        return;
    }
    // Negation is the complement within the feature's enumerated options: from A4, A3 and B5,
    // excluding A3 leaves A4 and B5. The list must come in empty, because the exclusion would also
    // remove entries put there earlier.
    model_->EnumOptions(feature_, list, 0);
    OptionList excluded;
    EvaluateOptions(excluded);
    std::erase_if(list, [&](const std::string& option) { return ListHolds(excluded, option); });
}

bool CTarget::MatchesString(const std::u16string&) { return false; }

bool CTarget::GetSwitch(std::string&, std::string&) { return false; }

void CTarget::AddSameAsPaperSize(OptionList& list)
{
    if (feature_ != "OutputPaperSize" || ListHolds(list, "SameAsPaperSize")) return;
    std::string paperSize;
    if (SUCCEEDED(model_->GetOption("PaperSize", paperSize)) && ListHolds(list, paperSize))
        list.push_back("SameAsPaperSize");
}

// --- Option lists.

bool CTarget_Option::EvaluateOptions(OptionList& list)
{
    // An empty item counts as an option, the empty value, only when the text has no "LIST"; inside
    // a LIST, empty items are dropped.
    for (const std::string& item : SplitListItems(text_))
        if (!item.empty() || text_.find("LIST") == std::string::npos) Resolve(item, list);
    AddSameAsPaperSize(list);
    return true;
}

void CTarget_Option::Resolve(const std::string& token, OptionList& list)
{
    std::string value;
    std::vector<std::string> values;
    if (token == "DEFAULT" || token == "DEFAULT_PAPERSIZE") {
        const std::string feature = token == "DEFAULT" ? feature_ : "PaperSize";
        // A default that cannot be read or has no value adds nothing, so the token then matches no
        // option.
        if (SUCCEEDED(model_->GetFeatureAttribute(feature, "*FactoryDefault:", values)) && !values.empty())
            list.push_back(values.front());
    } else if (token == "CURRENT" || token == "CURRENT_PAPERSIZE" || token == "CURRENT_OUTPUTPAPERSIZE") {
        const std::string feature = token == "CURRENT"             ? feature_
                                    : token == "CURRENT_PAPERSIZE" ? "PaperSize"
                                                                   : "OutputPaperSize";
        // Reads the committed value, whereas AddSameAsPaperSize asks GetOption; the two can differ
        // while a change is being checked.
        if (SUCCEEDED(model_->GetCommittedOption(feature, value))) list.push_back(value);
    } else if (token == "USER_PAPERSIZE") {
        model_->EnumOptions("PaperSize", list, 28);
    } else {
        // Any other token is taken literally, without checking that the feature has such an
        // option.
        list.push_back(token);
    }
}

bool CTarget_Option::IsMember(const std::string& option)
{
    OptionList list;
    EvaluateOptions(list);
    // EvaluateOptions gives the raw list, so negation is applied exactly once, here: with "!A4",
    // A3 is a member and A4 is not. The set operator plays no part in membership.
    return ListHolds(list, option) != negated_;
}

// The option passed in is ignored. If the committed value cannot be read, the empty string is
// tested in its place, which a negated list accepts unless it holds an empty item.
bool CTarget_PreOption::IsMember(const std::string&)
{
    std::string committed;
    if (FAILED(model_->GetCommittedOption(feature_, committed))) committed.clear();
    return CTarget_Option::IsMember(committed);
}

// --- Text lengths.

std::int32_t CTarget_String::GetOperator() const
{
    // The two-character operators come first, since ">=" also starts with ">". These codes differ
    // from those of CTarget_Value::GetOperator, where ">=" is 1, so they cannot be interchanged.
    if (text_.starts_with(">=")) return 2;
    if (text_.starts_with(">")) return 1;
    if (text_.starts_with("<=")) return 4;
    if (text_.starts_with("<")) return 3;
    return 5;
}

void CTarget_String::ParseLimit()
{
    operator_ = GetOperator();
    if (operator_ < 1 || operator_ > 4) return;
    const std::size_t digits = text_.find_first_not_of("<>=");
    limit_ = digits == std::string::npos ? 0 : static_cast<std::int32_t>(ParseLeadingNumber(text_.substr(digits)));
}

bool CTarget_String::MatchesString(const std::u16string& value)
{
    ParseLimit();
    // The length is in UTF-16 code units, so a character outside the basic plane counts as two.
    // With ">=3", "abc" passes and "ab" fails; without an operator every text passes.
    const auto n = static_cast<std::int64_t>(value.size());
    switch (operator_) {
    case 1: return n > limit_;
    case 2: return n >= limit_;
    case 3: return n < limit_;
    case 4: return n <= limit_;
    default: return true;
    }
}

// --- Values.

std::int32_t CTarget_Value::GetOperator() const
{
    if (text_.starts_with(">=")) return 1;
    if (text_.starts_with(">")) return 0;
    if (text_.starts_with("<=")) return 3;
    if (text_.starts_with("<")) return 2;
    return text_.find("RANGE") != std::string::npos ? 4 : 5;
}

void CTarget_Value::ParseLimits()
{
    // 5 means both "not read yet" and "no comparison found". Limits are thus parsed once for a
    // real comparison, while text without one is looked at again on each call with the same
    // outcome.
    if (operator_ != 5) return;
    operator_ = GetOperator();
    if (operator_ <= 3) {
        const std::size_t number = text_.find_first_not_of("<>=");
        low_ = number == std::string::npos ? 0 : ParseLeadingNumber(text_.substr(number));
    } else if (operator_ == 4) {
        ParseTwoNumbers(low_, high_);
    }
}

void CTarget_Value::ParseTwoNumbers(double& first, double& second) const
{
    const std::size_t open = text_.find('(');
    // Without a "(" both numbers keep their values, and without a comma only the first is set; the
    // limits start at 0.
    if (open == std::string::npos) return;
    const std::size_t comma = text_.find(',', open + 1);
    first = ParseLeadingNumber(SubText(text_, open + 1, comma));
    if (comma == std::string::npos) return;
    second = ParseLeadingNumber(SubText(text_, comma + 1, text_.find(')', comma + 1)));
}

bool CTarget_Value::IsMember(const std::string& option)
{
    ParseLimits();
    const double x = ParseLeadingNumber(option);
    bool member = false;
    switch (operator_) {
    case 0: member = x > low_; break;
    case 1: member = x >= low_; break;
    case 2: member = x < low_; break;
    case 3: member = x <= low_; break;
    // Both ends belong to the range: for RANGE(10,20), 10 and 20 are members and 21 is not.
    case 4: member = low_ <= x && x <= high_; break;
    default: break;
    }
    return member != negated_;
}

// --- Paper dimensions.

std::int32_t CTarget_PairValue::GetOperator() const
{
    std::int32_t base;
    if (text_.starts_with(">="))
        base = 1;
    else if (text_.starts_with(">"))
        base = 0;
    else if (text_.starts_with("<="))
        base = 3;
    else if (text_.starts_with("<"))
        base = 2;
    else
        return text_.find("RANGE") != std::string::npos ? 12 : 13;
    // The code is the comparison plus an offset for the side: 0 to 3 test both sides, 4 to 7 the
    // shorter, 8 to 11 the longer. ">=WIDTH(210000)" gives 1 + 4 = 5.
    if (text_.find("WIDTH") != std::string::npos) return base + 4;
    if (text_.find("LENGTH") != std::string::npos) return base + 8;
    return base;
}

namespace {

// The numbers written "(a,b,...)" in turn: each between the "(" or "," before
// it and the next "," or ")".
std::vector<double> ParenthesisedNumbers(const std::string& text, std::size_t count)
{
    // Numbers that are not written stay 0: "(100,200)" read with a count of 4 gives 100, 200, 0,
    // 0.
    std::vector<double> numbers(count, 0.0);
    std::size_t begin = text.find('(');
    for (std::size_t i = 0; i < count && begin != std::string::npos; ++i) {
        const std::size_t end = text.find_first_of(",)", begin + 1);
        numbers[i] = ParseLeadingNumber(SubText(text, begin + 1, end == std::string::npos ? text.size() : end));
        if (end == std::string::npos || text[end] == ')') break;
        begin = end;
    }
    return numbers;
}

}  // namespace

void CTarget_PairValue::ParseOneNumber(double& value) const { value = ParenthesisedNumbers(text_, 1)[0]; }

void CTarget_PairValue::ParseTwoNumbers(double& first, double& second) const
{
    const auto numbers = ParenthesisedNumbers(text_, 2);
    first = numbers[0];
    second = numbers[1];
}

void CTarget_PairValue::ParseFourNumbers(double& a, double& b, double& c, double& d) const
{
    const auto numbers = ParenthesisedNumbers(text_, 4);
    a = numbers[0];
    b = numbers[1];
    c = numbers[2];
    d = numbers[3];
}

void CTarget_PairValue::ParseLimits()
{
    if (operator_ != 13) return;
    operator_ = GetOperator();
    // A range lists both lower limits before both upper ones: RANGE(100,150,210,297) allows 100 to
    // 210 for the shorter side and 150 to 297 for the longer.
    if (operator_ <= 3)
        ParseTwoNumbers(shortLow_, longLow_);
    else if (operator_ <= 7)
        ParseOneNumber(shortLow_);
    else if (operator_ <= 11)
        ParseOneNumber(longLow_);
    else if (operator_ == 12)
        ParseFourNumbers(shortLow_, longLow_, shortHigh_, longHigh_);
}

bool CTarget_PairValue::Compare(const std::string& option, bool& readable)
{
    const std::string feature = feature_ == "OutputPaperSize" ? "OutputPaperSize" : "PaperSize";
    std::vector<std::string> dimensions;
    readable = SUCCEEDED(model_->GetOptionAttribute(feature, option, "PaperDimension", dimensions)) &&
               dimensions.size() >= 2;
    if (!readable) return false;
    const double a = ParseLeadingNumber(dimensions[0]);
    const double b = ParseLeadingNumber(dimensions[1]);
    // Sorting the sides makes the test independent of orientation: 297000 by 210000 compares as
    // 210000 and 297000. "WIDTH" therefore means the shorter side, not the first dimension.
    const double s = std::min(a, b);
    const double l = std::max(a, b);
    ParseLimits();
    switch (operator_) {
    case 0: return s > shortLow_ && l > longLow_;
    case 1: return s >= shortLow_ && l >= longLow_;
    case 2: return s < shortLow_ && l < longLow_;
    case 3: return s <= shortLow_ && l <= longLow_;
    case 4: return s > shortLow_;
    case 5: return s >= shortLow_;
    case 6: return s < shortLow_;
    case 7: return s <= shortLow_;
    case 8: return l > longLow_;
    case 9: return l >= longLow_;
    case 10: return l < longLow_;
    case 11: return l <= longLow_;
    case 12: return shortLow_ <= s && s <= shortHigh_ && longLow_ <= l && l <= longHigh_;
    default: return false;
    }
}

bool CTarget_PairValue::IsMember(const std::string& option)
{
    bool readable = false;
    const bool member = Compare(option, readable);
    // Without this return, negation would turn a size whose dimensions cannot be read into a
    // member.
    if (!readable) return false;
    return member != negated_;
}

bool CTarget_PairValue::EvaluateOptions(OptionList& list)
{
    ParseLimits();
    OptionList sizes;
    // Candidates are the options of "PaperSize" even when the target's feature is
    // "OutputPaperSize", though Compare then reads their dimensions from "OutputPaperSize".
    if (FAILED(model_->EnumOptions("PaperSize", sizes, 0))) return false;
    for (const std::string& size : sizes) {
        bool readable = false;
        if (Compare(size, readable)) list.push_back(size);
    }
    AddSameAsPaperSize(list);
    return true;
}

// --- Evaluation entry point for "@" option values.

bool EvaluateCstExpression(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                           const std::string& text, const std::string& feature, std::vector<std::string>& options)
{
    // Declared before the target so that they are destroyed after it, as it keeps pointers to
    // both.
    CDXDAccess access(description);
    CCstDMM model(manager);
    auto target = CTarget::Create(feature, text, &access, &model);
    auto* macro = dynamic_cast<CTarget_Macro*>(target.get());
    // A set expression fails here even when its operands are macros, because Create makes it a
    // CTarget_Logic.
    if (!macro) return false;
    // Collecting into a separate list keeps the caller's options untouched on failure. On success
    // the result is appended without removing duplicates.
    OptionList list;
    if (!macro->EvaluateList(list)) return false;
    options.insert(options.end(), list.begin(), list.end());
    return true;
}

}  // namespace Kvpf
