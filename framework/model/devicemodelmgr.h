// The device-model manager: the one object through which every setting of a
// printer is read and changed. It owns the three device models (through its
// container) and one CFeature per feature keyword, built by the feature
// factory on the first successful Initialize. A request for a feature goes to
// its CFeature; a keyword without one falls back to the core driver's model
// for the few operations that allow it (GetOption, GetOptionFromDevmode,
// SetOptionPair, SetOption under the PostScript core once initialised; the
// attribute reads whenever model 1 exists; font substitution always).
//
// The settings events (save and load by kind with their resets, customized
// defaults, snapshots), the manager's own constraint handler and the print
// preparation are here too; their bodies live in devicemodelmgr_events.cpp.
//
// Error style: COM codes at the IDeviceModelMgr operations (S_FALSE for a
// change that a locked feature refused), Booleans and defaults (false, 0, 11)
// where the operation answers a value. No operation throws, except
// Initialize when the plug-in model cannot be built over a null description.
// Every feature-map walk goes in creation order: description features, core
// driver's features, public-devmode features, then the system features.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "devicemodelcontainer.h"
#include "featurefactory.h"
#include "icsthandler.h"
#include "idevicemodelmgr.h"
#include "privatedevmode.h"
#include "profile/dmeprofile.h"
#include "profile/passwordscramble.h"
#include "settingsrules.h"
#include "spooler/printercontext.h"
#include "win/gdi.h"

namespace Kvpf {

class CCstHandler_OutputBin;
class CFeature;

class CDeviceModelMgr : public IDeviceModelMgr {
public:
    CDeviceModelMgr();
    ~CDeviceModelMgr() override;
    CDeviceModelMgr(const CDeviceModelMgr&) = delete;
    CDeviceModelMgr& operator=(const CDeviceModelMgr&) = delete;

