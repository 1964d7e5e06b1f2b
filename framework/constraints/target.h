// The target of a constraint line: which options of the line's feature it
// speaks of. A literal option list, a value or text-length comparison, a
// paper-dimension comparison, a named macro whose result depends on other
// settings, or set operations over these. Every target answers whether an
// option is a member and which options are members; all values come from
// the what-if model, description entries through the description access.
//
// Error style: Booleans. Evaluations nest (macros name macros, cases nest,
// operands are targets); one evaluation fails as a whole when it nests
// CCstDMM::kMaxEvaluationDepth levels deep: membership is then false and
// nothing is added to a list.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dxd/dxdaccess.h"

namespace Kvpf {

class CCstDMM;
class IDeviceModelMgr;

using OptionList = std::vector<std::string>;

// The switch values that macros see while the handler records them: feature
// keyword to value, in key order.
class CMacroSwitchMap {
public:
    void Set(const std::string& feature, const std::string& value) { items_[feature] = value; }
    const std::map<std::string, std::string>& GetItems() const { return items_; }
    void Clear() { items_.clear(); }

private:
    std::map<std::string, std::string> items_;
};

enum TargetKind : std::int32_t {
    kTargetNone = 0,
    kTargetOption = 1,
    kTargetPreOption = 2,
    kTargetString = 3,
    kTargetValue = 4,
    kTargetPairValue = 5,
    kTargetOptionOnly = 6,
};

enum SetOperator : std::int32_t { kSetUnion = 0, kSetDifference = 1, kSetIntersection = 2 };

class CTarget {
public:
    // Chooses the class from the text, constructs and parses it.
    static std::unique_ptr<CTarget> Create(const std::string& feature, const std::string& text, CDXDAccess* access,
                                           CCstDMM* model);

    CTarget(const CTarget&) = delete;
    CTarget& operator=(const CTarget&) = delete;
    virtual ~CTarget() = default;

    // Combines the target's own options into the list by its set operator.
    virtual void Evaluate(OptionList& list);
    virtual bool MatchesString(const std::u16string& value);
    virtual bool IsMember(const std::string& option) = 0;
    virtual bool GetSwitch(std::string& feature, std::string& value);
    // For "OutputPaperSize": "SameAsPaperSize" belongs to the list exactly
    // when the tentative paper size does.
    virtual void AddSameAsPaperSize(OptionList& list);

    std::int32_t GetKind() const { return kind_; }
    std::int32_t GetSetOperator() const { return setOperator_; }
    bool IsNegated() const { return negated_; }
    const std::string& GetText() const { return text_; }
    const std::string& GetFeature() const { return feature_; }

protected:
    CTarget(std::int32_t kind, const std::string& feature, const std::string& text, CDXDAccess* access,
            CCstDMM* model);

    virtual void Parse();
    virtual void ParseSetOperator();
    virtual void StripKindPrefix();
    virtual void ParseNegation();
    virtual void EvaluateWithNegation(OptionList& list);
    // The raw list, without set operator or negation.
    virtual bool EvaluateOptions(OptionList& list) = 0;

    std::unique_ptr<CTarget> CreateChild(const std::string& feature, const std::string& text) const
    {
        return Create(feature, text, access_, model_);
    }

