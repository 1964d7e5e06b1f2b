/*
 * Loads the normal and forced constraint arrays of a device description and answers questions
 * about them by trying options in a what-if model. Two lists own the arrays, and indexes by
 * feature point into them, so a check of one feature visits only the arrays that matter to it. A
 * check writes an option to the shared model, runs the arrays and puts the earlier value back;
 * resolving a selection repeats this recursively and leaves accepted values in the model until the
 * end. Initialization must come before any query, and several queries finish by emptying the
 * tentative layer, including values set before the call.
 */
#include "csthandler.h"

#include <algorithm>

#include "constraintaction.h"
#include "target.h"

namespace Kvpf {

std::unique_ptr<CCstHandler> CCstHandler::Create(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager)
{
    if (!description) return nullptr;
    auto handler = std::make_unique<CCstHandler>(description);
    handler->Initialize(manager);
    return handler;
}

CCstHandler::CCstHandler(CDeviceDescription_PlugIn* description) : description_(description) {}

CCstHandler::~CCstHandler()
{
    // The lines hold the access and the model: they go first.
    normalArrays_.clear();
    forcedArrays_.clear();
}

// The constructor leaves the access and the model null, so this must run before any other call.
// Both are created ahead of the loading because every array is handed their raw pointers.
void CCstHandler::Initialize(IDeviceModelMgr* manager)
{
    access_ = std::make_unique<CDXDAccess>(description_);
    model_ = std::make_unique<CCstDMM>(manager);
    LoadConstraintsArray();
    LoadForcedConstraintsArray();
}

void CCstHandler::LoadArrays(const char* key, std::vector<std::unique_ptr<CConstraintsArray>>& arrays,
                             ArrayIndex& index, ArrayIndex& wholeIndex)
{
    // Every entry in order; arrays need not have distinct names.
    std::vector<DxdNodeHandle> entries;
    description_->FindNode(nullptr, key, entries);
    for (const DxdNodeHandle& entry : entries) {
        arrays.push_back(CConstraintsArray::Create(access_.get(), model_.get(), entry));
        // The indexes keep this raw pointer. It stays valid while the list grows, because only the
        // owning pointers move, not the arrays.
        CConstraintsArray* array = arrays.back().get();
        for (const auto& line : array->GetLines()) {
            std::vector<CConstraintsArray*>& listed = index[line->GetFeature()];
            // Arrays are handled one after another, so a repeat can only be the last entry: an
            // array with three lines for one feature is listed once, and comparing with back() is
            // enough.
            if ((listed.empty() || listed.back() != array) && array->CanFireFor(line->GetFeature()))
                listed.push_back(array);
            std::vector<CConstraintsArray*>& whole = wholeIndex[line->GetFeature()];
            if (line->GetTargetKind() == kTargetNone && (whole.empty() || whole.back() != array))
                whole.push_back(array);
        }
    }
}

void CCstHandler::LoadConstraintsArray()
{
    LoadArrays("*ConstraintsArray:", normalArrays_, normalIndex_, normalWholeIndex_);
}

void CCstHandler::LoadForcedConstraintsArray()
{
    LoadArrays("*ForcedConstraintsArray:", forcedArrays_, forcedIndex_, forcedWholeIndex_);
}

// The model object stays the same, so the arrays' pointers to it still hold. The cached feature
// codes are not touched: GetFeatureConstraint answers from the earlier manager until
// RefreshConstrainedFeatures runs.
void CCstHandler::SetDeviceModelMgr(IDeviceModelMgr* manager) { model_->SetDeviceModelMgr(manager); }

bool CCstHandler::IsSelectableAction(std::int32_t code)
{
    return code != kCstActionNotAllowed && code != kCstActionDimOut && code != kCstActionHide;
}

// A range test: it relies on the change codes being numbered without a gap from silent change to
// selection, so a code inserted between them counts as a change too.
bool CCstHandler::IsChangeAction(std::int32_t code)
{
    return code >= kCstActionSilentChange && code <= kCstActionSelection;
}

// The return value is true whatever the arrays find; the verdict is in the result, which stays
// untouched when no array is indexed for the feature.
bool CCstHandler::CheckFeatureOption(const std::string& feature, const std::string& option, CWhyCstInfo& result,
                                     bool forced, bool clear)
{
    std::string previous;
    if (FAILED(model_->GetOption(feature, previous))) previous.clear();
    // The option is in place before the arrays run, so conditions that read this feature see it as
    // already selected.
    model_->SetOption(feature, option);
    const ArrayIndex& index = forced ? forcedIndex_ : normalIndex_;
    auto found = index.find(feature);
    if (found != index.end())
        for (CConstraintsArray* array : found->second) array->Check(feature, option, result);
    model_->SetOption(feature, previous);
    if (clear) model_->ResetAll();
    return true;
}

// Forced arrays take precedence: the normal ones are asked only when the forced ones leave no
// action in the result.
bool CCstHandler::CheckSelection(const std::string& feature, const std::string& option, CWhyCstInfo& result,
                                 bool clear)
{
    CheckFeatureOption(feature, option, result, true, clear);
    if (result.GetAction() != kCstActionNone) return true;
    return CheckFeatureOption(feature, option, result, false, clear);
}

bool CCstHandler::EvaluateSwitchMap(const std::string& feature, const std::string& option, CWhyCstInfo& result)
{
    CMacroSwitchMap map;
    model_->SetSwitchMap(&map);
    CheckFeatureOption(feature, option, result, true, true);
    CheckFeatureOption(feature, option, result, false, true);
    // The map lives on this stack frame and the model holds a plain pointer to it, so it must be
    // detached before returning.
    model_->SetSwitchMap(nullptr);
    return true;
}

bool CCstHandler::ResolveRecursive(const std::string& feature, const std::string& option, bool forced, int depth)
{
    // Depths 0 to 19 are resolved; a chain that reaches depth 20 fails as a whole.
    if (depth >= kMaxResolveDepth) return false;
    std::string current;
    if (FAILED(model_->GetOption(feature, current))) current.clear();
    // Ends cycles: if A requires B and B requires A, A is already in the model when the chain
    // returns to it. The selection itself, at depth 0, is checked even when it equals the current
    // value, since it may still require changes.
    if (depth > 0 && current == option) return true;
    CWhyCstInfo why;
    CheckFeatureOption(feature, option, why, forced, false);
    const std::int32_t code = why.GetAction();
    if (!IsSelectableAction(code)) return false;
    // Set before the required changes are followed, so that they are checked against this choice.
    // A refusal further down does not take it back; ApplySolutions clears the model at its end.
    model_->SetOption(feature, option);
    if (IsChangeAction(code)) {
        for (const CstEntry& solution : why.GetSolutions())
            if (!ResolveRecursive(solution.feature, solution.option, forced, depth + 1)) return false;
    }
    return true;
}

bool CCstHandler::ApplySolutions(const std::string& feature, const std::string& option,
                                 CFinalSolutionsInfo& solutions)
{
    model_->ResetAll();
    bool result = ResolveRecursive(feature, option, false, 0);
    if (result) {
        for (const auto& [tentativeFeature, value] : model_->GetTentativeValues())
            solutions.AddSolution(tentativeFeature, value);
        result = solutions.ContainsSolution(feature, option);
    }
    if (result) {
        // The selected feature reads its committed value again until its own entry among the
        // solutions is resolved below.
        model_->ResetOption(feature);
        const CstEntryList entries = solutions.GetItems();
        // Second pass, over the forced arrays. Starting each entry at depth 0 gets it checked
        // although the model may already hold that option. A refused entry does not end the pass;
        // what counts is whether the selection is still among the solutions afterwards.
        for (const CstEntry& entry : entries) ResolveRecursive(entry.feature, entry.option, true, 0);
        for (const auto& [tentativeFeature, value] : model_->GetTentativeValues())
            solutions.AddSolution(tentativeFeature, value);
        result = solutions.ContainsSolution(feature, option);
    }
    model_->ResetAll();
    return result;
}

bool CCstHandler::CollectConstrainedFeatures(CCstFeaturesInfo& features)
{
    for (const auto& array : normalArrays_) array->CollectConstrainedFeatures(features);
    // Collected apart from the normal ones, so that Merge can weigh the two sets against each
    // other.
    CCstFeaturesInfo forced;
    for (const auto& array : forcedArrays_) array->CollectConstrainedFeatures(forced);
    features.Merge(forced);
    return true;
}

bool CCstHandler::CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options)
{
    for (const auto& array : normalArrays_) array->CollectConstrainedOptions(feature, options);
    CCstOptionsInfo forced;
    for (const auto& array : forcedArrays_) array->CollectConstrainedOptions(feature, forced);
    options.Merge(forced);
    return true;
}

