/*
 * Carries out backup, restore and reset of settings through IDataMgr, which holds all the values;
 * the commands themselves keep little more than a snapshot or a list of names. A reset first
 * collects feature names, from the layout below a group or from the whole model, then filters them
 * by sheet kind, storage and header-footer permission, and finally writes the defaults. The group
 * reset goes through the constraints and repeats once if something is still changed. The full
 * reset writes most defaults directly and then applies the settings rules for document properties.
 */
#include "base/settingscommands.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <string_view>

#include "cstrecords.h"
#include "dxd/devicedescription.h"
#include "idatamgr.h"
#include "routines/featurestorage.h"
#include "settingsrules.h"
#include "spooler/printercontext.h"
#include "base/systemuiinfo.h"
#include "base/uihooks.h"
#include "support/convert.h"
#include "support/oshelpers.h"

namespace Kvpf {

namespace {

// Names that ExcludeHeaderFooter takes out of a reset; they are matched exactly, so a new header
// or footer setting needs its own entry.
constexpr const char* kHeaderFooterFeatures[] = {
    "HFUserNameToPrint", "HFUserIDToPrint",  "HFDocNameToPrint",    "HFPageNumberToPrint", "HFDateToPrint",
    "HFTimeToPrint",     "HFUserNamePosition", "HFUserIDPosition",  "HFDocNamePosition",   "HFPageNumberPosition",
    "HFDatePosition",    "HFTimePosition",   "HFFont",              "HFFontSize",          "HFFontBold",
    "HFFontItalic",      "HFFontColor",
};

// CollectAllFeatures drops these, so a full reset leaves their current values standing.
constexpr const char* kNeverResetAll[] = {
    "DecimalComma",        "IsEnableChangeHF",     "IsIEProtectedProcess", "CapsPapersChanged",
    "CapsInputBinsChanged", "CapsExtentChanged",   "CapsOtherChanged",     "CapsbilitiesNotDefault",
};

// The node as a view: most names differ in length, which is compared first.
struct NodeFeature {
    std::string_view node;
    const char* feature;
};

// Several rows may name the same node; FeaturesSetByNode returns their features in row order.
constexpr NodeFeature kNodeFeatures[] = {
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation01"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation02"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation03"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation04"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation05"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation06"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation07"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation08"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation09"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation10"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation11"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation12"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation13"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation14"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation15"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation16"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation17"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation18"},
    {"DLG_D008_SeparatorsCovers", "SeparatorLocation19"}, {"DLG_D008_SeparatorsCovers", "SeparatorLocation20"},
    {"DLG_D026_EditWatermark", "wmLogfont"},              {"DLG_D026_EditWatermark", "wmColor"},
    {"TAB_T014_WatermarkForm", "wmName"},
};

// The features that stay keep their relative order, so filtering does not alter the order in which
// they are reset.
template <typename Predicate>
void RemoveIf(FeatureList& features, Predicate predicate)
{
    features.erase(std::remove_if(features.begin(), features.end(), predicate), features.end());
}

// The tabs of both sheets, collected once per process.
const std::list<std::string>& SheetTabs(IDataMgr* dataMgr)
{
    // The first caller's data manager fills the list for the whole process; later calls ignore
    // their argument and read the finished list, which needs no lock because it no longer changes.
    static std::once_flag once;
    static std::list<std::string> tabs;
    std::call_once(once, [dataMgr] {
        dataMgr->EnumTabs("DOCPROP", tabs);
        dataMgr->EnumTabs("DEVPROP", tabs);
    });
    return tabs;
}

}  // namespace

// Writes just the entries of the solution list; the feature itself is set only if that list
// contains it. Without onlyWhenAccepted, the solutions are written even when the constraints
// refuse the choice.
void ApplyCheckedSolutions(IDataMgr* dataMgr, const std::string& feature, const std::string& option,
                           bool onlyWhenAccepted)
{
    CFinalSolutionsInfo solutions;
    const bool accepted = dataMgr->CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions);
    if (onlyWhenAccepted && !accepted) return;
    for (const CstEntry& item : solutions.GetItems()) dataMgr->SetOptionA(item.feature, item.option);
}

FeatureList FeaturesSetByNode(const std::string& node)
{
    FeatureList features;
    for (const NodeFeature& row : kNodeFeatures)
        if (node == row.node) features.emplace_back(row.feature);
    return features;
}

