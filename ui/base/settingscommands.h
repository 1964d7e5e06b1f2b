// Settings commands: one user action on the settings model. The backup of
// every setting (what a dialog puts back when the user cancels), and the
// reset commands that set the features of a group, a tab or the whole model
// back to their defaults. Built on the stack, run once. The commands that
// open a dialog or a sheet are the displays' (display/uicommand.h).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "idevicemodelmgr.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

using FeatureList = std::vector<std::string>;

// The setting that holds the special-pages list: reset as a list, never as
// a string.
inline constexpr const char* kSpecialPagesSummary = "SpecialPagesSummary";

// The first value of a feature's attribute; false when it has none.
bool FirstFeatureAttribute(IDataMgr* dataMgr, const std::string& feature, const std::string& attribute,
                           std::string& value);
// Sets the solutions the constraints give for feature = option; with
// `onlyWhenAccepted`, only when the constraints accept the choice.
void ApplyCheckedSolutions(IDataMgr* dataMgr, const std::string& feature, const std::string& option,
                           bool onlyWhenAccepted);
// True when the wide setting is missing or empty.
bool WideSettingEmpty(IDataMgr* dataMgr, const char* name);
// Puts "Units" back to its default option when it differs.
void ResetUnits(IDataMgr* dataMgr);
// The features a layout node sets besides those its entries are bound to,
// in order: the separator-pages box of the separators-and-covers dialog
// fills the twenty separator pages, the watermark editor keeps the font and
// colour, the watermark tab the watermark's name. Empty for any other node.
FeatureList FeaturesSetByNode(const std::string& node);

class CUICommand {
public:
    virtual ~CUICommand() = default;
    virtual INT_PTR Execute() = 0;
};

class CUICmd_SettingsBackup : public CUICommand {
public:
    explicit CUICmd_SettingsBackup(IDataMgr* dataMgr);
    ~CUICmd_SettingsBackup() override;
    // Takes the snapshot of every setting.
    INT_PTR Execute() override;
    // Sets every setting that differs from the snapshot back.
    virtual INT_PTR Restore();
    void Free();

private:
    IDataMgr* dataMgr_;
    std::unique_ptr<SettingsSnapshot> backup_;
};

// What the reset commands and the favorites command share.
class CUICmd_DefaultBase : public CUICommand {
public:
    virtual void RemoveInvocationFeatures(FeatureList& features);
    virtual void RemoveNoDataFeatures(FeatureList& features);
    virtual void RemoveTemporaryFeatures(FeatureList& features);
    // Whether the value outlives the dialogs: the core driver's features and
    // those the description gives a storage other than "TEMPORARY". Whether
    // it is kept at all, a feature without data left out too, is
    // IsKeptSetting.
    virtual bool IsStoredFeature(const std::string& feature);
    virtual void ResetFeatures(const FeatureList& features, bool throughConstraints);
    virtual bool IsStringDataType(const std::string& feature);
    virtual bool IsByteDataType(const std::string& feature);
    virtual void ResetStringFeature(const std::string& feature);
    // Empties the special-pages list of the sheet and stores it.
    void ResetSpecialPages();
    virtual void ResetOptionFeature(const std::string& feature, bool throughConstraints);
    // Whether the feature has a value a reset can set: the core driver's
    // features and those the description gives a storage other than
    // "NODATA", temporary ones included.
    virtual bool HasData(const std::string& feature);
    virtual bool IsInvocationFeature(const std::string& feature);

protected:
    CUICmd_DefaultBase(IDataMgr* dataMgr, std::int32_t sheetMode, std::int32_t all)
        : dataMgr_(dataMgr), sheetMode_(sheetMode), all_(all)
    {
    }
    bool IsDataType(const std::string& feature, const char* type);
    void KeepBySheetMode(FeatureList& features);
    void ExcludeHeaderFooter(FeatureList& features);
    void RemoveExternal(FeatureList& features);

    IDataMgr* dataMgr_;
    std::int32_t sheetMode_;
    std::int32_t all_;
};

class CUICmd_Default : public CUICmd_DefaultBase {
public:
    CUICmd_Default(IDataMgr* dataMgr, std::int32_t sheetMode, const std::string& group);
    INT_PTR Execute() override;
    virtual void CollectDisplayNodes(const std::string& name, FeatureList& nodes);
    virtual void CollectNodeFeatures(const std::string& node, FeatureList& features);
    virtual std::size_t CollectChangedFeatures(const FeatureList& features, FeatureList& changed);
    virtual void CollectFeaturesToReset(FeatureList& features);

protected:
    const std::string& group_;
};

class CUICmd_Default_PrintPosition : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectFeaturesToReset(FeatureList& features) override;
};

// The Defaults of a page that shows more features than its layout names
// (the Advanced tab's tree lists every feature no layout entry places): the
// layout's features and then the page's others, kept as the tab's Defaults
// keeps its own (the sheet's kind, with data, not the header and footer).
class CUICmd_Default_Shown : public CUICmd_Default {
public:
    CUICmd_Default_Shown(IDataMgr* dataMgr, std::int32_t sheetMode, const std::string& group, FeatureList shown)
        : CUICmd_Default(dataMgr, sheetMode, group), shown_(std::move(shown))
    {
    }
    void CollectFeaturesToReset(FeatureList& features) override;

private:
    FeatureList shown_;
};

class CUICmd_Default_FuncID1646 : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectFeaturesToReset(FeatureList& features) override;
};

class CUICmd_DefaultAll : public CUICmd_DefaultBase {
public:
    CUICmd_DefaultAll(IDataMgr* dataMgr, std::int32_t sheetMode) : CUICmd_DefaultBase(dataMgr, sheetMode, 1) {}
    INT_PTR Execute() override;
    virtual void CollectAllFeatures(FeatureList& features);
    virtual void ResolveDocPropOnOpen();
};

}  // namespace Kvpf
