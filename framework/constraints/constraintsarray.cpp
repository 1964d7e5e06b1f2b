/*
 * Evaluates the lines of one entry against the settings in the what-if model. Each line in turn is
 * the one under test while the others serve as its conditions, a check that IsActive makes for
 * nearly all of the queries. The lines are loaded once and then only read, but the answers follow
 * the model's tentative values, so the same query can give another result after a setting changes.
 */
#include "constraintsarray.h"

#include <algorithm>
#include <stdexcept>

#include "cstdmm.h"

namespace Kvpf {

namespace {

// Lines without a target and option-only lines are no conditions, so they can never stop another
// line from firing.
bool IsCondition(const CConstraint& line)
{
    return line.GetTargetKind() != kTargetNone && line.GetTargetKind() != kTargetOptionOnly;
}

}  // namespace

// The result of Load is not looked at: without a description the caller gets an array with no
// lines, not a null pointer.
std::unique_ptr<CConstraintsArray> CConstraintsArray::Create(CDXDAccess* access, CCstDMM* model,
                                                             const DxdNodeHandle& entry)
{
    auto array = std::make_unique<CConstraintsArray>(access, model);
    array->Load(entry);
    return array;
}

// Lines are appended without clearing the list, so a second call on the same array would add them
// again.
bool CConstraintsArray::Load(const DxdNodeHandle& entry)
{
    if (!access_ || !access_->GetDescription()) return false;
    // Every child line in order, repeated texts included.
    std::vector<DxdNodeHandle> nodes;
    access_->GetDescription()->FindNode(&entry, "*Constraint:", nodes);
    for (const DxdNodeHandle& node : nodes) {
        auto line = std::make_unique<CConstraint>(access_, model_);
        if (!line->Load(node)) continue;
        if (lines_.size() >= lines_.max_size()) throw std::length_error("list<T> too long");
        lines_.push_back(std::move(line));
    }
    return true;
}

// With lines A, B and C, testing A asks whether B and C hold; A itself is not evaluated. A line
// with no other conditions beside it is active at once.
bool CConstraintsArray::IsActive(const CConstraint& line)
{
    for (const auto& other : lines_) {
        // The line is recognised by address, not by text, so a repeated copy of it still counts as
        // another condition.
        if (other.get() == &line || !IsCondition(*other)) continue;
        const std::string& feature = other->GetFeature();
        bool holds;
        if (other->GetTargetKind() == kTargetString) {
            std::u16string value;
            if (FAILED(model_->GetOptionW(feature, value))) {
                // A feature that exists but cannot be read gives no proof that the condition
                // holds, so the array is inactive; an unknown feature is passed over.
                if (model_->IsKnownFeature(feature)) return false;
                continue;
            }
            holds = other->MatchesString(feature, value);
        } else {
            std::string value;
            if (FAILED(model_->GetOption(feature, value))) {
                // A condition on a feature this model does not have is left out.
                if (model_->IsKnownFeature(feature)) return false;
                continue;
            }
            holds = other->IsConstrainedOption(feature, value);
        }
        if (!holds) return false;
    }
    return true;
}

// The return value is true whether or not a line fired; what was found is in `result`.
bool CConstraintsArray::Check(const std::string& feature, const std::string& option, CWhyCstInfo& result)
{
    CMacroSwitchMap* map = model_->GetSwitchMap();
    for (const auto& line : lines_) {
        // Cleared for every line, so that entries left from an earlier one are not recorded for
        // the next.
        if (map) map->Clear();
        // IsActive comes last because it walks all the other lines and reads the model for them.
        if (line->GetAction() == kCstActionNone || !line->IsConstrainedOption(feature, option) || !IsActive(*line))
            continue;
        for (const auto& other : lines_)
            if (other != line && IsCondition(*other)) other->AddCurrentAsCause(result);
        line->AddToWhy(result);
        if (map) RecordSwitchValues(result);
    }
    return true;
}

bool CConstraintsArray::RecordSwitchValues(CWhyCstInfo& result)
{
    // This filter is wider than IsCondition: lines without a target take part here as well.
    for (const auto& line : lines_)
        if (line->GetTargetKind() != kTargetOptionOnly) line->AddSwitchValues(result);
    return true;
}

bool CConstraintsArray::CollectConstrainedFeatures(CCstFeaturesInfo& features)
{
    for (const auto& line : lines_)
        if (line->GetTargetKind() == kTargetNone && IsActive(*line))
            features.AddFeature(line->GetFeature(), line->GetAction());
    return true;
}

// `code` is written only when a line is found, and its incoming value is ignored. Active lines
// with codes 2, 5 and 3 leave it at 2, then 5, then 5.
bool CConstraintsArray::ConstrainsFeature(const std::string& feature, std::int32_t& code)
{
    bool found = false;
    for (const auto& line : lines_)
        if (line->GetTargetKind() == kTargetNone && line->GetFeature() == feature && IsActive(*line)) {
            code = found ? std::max(code, line->GetAction()) : line->GetAction();
            found = true;
        }
    return found;
}

bool CConstraintsArray::ExplainFeatureConstraint(const std::string& feature, CWhyCstInfo& result)
{
    bool explained = false;
    for (const auto& line : lines_) {
        // Lines with code 0 are skipped here but not in ConstrainsFeature, which can therefore
        // return true for a feature that this method does not explain.
        if (line->GetTargetKind() != kTargetNone || line->GetAction() == kCstActionNone ||
            line->GetFeature() != feature || !IsActive(*line))
            continue;
        for (const auto& other : lines_)
            if (other != line && IsCondition(*other)) other->AddCurrentAsCause(result);
        line->AddToWhy(result);
        explained = true;
    }
    return explained;
}

bool CConstraintsArray::CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options)
{
    for (const auto& line : lines_) {
        if (line->GetAction() == kCstActionNone || !IsCondition(*line) || line->GetFeature() != feature) continue;
        if (IsActive(*line)) line->CollectOptions(options);
    }
    return true;
}

// Looks only at the loaded lines, not at the settings, so true means that a line may fire, not
// that it does. Option-only lines count here although they are no conditions.
bool CConstraintsArray::CanFireFor(const std::string& feature) const
{
    for (const auto& line : lines_)
        if (line->GetAction() != kCstActionNone && line->GetTargetKind() != kTargetNone &&
            line->GetFeature() == feature)
            return true;
    return false;
}

}  // namespace Kvpf
