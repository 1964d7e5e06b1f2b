// The data manager: the one object through which the user interface and the
// print-time code reach a printer's settings (the device-model manager), the
// layout of tabs and dialogs (the layout handler), the constraints and their
// messages (the constraint handler) and the texts of the resource libraries
// (the resource handler). It holds none of them; almost every operation
// passes its arguments unchanged to one of the four and returns that result.
//
// Error style: as the object it forwards to (COM codes for the manager's
// operations, Booleans for the constraint and layout ones). The layout
// operations raise std::invalid_argument for a layout name that the layout
// handler does not know; the data manager does not catch it.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "cstrecords.h"
#include "idevicemodelmgr.h"
#include "win/types.h"

struct IPrintCoreUI2;
struct OEMUIOBJ;

namespace Kvpf {

class ICstHandler;
class ILayoutHandler;
class IResourceHandler;
class CCstMessageCreator;
class CPrinterContext;

class IDataMgr {
public:
    virtual ~IDataMgr() = default;

    // --- Wiring.
    virtual void SetDeviceModelMgr(IDeviceModelMgr* manager) = 0;
    virtual void SetLayoutHandler(ILayoutHandler* handler) = 0;
    virtual void SetCstHandler(ICstHandler* handler) = 0;
    virtual void SetResourceHandler(IResourceHandler* handler) = 0;
    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper) = 0;
    virtual void SetCoreUI(IPrintCoreUI2* coreUI, OEMUIOBJ* coreObject) = 0;
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper) = 0;
    virtual void SetDeviceDescription(CDeviceDescription_PlugIn* description) = 0;
    virtual void SetPublicDevmode(DEVMODEW* devmode) = 0;
    virtual void SetOemDevmode(OemPrivateDevmode* devmode) = 0;

    // --- Current options (the manager's).
    virtual HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) = 0;
    virtual HRESULT GetOptionW(const std::string& feature, std::u16string& option) = 0;
    virtual HRESULT GetOptionInt(const std::string& feature, std::int32_t& value) = 0;
    virtual HRESULT GetOptionA(const std::string& feature, std::string& option) = 0;
    virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                         const char** option) = 0;

    // --- Changes. The pseudo-feature "UsedPSMemory" goes to the core
    // driver's user interface instead of the manager.
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                               DWORD* status) = 0;
    virtual HRESULT SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length) = 0;
    virtual HRESULT SetOptionW(const std::string& feature, const std::u16string& option) = 0;
    virtual HRESULT SetOptionInt(const std::string& feature, std::int32_t value) = 0;
    virtual HRESULT SetOptionA(const std::string& feature, const std::string& option) = 0;
    virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status) = 0;
    virtual HRESULT SetOption(const char* feature, const char* option, DWORD* status) = 0;

    // --- Changes under the constraints.
    virtual bool ChangeOptionIntWithMessages(const std::string& feature, std::int32_t value, ICstHandler* handler,
                                             HWND owner) = 0;
    virtual bool ChangeOptionIntWithConstraints(const std::string& feature, std::int32_t value,
                                                ICstHandler* handler, CCstMessageCreator* creator) = 0;
    virtual bool ChangeOptionWithMessages(const std::string& feature, const std::string& option,
                                          ICstHandler* handler, HWND owner) = 0;
    virtual bool ChangeOptionWithConstraints(const std::string& feature, const std::string& option,
                                             ICstHandler* handler, CCstMessageCreator* creator) = 0;
    virtual bool TestOptionChange(const std::string& feature, const std::string& option,
                                  ICstHandler* handler) = 0;

    // --- Features, options and attributes (the manager's).
    virtual HRESULT EnumFeaturesToVector(std::vector<std::string>& features) = 0;
    virtual HRESULT EnumFeaturesToList(std::list<std::string>& features) = 0;
    virtual HRESULT EnumFeatures(const char* const** features, DWORD* count) = 0;
    virtual HRESULT EnumOptionsToVector(const std::string& feature, std::vector<std::string>& options,
                                        DWORD flag) = 0;
    virtual HRESULT EnumOptionsToList(const std::string& feature, std::list<std::string>& options,
                                      DWORD flag) = 0;
    virtual HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) = 0;
    virtual HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) = 0;
    virtual HRESULT OpenGlobalAttribute(const char* key, CDDAttribute& accessor) = 0;
    // "*Bitmap:" gives the picture name and its reference, a constraint
    // macro reference evaluated.
    virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                            std::vector<std::string>& values) = 0;
    virtual HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                        const BYTE** data, DWORD* size) = 0;
    // "*Bitmap:" and "*Icon:" likewise.
    virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                           const std::string& attribute, std::vector<std::string>& values) = 0;
    virtual HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                       DWORD* type, const BYTE** data, DWORD* size) = 0;
    virtual bool IsPrinterPropertyA(const std::string& feature) = 0;
    // Whether the description's feature stands for a core driver's feature
    // (its keyword map names one under either core's key): the core driver
    // keeps its value.
    virtual bool IsCoreMappedFeature(const std::string& feature) = 0;
    // The manager's printer context: its core, the keyword map under it and
    // where each setting is kept.
    virtual CPrinterContext& Context() = 0;
    virtual bool IsPrinterProperty(const char* feature) = 0;
    virtual int GetInputTypeA(const std::string& feature) = 0;
    virtual int GetInputType(const char* feature) = 0;
    virtual DWORD GetOptionIndexA(const std::string& feature, const std::string& option) = 0;
    virtual DWORD GetOptionIndex(const char* feature, const char* option) = 0;
    virtual bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) = 0;
    virtual HRESULT GetFeatureDisplayName(const char* feature, const BYTE** data) = 0;
    virtual bool GetOptionDisplayNameW(const std::string& feature, const std::string& option,
                                       std::u16string& name) = 0;
    virtual HRESULT GetOptionDisplayName(const char* feature, const char* option, const BYTE** data) = 0;
    virtual std::unique_ptr<SettingsSnapshot> CreateSettingsSnapshot() = 0;
    virtual void ApplySettingsSnapshot(const SettingsSnapshot& snapshot) = 0;
    virtual HRESULT SaveSettings(HANDLE printer, DWORD kind) = 0;
    virtual HRESULT LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool force) = 0;
    virtual void SetPrinterHandle(HANDLE printer) = 0;
    virtual HANDLE GetPrinterHandle() = 0;
    virtual bool IsLoadedFromSettings() = 0;
    virtual HRESULT GetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR** deviceFont) = 0;
    virtual HRESULT SetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR* deviceFont) = 0;
    virtual DEVMODEW* GetPublicDevmode() = 0;
    virtual HRESULT EnumDeviceFonts(std::list<std::string>& fonts) = 0;
    virtual HRESULT GetDeviceFontSubstitution(const std::string& font, std::list<std::string>& fonts) = 0;
    virtual HRESULT GetDeviceFontAttributeA(const std::string& font, const std::string& attribute,
                                            std::vector<std::string>& values) = 0;
    virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                           const BYTE** data, DWORD* size) = 0;

    // --- Layout (the layout handler's).
    // The "*Name:" values of the resource-library options, sorted, unique.
    virtual bool EnumResourceDllNames(std::list<std::string>& names) = 0;
    // The resource-library name of the key ("String").
    virtual bool LoadStringResource(const std::string& kind, std::u16string& libraryName) = 0;
    virtual bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) = 0;
    virtual bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) = 0;
    virtual bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names,
                                  bool removeDuplicates) = 0;
    virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool inFileOrder) = 0;
    virtual bool GetLayoutResource(const std::string& name, const std::string& attribute,
                                   std::u16string& libraryName, DWORD& id) = 0;
    virtual bool GetLayoutFeature(const std::string& name, std::string& feature) = 0;
    virtual bool EnumLayoutFeatures(const std::string& name, std::vector<std::string>& features) = 0;
    virtual int GetLayoutTypeID(const std::string& name) = 0;
    virtual std::string GetLayoutAttrID(const std::string& attribute, const std::string& name) = 0;
    virtual int GetLayoutLevel(const std::string& name) = 0;

    // --- Constraints (the constraint handler's). The two leading arguments
    // are reserved: callers pass null and 0.
    virtual bool CollectConstrainedFeatures(void* reserved, DWORD reservedValue, CCstFeaturesInfo& features) = 0;
    virtual bool CollectConstrainedOptions(void* reserved, DWORD reservedValue, const std::string& feature,
                                           CCstOptionsInfo& options) = 0;
    virtual bool CheckSelectionFlagged(void* reserved, DWORD reservedValue, const std::string& feature,
                                       const std::string& option, CWhyCstInfo& result) = 0;
    virtual bool EvaluateSwitchMap(void* reserved, DWORD reservedValue, const std::string& feature,
                                   const std::string& option, CWhyCstInfo& result) = 0;
    // Resolution of the selection (and, for a customized driver, the paper
    // and layout consistency check) into the solutions record.
    virtual bool CheckSelectionWithConstraints(void* reserved, DWORD reservedValue, const std::string& feature,
                                               const std::string& option, CFinalSolutionsInfo& solutions) = 0;
    virtual bool RefreshConstrainedFeatures() = 0;
    virtual std::int32_t CollectSolutions(const std::string& feature) = 0;
    virtual bool EvaluateMacro(const std::string& macro, const std::string& option,
                               std::list<std::string>& options) = 0;

    // --- Resources (the resource handler's).
    virtual HMODULE LoadResource(const std::u16string& libraryNames, DWORD id, LPCWSTR type) = 0;
    virtual void SetStringDllName(const std::u16string& libraryName) = 0;
    // LookupDxdString with the manager's own description.
    virtual bool LoadDescriptionString(DWORD id, std::u16string& text) = 0;
    virtual bool LookupDxdString(CDeviceDescription_PlugIn* description, DWORD id, std::u16string& text) = 0;
    virtual bool LoadString(const std::u16string& libraryNames, DWORD id, std::u16string& text) = 0;

    // --- The objects behind it.
    virtual IDeviceModelMgr* GetDeviceModelMgr() = 0;
    virtual ICstHandler* GetCstHandler() = 0;
    virtual ILayoutHandler* GetLayoutHandler() = 0;
    virtual IResourceHandler* GetResourceHandler() = 0;
};

// The names of the layout's "String" resource libraries that message boxes
// and texts load from; empty when there is no manager or it names none.
inline std::u16string StringLibraryOf(IDataMgr* dataMgr)
{
    std::u16string library;
    if (dataMgr == nullptr || !dataMgr->LoadStringResource("String", library)) library.clear();
    return library;
}

}  // namespace Kvpf
