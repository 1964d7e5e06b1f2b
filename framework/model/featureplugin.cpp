/*
 * Answers a feature's attributes, current option and option list from the plug-in model or, for a
 * mapped feature, from the core driver. The constructor settles the mapping, and the query, store
 * and list methods then branch on IsMapped(). Option names pass through FindKeywordMapEntry on the
 * way to the core driver and through ReverseTranslate on the way back, so callers see plug-in
 * names wherever the map has one. Both list loaders fill the same loadedOptions_ once and hand out
 * pointers into it. The two small classes at the end vary this for features of the core driver
 * itself and for the margin shift.
 */
#include "featureplugin.h"

#include <algorithm>
#include <cstring>

namespace Kvpf {

namespace {

HRESULT AnswerList(const std::vector<const char*>& list, const char* const** options, DWORD* count)
{
    // The caller gets the vector's own storage, so the array is valid only while the vector is
    // unchanged. An empty list is still S_OK, with a count of 0.
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    *options = list.data();
    *count = static_cast<DWORD>(list.size());
    return S_OK;
}

}  // namespace

CFeature_PlugIn::CFeature_PlugIn(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                                 const DxdNodeHandle& featureNode, bool paperFlag, const PasswordKey& passwordKey)
    : CFeature(manager, container, keyword, kPlugInModel, paperFlag, passwordKey), featureNode_(featureNode)
{
    // A node index of 0 means the feature has no description node; coreKeyword_ then stays empty,
    // which is what IsMapped() tests.
    if (Model(kPlugInModel) != nullptr && featureNode_.index != 0 && keyword != nullptr) {
        if (const std::string* core = container->KeywordMap().FindCoreFeature(keyword)) coreKeyword_ = *core;
    }
    // TakeOptionMap is virtual, but during construction this class's version runs, so an override
    // in a derived class is not reached from here.
    if (!coreKeyword_.empty()) TakeOptionMap(container);
}

CFeature_PlugIn::~CFeature_PlugIn() = default;

// --- The option map.

HRESULT CFeature_PlugIn::TakeOptionMap(CDeviceModelContainer* container)
{
    CDeviceModel* plugIn = container != nullptr ? container->GetModel(kPlugInModel) : nullptr;
    if (plugIn == nullptr) return E_FAIL;
    // The map is taken once; a later call keeps the pointer it has. S_OK does not promise a map:
    // without a node the pointer stays null and KeywordMap() answers an empty one.
    if (featureNode_.index != 0 && optionMap_ == nullptr) optionMap_ = container->KeywordMap().OptionsOf(GetKeyword());
    return S_OK;
}

const CKeywordMap::OptionMap& CFeature_PlugIn::KeywordMap() const
{
    // Static because a reference to it is returned; it lets callers search and loop without a null
    // test.
    static const CKeywordMap::OptionMap kNone;
    return optionMap_ != nullptr ? *optionMap_ : kNone;
}

bool CFeature_PlugIn::FindKeywordMapEntry(const std::string& option, std::string& coreOption)
{
    // Set before the search so that callers may ignore the result: an option without an entry goes
    // to the core driver under its own name.
    coreOption = option;
    const auto found = KeywordMap().find(option);
    if (found == KeywordMap().end()) return false;
    coreOption = found->second;
    return true;
}

const std::string& CFeature_PlugIn::GetCoreKeyword() { return coreKeyword_; }

const char* CFeature_PlugIn::ReverseTranslate(const char* coreOption) const
{
    if (coreOption == nullptr) return coreOption;
    // The search compares values, so it walks the whole map. With A and B both mapped to X, the
    // core option X reads back as A, even after B was stored. The pointer returned is either a key
    // inside the map or the caller's own text, never a copy.
    for (const auto& [option, mapped] : KeywordMap())
        if (mapped == coreOption) return option.c_str();
    return coreOption;
}

// --- Attributes.

HRESULT CFeature_PlugIn::OpenAttribute(const char* attribute, CDDAttribute& accessor)
{
    CDeviceModel* plugIn = Model(kPlugInModel);
    if (plugIn == nullptr) return E_FAIL;
    return plugIn->OpenAttributeOfNode(featureNode_, attribute, accessor);
}

HRESULT CFeature_PlugIn::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                            const BYTE** data, DWORD* size)
{
    CDeviceModel* plugIn = Model(kPlugInModel);
    HRESULT hr = plugIn != nullptr
                     ? plugIn->GetOptionAttributeOfNode(featureNode_, option, attribute, type, data, size)
                     : E_FAIL;
    // Any result but S_OK, a missing plug-in model included, lets a mapped feature try the core
    // driver, whose result then replaces this one.
    if (hr == S_OK) return hr;
    CDeviceModel* core = Model(kCoreDriverModel);
    if (!IsMapped() || core == nullptr || option == nullptr) return hr;
    std::string coreOption;
    FindKeywordMapEntry(option, coreOption);
    return core->GetOptionAttribute(coreKeyword_.c_str(), coreOption.c_str(), attribute, type, data, size);
}

