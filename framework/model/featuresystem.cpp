// System features and features with a computed default.
#include "featuresystem.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "accountprompt.h"
#include "currentuserregaccess.h"
#include "datafolders.h"
#include "devicemodel.h"
#include "featurefactory.h"
#include "featurelinked.h"
#include "optionreads.h"
#include "preservation.h"
#include "printerdriversettings.h"
#include "profile/preconfiginfo.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/modules.h"
#include "win/nls.h"
#include "win/printcore.h"
#include "win/scoped.h"
#include "win/version.h"

namespace Kvpf {

namespace {

// The answer points into the text's own buffer, so callers must pass a string that outlives the
// call, such as a member of the feature, and never a temporary. The size counts the closing NUL:
// "Standard" has eight characters and gives 9, and an empty text gives 1.
HRESULT AnswerText(const std::string& text, DWORD* type, const BYTE** data, DWORD* size)
{
    if (type) *type = kADT_ASCII;
    if (data) *data = reinterpret_cast<const BYTE*>(text.c_str());
    if (size) *size = static_cast<DWORD>(text.size() + 1);
    return S_OK;
}

// The pre-configured default of the manager's printer for the feature, else
// its enforced option.
bool PreConfiguredOption(IDeviceModelMgr* manager, const std::string& feature, std::string& option)
{
    // Without a manager or a printer handle there is nothing to look up, so the answer is false
    // before the pre-configuration is opened.
    HANDLE printer = manager != nullptr ? manager->GetPrinterHandle() : nullptr;
    if (printer == nullptr) return false;
    const CPreConfigInfo info(printer);
    // A default that is found but empty counts as none and lets the enforced option have its turn.
    // After a false answer the callers overwrite the option with their own fallback, so its
    // content then does not matter.
    if (info.GetDefaultOption(feature, option) && !option.empty()) return true;
    return info.GetEnforcedOption(feature, option) && !option.empty();
}

bool IsDefaultOption(const char* attribute) { return CFeature::SameText(attribute, "DefaultOption"); }

}  // namespace

// --- The read-only system features.

CFeature_System::CFeature_System(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword)
    : CFeature(manager, container, keyword, kPlugInModel, false)
{
}

// This and the other refusals below return without writing the output parameters, so a caller must
// check the result before it reads any of them.
HRESULT CFeature_System::GetOptionAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }

HRESULT CFeature_System::GetFeatureAttributeRaw(const char*, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }

// The null devmode is harmless because the overrides in the three system features ignore it.
// Asking for the current option and asking for a devmode's option therefore take the same path.
HRESULT CFeature_System::QueryOption(const char** option) { return QueryOptionFromDevmode(nullptr, 0, option); }

HRESULT CFeature_System::ApplyOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*)
{
    return E_FAIL;
}

HRESULT CFeature_System::StoreOption(const char*, DWORD*) { return E_FAIL; }

HRESULT CFeature_OSType::LoadOptionList(const char* const** options, DWORD* count, DWORD)
{
    // Both outputs are needed, as the list has no terminator and is useless without its count. The
    // array is static, so the caller does not free it.
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    *options = kOSTypeOptions;
    *count = static_cast<DWORD>(std::size(kOSTypeOptions));
    return S_OK;
}

HRESULT CFeature_OSType::QueryOptionFromDevmode(const DEVMODEW*, DWORD, const char** option)
{
    if (option == nullptr) return E_INVALIDARG;
    const std::int32_t versionClass = GetWindowsVersionClass();
    // The class counts from 1 and the array from 0: class 3 picks index 2, "OSClass3". The check
    // must come before the lookup, since 0 or 6 would read outside the array.
    if (versionClass < 1 || versionClass > static_cast<std::int32_t>(std::size(kOSTypeOptions))) return E_FAIL;
    *option = kOSTypeOptions[versionClass - 1];
    return S_OK;
}

namespace {
// These arrays have static storage because the option lists hand out pointers to them. A keyword
// that a query below can answer must also stand in its list here.
constexpr const char* kCPUTypeOptions[] = {kCPUTypeIntel, kCPUTypeAmd64};
constexpr const char* kPluginTypeOptions[] = {kPluginTypePScript, kPluginTypeUniDrv};
}  // namespace

