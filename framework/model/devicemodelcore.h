// The core driver's model (model 1): every question goes to the core
// driver's helper interface, IPrintCoreHelperPS under the PostScript core
// (CDeviceModel_Ppd), IPrintCoreHelperUni under Unidrv (CDeviceModel_Gpd).
// The helper is not owned: no reference is taken or released. Every
// operation answers E_FAIL while no helper is set.
//
// The calls that read or change settings (GetOption, GetOptionFromDevmode,
// SetOptionPair, SetOptions) run guarded: an access violation inside the core
// driver ends the call with E_FAIL and leaves the plug-in running; every
// other exception goes on to the caller. Other calls are not guarded. The
// helper's own result codes pass through unchanged.
#pragma once

#include <string>
#include <vector>

#include "devicemodel.h"
#include "displaytexts.h"

namespace Kvpf {

class CDeviceModel_GpdPpd : public CDeviceModel {
public:
    explicit CDeviceModel_GpdPpd(IPrintCoreHelper* helper) : helper_(helper) {}
    ~CDeviceModel_GpdPpd() override;

    HRESULT EnumFeatures(const char* const** features, DWORD* count) override;
    HRESULT EnumOptions(const char* feature, const char* const** options, DWORD* count) override;
    HRESULT GetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR** deviceFont) override;
    HRESULT GetOption(const char* feature, const char** option) override;
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                 const char** option) override;
    HRESULT SetFontSubstitution(const WCHAR* trueTypeFont, const WCHAR* deviceFont) override;
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status) override;
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* status) override;
    // E_FAIL: only the PostScript core answers attributes (the Unidrv
    // model keeps these answers).
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override;

protected:
    IPrintCoreHelper* helper_;
    CDisplayTexts displayTexts_;
};

class CDeviceModel_Ppd final : public CDeviceModel_GpdPpd {
public:
    explicit CDeviceModel_Ppd(IPrintCoreHelperPS* helper) : CDeviceModel_GpdPpd(helper), helperPS_(helper) {}

    // A "%" feature of the core driver has no display name of its own: its
    // keyword (with the "%") is answered as the "DisplayName" of the feature
    // and of each of its options, without asking the core driver.
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override;
    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;

private:
    // The keyword as a kept wide text when the feature is a "%" feature and
    // the attribute is "DisplayName"; false when the core driver must answer.
    bool AnswerPercentDisplayName(const char* feature, const char* keyword, const char* attribute, DWORD* type,
                                  const BYTE** data, DWORD* size);

    IPrintCoreHelperPS* helperPS_;
};

class CDeviceModel_Gpd final : public CDeviceModel_GpdPpd {
public:
    explicit CDeviceModel_Gpd(IPrintCoreHelperUni* helper) : CDeviceModel_GpdPpd(helper) {}

    void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;
};

}  // namespace Kvpf