// Any result other than S_OK counts as empty, success codes such as S_FALSE included.
bool WideSettingEmpty(IDataMgr* dataMgr, const char* name)
{
    std::u16string value;
    return dataMgr->GetOptionW(name, value) != S_OK || value.empty();
}

// On false the output keeps its former content, so callers must check the result before using it.
bool FirstFeatureAttribute(IDataMgr* dataMgr, const std::string& feature, const std::string& attribute,
                           std::string& value)
{
    std::vector<std::string> values;
    if (dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) return false;
    value = values.front();
    return true;
}

CUICmd_SettingsBackup::CUICmd_SettingsBackup(IDataMgr* dataMgr) : dataMgr_(dataMgr) {}
CUICmd_SettingsBackup::~CUICmd_SettingsBackup() = default;

INT_PTR CUICmd_SettingsBackup::Execute()
{
    DebugTraceFormat(u"UICommand:CUICmd_SettingsBackup::Execute entry.\n");
    // A second Execute replaces the earlier snapshot.
    backup_ = dataMgr_->CreateSettingsSnapshot();
    return 1;
}

INT_PTR CUICmd_SettingsBackup::Restore()
{
    // Without a snapshot, before Execute or after Free, nothing is written and the result is still
    // 1. The snapshot is kept, so Restore can be run again.
    if (backup_) dataMgr_->ApplySettingsSnapshot(*backup_);
    return 1;
}

void CUICmd_SettingsBackup::Free()
{
    backup_.reset();
}

void CUICmd_DefaultBase::RemoveInvocationFeatures(FeatureList& features)
{
    RemoveIf(features, [this](const std::string& feature) { return IsInvocationFeature(feature); });
}

void CUICmd_DefaultBase::RemoveNoDataFeatures(FeatureList& features)
{
    RemoveIf(features, [this](const std::string& feature) { return !HasData(feature); });
}

void CUICmd_DefaultBase::RemoveTemporaryFeatures(FeatureList& features)
{
    RemoveIf(features, [this](const std::string& feature) { return !IsStoredFeature(feature); });
}

// The core-mapped test comes first; only for other features does the description's storage decide.
bool CUICmd_DefaultBase::IsStoredFeature(const std::string& feature)
{
    return dataMgr_->IsCoreMappedFeature(feature) || dataMgr_->Context().Storage(feature).IsStored();
}

bool CUICmd_DefaultBase::HasData(const std::string& feature)
{
    return dataMgr_->IsCoreMappedFeature(feature) || dataMgr_->Context().Storage(feature).HasData();
}

// The attribute must read exactly "True"; a feature without it is not an invocation feature.
bool CUICmd_DefaultBase::IsInvocationFeature(const std::string& feature)
{
    std::string value;
    return FirstFeatureAttribute(dataMgr_, feature, "*InvocationFeature:", value) && value == "True";
}

// Compares the first part of the split "*DataType:" value and requires at least one part after it:
// the parts "STR" and "32" match "STR", while "STR" alone does not. A missing attribute, manager
// or description gives false.
bool CUICmd_DefaultBase::IsDataType(const std::string& feature, const char* type)
{
    std::string value;
    if (!FirstFeatureAttribute(dataMgr_, feature, "*DataType:", value)) return false;
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
    std::vector<std::string> parts;
    if (description == nullptr || !description->SplitValueList(value.c_str(), parts)) return false;
    return parts.size() > 1 && parts.front() == type;
}

bool CUICmd_DefaultBase::IsStringDataType(const std::string& feature)
{
    return IsDataType(feature, "STR");
}

bool CUICmd_DefaultBase::IsByteDataType(const std::string& feature)
{
    return IsDataType(feature, "BYTE");
}

// Writes without comparing with the current value; a feature without a DefaultOption gets the
// empty string, whereas ResetOptionFeature leaves such a feature alone.
void CUICmd_DefaultBase::ResetStringFeature(const std::string& feature)
{
    std::string value;
    if (!FirstFeatureAttribute(dataMgr_, feature, "DefaultOption", value)) value.clear();
    dataMgr_->SetOptionW(feature, Utf8ToWide(value));
}

void CUICmd_DefaultBase::ResetOptionFeature(const std::string& feature, bool throughConstraints)
{
    std::string defaultOption;
    if (!FirstFeatureAttribute(dataMgr_, feature, "DefaultOption", defaultOption)) return;
    std::string current;
    dataMgr_->GetOptionA(feature, current);
    // Leaving here spares a feature already at its default a needless write or constraint run.
    if (current == defaultOption) return;
    if (throughConstraints)
        dataMgr_->TestOptionChange(feature, defaultOption, dataMgr_->GetCstHandler());
    else
        dataMgr_->SetOptionA(feature, defaultOption);
}

