// One constraint line of the device description, "(feature.target, ACTION,
// solutions, message)", parsed: the feature it speaks of with its target,
// the action code, the solutions it asks for and the message name. Every
// value a line reads comes from the what-if model.
//
// Error style: Booleans. Parsing never throws: an unknown action keyword
// gives code 0 (a pure condition), unreadable "DEFAULT" or "CURRENT"
// solutions are left out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cstrecords.h"
#include "dxd/dxdaccess.h"
#include "target.h"

namespace Kvpf {

class CCstDMM;

class CConstraint {
public:
    CConstraint(CDXDAccess* access, CCstDMM* model) : model_(model), access_(access) {}
    CConstraint(const CConstraint&) = delete;
    CConstraint& operator=(const CConstraint&) = delete;
    virtual ~CConstraint() = default;

    virtual std::int32_t GetAction() const { return action_; }
    virtual std::int32_t GetTargetKind() const { return kind_; }
    virtual const std::string& GetFeature() const { return feature_; }
    // The length test of a "$" line on the feature's text.
    virtual bool MatchesString(const std::string& feature, const std::u16string& value);
    virtual bool IsConstrainedOption(const std::string& feature, const std::string& option);
    // Adds the target's options with the line's code and message.
    virtual bool CollectOptions(CCstOptionsInfo& options);
    // Records the feature's tentative value as a cause.
    virtual bool AddCurrentAsCause(CWhyCstInfo& result);
    // Records the line's code, message and solutions.
    virtual bool AddToWhy(CWhyCstInfo& result);
    virtual bool AddSwitchValues(CWhyCstInfo& result);
    virtual bool Load(const DxdNodeHandle& entry);

    // Fills every field from a line's text. False, with nothing kept, for a
    // value of fewer than three fields.
    bool Parse(const std::string& value);
    // The four fields; a missing fourth one is empty. Returns the number of
    // fields found.
    static int SplitFields(const std::string& value, std::string fields[4]);
    bool ParseAction(const std::string& keyword);
    bool AddSolution(const std::string& item);

    const std::vector<std::pair<std::string, std::string>>& GetSolutionPairs() const { return solutions_; }
    const std::string& GetMessageName() const { return messageName_; }
    bool IsNotSameAsPaperSize() const { return notSameAsPaperSize_; }
    const CTarget* GetTarget() const { return target_.get(); }

private:
    CCstDMM* model_;
    CDXDAccess* access_;
    std::int32_t action_ = kCstActionNone;
    std::int32_t kind_ = kTargetNone;
    std::string feature_;
    std::unique_ptr<CTarget> target_;
    std::vector<std::pair<std::string, std::string>> solutions_;
    std::string messageName_;
    bool notSameAsPaperSize_ = false;
};

}  // namespace Kvpf
