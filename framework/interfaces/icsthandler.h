// The constraint engine of one device model as the rest of the system sees
// it: which features and options are constrained now, what a selection
// would meet, which further changes it requires, and the action object that
// carries a change out. The data manager, the device-model manager, the
// pages and the print-time code hold this interface, never the engine.
//
// Error style: Booleans (true when the operation ran); codes are the
// constraint action codes of cstrecords.h. Nothing here changes the
// device-model manager: only the action objects commit.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "cstrecords.h"

namespace Kvpf {

class CConstraintAction;
class CCstDMM;

class ICstHandler {
public:
    virtual ~ICstHandler() = default;

    // Adds the whole-feature codes of the current settings to the record.
    virtual bool CollectConstrainedFeatures(CCstFeaturesInfo& features) = 0;
    // Adds the constrained options of the feature to the record.
    virtual bool CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options) = 0;
    // What setting the feature to the option would meet: the highest code,
    // the message, the causes and the solutions asked for. With clear set
    // the what-if layer is emptied afterwards.
    virtual bool CheckSelection(const std::string& feature, const std::string& option, CWhyCstInfo& result,
                                bool clear) = 0;
    // As a check over the forced and the normal lines alike, also recording
    // the macro switch values that the firing lines saw.
    virtual bool EvaluateSwitchMap(const std::string& feature, const std::string& option, CWhyCstInfo& result) = 0;
    // CheckSelection with the what-if layer emptied afterwards.
    virtual bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result)
    {
        return CheckSelection(feature, option, result, true);
    }
    // The resolution: every change that the selection requires, the
    // selection included; false (and nothing added) when it is refused.
    virtual bool ApplySolutions(const std::string& feature, const std::string& option,
                                CFinalSolutionsInfo& solutions) = 0;
    // Collects the whole-feature codes again into the handler's own record.
    virtual bool RefreshConstrainedFeatures() = 0;
    // The whole-feature code of the last refresh; 0 when the feature has none.
    virtual std::int32_t GetFeatureConstraint(const std::string& feature) = 0;
    // The whole-feature code the settings give the feature now, as a refresh
    // would record it, without recording anything; by default a refresh's.
    virtual std::int32_t EvaluateFeatureConstraint(const std::string& feature)
    {
        RefreshConstrainedFeatures();
        return GetFeatureConstraint(feature);
    }
    // Why the feature is constrained as a whole now: the code and message of
    // its lines whose arrays hold, with the other lines' settings as causes;
    // false when nothing constrains it (or the handler cannot tell).
    virtual bool ExplainFeatureConstraint(const std::string& /*feature*/, CWhyCstInfo& /*result*/) { return false; }
    // Why a selection asks what it asks, array by array: one record for
    // each array a line of which fires for the selection now, in the order
    // the arrays are checked (the forced ones first), with that array's
    // causes, solutions and the macro switch values its lines saw; false
    // when the handler cannot tell.
    virtual bool ExplainSelectionByArray(const std::string& /*feature*/, const std::string& /*option*/,
                                         std::vector<CWhyCstInfo>& /*arrays*/)
    {
        return false;
    }
    // Evaluates an "@" macro for the feature into its option list; false when
    // the text is no macro or the evaluation fails.
    virtual bool EvaluateMacro(const std::string& macro, const std::string& feature,
                               std::list<std::string>& options) = 0;
    // Checks the selection into the record and returns the action object
    // for its code.
    virtual std::unique_ptr<CConstraintAction> CreateActionFor(const std::string& feature, const std::string& option,
                                               CWhyCstInfo& result) = 0;
    virtual CCstDMM* GetDataModel() = 0;
    // False for the blocking codes 5, 8 and 9.
    virtual bool IsSelectableAction(std::int32_t code) = 0;
};

}  // namespace Kvpf