// Picks the way to reset by kind of feature. The throughConstraints choice reaches option features
// only; strings and the special-pages list take their own route either way.
void CUICmd_DefaultBase::ResetFeatures(const FeatureList& features, bool throughConstraints)
{
    for (const std::string& feature : features) {
        if (feature == kSpecialPagesSummary)
            ResetSpecialPages();
        else if (IsStringDataType(feature))
            ResetStringFeature(feature);
        else
            ResetOptionFeature(feature, throughConstraints);
    }
}

// Goes through a hook, and does nothing when none is set.
void CUICmd_DefaultBase::ResetSpecialPages()
{
    // The special-pages list has no default option: its default is the
    // empty list, stored by the special pages as their own Delete All
    // stores it.
    if (auto reset = CurrentUiHooks().resetSpecialPages) reset(dataMgr_);
}

// Keeps printer properties in every mode but kModeDocumentProperties, and in that mode keeps just
// the features that are not printer properties.
void CUICmd_DefaultBase::KeepBySheetMode(FeatureList& features)
{
    const bool device = sheetMode_ != kModeDocumentProperties;
    RemoveIf(features, [this, device](const std::string& feature) {
        return dataMgr_->Context().Storage(feature).IsPrinterProperty() != device;
    });
}

// Filters only when the switch is read successfully as "True"; otherwise the list stays as it is.
void CUICmd_DefaultBase::ExcludeHeaderFooter(FeatureList& features)
{
    std::string value;
    if (dataMgr_->GetOptionA("IsEnableChangeHF", value) != S_OK || value != "True") return;
    RemoveIf(features, [](const std::string& feature) {
        return std::find(std::begin(kHeaderFooterFeatures), std::end(kHeaderFooterFeatures), feature) !=
               std::end(kHeaderFooterFeatures);
    });
}

// Drops the features whose storage is per user.
void CUICmd_DefaultBase::RemoveExternal(FeatureList& features)
{
    RemoveIf(features, [this](const std::string& feature) { return dataMgr_->Context().Storage(feature).PerUser(); });
}

// The group is held by reference, so the caller's string must outlive the command; do not pass a
// temporary.
CUICmd_Default::CUICmd_Default(IDataMgr* dataMgr, std::int32_t sheetMode, const std::string& group)
    : CUICmd_DefaultBase(dataMgr, sheetMode, 0), group_(group)
{
}

INT_PTR CUICmd_Default::Execute()
{
    FeatureList features;
    CollectFeaturesToReset(features);
    // Resetting one feature through the constraints can move another, so a second pass resets what
    // is off its default by then. Two passes are the limit, which ends the loop even if two
    // defaults keep displacing each other.
    for (int pass = 0; pass < 2; ++pass) {
        FeatureList changed;
        if (CollectChangedFeatures(features, changed) == 0) break;
        ResetFeatures(changed, true);
    }
    return 1;
}

// Gives the named node and, when it is a tab of either sheet, the nodes below it as well. With
// PDLKind "PLW" the name stands alone, even for a tab.
void CUICmd_Default::CollectDisplayNodes(const std::string& name, FeatureList& nodes)
{
    nodes.push_back(name);
    std::string pdl;
    if (dataMgr_->GetOptionA("PDLKind", pdl) == S_OK && pdl == "PLW") return;
    const std::list<std::string>& tabs = SheetTabs(dataMgr_);
    if (std::find(tabs.begin(), tabs.end(), name) == tabs.end()) return;
    std::list<std::string> below;
    dataMgr_->EnumLayoutUnique(name, below, false);
    nodes.insert(nodes.end(), below.begin(), below.end());
}

// Walks depth first, so what a nested child contributes comes before the features bound to that
// child itself, and the node's table features come last. The list is shared by all nodes of a
// reset, and a feature met twice keeps its first place. No visited nodes are recorded, so the
// recursion relies on a layout without cycles.
void CUICmd_Default::CollectNodeFeatures(const std::string& node, FeatureList& features)
{
    std::list<std::string> children;
    dataMgr_->EnumLayout(node, children, true);
    for (const std::string& child : children) {
        const int type = dataMgr_->GetLayoutTypeID(child);
        if (type == 24 || type == 27 || type == 28) CollectNodeFeatures(child, features);
        std::vector<std::string> bound;
        dataMgr_->EnumLayoutFeatures(child, bound);
        for (const std::string& feature : bound)
            if (std::find(features.begin(), features.end(), feature) == features.end()) features.push_back(feature);
    }
    for (const std::string& feature : FeaturesSetByNode(node))
        if (std::find(features.begin(), features.end(), feature) == features.end()) features.push_back(feature);
}