bool CCstHandler::RefreshConstrainedFeatures()
{
    // Collecting adds to what is there, so old findings have to go first.
    cachedFeatures_.Clear();
    return CollectConstrainedFeatures(cachedFeatures_);
}

std::int32_t CCstHandler::GetFeatureConstraint(const std::string& feature)
{
    for (const auto& item : cachedFeatures_.GetItems())
        if (item.feature == feature) return item.code;
    // Also the answer before the first refresh, when the cache is empty.
    return kCstActionNone;
}

std::int32_t CCstHandler::EvaluateFeatureConstraint(const std::string& feature)
{
    // As CollectConstrainedFeatures with the forced arrays merged over the
    // normal ones, for the one feature: only its arrays are read.
    const auto codeOf = [&](const ArrayIndex& index, std::int32_t& code) {
        bool found = false;
        const auto arrays = index.find(feature);
        if (arrays == index.end()) return false;
        for (CConstraintsArray* array : arrays->second) {
            std::int32_t own = kCstActionNone;
            if (!array->ConstrainsFeature(feature, own)) continue;
            // Within one set of arrays the highest code wins.
            code = found ? std::max(code, own) : own;
            found = true;
        }
        return found;
    };
    std::int32_t normal = kCstActionNone;
    std::int32_t forced = kCstActionNone;
    const bool normalFound = codeOf(normalWholeIndex_, normal);
    if (!codeOf(forcedWholeIndex_, forced)) return normal;
    // A forced code below "not allowed" does not lift a normal one at or
    // above it (CCstFeaturesInfo::Merge).
    return normalFound && forced < kCstActionNotAllowed && normal >= kCstActionNotAllowed ? normal : forced;
}

