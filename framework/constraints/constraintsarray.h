// The lines of one "*ConstraintsArray:" or "*ForcedConstraintsArray:" entry.
// An array holds for one of its lines when every other line that is a
// condition holds for the current (tentative) settings; a line fires for a
// proposed selection when it speaks of the selected option, has an action
// and its array holds for it.
//
// Error style: Booleans; loading throws std::length_error only when the line
// list cannot grow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "constraint.h"

namespace Kvpf {

class CConstraintsArray {
public:
    static std::unique_ptr<CConstraintsArray> Create(CDXDAccess* access, CCstDMM* model, const DxdNodeHandle& entry);

    CConstraintsArray(CDXDAccess* access, CCstDMM* model) : access_(access), model_(model) {}
    CConstraintsArray(const CConstraintsArray&) = delete;
    CConstraintsArray& operator=(const CConstraintsArray&) = delete;
    virtual ~CConstraintsArray() = default;

    // Whole-feature codes of the lines without a target whose array holds.
    virtual bool CollectConstrainedFeatures(CCstFeaturesInfo& features);
    // The same for one feature: the highest code of its lines without a
    // target whose array holds; false when none holds.
    bool ConstrainsFeature(const std::string& feature, std::int32_t& code);
    // Records each of the feature's lines without a target whose array
    // holds, with the other lines as causes; true when one did.
    bool ExplainFeatureConstraint(const std::string& feature, CWhyCstInfo& result);
    virtual bool CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options);
    // Records every line that fires for the selection (already set in the
    // what-if model) with the other lines as causes.
    virtual bool Check(const std::string& feature, const std::string& option, CWhyCstInfo& result);
    // Reads every "*Constraint:" child; lines of fewer than three fields are
    // left out.
    virtual bool Load(const DxdNodeHandle& entry);
    virtual bool IsActive(const CConstraint& line);
    virtual bool RecordSwitchValues(CWhyCstInfo& result);

    const std::vector<std::unique_ptr<CConstraint>>& GetLines() const { return lines_; }
    // Whether a line of the feature can fire (has an action and a target
    // that a selection meets); arrays without one never fire for it.
    bool CanFireFor(const std::string& feature) const;

private:
    CDXDAccess* access_;
    CCstDMM* model_;
    std::vector<std::unique_ptr<CConstraint>> lines_;
};

}  // namespace Kvpf
