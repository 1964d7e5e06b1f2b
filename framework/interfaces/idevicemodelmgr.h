// The device-model manager as every other part of the system sees it: read
// and change the settings of one printer, enumerate features and options,
// read global, feature and option attributes, font substitution. Features,
// models, the devmode handler, the data manager and the query routines hold
// a pointer to this interface, never to an implementation.
//
// Error style: COM codes (S_OK, E_FAIL, E_INVALIDARG) unless a Boolean or a
// value is stated. Keywords are zero-terminated narrow texts (UTF-8 or the
// description's code page); vectors and lists are appended to, never
// cleared first. Attribute data blocks belong to the model that answers;
// callers never free them.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

struct DEVMODEW;
struct IPrintCoreHelperPS;
struct IPrintCoreHelperUni;
struct PRINT_FEATURE_OPTION;

namespace Kvpf {

class CDeviceDescription_PlugIn;
class CDDAttribute;
class CPrinterContext;
class CGlbInfo;
struct OemPrivateDevmode;

// The current option of every feature, by feature keyword.
using SettingsSnapshot = std::map<std::string, std::string>;

class IDeviceModelMgr {
public:
    virtual ~IDeviceModelMgr() = default;

    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper) = 0;
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper) = 0;
    virtual void SetDeviceDescription(CDeviceDescription_PlugIn* description) = 0;
    virtual void SetPublicDevmode(DEVMODEW* devmode) = 0;
    virtual void SetOemDevmode(OemPrivateDevmode* devmode) = 0;
    virtual HRESULT Initialize(BYTE mode) = 0;

    // --- Current options.
    // The feature's text value as bytes; *size is the buffer's size in and
    // the bytes needed or written out.
    virtual HRESULT GetOptionString(const std::string& feature, BYTE* buffer, DWORD* size) = 0;
    virtual HRESULT GetOptionW(const std::string& feature, std::u16string& option) = 0;
    virtual HRESULT GetOptionInt(const std::string& feature, std::int32_t& value) = 0;
    // Empties the output on failure.
    virtual HRESULT GetOptionA(const std::string& feature, std::string& option) = 0;
    virtual HRESULT GetOption(const char* feature, const char** option) = 0;
    virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                         const char** option) = 0;

    // --- Changes.
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                               DWORD* status) = 0;
    virtual HRESULT SetOptionString(const std::string& feature, const BYTE* bytes, DWORD length) = 0;
    virtual HRESULT SetOptionW(const std::string& feature, const std::u16string& option) = 0;
    virtual HRESULT SetOptionInt(const std::string& feature, std::int32_t value) = 0;
    virtual HRESULT SetOptionA(const std::string& feature, const std::string& option) = 0;
    virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status) = 0;
    virtual HRESULT SetOption(const char* feature, const char* option, DWORD* status) = 0;
    virtual HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const char* feature,
                                       const char* option) = 0;

    // --- Features and options.
    virtual HRESULT EnumFeaturesToVector(std::vector<std::string>& features) = 0;
    virtual HRESULT EnumFeaturesToList(std::list<std::string>& features) = 0;
    // Hands out the manager's own keyword array (no copy). An array handed
    // out is never changed in place: a manager whose features change hands
    // out an array at another place or of another length.
    virtual HRESULT EnumFeatures(const char* const** features, DWORD* count) = 0;
    // The core driver's features that only the core answers: neither among
    // the manager's own features (the plug-in's and the public devmode's)
    // nor named by the keyword map of one of them, so reached by their
    // keyword through the core alone; empty under a core driver the manager
    // does not hand such keywords to.
    virtual HRESULT EnumCoreOnlyFeatures(std::vector<std::string>& features) = 0;
    // flag selects which options are listed (the feature's option enumeration).
    virtual HRESULT EnumOptionsToVector(const std::string& feature, std::vector<std::string>& options,
                                        DWORD flag) = 0;
    virtual HRESULT EnumOptionsToList(const std::string& feature, std::list<std::string>& options,
                                      DWORD flag) = 0;
    // The array belongs to the feature.
    virtual HRESULT EnumOptions(const char* feature, const char* const** options, DWORD* count, DWORD flag) = 0;

    // --- Attributes.
    virtual HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) = 0;
    virtual HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) = 0;
    virtual HRESULT OpenGlobalAttribute(const char* key, CDDAttribute& accessor) = 0;
    virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                            std::vector<std::string>& values) = 0;
    virtual HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                        const BYTE** data, DWORD* size) = 0;
    virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                           const std::string& attribute, std::vector<std::string>& values) = 0;
    virtual HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                       DWORD* type, const BYTE** data, DWORD* size) = 0;
    virtual bool IsPrinterPropertyA(const std::string& feature) = 0;
    // Whether the description's feature stands for a core driver's feature
    // (its keyword map names one under either core's key): the core driver
    // keeps its value.
    virtual bool IsCoreMappedFeature(const std::string& feature) = 0;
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

    // --- Settings as a whole.
    virtual std::unique_ptr<SettingsSnapshot> CreateSettingsSnapshot() = 0;
    virtual void ApplySettingsSnapshot(const SettingsSnapshot& snapshot) = 0;
    virtual HRESULT SaveSettings(HANDLE printer, DWORD kind) = 0;
    virtual HRESULT LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool force) = 0;

    // --- Binding.
    virtual void SetPrinterHandle(HANDLE printer) = 0;
    virtual HANDLE GetPrinterHandle() = 0;
    // The core driver this printer's plug-in runs under (kCoreUnidrv,
    // kCorePostScript or kCoreUnknown before a core helper is given).
    virtual std::int32_t GetCoreDriverKind() const = 0;
    virtual CDeviceDescription_PlugIn* GetDeviceDescription() = 0;
    // The printer's context: its core, the keyword map under it and where
    // each setting is kept.
    virtual CPrinterContext& Context() = 0;
    virtual bool IsLoadedFromSettings() = 0;

    // --- Fonts.
    virtual HRESULT GetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR** deviceFont) = 0;
    virtual HRESULT SetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR* deviceFont) = 0;
    virtual DEVMODEW* GetPublicDevmode() = 0;
    virtual HRESULT EnumDeviceFonts(std::list<std::string>& fonts) = 0;
    virtual HRESULT GetDeviceFontSubstitution(const std::string& font, std::list<std::string>& fonts) = 0;
    virtual HRESULT GetDeviceFontAttributeA(const std::string& font, const std::string& attribute,
                                            std::vector<std::string>& values) = 0;
    virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                           const BYTE** data, DWORD* size) = 0;

    // --- State.
    virtual std::int32_t GetContextKind() = 0;
    virtual BYTE GetInitializeMode() = 0;
    virtual bool IsDevmodeEmulationEnabled() = 0;
    virtual CGlbInfo* GetGlbInfo() = 0;
    virtual bool IsCustomizedDriver() = 0;
};

}  // namespace Kvpf