HRESULT CFeature_CPUType::LoadOptionList(const char* const** options, DWORD* count, DWORD)
{
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    *options = kCPUTypeOptions;
    *count = static_cast<DWORD>(std::size(kCPUTypeOptions));
    return S_OK;
}

HRESULT CFeature_CPUType::QueryOptionFromDevmode(const DEVMODEW*, DWORD, const char** option)
{
    if (option == nullptr) return E_INVALIDARG;
    // The module is held until the function returns, so the address looked up in it is still good
    // when it is called.
    win::ScopedModule kernel(LoadLibraryW(u"Kernel32.dll"));
    if (!kernel) return E_FAIL;
    SYSTEM_INFO info{};
    // The native information tells a 64-bit machine from a 32-bit process on it.
    using NativeInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
    // The function is looked up by name so that a system lacking it can still run this code. The
    // fallback describes the machine as the process sees it: a 32-bit process on an x64 machine
    // would then answer "Arch0" instead of "Arch9".
    FARPROC native = GetProcAddress(kernel.get(), "GetNativeSystemInfo");
    if (native != nullptr)
        reinterpret_cast<NativeInfoFn>(reinterpret_cast<void (*)()>(native))(&info);
    else
        GetSystemInfo(&info);
    // The digits in the keywords are the values of the Windows constants, 0 for Intel and 9 for
    // AMD64. Any other value fails and leaves the option unwritten.
    switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
        *option = kCPUTypeIntel;
        return S_OK;
    case PROCESSOR_ARCHITECTURE_AMD64:
        *option = kCPUTypeAmd64;
        return S_OK;
    default:
        return E_FAIL;
    }
}

// This class replaces EnumOptions itself, where the two classes above replace LoadOptionList, so
// the base's EnumOptions does not run for it.
HRESULT CFeature_PluginType::EnumOptions(const char* const** options, DWORD* count, DWORD)
{
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    *options = kPluginTypeOptions;
    *count = static_cast<DWORD>(std::size(kPluginTypeOptions));
    return S_OK;
}

HRESULT CFeature_PluginType::QueryOptionFromDevmode(const DEVMODEW*, DWORD, const char** option)
{
    // In the choice below, && binds tighter than ?:, so a feature without a container answers
    // "PScript" and does not fail.
    if (option == nullptr) return E_INVALIDARG;
    *option = Container() != nullptr && Container()->IsUniDriver() ? kPluginTypeUniDrv : kPluginTypePScript;
    return S_OK;
}

// --- Computed defaults.

HRESULT CFeature_AccountingSystem::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                          DWORD* size)
{
    // The base answers first for every attribute, and its result and type are what the caller gets
    // in all cases. Only the data and the size may be replaced afterwards.
    const HRESULT hr = CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    const std::string featureSet = CurrentOptionText(Manager(), "pfsst_FeatureSet");
    if (!IsDefaultOption(attribute) || featureSet.empty()) return hr;
    // The component is looked for only when the feature set is "KV"; any other non-empty set goes
    // straight to the replacement text.
    if (featureSet == "KV" && IsAccountingServerAvailable()) return hr;
    if (data) *data = reinterpret_cast<const BYTE*>(replacement_.c_str());
    if (size) *size = static_cast<DWORD>(replacement_.size() + 1);
    return hr;
}

HRESULT CFeature_FormFolder::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                    DWORD* size)
{
    if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    // The path is worked out once and then kept for the life of the feature. While it is still
    // empty each call tries again, and until then the answer is an empty text with S_OK.
    if (default_.empty() && Manager() != nullptr) {
        FolderTextSource source(Manager()->GetDeviceDescription(), kFolderTextForms);
        std::u16string path;
        default_ = WideToUtf8(GetFavoriteFolderPath(source, path));
    }
    return AnswerText(default_, type, data, size);
}

