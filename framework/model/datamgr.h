// The data manager: the facade through which pages, dialogs and print-time
// code reach the device-model manager, the layout handler, the constraint
// handler and the resource handler. It owns none of them and forwards almost
// every call unchanged. Its own work: the pseudo-feature "UsedPSMemory",
// which goes to the PostScript core driver's "%PSMemory" through the core
// driver's user interface instead of the manager; the picture references of
// features and options, whose constraint macros it evaluates; changing an
// option under the constraints; the description text lookup with the
// manager's own description.
//
// The change operations run the action that the constraint handler chooses
// for the selection's code with the message creator given; the "with
// messages" forms build one over this data manager, the layout's text
// library ("String") and the owner window.
//
// Error style: as IDataMgr (the callee's result unchanged); its own steps
// add E_FAIL and E_INVALIDARG as each operation says. The objects it
// forwards to must be wired before use.
#pragma once

#include "idatamgr.h"
#include "ilayouthandler.h"
#include "resources/resourcehandler.h"

namespace Kvpf {

// The state is six raw pointers, null until their setters run, and the forwards use them without a
// check. Call SetDeviceModelMgr first: the helper, description, devmode and printer setters reach
// through the manager at once instead of storing their argument. The layout and resource forwards
// need their own handler set.
class CDataMgr : public IDataMgr {
public:
    CDataMgr() = default;
    // Releases nothing, since the members are plain pointers; whoever wired the objects must keep
    // them alive for as long as calls come through here.
    ~CDataMgr() override = default;
    // With copying ruled out, a later setter call cannot leave a second facade still pointing at
    // the earlier objects.
    CDataMgr(const CDataMgr&) = delete;
    CDataMgr& operator=(const CDataMgr&) = delete;

    // Stores the pointer and replays nothing. Helpers, devmodes, a description or a printer handle
    // given earlier went to the previous manager, so after a swap they have to be set again on the
    // new one.
    void SetDeviceModelMgr(IDeviceModelMgr* manager) override { manager_ = manager; }
    void SetLayoutHandler(ILayoutHandler* handler) override { layout_ = handler; }
    // The change and test operations below also receive a constraint handler as a parameter, so
    // this stored one is not the only handler in play.
    void SetCstHandler(ICstHandler* handler) override { cstHandler_ = handler; }
    void SetResourceHandler(IResourceHandler* handler) override { resources_ = handler; }
    // Unlike the four setters above, this one dereferences manager_ immediately and keeps no copy
    // of the helper.
    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override { manager_->SetCoreHelperPS(helper); }
    // Kept here instead of being forwarded, because SetUsedPSMemory talks to the core driver's
    // user interface itself. The two pointers belong together, as that interface takes the
    // OEMUIOBJ as an argument of its option calls; replace them in one call. Neither is
    // reference-counted here, so both must outlive their use.
    void SetCoreUI(IPrintCoreUI2* coreUI, OEMUIOBJ* coreObject) override
    {
        coreUI_ = coreUI;
        coreObject_ = coreObject;
    }
    void SetCoreHelperUni(IPrintCoreHelperUni* helper) override { manager_->SetCoreHelperUni(helper); }
    // The description is held behind the manager, not here; LoadDescriptionString asks the manager
    // for it again when it needs it.
    void SetDeviceDescription(CDeviceDescription_PlugIn* description) override
    {
        manager_->SetDeviceDescription(description);
    }
    void SetPublicDevmode(DEVMODEW* devmode) override { manager_->SetPublicDevmode(devmode); }
    void SetOemDevmode(OemPrivateDevmode* devmode) override { manager_->SetOemDevmode(devmode); }

    HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) override
    {
        return manager_->GetOptionString(feature, buffer, size);
    }
    // The getters have no special case for "UsedPSMemory": the name reaches the manager like that
    // of another feature. Only the setting side has a route to the core driver.
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override
    {
        return manager_->GetOptionW(feature, option);
    }
    HRESULT GetOptionInt(const std::string& feature, std::int32_t& value) override
    {
        return manager_->GetOptionInt(feature, value);
    }
    HRESULT GetOptionA(const std::string& feature, std::string& option) override
    {
        return manager_->GetOptionA(feature, option);
    }
    // Asks about the devmode passed in, with its size, and not about the one bound by
    // SetPublicDevmode. The option comes back as a pointer that is not copied here, so its
    // lifetime is the callee's matter.
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                 const char** option) override
    {
        return manager_->GetOptionFromDevmode(devmode, size, feature, option);
    }

    // A first pair for "UsedPSMemory" goes alone to the core driver's user
    // interface (one pair written); no pair is E_INVALIDARG.
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* status) override;
    // This setter and the UTF-16 and integer ones below go straight to the manager whatever the
    // feature is called. The length travels separately from the bytes, so this layer needs no
    // terminator.
    HRESULT SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length) override
    {
        return manager_->SetOptionString(feature, bytes, length);
    }
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override
    {
        return manager_->SetOptionW(feature, option);
    }
    HRESULT SetOptionInt(const std::string& feature, std::int32_t value) override
    {
        return manager_->SetOptionInt(feature, value);
    }
    HRESULT SetOptionA(const std::string& feature, const std::string& option) override;
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status) override;
    HRESULT SetOption(const char* feature, const char* option, DWORD* status) override;

    // The four change forms combine two choices: an integer or a text value, and an owner window
    // or a ready message creator. They answer a bool, so a caller that needs an HRESULT has to use
    // the SetOption family.
    bool ChangeOptionIntWithMessages(const std::string& feature, std::int32_t value, ICstHandler* handler,
                                     HWND owner) override;
    bool ChangeOptionIntWithConstraints(const std::string& feature, std::int32_t value, ICstHandler* handler,
                                        CCstMessageCreator* creator) override;
    bool ChangeOptionWithMessages(const std::string& feature, const std::string& option, ICstHandler* handler,
                                  HWND owner) override;
    // The action for the selection's code carries the change out.
    bool ChangeOptionWithConstraints(const std::string& feature, const std::string& option, ICstHandler* handler,
                                     CCstMessageCreator* creator) override;
    // The action resolves the change without messages.
    bool TestOptionChange(const std::string& feature, const std::string& option, ICstHandler* handler) override;

    // The vector and list forms fill a container of std::string, so the names are the caller's own
    // copies. EnumFeatures below hands out a bare array and a count instead, and that array stays
    // with the callee.
    HRESULT EnumFeaturesToVector(std::vector<std::string>& features) override
    {
        return manager_->EnumFeaturesToVector(features);
    }
    HRESULT EnumFeaturesToList(std::list<std::string>& features) override
    {
        return manager_->EnumFeaturesToList(features);
    }
    HRESULT EnumFeatures(const char* const** features, DWORD* count) override
    {
        return manager_->EnumFeatures(features, count);
    }
    // The flag is passed on uninterpreted; its meaning is settled by the manager, for the list
    // form as well.
    HRESULT EnumOptionsToVector(const std::string& feature, std::vector<std::string>& options, DWORD flag) override
    {
        return manager_->EnumOptionsToVector(feature, options, flag);
    }
    HRESULT EnumOptionsToList(const std::string& feature, std::list<std::string>& options, DWORD flag) override
    {
        return manager_->EnumOptionsToList(feature, options, flag);
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        return manager_->GetGlobalAttributeString(attribute, value);
    }
    // Gives the raw block: the bytes mean nothing until the type code has been looked at, and the
    // size bounds what may be read. The pointer is passed through without a copy.
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override
    {
        return manager_->GetGlobalAttribute(attribute, type, data, size);
    }
    // The accessor is the caller's object, taken by reference, and should be read only after a
    // success code.
    HRESULT OpenGlobalAttribute(const char* key, CDDAttribute& accessor) override
    {
        return manager_->OpenGlobalAttribute(key, accessor);
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override;
    // The raw counterpart of GetFeatureAttributeList: one typed block in place of a vector of
    // texts.
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override
    {
        return manager_->GetFeatureAttribute(feature, attribute, type, data, size);
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override;
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override
    {
        return manager_->GetOptionAttribute(feature, option, attribute, type, data, size);
    }
    // Here the "A" suffix marks the std::string form, and the plain name takes a const char*. A
    // null name must not be given to the "A" form, as building a std::string from null is
    // undefined; the pointer form hands the pointer on as it is.
    bool IsPrinterPropertyA(const std::string& feature) override { return manager_->IsPrinterPropertyA(feature); }
    bool IsCoreMappedFeature(const std::string& feature) override { return manager_->IsCoreMappedFeature(feature); }
    // A reference cannot report absence, so manager_ must be set before this is called. The
    // context is the manager's answer and is not cached here; after a change of manager, ask
    // again.
    CPrinterContext& Context() override { return manager_->Context(); }
    bool IsPrinterProperty(const char* feature) override { return manager_->IsPrinterProperty(feature); }
    int GetInputTypeA(const std::string& feature) override { return manager_->GetInputTypeA(feature); }
    int GetInputType(const char* feature) override { return manager_->GetInputType(feature); }
    // The index comes back as an unsigned number with no separate error code, and this layer does
    // not test it for a "not found" value.
    DWORD GetOptionIndexA(const std::string& feature, const std::string& option) override
    {
        return manager_->GetOptionIndexA(feature, option);
    }
    DWORD GetOptionIndex(const char* feature, const char* option) override
    {
        return manager_->GetOptionIndex(feature, option);
    }
    // Copies the name into the caller's string and answers a bool, whereas the pointer form below
    // answers an HRESULT and a raw byte pointer.
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override
    {
        return manager_->GetFeatureDisplayNameW(feature, name);
    }
    HRESULT GetFeatureDisplayName(const char* feature, const BYTE** data) override
    {
        return manager_->GetFeatureDisplayName(feature, data);
    }
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override
    {
        return manager_->GetOptionDisplayNameW(feature, option, name);
    }
    HRESULT GetOptionDisplayName(const char* feature, const char* option, const BYTE** data) override
    {
        return manager_->GetOptionDisplayName(feature, option, data);
    }
    // The caller owns the snapshot, and nothing of it stays here. ApplySettingsSnapshot takes it
    // by const reference, so one snapshot can be applied several times, for instance after each of
    // several trial changes.
    std::unique_ptr<SettingsSnapshot> CreateSettingsSnapshot() override { return manager_->CreateSettingsSnapshot(); }
    void ApplySettingsSnapshot(const SettingsSnapshot& snapshot) override { manager_->ApplySettingsSnapshot(snapshot); }
    HRESULT SaveSettings(HANDLE printer, DWORD kind) override { return manager_->SaveSettings(printer, kind); }
    // The two trailing flags are both bool, so swapping them compiles without complaint; keep the
    // order markLoaded, then force.
    HRESULT LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool force) override
    {
        return manager_->LoadSettings(printer, kind, markLoaded, force);
    }
    void SetPrinterHandle(HANDLE printer) override { manager_->SetPrinterHandle(printer); }
    HANDLE GetPrinterHandle() override { return manager_->GetPrinterHandle(); }
    bool IsLoadedFromSettings() override { return manager_->IsLoadedFromSettings(); }
    // Input and output differ by one level of indirection: the TrueType name goes in, and the
    // device font comes back as a pointer into storage this layer neither copies nor frees.
    HRESULT GetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR** deviceFont) override
    {
        return manager_->GetFontSubstitution(trueTypeFont, deviceFont);
    }
    HRESULT SetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR* deviceFont) override
    {
        return manager_->SetFontSubstitution(trueTypeFont, deviceFont);
    }
    // Hands out the pointer and not a copy, so a write through it alters the structure itself
    // without passing through the option setters or the constraints.
    DEVMODEW* GetPublicDevmode() override { return manager_->GetPublicDevmode(); }
    HRESULT EnumDeviceFonts(std::list<std::string>& fonts) override { return manager_->EnumDeviceFonts(fonts); }
    HRESULT GetDeviceFontSubstitution(const std::string& font, std::list<std::string>& fonts) override
    {
        return manager_->GetDeviceFontSubstitution(font, fonts);
    }
    HRESULT GetDeviceFontAttributeA(const std::string& font, const std::string& attribute,
                                    std::vector<std::string>& values) override
    {
        return manager_->GetDeviceFontAttributeA(font, attribute, values);
    }
    HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                   DWORD* size) override
    {
        return manager_->GetDeviceFontAttribute(font, attribute, type, data, size);
    }

    // From here to GetLayoutLevel the calls go to layout_ and do not touch the manager, so they
    // work as soon as SetLayoutHandler has run.
    bool EnumResourceDllNames(std::list<std::string>& names) override { return layout_->EnumResourceDlls(names); }
    // Despite its name this loads no text: it looks up the library name that the layout gives for
    // a kind. With kind "String" the result is the name to pass on to LoadString.
    bool LoadStringResource(const std::string& kind, std::u16string& libraryName) override
    {
        return layout_->GetResourceDllName(kind, libraryName);
    }
    bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) override
    {
        return layout_->EnumTopLevels(sheetKind, names);
    }
    bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) override
    {
        return layout_->EnumTabs(sheetKind, names);
    }
    // The trailing bool differs between the two layout enumerations: here it asks for duplicates
    // to be removed, in EnumLayout below it asks for file order. Changing a call from one to the
    // other silently changes what true means.
    bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool removeDuplicates) override
    {
        return layout_->EnumLayoutUnique(name, names, removeDuplicates);
    }
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool inFileOrder) override
    {
        return layout_->EnumLayout(name, names, inFileOrder);
    }
    // Yields a library name and an id together, which is the pair that LoadResource and LoadString
    // take as their first two arguments.
    bool GetLayoutResource(const std::string& name, const std::string& attribute, std::u16string& libraryName,
                           DWORD& id) override
    {
        return layout_->GetResource(name, attribute, libraryName, id);
    }
    bool GetLayoutFeature(const std::string& name, std::string& feature) override
    {
        return layout_->GetFeature(name, feature);
    }
    bool EnumLayoutFeatures(const std::string& name, std::vector<std::string>& features) override
    {
        return layout_->GetFeatures(name, features);
    }
    int GetLayoutTypeID(const std::string& name) override { return layout_->GetLayoutTypeID(name); }
    // The attribute comes first and the layout name second, the reverse of GetLayoutResource. Both
    // are std::string, so the compiler does not catch a swap.
    std::string GetLayoutAttrID(const std::string& attribute, const std::string& name) override
    {
        return layout_->GetLayoutAttrID(attribute, name);
    }
    int GetLayoutLevel(const std::string& name) override { return layout_->GetLayoutLevel(name); }

    // This call and the four after it begin with the same void* and DWORD pair and write their
    // findings into the last argument, which the caller supplies; the bool is separate from those
    // findings.
    bool CollectConstrainedFeatures(void*, DWORD, CCstFeaturesInfo& features) override;
    bool CollectConstrainedOptions(void*, DWORD, const std::string& feature, CCstOptionsInfo& options) override;
    bool CheckSelectionFlagged(void*, DWORD, const std::string& feature, const std::string& option,
                               CWhyCstInfo& result) override;
    bool EvaluateSwitchMap(void*, DWORD, const std::string& feature, const std::string& option,
                           CWhyCstInfo& result) override;
    // The resolution of the selection with the check of locked features.
    bool CheckSelectionWithConstraints(void*, DWORD, const std::string& feature, const std::string& option,
                                       CFinalSolutionsInfo& solutions) override;
    // Takes neither the leading pair nor an output object, so a caller learns only the bool from
    // it.
    bool RefreshConstrainedFeatures() override;
    std::int32_t CollectSolutions(const std::string& feature) override;
    // Can yield several options in the list; the picture references described below use just the
    // first of them.
    bool EvaluateMacro(const std::string& macro, const std::string& option, std::list<std::string>& options) override;

    // The answer is a module handle, not the resource, so the item still has to be fetched from
    // that module by its id and type.
    HMODULE LoadResource(const std::u16string& libraryNames, DWORD id, LPCWSTR type) override
    {
        return resources_->LoadResource(libraryNames, id, type);
    }
    // The text is handed to the resource handler as its resource directory, whatever the method
    // and parameter names suggest.
    void SetStringDllName(const std::u16string& libraryName) override { resources_->SetResourceDirectory(libraryName); }
    // Joins two collaborators: the description comes from manager_ and the lookup from resources_,
    // so both must be wired. It is fetched on each call, so no stale description is kept here.
    bool LoadDescriptionString(DWORD id, std::u16string& text) override
    {
        return resources_->LookupDxdString(manager_->GetDeviceDescription(), id, text);
    }
    // Takes the description from the caller and leaves manager_ alone, so this form also works
    // before SetDeviceModelMgr.
    bool LookupDxdString(CDeviceDescription_PlugIn* description, DWORD id, std::u16string& text) override
    {
        return resources_->LookupDxdString(description, id, text);
    }
    bool LoadString(const std::u16string& libraryNames, DWORD id, std::u16string& text) override
    {
        return resources_->LoadString(libraryNames, id, text);
    }

    // The four getters give back the wired pointers themselves: null before the matching setter,
    // and never to be deleted by the caller.
    IDeviceModelMgr* GetDeviceModelMgr() override { return manager_; }
    ICstHandler* GetCstHandler() override { return cstHandler_; }
    ILayoutHandler* GetLayoutHandler() override { return layout_; }
    IResourceHandler* GetResourceHandler() override { return resources_; }

    // --- The data manager's own operations.
    // The "*Bitmap:" picture name and reference of the feature; a reference
    // beginning with "@" becomes the first option its macro yields.
    virtual HRESULT ResolveFeatureImage(const std::string& feature, std::vector<std::string>& values);
    // The same for an option's "*Bitmap:" or "*Icon:"; E_FAIL unless the
    // manager answers exactly one text.
    virtual HRESULT ResolveOptionImage(const std::string& feature, const std::string& option,
                                       const std::string& attribute, std::vector<std::string>& values);
    // Hands "%PSMemory" = value to the core driver's user interface, keeping
    // any conflict. E_INVALIDARG for a value over 52 characters, E_FAIL
    // before SetCoreUI.
    virtual HRESULT SetUsedPSMemory(const std::string& value, DWORD* status);

private:
    // A picture reference that begins with "@" is replaced by the first
    // option of its macro (unchanged when the macro yields none).
    void ResolveImageReference(std::string& reference);
    // Dereferenced without a check by the inline forwards on options, features, settings and
    // fonts.
    IDeviceModelMgr* manager_ = nullptr;
    ICstHandler* cstHandler_ = nullptr;
    ILayoutHandler* layout_ = nullptr;
    IResourceHandler* resources_ = nullptr;
    // The null start value carries meaning: it is how a missing SetCoreUI can be told, which
    // SetUsedPSMemory reports as E_FAIL. Keep the initializer.
    IPrintCoreUI2* coreUI_ = nullptr;
    OEMUIOBJ* coreObject_ = nullptr;
};

}  // namespace Kvpf
