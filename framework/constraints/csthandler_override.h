// The decorator base of the constraint handlers that pages and dialogs put
// over the data manager's handler to change one or two of its operations for
// their own controls. Every operation is forwarded to the wrapped handler,
// found through GetWrappedHandler so that a subclass can redirect them all at
// once; a subclass overrides only what it changes. Two operations are this
// class's own: the resolution runs the customization-lock check over the
// wrapped handler, and CreateActionFor checks the selection through this
// object, so an overridden check decides the action.
//
// Error style: as ICstHandler (Booleans). The wrapped handler is not owned;
// without one every forwarded question answers false (nothing constrained,
// nothing checked) and GetDataModel gives null.
#pragma once

#include "icsthandler.h"

namespace Kvpf {

class CCstHandler_Override : public ICstHandler {
public:
    explicit CCstHandler_Override(ICstHandler* wrapped) : wrapped_(wrapped) {}
    CCstHandler_Override(const CCstHandler_Override&) = delete;
    CCstHandler_Override& operator=(const CCstHandler_Override&) = delete;
    ~CCstHandler_Override() override = default;

    bool CollectConstrainedFeatures(CCstFeaturesInfo& features) override;
    bool CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options) override;
    bool CheckSelection(const std::string& feature, const std::string& option, CWhyCstInfo& result,
                        bool clear) override;
    bool EvaluateSwitchMap(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override
    {
        return CheckSelection(feature, option, result, true);
    }
    // The wrapped handler's resolution with the customization-lock check.
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;
    bool RefreshConstrainedFeatures() override;
    std::int32_t GetFeatureConstraint(const std::string& feature) override;
    bool ExplainFeatureConstraint(const std::string& feature, CWhyCstInfo& result) override
    {
        ICstHandler* target = GetWrappedHandler();
        return target != nullptr && target->ExplainFeatureConstraint(feature, result);
    }
    bool ExplainSelectionByArray(const std::string& feature, const std::string& option,
                                 std::vector<CWhyCstInfo>& arrays) override
    {
        ICstHandler* target = GetWrappedHandler();
        return target != nullptr && target->ExplainSelectionByArray(feature, option, arrays);
    }
    bool EvaluateMacro(const std::string& macro, const std::string& feature, std::list<std::string>& options) override;
    // CheckSelectionFlagged of this object, then the action for its code.
    std::unique_ptr<CConstraintAction> CreateActionFor(const std::string& feature, const std::string& option,
                                                       CWhyCstInfo& result) override;
    // The stored wrapped handler's model, never redirected.
    CCstDMM* GetDataModel() override;
    bool IsSelectableAction(std::int32_t code) override;

    virtual ICstHandler* GetWrappedHandler() { return wrapped_; }

private:
    ICstHandler* wrapped_;
};

}  // namespace Kvpf
