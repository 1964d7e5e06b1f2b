// The world of a control in tests: the settings model in maps, a layout of
// nodes kept in maps (feature, type code, items, help topic, children), the
// feature and option display names, description strings, and a constraint
// engine that holds the whole-feature and per-option codes the test gives
// and applies every change it is asked for (recording it).
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"
#include "cstmessage.h"
#include "base/systemuiinfo.h"
#include "constraintaction.h"
#include "icsthandler.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"

namespace controlstest {

// The codes are plain maps that a test may change at any time; each query reads them afresh, so a
// later query sees the new code without any refresh step. Checks and solutions succeed without
// looking at their arguments.
class CodeCstHandler : public Kvpf::ICstHandler {
public:
    std::map<std::string, std::int32_t> featureCodes;
    std::map<std::string, std::map<std::string, std::int32_t>> optionCodes;

    bool CollectConstrainedFeatures(Kvpf::CCstFeaturesInfo& features) override
    {
        for (const auto& [feature, code] : featureCodes) features.AddFeature(feature, code);
        return true;
    }
    // A feature without codes adds nothing and still succeeds, so an empty result means
    // unconstrained, not failed.
    bool CollectConstrainedOptions(const std::string& feature, Kvpf::CCstOptionsInfo& options) override
    {
        auto found = optionCodes.find(feature);
        if (found != optionCodes.end())
            for (const auto& [option, code] : found->second) options.AddOption(option, code, "");
        return true;
    }
    bool CheckSelection(const std::string&, const std::string&, Kvpf::CWhyCstInfo&, bool) override { return true; }
    bool EvaluateSwitchMap(const std::string&, const std::string&, Kvpf::CWhyCstInfo&) override { return true; }
    bool ApplySolutions(const std::string&, const std::string&, Kvpf::CFinalSolutionsInfo&) override { return true; }
    bool RefreshConstrainedFeatures() override { return true; }
    std::int32_t GetFeatureConstraint(const std::string& feature) override
    {
        // Looked up with find, as operator[] would add the feature with code 0 and
        // CollectConstrainedFeatures would then report it. Here 0 is the answer for a feature
        // without a code.
        auto found = featureCodes.find(feature);
        return found == featureCodes.end() ? 0 : found->second;
    }
    // No macro is known here; a test that needs one overrides EvaluateMacro in its data manager.
    bool EvaluateMacro(const std::string&, const std::string&, std::list<std::string>&) override { return false; }
    std::unique_ptr<Kvpf::CConstraintAction> CreateActionFor(const std::string&, const std::string&,
                                                             Kvpf::CWhyCstInfo&) override
    {
        return nullptr;
    }
    Kvpf::CCstDMM* GetDataModel() override { return nullptr; }
    // Codes 5, 8 and 9 refuse a choice; every other value, 0 included, lets it through.
    bool IsSelectableAction(std::int32_t code) override { return code != 5 && code != 8 && code != 9; }
};

// Every argument has a default, which lets the layout map create empty nodes and lets tests write
// just the leading values, such as {"Staple", 9}. An item or title of 0 means the node has no such
// window.
struct LayoutNode {
    // The parameters share the members' names: inside the parentheses each name is the parameter,
    // so the strings are moved from the arguments and not from the members.
    LayoutNode(std::string feature = {}, int typeCode = 0, DWORD item = 0, DWORD title = 0, std::string helpTopic = {})
        : feature(std::move(feature)), typeCode(typeCode), item(item), title(title), helpTopic(std::move(helpTopic))
    {
    }
    std::string feature;
    int typeCode = 0;
    DWORD item = 0;
    DWORD title = 0;
    std::string helpTopic;
    std::vector<std::string> children;
};

// Answers the control's layout, string and constraint questions from maps a test fills in
// directly, while options and their values come from the settings model behind the base class. The
// lookups by node name use find, so asking about an unknown node does not create it.
class ControlsDataMgr : public testsupport::NamedMapDataMgr {
public:
    explicit ControlsDataMgr(testsupport::MapDeviceModelMgr* model) : NamedMapDataMgr(model) {}

    std::map<std::string, LayoutNode> layout;
    std::map<DWORD, std::u16string> strings;
    // The one engine behind both GetCstHandler and CollectSolutions, so a code set here is seen by
    // either route.
    CodeCstHandler constraints;
    // Every change made under the constraints: feature, option.
    std::vector<std::pair<std::string, std::string>> constrainedChanges;

