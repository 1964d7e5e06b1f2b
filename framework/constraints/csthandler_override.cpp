/*
 * Passes each question on to the handler that GetWrappedHandler returns, asked for again on every
 * call, so a subclass that overrides that one method redirects them together. A null target yields
 * a fixed answer in place of a call. Resolution takes a detour through ResolveAndCheckLocks, and
 * CreateActionFor goes through this object's own check before it builds an action.
 */
#include "csthandler_override.h"

#include "constraintaction.h"
#include "cstlockcheck.h"

namespace Kvpf {

bool CCstHandler_Override::CollectConstrainedFeatures(CCstFeaturesInfo& features)
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr && target->CollectConstrainedFeatures(features);
}

bool CCstHandler_Override::CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options)
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr && target->CollectConstrainedOptions(feature, options);
}

bool CCstHandler_Override::CheckSelection(const std::string& feature, const std::string& option,
                                          CWhyCstInfo& result, bool clear)
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr && target->CheckSelection(feature, option, result, clear);
}

bool CCstHandler_Override::EvaluateSwitchMap(const std::string& feature, const std::string& option,
                                             CWhyCstInfo& result)
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr && target->EvaluateSwitchMap(feature, option, result);
}

// The target is handed to the lock check, not this object: ResolveAndCheckLocks calls
// ApplySolutions on the handler it gets, so passing *this would recurse without end. It follows
// that the lock check asks the target's CheckSelection, and a subclass's overridden check has no
// say in it.
bool CCstHandler_Override::ApplySolutions(const std::string& feature, const std::string& option,
                                          CFinalSolutionsInfo& solutions)
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr && ResolveAndCheckLocks(*target, feature, option, solutions);
}

bool CCstHandler_Override::RefreshConstrainedFeatures()
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr && target->RefreshConstrainedFeatures();
}

std::int32_t CCstHandler_Override::GetFeatureConstraint(const std::string& feature)
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr ? target->GetFeatureConstraint(feature) : kCstActionNone;
}

bool CCstHandler_Override::EvaluateMacro(const std::string& macro, const std::string& feature,
                                         std::list<std::string>& options)
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr && target->EvaluateMacro(macro, feature, options);
}

std::unique_ptr<CConstraintAction> CCstHandler_Override::CreateActionFor(const std::string& feature,
                                                                         const std::string& option,
                                                                         CWhyCstInfo& result)
{
    // The Boolean is dropped because the action is chosen from the code left in `result`; without
    // a target, that is whatever code the caller's record already held.
    CheckSelectionFlagged(feature, option, result);
    return CConstraintAction::Create(result.GetAction());
}

// Reads `wrapped_` directly, so a subclass that redirects GetWrappedHandler still gets the model
// of the handler given at construction.
CCstDMM* CCstHandler_Override::GetDataModel() { return wrapped_ != nullptr ? wrapped_->GetDataModel() : nullptr; }

bool CCstHandler_Override::IsSelectableAction(std::int32_t code)
{
    ICstHandler* target = GetWrappedHandler();
    return target != nullptr && target->IsSelectableAction(code);
}

}  // namespace Kvpf