// Features without a DefaultOption, or whose value cannot be read, do not count as changed. The
// result is the size of the whole output list, so pass an empty one, as Execute does for each
// pass.
std::size_t CUICmd_Default::CollectChangedFeatures(const FeatureList& features, FeatureList& changed)
{
    for (const std::string& feature : features) {
        std::string defaultOption;
        std::string current;
        if (!FirstFeatureAttribute(dataMgr_, feature, "DefaultOption", defaultOption)) continue;
        if (dataMgr_->GetOptionA(feature, current) != S_OK || current == defaultOption) continue;
        changed.push_back(feature);
    }
    return changed.size();
}

void CUICmd_Default::CollectFeaturesToReset(FeatureList& features)
{
    FeatureList nodes;
    CollectDisplayNodes(group_, nodes);
    for (const std::string& node : nodes) CollectNodeFeatures(node, features);
    KeepBySheetMode(features);
    RemoveNoDataFeatures(features);
    ExcludeHeaderFooter(features);
}

void CUICmd_Default_PrintPosition::CollectFeaturesToReset(FeatureList& features)
{
    CUICmd_Default::CollectFeaturesToReset(features);
    RemoveIf(features, [](const std::string& feature) { return feature == "PrintPositionBitmap"; });
}

// A shown feature missing from the base list may have been filtered out there rather than never
// collected. The same three filters therefore run on the extra features too; without them, a
// printer property dropped from a document sheet would come back through the shown list.
void CUICmd_Default_Shown::CollectFeaturesToReset(FeatureList& features)
{
    CUICmd_Default::CollectFeaturesToReset(features);
    FeatureList others;
    for (const std::string& feature : shown_)
        if (std::find(features.begin(), features.end(), feature) == features.end() &&
            std::find(others.begin(), others.end(), feature) == others.end())
            others.push_back(feature);
    KeepBySheetMode(others);
    RemoveNoDataFeatures(others);
    ExcludeHeaderFooter(others);
    features.insert(features.end(), others.begin(), others.end());
}

// Narrows the group's reset further, so per-user settings keep their values.
void CUICmd_Default_FuncID1646::CollectFeaturesToReset(FeatureList& features)
{
    CUICmd_Default::CollectFeaturesToReset(features);
    RemoveExternal(features);
}

INT_PTR CUICmd_DefaultAll::Execute()
{
    // These three go first and through the constraints, while the other settings still hold their
    // old values. The general pass below then skips any of them that is already at its default.
    ResetFeatures({"PaperTraySelectionMethod", "MetafileSpool", "DisplayOversizedPaper"}, true);
    FeatureList features;
    CollectAllFeatures(features);
    ResetFeatures(features, false);
    ResolveDocPropOnOpen();
    return 1;
}

// Starts from every feature of the model instead of a layout group. Temporary features stay in,
// since RemoveNoDataFeatures drops only those without data.
void CUICmd_DefaultAll::CollectAllFeatures(FeatureList& features)
{
    dataMgr_->EnumFeaturesToVector(features);
    RemoveInvocationFeatures(features);
    RemoveNoDataFeatures(features);
    KeepBySheetMode(features);
    RemoveExternal(features);
    RemoveIf(features, [](const std::string& feature) {
        return std::find(std::begin(kNeverResetAll), std::end(kNeverResetAll), feature) != std::end(kNeverResetAll);
    });
    ExcludeHeaderFooter(features);
}

// Must follow the resets: the direct writes bypass the constraints, and the rules have to see the
// final defaults. Other sheet modes apply no rules here.
void CUICmd_DefaultAll::ResolveDocPropOnOpen()
{
    if (sheetMode_ == kModeDocumentProperties) ApplySettingsRules(*dataMgr_, kRuleDocPropOpen);
}

// Accepts a null manager. Nothing is written when the default or the current value cannot be read,
// and the write itself bypasses the constraints.
void ResetUnits(IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    std::vector<std::string> defaults;
    std::string current;
    if (dataMgr->GetFeatureAttributeList("Units", "DefaultOption", defaults) != S_OK || defaults.empty()) return;
    if (dataMgr->GetOptionA("Units", current) != S_OK || current == defaults.front()) return;
    dataMgr->SetOptionA("Units", defaults.front());
}

}  // namespace Kvpf