HRESULT CFeature_PlugIn::OpenOptionAttribute(const char* option, const char* attribute, CDDAttribute& accessor)
{
    CDeviceModel* plugIn = Model(kPlugInModel);
    if (plugIn == nullptr) return E_FAIL;
    // Unlike GetOptionAttribute, this has no second try at the core driver: a mapped feature gets
    // the plug-in model's result as it is.
    return plugIn->OpenOptionAttributeOfNode(featureNode_, option, attribute, accessor);
}

int CFeature_PlugIn::IsPrinterProperty()
{
    const BYTE* data = nullptr;
    if (TestFeatureAttribute("*Featuretype:", &data) == S_OK && SameText(reinterpret_cast<const char*>(data), "PRINTER_PROPERTY"))
        return kPrinterProperty;
    return kNotPrinterProperty;
}

int CFeature_PlugIn::GetInputType()
{
    const BYTE* data = nullptr;
    if (TestFeatureAttribute("*InputType:", &data) == S_OK) {
        const char* text = reinterpret_cast<const char*>(data);
        // When "*InputType:" is present it decides alone: any other text means pick-one, and
        // "*Action:" is not looked at.
        if (SameText(text, "Integer")) return kInputInteger;
        if (SameText(text, "Text")) return kInputText;
        return kInputPickOne;
    }
    data = nullptr;
    if (TestFeatureAttribute("*Action:", &data) == S_OK) return kInputAction;
    return kInputPickOne;
}

HRESULT CFeature_PlugIn::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    // Taken before the description is asked, so an attribute of this name in the description is
    // not reached.
    if (SameText(attribute, "NeedOptionUpdate")) return GetNeedOptionUpdate(type, data, size);
    CDeviceModel* plugIn = Model(kPlugInModel);
    if (plugIn == nullptr) return E_FAIL;
    return plugIn->GetFeatureAttributeOfNode(featureNode_, attribute, type, data, size);
}

// --- The current option.

HRESULT CFeature_PlugIn::QueryOptionString(BYTE* buffer, DWORD* size)
{
    CDeviceModel* plugIn = Model(kPlugInModel);
    if (plugIn == nullptr) return E_FAIL;
    return plugIn->GetOptionString(GetKeyword(), buffer, size);
}

HRESULT CFeature_PlugIn::QueryOption(const char** option)
{
    if (!IsMapped()) return CFeature::QueryOption(option);
    CDeviceModel* core = Model(kCoreDriverModel);
    if (core == nullptr) return E_FAIL;
    HRESULT hr = core->GetOption(coreKeyword_.c_str(), option);
    // Translated only on an exact S_OK. A core option that no plug-in option maps to is passed on
    // under its core name.
    if (hr == S_OK && option != nullptr) *option = ReverseTranslate(*option);
    return hr;
}

HRESULT CFeature_PlugIn::QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option)
{
    if (!IsMapped()) return CFeature::QueryOptionFromDevmode(devmode, size, option);
    CDeviceModel* core = Model(kCoreDriverModel);
    if (core == nullptr) return E_FAIL;
    HRESULT hr = core->GetOptionFromDevmode(devmode, size, coreKeyword_.c_str(), option);
    if (hr == S_OK && option != nullptr) *option = ReverseTranslate(*option);
    return hr;
}

HRESULT CFeature_PlugIn::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* status)
{
    HRESULT hr = E_FAIL;
    if (IsMapped()) {
        // The core driver gets the first pair alone, under its own keyword.
        if (pairs == nullptr || count == 0 || pairs[0].pszOption == nullptr) return E_INVALIDARG;
        // corePair holds bare pointers into this string and coreKeyword_, so the string must live
        // until SetOptions returns.
        std::string coreOption;
        FindKeywordMapEntry(pairs[0].pszOption, coreOption);
        const PRINT_FEATURE_OPTION corePair{coreKeyword_.c_str(), coreOption.c_str()};
        if (CDeviceModel* core = Model(kCoreDriverModel))
            hr = core->SetOptions(devmode, size, resolveConflicts, &corePair, 1, written, status);
    }
    const bool unidrv = Container() != nullptr && Container()->IsUniDriver();
    // Outside Unidrv the core driver's result is final for a mapped feature, even a failure. Under
    // Unidrv only S_OK ends here; otherwise the base class gets the original, untranslated pairs.
    // An unmapped feature always goes on to the base class.
    if ((!unidrv && IsMapped()) || (unidrv && hr == S_OK)) return hr;
    return CFeature::ApplyOptions(devmode, size, resolveConflicts, pairs, count, written, status);
}

HRESULT CFeature_PlugIn::StoreOptionString(const BYTE* bytes, DWORD length)
{
    CDeviceModel* plugIn = Model(kPlugInModel);
    if (plugIn == nullptr) return E_FAIL;
    return plugIn->SetOptionString(GetKeyword(), bytes, length);
}

