// One source of features as the device-model manager sees it: every model
// answers the questions of the core driver's helper interface for its own
// features. Model 0 is the plug-in model (the description's features and the
// settings stores), model 1 the core driver's model, model 2 the public
// devmode's fields.
//
// Error style: COM codes. Every operation has a default answer, so a model
// overrides only what it serves: 0 (S_OK, outputs untouched) for the
// questions on options and enumerations, E_FAIL for attribute accessors and
// device fonts, nothing done for the binding and favorites calls, state 3 for
// a store query. Attribute data blocks belong to the model (or to the core
// driver behind it) and stay valid at least as long as the model; callers
// never free them. Data types are the EATTRIBUTE_DATATYPE codes.
#pragma once

#include <string>
#include <vector>

#include "dxd/devicedescription.h"
#include "win/devmode.h"
#include "win/printcore.h"
#include "win/types.h"

namespace Kvpf {

class CDDAttribute;
struct OemPrivateDevmode;

class CDeviceModel {
public:
    virtual ~CDeviceModel() = default;

    virtual HRESULT EnumFeatureNodes(std::vector<DxdNodeHandle>& nodes);
    virtual HRESULT EnumFeatures(const char* const** features, DWORD* count);
    virtual HRESULT EnumOptionsOfNode(const DxdNodeHandle& feature, const char* const** options, DWORD* count);
    virtual HRESULT EnumOptions(const char* feature, const char* const** options, DWORD* count);
    virtual HRESULT GetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR** deviceFont);
    virtual HRESULT GetOptionString(const char* feature, BYTE* buffer, DWORD* size);
    virtual HRESULT GetOption(const char* feature, const char** option);
    virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                         const char** option);
    virtual HRESULT SetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR* deviceFont);
    virtual HRESULT SetOptionString(const char* feature, const BYTE* bytes, DWORD length);
    virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status);
    virtual HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                                       DWORD* status);
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                               DWORD count, DWORD* written, DWORD* status);
    virtual HRESULT GetFeatureAttributeOfNode(const DxdNodeHandle& feature, const char* attribute, DWORD* type,
                                              const BYTE** data, DWORD* size);
    virtual HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                        DWORD* size);
    virtual HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetOptionAttributeOfNode(const DxdNodeHandle& feature, const char* option, const char* attribute,
                                             DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                                       const BYTE** data, DWORD* size);
    virtual HRESULT OpenGlobalAttribute(const char* key, CDDAttribute& accessor);
    virtual HRESULT OpenAttributeOfNode(const DxdNodeHandle& node, const char* key, CDDAttribute& accessor);
    virtual HRESULT OpenFeatureAttribute(const char* feature, const char* key, CDDAttribute& accessor);
    virtual HRESULT OpenOptionAttributeOfNode(const DxdNodeHandle& feature, const char* option, const char* key,
                                              CDDAttribute& accessor);
    virtual HRESULT OpenOptionAttribute(const char* feature, const char* option, const char* key,
                                        CDDAttribute& accessor);
    virtual HRESULT SaveSettings(HANDLE printer, DWORD kind);
    virtual void LoadSettings(HANDLE printer, DWORD kind);
    virtual void SetPublicDevmode(DEVMODEW* devmode);
    virtual HRESULT SetOemDevmode(OemPrivateDevmode* devmode);
    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper);
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper);
    virtual HRESULT EnumDeviceFonts(const char* const** fonts, DWORD* count);
    virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                           DWORD* size);
    virtual HRESULT OpenDeviceFontAttribute(const char* font, const char* key, CDDAttribute& accessor);
    // The state of the feature in one settings store.
    virtual int QueryStoreState(int store, const char* feature);
};

}  // namespace Kvpf