CFeature_SpecialPageSummary::CFeature_SpecialPageSummary(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                         const char* keyword, const DxdNodeHandle& featureNode,
                                                         bool paperFlag, const PasswordKey& passwordKey)
    : CFeature_PlugIn(manager, container, keyword, featureNode, paperFlag, passwordKey)
{
    CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
    const char* dataType = nullptr;
    DWORD length = 0;
    std::vector<std::string> parts;
    // The order of the tests matters: the data type is split only after it was read, and the
    // second part is touched only when there are at least two. Any failed test leaves the default
    // size from the member's initialiser.
    if (description != nullptr &&
        description->GetChildValue(&featureNode, &dataType, &length, "*DataType:", 0) == S_OK &&
        description->SplitValueList(dataType, parts) && parts.size() >= 2) {
        // The size is the leading digits of "STR(n)"'s second part, as atoi reads it.
        const std::int32_t declared = LeadingDecimal(parts[1]);
        // Zero or a negative number keeps the default size, so the block is never empty. A second
        // part of "64)" gives 64 bytes.
        if (declared > 0) blockSize_ = static_cast<std::uint32_t>(declared);
    }
    // The block is filled only after its size is settled and is not resized later, so answers that
    // point into it hold as long as the feature does.
    block_.assign(blockSize_, 0);
}

HRESULT CFeature_SpecialPageSummary::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                            DWORD* size)
{
    if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    // The caller's type is left as it was.
    if (data) *data = block_.data();
    // This is the plain byte count of the block; no closing NUL is added, unlike the text answers.
    if (size) *size = blockSize_;
    return S_OK;
}

HRESULT CFeature_TrueTypeFont::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                      DWORD* size)
{
    // "PDLKind" is read anew on each call for the default, so a switch away from "PCL" returns to
    // the description's default at once, even when a computed one is already kept.
    if (!IsDefaultOption(attribute) || CurrentOptionText(Manager(), "PDLKind") != "PCL")
        return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    // The look-up uses the fixed name "TrueTypeFont" even when this feature is "TTOption", so both
    // follow the same pre-configuration. The country is asked only when that gives nothing.
    if (default_.empty() && !PreConfiguredOption(Manager(), "TrueTypeFont", default_))
        default_ = GetLocaleDefaultOption();
    return AnswerText(default_, type, data, size);
}

const char* CFeature_TrueTypeFont::GetLocaleDefaultOption()
{
    DWORD country = 0;
    // With LOCALE_RETURN_NUMBER the call writes a binary DWORD instead of text, but the buffer
    // size is still counted in WCHARs: 4 / 2 = 2. If the call fails, the country counts as an
    // ordinary one.
    const bool known = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_RETURN_NUMBER | LOCALE_ICOUNTRY,
                                      reinterpret_cast<LPWSTR>(&country), sizeof(country) / sizeof(WCHAR)) > 0;
    const bool bitmapCountry = known && (country == 7 || country == 30 || country == 359);
    const bool ttOption = SameText(GetKeyword(), "TTOption");
    if (bitmapCountry) return ttOption ? "Bitmap" : "UseTrueTypeFont";
    return ttOption ? "SubDev" : "UseTrueTypeFontReplacePrinterFont";
}

HRESULT CFeature_PreviewInColor::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                        DWORD* size)
{
    if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    // This is worked out on every call, as the colour options can change between calls. The text
    // is kept in a member only so that the returned pointer outlives the call.
    const bool mono = CurrentOptionText(Manager(), "ColorSwitch") == "Mono" ||
                      CurrentOptionText(Manager(), "OutputColor") == "Gray";
    answer_ = mono ? "Off" : "On";
    return AnswerText(answer_, type, data, size);
}

bool CFeature_Units::IsUnitOption(const std::string& unit)
{
    const char* const* options = nullptr;
    DWORD count = 0;
    // An empty unit is refused before the list is asked for, and a list that cannot be had makes
    // every unit unknown.
    if (unit.empty() || EnumOptions(&options, &count, 0) != S_OK || options == nullptr) return false;
    return std::any_of(options, options + count, [&](const char* option) { return SameText(option, unit.c_str()); });
}

std::string CFeature_Units::ChosenUnit()
{
    CDeviceModel* model = Model(GetModelIndex());
    if (model == nullptr) return {};
    bool changed = false;
    // One changed store is enough, so the search stops at the first. Without a change in any store
    // the loop ends with the flag false and the registry is read instead.
    for (DWORD store = 0; store < kStoreCount && !changed; ++store)
        changed = model->QueryStoreState(static_cast<int>(store), GetKeyword()) == kStateChanged;
    std::string unit;
    if (changed) {
        unit = CurrentOptionText(Manager(), GetKeyword());
    } else {
        // Only the user's own key counts: the printer's data holds the
        // description's default for every user, which no user chose.
        std::u16string kept;
        HANDLE printer = Manager() != nullptr ? Manager()->GetPrinterHandle() : nullptr;
        if (printer != nullptr &&
            CCurrentUserRegAccess::ReadPrinterString(printer, u"UserInfo", Utf8ToWide(GetKeyword()), kept))
            unit = WideToUtf8(kept);
    }
    // A text that is not among the feature's options is dropped here, whichever source it came
    // from. A changed option that fails this test does not fall back to the registry; the caller
    // goes on to the locale's unit.
    return IsUnitOption(unit) ? unit : std::string();
}

