// Features whose values come from the running system rather than from the
// settings stores.
//
// - The read-only system features "OSType", "CPUType" and "PluginType",
//   which no file declares: their option is measured on every query, they
//   have no attributes and cannot be set.
// - Description features whose default option is computed: each answers the
//   feature attribute "DefaultOption" itself (the text a new devmode and a
//   reset take) and leaves everything else to CFeature_PlugIn.
//
// Error style: COM codes, as CFeature. Answers point into the feature or
// into static texts and stay valid until the next call on the feature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "featureplugin.h"

namespace Kvpf {

class CFeatureRegistry;

// Option keywords of the system features.
inline constexpr const char* kOSTypeOptions[] = {"OSClass1", "OSClass2", "OSClass3", "OSClass4", "OSClass5"};
inline constexpr const char* kCPUTypeIntel = "Arch0";
inline constexpr const char* kCPUTypeAmd64 = "Arch9";
inline constexpr const char* kPluginTypePScript = "PScript";
inline constexpr const char* kPluginTypeUniDrv = "UniDrv";

class CFeature_System : public CFeature {
public:
    CFeature_System(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword);

    HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT QueryOption(const char** option) override;
    // Each feature measures its option; the devmode is never looked at.
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override = 0;
    HRESULT ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                         DWORD count, DWORD* written, DWORD* status) override;
    HRESULT StoreOption(const char* option, DWORD* status) override;
};

// "OSClass1" to "OSClass5" by the Windows version class; E_FAIL for an older
// or unknown version.
class CFeature_OSType : public CFeature_System {
public:
    using CFeature_System::CFeature_System;
    HRESULT LoadOptionList(const char* const** options, DWORD* count, DWORD flags) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
};

// "Arch0" (x86) or "Arch9" (x64) from the native system information; E_FAIL
// for any other processor.
class CFeature_CPUType : public CFeature_System {
public:
    using CFeature_System::CFeature_System;
    HRESULT LoadOptionList(const char* const** options, DWORD* count, DWORD flags) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
};

// "UniDrv" under the Unidrv core, else "PScript".
class CFeature_PluginType : public CFeature_System {
public:
    using CFeature_System::CFeature_System;
    HRESULT EnumOptions(const char* const** options, DWORD* count, DWORD flags) override;
    HRESULT QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option) override;
};

// The description's default only with the feature set "KV" and the
// account-prompt component present; "Standard" otherwise (the description's
// default when no feature set is chosen).
class CFeature_AccountingSystem : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

private:
    std::string replacement_ = "Standard";
};

// The forms folder under the driver's shared data folder.
class CFeature_FormFolder : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

private:
    std::string default_;
};

// A zero block of the size the feature's "*DataType:" gives (8283 bytes when
// it gives none).
class CFeature_SpecialPageSummary : public CFeature_PlugIn {
public:
    CFeature_SpecialPageSummary(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                                const DxdNodeHandle& featureNode, bool paperFlag,
                                const PasswordKey& passwordKey = PasswordKey());
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

    static constexpr std::uint32_t kDefaultBlockSize = 8283;

private:
    std::uint32_t blockSize_ = kDefaultBlockSize;
    std::vector<BYTE> block_;
};

// Under "PDLKind" "PCL": the pre-configured default or enforced option of
// "TrueTypeFont", else the user's country decides.
class CFeature_TrueTypeFont : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    // "Bitmap" / "UseTrueTypeFont" for the countries 7, 30 and 359, else
    // "SubDev" / "UseTrueTypeFontReplacePrinterFont" ("TTOption" / others).
    virtual const char* GetLocaleDefaultOption();

private:
    std::string default_;
};

// "Off" when "ColorSwitch" is "Mono" or else "OutputColor" is "Gray".
class CFeature_PreviewInColor : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

private:
    std::string answer_;
};

// The unit the user chose: the one changed in this model, else the one kept
// in the user's own key of the printer; while the user has chosen none,
// "Millimeter" for a metric user, else "Inches". The pages reset "Units" to
// this answer whenever they open, so a chosen unit stays what they show and
// a fresh user starts from the locale's.
class CFeature_Units : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

private:
    // The chosen unit, empty when the user has none (or names no option).
    std::string ChosenUnit();
    bool IsUnitOption(const std::string& unit);

    std::string default_;
    std::string chosen_;
};

// The pre-configured default or enforced option, else the user's country row,
// else "Legal13".
class CFeature_RegionalPaperSetting : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

private:
    std::string default_;
};

// As RegionalPaperSetting with the switch option of the country row, else
// "Taiwan".
class CFeature_SwitchPaperSize : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

private:
    std::string default_;
};

// Registers the system features and the classes of this file and of the
// linked features with the factory's registry.
void RegisterSystemFeatures(CFeatureRegistry& registry);

}  // namespace Kvpf
