// The constraint engine of one device model. It loads every constraint array
// of the device description once and answers, over its what-if model, which
// features and options are constrained now, what a selection would meet and
// which further changes a selection requires. It never changes the
// device-model manager.
//
// Error style: Booleans, as ICstHandler; Create gives null when the
// description cannot be read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "constraintsarray.h"
#include "cstdmm.h"
#include "icsthandler.h"

namespace Kvpf {

class CCstHandler : public ICstHandler {
public:
    static std::unique_ptr<CCstHandler> Create(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager);

    // A chain of required changes may be at most this many levels deep.
    static constexpr int kMaxResolveDepth = 20;

    explicit CCstHandler(CDeviceDescription_PlugIn* description);
    ~CCstHandler() override;

    bool CollectConstrainedFeatures(CCstFeaturesInfo& features) override;
    bool CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options) override;
    bool CheckSelection(const std::string& feature, const std::string& option, CWhyCstInfo& result,
                        bool clear) override;
    bool EvaluateSwitchMap(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;
    bool RefreshConstrainedFeatures() override;
    std::int32_t GetFeatureConstraint(const std::string& feature) override;
    std::int32_t EvaluateFeatureConstraint(const std::string& feature) override;
    bool ExplainFeatureConstraint(const std::string& feature, CWhyCstInfo& result) override;
    bool ExplainSelectionByArray(const std::string& feature, const std::string& option,
                                 std::vector<CWhyCstInfo>& arrays) override;
    bool EvaluateMacro(const std::string& macro, const std::string& feature, std::list<std::string>& options) override;
    std::unique_ptr<CConstraintAction> CreateActionFor(const std::string& feature, const std::string& option,
                                                       CWhyCstInfo& result) override;
    CCstDMM* GetDataModel() override { return model_.get(); }
    bool IsSelectableAction(std::int32_t code) override;

    virtual void SetDeviceModelMgr(IDeviceModelMgr* manager);
    // One check over the forced or the normal arrays.
    virtual bool CheckFeatureOption(const std::string& feature, const std::string& option, CWhyCstInfo& result,
                                    bool forced, bool clear);
    virtual void Initialize(IDeviceModelMgr* manager);
    virtual void LoadConstraintsArray();
    virtual void LoadForcedConstraintsArray();
    virtual bool ResolveRecursive(const std::string& feature, const std::string& option, bool forced, int depth);
    virtual bool IsChangeAction(std::int32_t code);

    const std::vector<std::unique_ptr<CConstraintsArray>>& GetArrays(bool forced) const
    {
        return forced ? forcedArrays_ : normalArrays_;
    }

private:
    using ArrayIndex = std::unordered_map<std::string, std::vector<CConstraintsArray*>>;

    void LoadArrays(const char* key, std::vector<std::unique_ptr<CConstraintsArray>>& arrays, ArrayIndex& index,
                    ArrayIndex& wholeIndex);

    CDeviceDescription_PlugIn* description_;
    std::unique_ptr<CCstDMM> model_;
    std::unique_ptr<CDXDAccess> access_;
    std::vector<std::unique_ptr<CConstraintsArray>> normalArrays_;
    std::vector<std::unique_ptr<CConstraintsArray>> forcedArrays_;
    // The arrays with a line that can fire for a feature, in load order: a
    // check visits only these, since no other array records anything.
    ArrayIndex normalIndex_;
    ArrayIndex forcedIndex_;
    // The arrays with a line without a target of a feature, in load order:
    // the only ones that constrain the feature as a whole.
    ArrayIndex normalWholeIndex_;
    ArrayIndex forcedWholeIndex_;
    CCstFeaturesInfo cachedFeatures_;
};

}  // namespace Kvpf