    std::string text_;
    std::int32_t kind_;
    std::string feature_;
    CCstDMM* model_;
    CDXDAccess* access_;
    std::int32_t setOperator_ = kSetUnion;
    bool negated_ = false;
};

// A literal option list: ".A4", ".LIST(A4,A3)", ".DEFAULT" and the other
// tokens; kind 6 for ":".
class CTarget_Option : public CTarget {
public:
    CTarget_Option(std::int32_t kind, const std::string& feature, const std::string& text, CDXDAccess* access,
                   CCstDMM* model)
        : CTarget(kind, feature, text, access, model)
    {
    }
    bool IsMember(const std::string& option) override;

protected:
    bool EvaluateOptions(OptionList& list) override;
    virtual void Resolve(const std::string& token, OptionList& list);
};

// "&": tests the value the feature had before the change under check.
class CTarget_PreOption : public CTarget_Option {
public:
    using CTarget_Option::CTarget_Option;
    bool IsMember(const std::string& option) override;
};

// "$": a length test on a text setting; it has no members.
class CTarget_String : public CTarget {
public:
    CTarget_String(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* model)
        : CTarget(kTargetString, feature, text, access, model)
    {
    }
    bool MatchesString(const std::u16string& value) override;
    bool IsMember(const std::string&) override { return false; }

protected:
    bool EvaluateOptions(OptionList&) override { return true; }
    virtual std::int32_t GetOperator() const;
    virtual void ParseLimit();

private:
    std::int32_t operator_ = 5;
    std::int32_t limit_ = 0;
};

// "#": a numeric comparison of the option's value.
class CTarget_Value : public CTarget {
public:
    CTarget_Value(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* model)
        : CTarget(kTargetValue, feature, text, access, model)
    {
    }
    bool IsMember(const std::string& option) override;

protected:
    bool EvaluateOptions(OptionList&) override { return true; }
    virtual std::int32_t GetOperator() const;
    virtual void ParseLimits();
    virtual void ParseTwoNumbers(double& first, double& second) const;

private:
    double low_ = 0;
    double high_ = 0;
    std::int32_t operator_ = 5;
};

// "^": compares the two "PaperDimension" values of a paper size, shorter
// and longer side, in the model's units (micrometres).
class CTarget_PairValue : public CTarget {
public:
    CTarget_PairValue(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* model)
        : CTarget(kTargetPairValue, feature, text, access, model)
    {
    }
    bool IsMember(const std::string& option) override;

protected:
    bool EvaluateOptions(OptionList& list) override;  // the matching paper sizes
    virtual void ParseLimits();
    virtual std::int32_t GetOperator() const;
    virtual void ParseOneNumber(double& value) const;
    virtual void ParseTwoNumbers(double& first, double& second) const;
    virtual void ParseFourNumbers(double& a, double& b, double& c, double& d) const;

private:
    // Whether the option's dimensions pass the comparison (no negation);
    // false when they cannot be read.
    bool Compare(const std::string& option, bool& readable);

    double shortLow_ = 0;
    double longLow_ = 0;
    double shortHigh_ = 0;
    double longHigh_ = 0;
    std::int32_t operator_ = 13;
};

// "@NAME": the option list of a "*ConstraintMacro:" or "*Macro:" entry,
// chosen by its "*Switch:" and "*Case:" entries.
class CTarget_Macro : public CTarget {
public:
    CTarget_Macro(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* model)
        : CTarget(kTargetOption, feature, text, access, model)
    {
    }
    bool IsMember(const std::string& option) override;
    bool GetSwitch(std::string& feature, std::string& value) override;
    // The macro's list, without its own set operator or negation.
    virtual bool EvaluateList(OptionList& list);

protected:
    bool EvaluateOptions(OptionList& list) override;  // the return target's list
    virtual bool Expand(DxdNodeHandle& entry);
    virtual bool EvaluateSwitch(const DxdNodeHandle& entry, DxdNodeHandle& returnEntry);
    virtual bool FindCase(const DxdNodeHandle& switchEntry, DxdNodeHandle& caseEntry);
    virtual bool ResolveSwitchValue(const DxdNodeHandle& switchEntry, std::string& feature, std::string& value);

private:
    // Expand and EvaluateSwitch: the value of the "*Return:" that applies.
    bool FindReturnText(std::string& text);
};

// Set operations over operand targets: "+" union, "-" difference, "*"
// intersection (binding tighter), parentheses grouping.
class CTarget_Logic : public CTarget {
public:
    CTarget_Logic(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* model)
        : CTarget(kTargetOption, feature, text, access, model)
    {
    }
    bool IsMember(const std::string& option) override;
    bool GetSwitch(std::string& feature, std::string& value) override;

protected:
    void ParseNegation() override;
    bool EvaluateOptions(OptionList& list) override;
    virtual void SplitOperands(std::vector<std::unique_ptr<CTarget>>& operands);
};

// Evaluates an "@" macro of the description for the feature against the
// manager's current settings and appends its options; false, with the list
// as given, when the text is no macro or the evaluation fails.
bool EvaluateCstExpression(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                           const std::string& text, const std::string& feature, std::vector<std::string>& options);

}  // namespace Kvpf