    bool ChangeOptionWithConstraints(const std::string& feature, const std::string& option, Kvpf::ICstHandler*,
                                     Kvpf::CCstMessageCreator*) override
    {
        // Recorded before the value is set, so the list also holds a change that SetOptionA then
        // refuses. The handler and message creator passed in are not used.
        constrainedChanges.emplace_back(feature, option);
        return SetOptionA(feature, option) == S_OK;
    }
    bool ChangeOptionIntWithConstraints(const std::string& feature, std::int32_t value, Kvpf::ICstHandler* handler,
                                        Kvpf::CCstMessageCreator* creator) override
    {
        // An integer goes through the text form, so 12 is recorded and set as "12" in the same
        // list as other choices.
        return ChangeOptionWithConstraints(feature, std::to_string(value), handler, creator);
    }
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool) override
    {
        auto found = layout.find(name);
        if (found == layout.end()) return false;
        // Replaces what the caller's list held; for an unknown node the list is left as it was.
        names.assign(found->second.children.begin(), found->second.children.end());
        return true;
    }
    bool GetLayoutResource(const std::string& name, const std::string& attribute, std::u16string& library,
                           DWORD& id) override
    {
        auto found = layout.find(name);
        if (found == layout.end()) return false;
        // "Resource" gives the control's id and "Title" that of its title; any other attribute
        // gives 0. An id of 0 is reported as failure, although id and library have been written by
        // then.
        id = attribute == "Resource" ? found->second.item : attribute == "Title" ? found->second.title : 0;
        library = u"res.dll";
        return id != 0;
    }
    bool GetLayoutFeature(const std::string& name, std::string& feature) override
    {
        auto found = layout.find(name);
        // A node without a feature answers like a missing one, and the caller's string stays
        // untouched.
        if (found == layout.end() || found->second.feature.empty()) return false;
        feature = found->second.feature;
        return true;
    }
    int GetLayoutTypeID(const std::string& name) override
    {
        auto found = layout.find(name);
        return found == layout.end() ? 0 : found->second.typeCode;
    }
    std::string GetLayoutAttrID(const std::string& attribute, const std::string& name) override
    {
        auto found = layout.find(name);
        // The help topic is the one attribute held; another attribute, or an unknown node, gives
        // an empty string.
        return found != layout.end() && attribute == "*HelpTopic:" ? found->second.helpTopic : std::string();
    }
    bool LoadDescriptionString(DWORD id, std::u16string& text) override
    {
        auto found = strings.find(id);
        if (found == strings.end()) return false;
        text = found->second;
        return true;
    }
    Kvpf::ICstHandler* GetCstHandler() override { return &constraints; }
    std::int32_t CollectSolutions(const std::string& feature) override
    {
        // Nothing is solved: the result is simply the feature's own code, or 0 when it has none.
        return constraints.GetFeatureConstraint(feature);
    }
};

// A sheet's owner of the given mode and permission.
inline std::unique_ptr<Kvpf::CSystemUIInfo> MakeControlsOwner(std::int32_t mode, std::int32_t permission)
{
    auto owner = std::make_unique<Kvpf::CSystemUIInfo>(nullptr, nullptr, nullptr, mode);
    // The permission is not a constructor argument, so it is set before the owner is handed out.
    owner->SetPermission(permission);
    return owner;
}

// Holds the settings model and the data manager that reads it, empty for each test, as googletest
// makes a new fixture object every time.
class ControlsTest : public testsupport::MachineTest {
protected:
    // A feature with options (name, display text) and its current option.
    void AddPickOne(const std::string& feature, const std::u16string& name,
                    const std::vector<std::pair<std::string, std::u16string>>& options, const std::string& current)
    {
        // Sets the current option without checking that it is among the options given.
        model_.options[feature] = current;
        dataMgr_.featureNames[feature] = name;
        // The order given is the order of the list. Names are appended, so a second call for the
        // same feature would lengthen the list, while its display texts and current option are
        // overwritten.
        std::vector<std::string>& list = model_.optionLists[{feature, 0}];
        for (const auto& [option, text] : options) {
            list.push_back(option);
            dataMgr_.optionNames[{feature, option}] = text;
        }
    }

    // Declared before the data manager, which keeps its address: the model is built first and
    // destroyed last.
    testsupport::MapDeviceModelMgr model_;
    ControlsDataMgr dataMgr_{&model_};
};

}  // namespace controlstest