HRESULT CFeature_PlugIn::StoreOption(const char* option, DWORD* status)
{
    HRESULT hr = E_FAIL;
    if (IsMapped()) {
        // Only a mapped feature refuses a null option here; an unmapped one hands it to the base
        // class.
        if (option == nullptr) return E_INVALIDARG;
        std::string coreOption;
        FindKeywordMapEntry(option, coreOption);
        const PRINT_FEATURE_OPTION corePair{coreKeyword_.c_str(), coreOption.c_str()};
        if (CDeviceModel* core = Model(kCoreDriverModel)) hr = core->SetOptionPair(&corePair, status);
    }
    const bool unidrv = Container() != nullptr && Container()->IsUniDriver();
    // The same rule as in ApplyOptions: under Unidrv a store that the core driver did not answer
    // with S_OK is repeated through the base class with the plug-in option name.
    if ((!unidrv && IsMapped()) || (unidrv && hr == S_OK)) return hr;
    return CFeature::StoreOption(option, status);
}

// --- The option list.

HRESULT CFeature_PlugIn::LoadOptionList(const char* const** options, DWORD* count, DWORD flags)
{
    return IsMapped() ? LoadCoreMappedOptionList(options, count, flags)
                      : LoadDescriptionOptionList(options, count, flags);
}

HRESULT CFeature_PlugIn::LoadCoreMappedOptionList(const char* const** options, DWORD* count, DWORD)
{
    // A filled list is kept for the object's life, so later changes in either model do not show.
    // An empty result is not remembered, and the next call asks the models again.
    if (loadedOptions_.empty()) {
        CDeviceModel* plugIn = Model(kPlugInModel);
        CDeviceModel* core = Model(kCoreDriverModel);
        if (plugIn == nullptr || core == nullptr) return E_FAIL;
        const char* const* coreOptions = nullptr;
        DWORD coreCount = 0;
        if (FAILED(core->EnumOptions(coreKeyword_.c_str(), &coreOptions, &coreCount))) return E_FAIL;
        // Keeps the pointer ranges below empty when the core driver succeeds without giving an
        // array.
        if (coreOptions == nullptr) coreCount = 0;
        const char* const* own = nullptr;
        DWORD ownCount = 0;
        // Without options of its own in the description, the feature offers the core driver's list
        // under the core names.
        if (FAILED(plugIn->EnumOptionsOfNode(featureNode_, &own, &ownCount)) || own == nullptr || ownCount == 0) {
            loadedOptions_.assign(coreOptions, coreOptions + coreCount);
        } else {
            for (DWORD i = 0; i < ownCount; ++i) {
                std::string coreOption;
                if (own[i] != nullptr) FindKeywordMapEntry(own[i], coreOption);
                // An option of the description is kept only if the core driver lists its core
                // option. With own options A, B, C, the map A to X and core options X and C, A is
                // found as X, C under its own name, and B is dropped: the list is A, C, in the
                // description's order.
                const bool offered = std::any_of(coreOptions, coreOptions + coreCount,
                                                 [&](const char* candidate) { return SameText(candidate, coreOption.c_str()); });
                if (offered) loadedOptions_.push_back(own[i]);
            }
        }
    }
    return AnswerList(loadedOptions_, options, count);
}

HRESULT CFeature_PlugIn::LoadDescriptionOptionList(const char* const** options, DWORD* count, DWORD)
{
    if (loadedOptions_.empty()) {
        CDeviceModel* plugIn = Model(kPlugInModel);
        if (plugIn == nullptr) return E_FAIL;
        const char* const* own = nullptr;
        DWORD ownCount = 0;
        if (FAILED(plugIn->EnumOptionsOfNode(featureNode_, &own, &ownCount))) return E_FAIL;
        // Only the pointers are copied; the texts stay with the model that listed them.
        if (own != nullptr) loadedOptions_.assign(own, own + ownCount);
    }
    return AnswerList(loadedOptions_, options, count);
}

// --- The core driver's own features.

CFeature_GpdPpd::CFeature_GpdPpd(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                                 bool paperFlag)
    : CFeature(manager, container, keyword, kCoreDriverModel, paperFlag)
{
}

int CFeature_GpdPpd::IsPrinterProperty()
{
    const BYTE* data = nullptr;
    // In a PPD the InstallableOptions group describes hardware fitted to the printer, not settings
    // of a single job.
    if (TestFeatureAttribute("OpenGroupType", &data) == S_OK && SameText(reinterpret_cast<const char*>(data), "InstallableOptions"))
        return kPrinterProperty;
    return kNotPrinterProperty;
}

int CFeature_GpdPpd::GetInputType() { return kInputPickOne; }

// --- The margin shift.

HRESULT CFeature_MarginShiftPosition::GetOption(const char** option) { return QueryOption(option); }

// Goes straight to the virtual StoreOption, passing by the base class's SetOption; a mapped margin
// shift therefore still reaches the core driver.
HRESULT CFeature_MarginShiftPosition::SetOption(const char* option, DWORD* status) { return StoreOption(option, status); }

}  // namespace Kvpf