    // --- IDeviceModelMgr.
    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
    void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;
    void SetDeviceDescription(CDeviceDescription_PlugIn* description) override;
    void SetPublicDevmode(DEVMODEW* devmode) override;
    void SetOemDevmode(OemPrivateDevmode* devmode) override;
    // The first successful call creates the models and the features; every
    // later one only rebinds the models to the current devmodes and helpers.
    HRESULT Initialize(BYTE mode) override;
    HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) override;
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override;
    HRESULT GetOptionInt(const std::string& feature, std::int32_t& value) override;
    HRESULT GetOptionA(const std::string& feature, std::string& option) override;
    HRESULT GetOption(const char* feature, const char** option) override;
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                 const char** option) override;
    // E_INVALIDARG for no pair (the feature is that of the first pair).
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* status) override;
    HRESULT SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length) override;
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override;
    HRESULT SetOptionInt(const std::string& feature, std::int32_t value) override;
    // Any code but S_OK (a lock's S_FALSE too) is E_FAIL.
    HRESULT SetOptionA(const std::string& feature, const std::string& option) override;
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status) override;
    HRESULT SetOption(const char* feature, const char* option, DWORD* status) override;
    HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const char* feature, const char* option) override;
    HRESULT EnumFeaturesToVector(std::vector<std::string>& features) override;
    HRESULT EnumFeaturesToList(std::list<std::string>& features) override;
    HRESULT EnumFeatures(const char* const** features, DWORD* count) override;
    HRESULT EnumCoreOnlyFeatures(std::vector<std::string>& features) override;
    HRESULT EnumOptionsToVector(const std::string& feature, std::vector<std::string>& options, DWORD flag) override;
    HRESULT EnumOptionsToList(const std::string& feature, std::list<std::string>& options, DWORD flag) override;
    HRESULT EnumOptions(const char* feature, const char* const** options, DWORD* count, DWORD flag) override;
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override;
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT OpenGlobalAttribute(const char* key, CDDAttribute& accessor) override;
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override;
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override;
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override;
    bool IsPrinterPropertyA(const std::string& feature) override;
    bool IsCoreMappedFeature(const std::string& feature) override;
    bool IsPrinterProperty(const char* feature) override;
    int GetInputTypeA(const std::string& feature) override;
    int GetInputType(const char* feature) override;
    DWORD GetOptionIndexA(const std::string& feature, const std::string& option) override;
    DWORD GetOptionIndex(const char* feature, const char* option) override;
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override;
    HRESULT GetFeatureDisplayName(const char* feature, const BYTE** data) override;
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override;
    HRESULT GetOptionDisplayName(const char* feature, const char* option, const BYTE** data) override;
    std::unique_ptr<SettingsSnapshot> CreateSettingsSnapshot() override;
    void ApplySettingsSnapshot(const SettingsSnapshot& snapshot) override;
    HRESULT SaveSettings(HANDLE printer, DWORD kind) override;
    void RemoveSecretsFromFavorite(HANDLE printer);
    HRESULT LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool force) override;
    void SetPrinterHandle(HANDLE printer) override;
    HANDLE GetPrinterHandle() override { return printer_; }
    std::int32_t GetCoreDriverKind() const override { return StoredKindOf(context_->Core()); }
    CDeviceDescription_PlugIn* GetDeviceDescription() override { return context_->Description(); }
    // The bound printer's context, or the manager's own context of the
    // description it was handed (SetDeviceDescription).
    CPrinterContext& Context() override { return *context_; }
    bool IsLoadedFromSettings() override { return loadedFromSettings_; }
    HRESULT GetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR** deviceFont) override;
    HRESULT SetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR* deviceFont) override;
    DEVMODEW* GetPublicDevmode() override { return publicDevmode_; }
    HRESULT EnumDeviceFonts(std::list<std::string>& fonts) override;
    HRESULT GetDeviceFontSubstitution(const std::string& font, std::list<std::string>& fonts) override;
    HRESULT GetDeviceFontAttributeA(const std::string& font, const std::string& attribute,
                                    std::vector<std::string>& values) override;
    HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                   DWORD* size) override;
    std::int32_t GetContextKind() override { return contextKind_; }
    BYTE GetInitializeMode() override { return initializeMode_; }
    bool IsDevmodeEmulationEnabled() override;
    CGlbInfo* GetGlbInfo() override { return glbInfo_.get(); }
    bool IsCustomizedDriver() override { return customizedDriver_; }

    // --- The manager's own operations.
    virtual HRESULT Reinitialize(BYTE mode);
    // The holder of the DME profile; null before the first successful
    // Initialize. The profile it holds is null when the ".cfg" is missing.
    virtual ScopedDmeProfile* GetDmeProfile() { return dmeProfile_.get(); }
    virtual IPrintCoreHelperPS* GetCoreHelperPS() { return helperPS_; }
    virtual IPrintCoreHelperUni* GetCoreHelperUni() { return helperUni_; }
    // Binds the context the entry point bound for the printer (the caller
    // keeps it, past the manager): its description and core are the
    // manager's. A core the manager learned before goes over to a context
    // that knows none yet.
    void SetPrinterContext(CPrinterContext* context);
    // The kind of a manager that is given no core helper (a host reading
    // stored settings); a helper given later sets the kind of its core.
    void SetCoreDriverKind(std::int32_t kind) { context_->SetCore(CoreKindOf(kind)); }
    // Item operations of the device data model (numbered items of a
    // device-data-model session); the base serves none: E_FAIL, no IDs,
    // size 0, no value list.
    virtual HRESULT SetItemInteger(DEVMODEW* /*devmode*/, DWORD /*size*/, WORD /*id*/, std::int32_t /*value*/)
    {
        return E_FAIL;
    }
    virtual HRESULT GetItemInteger(DEVMODEW* /*devmode*/, DWORD /*size*/, WORD /*id*/, std::int32_t* /*value*/)
    {
        return E_FAIL;
    }
    virtual HRESULT SetItemString(DEVMODEW* /*devmode*/, DWORD /*size*/, WORD /*id*/, const char* /*text*/,
                                  DWORD /*length*/)
    {
        return E_FAIL;
    }
    virtual HRESULT GetItemStringPtr(DEVMODEW* /*devmode*/, DWORD /*size*/, WORD /*id*/, const WCHAR** /*text*/)
    {
        return E_FAIL;
    }
    virtual HRESULT GetItemString(DEVMODEW* /*devmode*/, DWORD /*size*/, WORD /*id*/, char* /*buffer*/,
                                  DWORD* /*length*/)
    {
        return E_FAIL;
    }
    virtual HRESULT SetItemFontW(WORD /*id*/, const LOGFONTW* /*font*/) { return E_FAIL; }
    virtual HRESULT SetItemFontA(WORD /*id*/, const LOGFONTA* /*font*/) { return E_FAIL; }
    virtual HRESULT GetItemFontW(WORD /*id*/, LOGFONTW* /*font*/) { return E_FAIL; }
    virtual HRESULT GetItemFontA(WORD /*id*/, LOGFONTA* /*font*/) { return E_FAIL; }
    virtual void GetAllItemIDs(std::vector<WORD>& /*ids*/) {}
    virtual DWORD GetItemSize(WORD /*id*/, std::int32_t* /*valueClass*/) { return 0; }
    virtual bool GetItemValueList(WORD /*id*/, std::vector<std::int32_t>& values)
    {
        values.clear();
        return false;
    }
    // Loads the print-time settings, synchronises the core driver's
    // features and applies the job's start (BeginJob): the rules of the
    // sheet's opening, the output-bin correction and the solutions of the
    // "Printing" = "START" constraints.
    virtual bool PrepareForPrinting();
    // Creates the constraint handler on first need, then refreshes its
    // constrained features.
    virtual bool EnsureCstHandler();
    // False when the constraints dim the feature out or hide it for the
    // settings now (only the arrays that constrain the feature are read).
    virtual bool IsOptionSelectable(const std::string& feature);
    virtual void SetDevmodePaperSize(WORD paperSize, DWORD flag);
    virtual void GetDevmodePaperSize(WORD& paperSize, DWORD& flag);
    // 0: nothing to synchronise in this manager.
    virtual HRESULT SyncCoreFeatures() { return 0; }
    // The rules the document sheet runs as it opens ("DocProp" = "OPEN")
    // are applied, then the output-bin correction is set, then the
    // solutions of the "Printing" = "START" constraints, all in one run of
    // CSettingsRules that keeps each change with why; those solutions are
    // collected into the record as well. False without a description or
    // constraint handler, or when the output-bin check proposes more than
    // one correction.
    virtual bool BeginJob(CFinalSolutionsInfo& solutions);
    // What the rules of the last BeginJob changed, with why.
    const RuleChanges& GetJobStartChanges() const { return jobStartChanges_; }
    // Sets every item of the record in order; true.
    virtual bool ApplySettingsList(const CFinalSolutionsInfo& solutions);
    virtual void SetContextKind(std::int32_t kind) { contextKind_ = kind; }
    // A text beginning with "@" becomes the first option its macro yields;
    // false, with the text unchanged, when the evaluation fails.
    virtual bool EvaluateConstraintExpression(std::string& text);
    // The public devmode's features not yet in the map, as plain features.
    virtual void AddPublicDevmodeFeatures();
    virtual void ResetFeaturesForEvent(DWORD kind, bool force);
    virtual void HandleSettingsEvent(DWORD kind, bool force);
    virtual void ApplyCustomizedDefaults();
    virtual void ResetTemporaryFeatures();
    virtual bool ApplyCustomizedDefault(const std::string& feature);
    virtual void SetToDefaultOption(const char* feature);

    // Null when the keyword has no feature.
    CFeature* FindFeature(const char* keyword) const;
    // The key that scrambles this printer's stored passwords and customized
    // defaults; give it before the first Initialize.
    void SetPasswordKey(const PasswordKey& key) { passwordKey_ = key; }
    const PasswordKey& GetPasswordKey() const { return passwordKey_; }
    CDeviceModelContainer& GetContainer() { return container_; }
    // The manager's constraint handler; null until one was needed.
    ICstHandler* GetCstHandler() { return cstHandler_.get(); }
    // Index in the keyword array where the core driver's keywords begin.
    std::size_t GetPlugInKeywordCount() const { return objects_.plugInCount; }