bool CCstHandler::ExplainFeatureConstraint(const std::string& feature, CWhyCstInfo& result)
{
    bool explained = false;
    for (const auto* arrays : {&normalArrays_, &forcedArrays_})
        for (const auto& array : *arrays) explained = array->ExplainFeatureConstraint(feature, result) || explained;
    // The call stands left of the "or" above, so every array adds its explanation even after one
    // has succeeded.
    return explained;
}

bool CCstHandler::ExplainSelectionByArray(const std::string& feature, const std::string& option,
                                          std::vector<CWhyCstInfo>& arrays)
{
    // As EvaluateSwitchMap, each array into a record of its own.
    CMacroSwitchMap map;
    model_->SetSwitchMap(&map);
    std::string previous;
    if (FAILED(model_->GetOption(feature, previous))) previous.clear();
    model_->SetOption(feature, option);
    for (const ArrayIndex* index : {&forcedIndex_, &normalIndex_}) {
        const auto found = index->find(feature);
        if (found == index->end()) continue;
        for (CConstraintsArray* array : found->second) {
            CWhyCstInfo why;
            array->Check(feature, option, why);
            // Arrays that neither act nor propose a change are left out; the others follow with
            // the forced ones first.
            if (why.GetAction() != kCstActionNone || !why.GetSolutions().empty()) arrays.push_back(why);
        }
    }
    model_->SetOption(feature, previous);
    model_->ResetAll();
    model_->SetSwitchMap(nullptr);
    return true;
}

bool CCstHandler::EvaluateMacro(const std::string& macro, const std::string& feature, std::list<std::string>& options)
{
    auto target = CTarget::Create(feature, macro, access_.get(), model_.get());
    auto* evaluated = dynamic_cast<CTarget_Macro*>(target.get());
    OptionList list;
    // Text that does not yield a macro target, or a macro that cannot be evaluated, leaves the
    // caller's options unchanged. On success the values are appended, not substituted.
    if (!evaluated || !evaluated->EvaluateList(list)) return false;
    options.insert(options.end(), list.begin(), list.end());
    return true;
}

std::unique_ptr<CConstraintAction> CCstHandler::CreateActionFor(const std::string& feature,
                                                                const std::string& option, CWhyCstInfo& result)
{
    CheckSelectionFlagged(feature, option, result);
    return CConstraintAction::Create(result.GetAction());
}

}  // namespace Kvpf