HRESULT CFeature_Units::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    // The choice is looked up on every call, so a unit changed since the last one is seen; the
    // locale's unit is worked out once and kept.
    chosen_ = ChosenUnit();
    if (!chosen_.empty()) return AnswerText(chosen_, type, data, size);
    if (default_.empty()) default_ = LocaleDefaultOption(GetKeyword());
    return AnswerText(default_, type, data, size);
}

namespace {

// The regional defaults: pre-configuration, then the user's country row, then
// the fallback.
const std::string& RegionalDefault(std::string& cache, IDeviceModelMgr* manager, const char* keyword,
                                   const char* CountrySettings::*column, const char* fallback)
{
    // The cache is the calling feature's own member and is returned by reference, so the answer
    // can point into it. Once filled it is not worked out again, and a later change of country
    // does not reach this feature object.
    if (cache.empty() && !PreConfiguredOption(manager, keyword, cache)) {
        const CountrySettings* row = FindCountrySettings();
        cache = row != nullptr ? row->*column : fallback;
    }
    return cache;
}

}  // namespace

HRESULT CFeature_RegionalPaperSetting::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                              DWORD* size)
{
    if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    // With neither a pre-configured option nor a country row the answer is "Legal13" with size 8.
    return AnswerText(RegionalDefault(default_, Manager(), GetKeyword(), &CountrySettings::regionalPaperOption,
                                      "Legal13"),
                      type, data, size);
}

HRESULT CFeature_SwitchPaperSize::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                         DWORD* size)
{
    if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
    return AnswerText(
        RegionalDefault(default_, Manager(), GetKeyword(), &CountrySettings::switchOption, "Taiwan"), type, data,
        size);
}

// --- Registration.

namespace {

// The maker passes only three arguments, since system features have no description node. A class
// used here needs a constructor taking exactly these, which the three classes inherit from
// CFeature_System.
template <class Feature>
FeatureMaker SystemMaker()
{
    return [](const FeatureArgs& args) -> std::unique_ptr<CFeature> {
        return std::make_unique<Feature>(args.manager, args.container, args.keyword);
    };
}

}  // namespace

void RegisterSystemFeatures(CFeatureRegistry& registry)
{
    registry.Register("AccountingSystem", MakePlugInFeature<CFeature_AccountingSystem>());
    registry.Register("FormFolder", MakePlugInFeature<CFeature_FormFolder>());
    registry.Register("SpecialPagesSummary", MakePlugInFeature<CFeature_SpecialPageSummary>());
    registry.Register("TTOption", MakePlugInFeature<CFeature_TrueTypeFont>());
    // "TrueTypeFont" computes its default only under the Unidrv core.
    registry.Register("TrueTypeFont", [](const FeatureArgs& args) -> std::unique_ptr<CFeature> {
        // Without a container, or under another core, the maker gives null instead of a feature.
        // "TTOption" above uses the same class without this condition.
        if (args.container == nullptr || !args.container->IsUniDriver()) return nullptr;
        return MakePlugInFeature<CFeature_TrueTypeFont>()(args);
    });
    registry.Register("wmPreviewInColor", MakePlugInFeature<CFeature_PreviewInColor>());
    registry.Register("Units", MakePlugInFeature<CFeature_Units>());
    registry.Register("RegionalPaperSetting", MakePlugInFeature<CFeature_RegionalPaperSetting>());
    registry.Register("SwitchPaperSize", MakePlugInFeature<CFeature_SwitchPaperSize>());
    RegisterLinkedFeatures(registry);

    registry.RegisterSystemFeature("OSType", SystemMaker<CFeature_OSType>());
    registry.RegisterSystemFeature("CPUType", SystemMaker<CFeature_CPUType>());
    registry.RegisterSystemFeature("PluginType", SystemMaker<CFeature_PluginType>());
}

}  // namespace Kvpf