protected:
    // The output-bin check that BeginJob runs over the constraint handler.
    virtual std::unique_ptr<CCstHandler_OutputBin> CreateOutputBinCheck();

private:
    // Creates the constraint handler on first need; false without one.
    bool MakeCstHandler();
    // Builds the features: description and core driver's features, the
    // public devmode's, then the system features. False creates nothing.
    bool CreateFeatureObjects();
    // Rebinds the models of an initialised manager.
    void RebindModels();
    // Model 1 takes a keyword that has no feature (GetOption and the set
    // operations): under the PostScript core, once initialised.
    CDeviceModel* FallbackModel();
    // The plug-in's N-up ("MultipleUp") and the core driver's pages per
    // sheet ("%PagePerSheet") are one setting for the user: after either
    // was set, the other takes the same number of pages ("None" is 1,
    // "4Up" is 4); a number the other does not offer leaves it as it is.
    // The plug-in's booklet ("BookletLayout" "On", with "PageLayout"
    // "Booklet") is the core's "Booklet" in the same way: while it is on,
    // the N-up leaves the core alone.
    void FollowPagesPerSheet(const char* feature, const char* option);
    // The plug-in's page order on an N-up sheet ("ImageOrder") and the core
    // driver's ("%PagesOnSheetOrder", which places the pages) are one
    // setting in the same way: "Regular_Horz" is "RightThenDown",
    // "Converse_Horz" "LeftThenDown", "Regular_Vert" "DownThenRight",
    // "Converse_Vert" "DownThenLeft".
    void FollowPagesOnSheetOrder(const char* feature, const char* option);
    // A change was committed: option lists that a macro filtered for the
    // earlier settings are dropped.
    void SettingsChanged();
    // The description of the printer from the process-wide cache.
    CDeviceDescription_PlugIn* PrinterDescription();

    std::int32_t contextKind_ = 9;
    HANDLE printer_ = nullptr;
    bool loadedFromSettings_ = false;
    DEVMODEW* publicDevmode_ = nullptr;
    IPrintCoreHelperPS* helperPS_ = nullptr;
    IPrintCoreHelperUni* helperUni_ = nullptr;
    // The context the manager answers from: its own until one is bound.
    std::unique_ptr<CPrinterContext> ownContext_ = CPrinterContext::OfDescription(nullptr);
    CPrinterContext* context_ = ownContext_.get();
    OemPrivateDevmode* privateDevmode_ = nullptr;
    CDeviceModelContainer container_;
    FeatureObjects objects_;
    std::unique_ptr<ICstHandler> cstHandler_;
    RuleChanges jobStartChanges_;
    WORD recordedPaperSize_ = 0;
    DWORD recordedPaperSizeFlag_ = 0;
    std::unique_ptr<CGlbInfo> glbInfo_;
    std::unique_ptr<ScopedDmeProfile> dmeProfile_;
    BYTE initializeMode_ = 0;
    bool initialized_ = false;
    bool customizedDriver_ = false;
    PasswordKey passwordKey_;
};

// True for the papers of the previews, which every load of a document's
// settings starts from their defaults: the sheet's working values, which
// no OK keeps.
bool IsPreviewPaperFeature(const std::string& feature);

}  // namespace Kvpf
