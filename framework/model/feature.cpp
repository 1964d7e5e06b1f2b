/*
 * Answers for one feature by asking the device models of a container, and lays the rules of
 * customization over what they say. The public calls check the arguments, the lock and the number
 * range, then hand over to operations such as QueryOption and StoreOption, which subclasses may
 * replace. The constructor loads the customization state once, and the later calls depend on it.
 * The option list is kept after its first load, filtered by the feature's "@CM_" macro, until
 * DropFilteredOptionList empties it because the settings behind the macro may have changed.
 */
#include "feature.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "dxd/dxdaccess.h"
#include "routines/featurestorage.h"
#include "support/convert.h"
#include "support/timeofday.h"
#include "target.h"

namespace Kvpf {

namespace {

// Evaluation uses the name with its "@", while the declaration is looked up without it:
// "@CM_Duplex" is declared as "CM_Duplex".
constexpr const char* kMacroPrefix = "@CM_";

// Hands out a pointer into `text`, so the string has to be a member that outlives the answer, not
// a local. The size counts the closing zero: "None" gives 5. The three out pointers must not be
// null.
HRESULT AnswerOwnText(const std::string& text, DWORD* type, const BYTE** data, DWORD* size, DWORD textType)
{
    *type = textType;
    *data = reinterpret_cast<const BYTE*>(text.c_str());
    *size = static_cast<DWORD>(text.size() + 1);
    return S_OK;
}

// Models 0, 1 and 2 in turn until one answers S_OK; E_FAIL when none is
// present, else the last answer.
template <class Call>
HRESULT ModelsInTurn(CDeviceModelContainer* container, Call call)
{
    // Each model asked overwrites the result, and a success other than S_OK does not stop the
    // search: S_FALSE from the first and E_FAIL from the last give E_FAIL.
    HRESULT hr = E_FAIL;
    if (container == nullptr) return hr;
    for (std::int32_t index : {kPlugInModel, kCoreDriverModel, kPublicModel}) {
        CDeviceModel* model = container->GetModel(index);
        if (model == nullptr) continue;
        hr = call(*model);
        if (hr == S_OK) break;
    }
    return hr;
}

}  // namespace

// Only the pointer to the keyword is kept, so its text has to outlive the feature. While this
// constructor runs, calls go to this class's own operations, even if a subclass replaces them.
CFeature::CFeature(IDeviceModelMgr* manager, CDeviceModelContainer* container, const char* keyword,
                   std::int32_t modelIndex, bool paperFlag, const PasswordKey& passwordKey)
    : container_(container),
      keyword_(keyword),
      modelIndex_(modelIndex),
      manager_(manager),
      paperFlag_(paperFlag ? 1 : 0),
      notCustomizedText_("None")
{
    LoadCustomizeInfo(passwordKey);
}

CFeature::~CFeature() = default;

// Two null texts do not count as the same, so a null option does not match a locked default.
bool CFeature::SameText(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Stops at the first zero or at `size`, whichever comes first, so data with or without a closing
// zero gives the same text: "None" with size 5 or 4 is four characters.
std::string CFeature::AttributeText(const BYTE* data, DWORD size)
{
    if (data == nullptr) return {};
    const char* text = reinterpret_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

CDeviceModel* CFeature::Model(std::int32_t index) const
{
    return container_ != nullptr ? container_->GetModel(index) : nullptr;
}

// --- Customization.

void CFeature::LoadCustomizeInfo(const PasswordKey& passwordKey)
{
    // No flags are set yet at this point, so ApplyAttributeRules cannot answer from the stored
    // flag text and goes on to the manager and the model.
    DWORD type = 0;
    DWORD size = 0;
    const BYTE* data = nullptr;
    if (FAILED(ApplyAttributeRules("*CustomizeFlag:", &type, &data, &size))) return;
    customizeInfo_.flagText = AttributeText(data, size);
    customizeInfo_.state.ParseCustomizeFlag(customizeInfo_.flagText);
    // Without a customized default there is nothing more to load, and customizedDefault stays
    // empty.
    if (!customizeInfo_.state.HasCustomizedDefault()) return;

    data = nullptr;
    size = 0;
    // If the description has no such attribute, the rules answer with the ordinary default option,
    // which then serves as the customized one.
    if (FAILED(ApplyAttributeRules("*CustomizedDefault:", &type, &data, &size))) return;
    customizedDefaultType_ = type;
    std::string text = AttributeText(data, size);

    const BYTE* security = nullptr;
    DWORD securityType = 0;
    DWORD securitySize = 0;
    // Decoded once here, so the later comparisons and answers work with the plain option text. Any
    // other value of the attribute leaves the text as it was read.
    if (GetFeatureAttributeRaw("*Security:", &securityType, &security, &securitySize) == S_OK &&
        AttributeText(security, securitySize) == "Encrypt")
        text = DecodeScrambled(text, passwordKey);
    customizeInfo_.customizedDefault = std::move(text);
}

// Decides who answers an attribute: the stored customization or the model. "DefaultOption" gives
// the customized default where there is one, and "*FactoryDefault:" is the way to ask past it for
// the model's own default.
HRESULT CFeature::ApplyAttributeRules(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    const std::uint16_t flags = customizeInfo_.state.GetFlags();
    if (SameText(attribute, "DefaultOption") && customizeInfo_.state.HasCustomizedDefault())
        return AnswerOwnText(customizeInfo_.customizedDefault, type, data, size, customizedDefaultType_);

    const bool askedFlag = SameText(attribute, "*CustomizeFlag:");
    if (askedFlag) {
        // Set flags mean the text was loaded by the constructor, so it is returned without asking
        // a model again.
        if (flags != 0) return AnswerOwnText(customizeInfo_.flagText, type, data, size, kADT_ASCII);
        if (manager_ == nullptr || !manager_->IsCustomizedDriver())
            return AnswerOwnText(notCustomizedText_, type, data, size, kADT_ASCII);
    }

    HRESULT hr = GetFeatureAttributeRaw(SameText(attribute, "*FactoryDefault:") ? "DefaultOption" : attribute, type,
                                        data, size);
    // Here even a success other than S_OK becomes "None", so a question for the flag gets a usable
    // text.
    if (hr != S_OK && askedFlag) return AnswerOwnText(notCustomizedText_, type, data, size, kADT_ASCII);
    // Asks the model directly. Going through these rules again for "DefaultOption" would return
    // customizedDefault, which is still empty while the constructor is loading it.
    if (FAILED(hr) && SameText(attribute, "*CustomizedDefault:"))
        return GetFeatureAttributeRaw("DefaultOption", type, data, size);
    return hr;
}

// --- The wrappers the manager calls.

HRESULT CFeature::EnumOptions(const char* const** options, DWORD* count, DWORD flags)
{
    // The caller gets a pointer to the kept array, which is good until the list is dropped or
    // filled again.
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    // An empty list stands for "not loaded", so a feature left without options is loaded again on
    // each call. `flags` matters only on a call that loads.
    if (optionList_.empty()) {
        const char* const* loaded = nullptr;
        DWORD loadedCount = 0;
        if (LoadOptionList(&loaded, &loadedCount, flags) != S_OK) return E_FAIL;
        // The filter loop reads as many entries as the count says, so a missing array must count
        // as 0.
        if (loaded == nullptr) loadedCount = 0;
        if (EvaluateMacroOptionList(loaded, loadedCount, optionList_) != S_OK) return E_FAIL;
    }
    *options = optionList_.data();
    *count = static_cast<DWORD>(optionList_.size());
    return S_OK;
}

HRESULT CFeature::GetOptionString(BYTE* buffer, DWORD* size) { return QueryOptionString(buffer, size); }

// The models are asked even for a locked feature, so one that no model can answer still fails.
// Otherwise the locked default replaces their answer, and S_OK replaces any other success code.
HRESULT CFeature::GetOption(const char** option)
{
    HRESULT hr = QueryOption(option);
    if (SUCCEEDED(hr) && IsLocked() && option != nullptr) {
        *option = customizeInfo_.customizedDefault.c_str();
        hr = S_OK;
    }
    return hr;
}

// A locked feature answers its customized default whatever the given devmode holds.
HRESULT CFeature::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option)
{
    HRESULT hr = QueryOptionFromDevmode(devmode, size, option);
    if (SUCCEEDED(hr) && IsLocked() && option != nullptr) {
        *option = customizeInfo_.customizedDefault.c_str();
        hr = S_OK;
    }
    return hr;
}

// The lock and the range are checked on the first pair only, so the pair for this feature has to
// come first. A call without pairs skips both checks and goes to the models.
HRESULT CFeature::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                             DWORD count, DWORD* written, DWORD* status)
{
    if (IsLocked() && pairs != nullptr && count != 0 && !SameText(pairs[0].pszOption, GetCustomizedDefault().c_str()))
        return S_FALSE;
    if (pairs != nullptr && count != 0 && !TakesNumber(pairs[0].pszOption)) return E_INVALIDARG;
    return ApplyOptions(devmode, size, resolveConflicts, pairs, count, written, status);
}

// Nothing is compared with the default here, so a lock refuses every string, with E_FAIL instead
// of the S_FALSE of the other setters.
HRESULT CFeature::SetOptionString(const BYTE* bytes, DWORD length)
{
    if (IsLocked()) return E_FAIL;
    return StoreOptionString(bytes, length);
}

// The results tell the refusals apart: S_FALSE for a locked feature, E_INVALIDARG for a number out
// of range. A locked feature still takes its own default.
HRESULT CFeature::SetOption(const char* option, DWORD* status)
{
    if (IsLocked() && !SameText(option, GetCustomizedDefault().c_str())) return S_FALSE;
    if (!TakesNumber(option)) return E_INVALIDARG;
    return StoreOption(option, status);
}

// False means there is no range to show: the feature is not an integer input, or it has neither
// bound.
bool CFeature::GetNumberRange(std::int64_t& lowest, std::int64_t& highest)
{
    return GetInputType() == kInputInteger && ReadNumberBounds(lowest, highest);
}

// One bound is enough, and the missing one becomes the limit of a 32-bit number: a "*MaxValue:" of
// 99 alone gives -2147483648 to 99. With neither bound the outputs are not written.
bool CFeature::ReadNumberBounds(std::int64_t& lowest, std::int64_t& highest)
{
    // A bound whose text is not a whole number counts as missing.
    const auto bound = [&](const char* attribute, std::int32_t& number) {
        DWORD type = 0;
        DWORD size = 0;
        const BYTE* data = nullptr;
        return GetFeatureAttributeRaw(attribute, &type, &data, &size) == S_OK &&
               ParseWholeNumber(AttributeText(data, size), number);
    };
    std::int32_t low = std::numeric_limits<std::int32_t>::min();
    std::int32_t high = std::numeric_limits<std::int32_t>::max();
    const bool hasLow = bound("*MinValue:", low);
    const bool hasHigh = bound("*MaxValue:", high);
    if (!hasLow && !hasHigh) return false;
    lowest = low;
    highest = high;
    return true;
}

// For an integer feature with the range 1 to 99, "50" goes on to the time-text test, while "100",
// "abc" and a null option are refused. An integer feature without bounds takes any text.
bool CFeature::TakesNumber(const char* option)
{
    // Only a number has a range to be held to; the input type is asked first,
    // as most features are none and need not read their storage.
    if (GetInputType() != kInputInteger) return true;
    // A temporary feature is a dialog's working state, which may show what
    // lies beyond the range (a stored form larger than the printer takes);
    // what a person types into it is held to the range by its box.
    const FeatureStorage storage = FeatureStorage::Read([this](const char* key, std::string& text) {
        // Reads the attributes as the model gives them, without the customization rules; a missing
        // one is reported as not found.
        const BYTE* data = nullptr;
        if (TestFeatureAttribute(key, &data) != S_OK || data == nullptr) return false;
        text = reinterpret_cast<const char*>(data);
        return true;
    });
    if (storage.IsTemporary()) return true;
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    if (!ReadNumberBounds(lowest, highest)) return true;
    std::int32_t number = 0;
    return option != nullptr && ParseWholeNumber(option, number) && number >= lowest && number <= highest &&
           FeatureTakesTimeText(keyword_, option);
}

// The pointers are checked here because the rules below write through them without looking.
HRESULT CFeature::GetFeatureAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    if (attribute == nullptr || type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
    return ApplyAttributeRules(attribute, type, data, size);
}

// --- The operations subclasses change.

HRESULT CFeature::OpenAttribute(const char*, CDDAttribute&) { return E_FAIL; }

// Asks only the feature's own model, unlike the option calls, which try the models in turn.
HRESULT CFeature::GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                                     DWORD* size)
{
    CDeviceModel* model = Model(modelIndex_);
    if (model == nullptr) return E_FAIL;
    return model->GetOptionAttribute(keyword_, option, attribute, type, data, size);
}

HRESULT CFeature::OpenOptionAttribute(const char*, const char*, CDDAttribute&) { return E_FAIL; }

int CFeature::IsPrinterProperty() { return kPropertyUnknown; }

// With this answer TakesNumber lets every option pass, so a subclass has to report kInputInteger
// for its range to be enforced.
int CFeature::GetInputType() { return kInputNone; }

const char* CFeature::GetKeyword() { return keyword_; }

// "NeedOptionUpdate" is the feature's own knowledge and is answered without a model, so it works
// even when the model is absent.
HRESULT CFeature::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    if (SameText(attribute, "NeedOptionUpdate")) return GetNeedOptionUpdate(type, data, size);
    CDeviceModel* model = Model(modelIndex_);
    if (model == nullptr) return E_FAIL;
    return model->GetFeatureAttribute(keyword_, attribute, type, data, size);
}

HRESULT CFeature::QueryOptionString(BYTE*, DWORD*) { return E_FAIL; }

HRESULT CFeature::QueryOption(const char** option)
{
    return ModelsInTurn(container_, [&](CDeviceModel& model) { return model.GetOption(keyword_, option); });
}

HRESULT CFeature::QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option)
{
    return ModelsInTurn(container_, [&](CDeviceModel& model) {
        return model.GetOptionFromDevmode(devmode, size, keyword_, option);
    });
}

// Each model in turn is given the same pairs, until one returns S_OK.
HRESULT CFeature::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* status)
{
    return ModelsInTurn(container_, [&](CDeviceModel& model) {
        return model.SetOptions(devmode, size, resolveConflicts, pairs, count, written, status);
    });
}

HRESULT CFeature::StoreOptionString(const BYTE*, DWORD) { return E_FAIL; }

// The pair only points at the keyword and the caller's text, which is enough because it is used
// within this call.
HRESULT CFeature::StoreOption(const char* option, DWORD* status)
{
    const PRINT_FEATURE_OPTION pair{keyword_, option};
    return ModelsInTurn(container_, [&](CDeviceModel& model) { return model.SetOptionPair(&pair, status); });
}

// The answer points at the member, so it stays readable as long as the feature exists.
HRESULT CFeature::GetNeedOptionUpdate(DWORD* type, const BYTE** data, DWORD* size)
{
    if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
    *type = kADT_BOOL;
    *data = &paperFlag_;
    *size = 1;
    return S_OK;
}

// Drops the type and the size, so it suits callers that only need to know whether the attribute
// exists or that read it as zero-terminated text.
HRESULT CFeature::TestFeatureAttribute(const char* attribute, const BYTE** data)
{
    DWORD type = 0;
    DWORD size = 0;
    return GetFeatureAttributeRaw(attribute, &type, data, &size);
}

// The list comes from the feature's own model alone, and this version ignores the flags.
HRESULT CFeature::LoadOptionList(const char* const** options, DWORD* count, DWORD)
{
    CDeviceModel* model = Model(modelIndex_);
    if (model == nullptr) return E_FAIL;
    return model->EnumOptions(keyword_, options, count);
}

// --- The "@CM_" macro.

namespace {

// The options of the macro "@CM_" + suffix under the current settings;
// false when the macro does not apply (or the description declares none).
bool EvaluateOptionMacro(IDeviceModelMgr* manager, const std::string& suffix, std::vector<std::string>& options)
{
    // False makes the callers leave their options unfiltered. That differs from true with an empty
    // list, which removes them all.
    if (manager == nullptr) return false;
    CDeviceDescription_PlugIn* description = manager->GetDeviceDescription();
    if (description == nullptr) return false;
    return EvaluateCstExpression(description, manager, kMacroPrefix + suffix, std::string(), options);
}

// Compares the characters, not the pointers, as the macro's texts and the model's are separate
// copies. A null option is not held by any list.
bool Holds(const std::vector<std::string>& options, const char* option)
{
    for (const std::string& candidate : options)
        if (option != nullptr && candidate == option) return true;
    return false;
}

}  // namespace

// Removes in place whatever the macro does not allow and keeps the order of the rest. It reports
// S_OK even when no macro applies.
HRESULT CFeature::EvaluateMacroOption(const std::string& suffix, std::vector<const char*>& options)
{
    std::vector<std::string> allowed;
    if (EvaluateOptionMacro(manager_, suffix, allowed))
        std::erase_if(options, [&](const char* option) { return !Holds(allowed, option); });
    return S_OK;
}

// The result keeps the model's order, not the macro's: options A, B, C with a macro giving C, A
// become A, C. Only pointers are taken over, so the texts stay the model's and have to outlive the
// filtered list.
HRESULT CFeature::EvaluateMacroOptionList(const char* const* options, DWORD count, std::vector<const char*>& filtered)
{
    filtered.clear();
    std::vector<std::string> allowed;
    const bool applied = keyword_ != nullptr && EvaluateOptionMacro(manager_, keyword_, allowed);
    for (DWORD i = 0; i < count; ++i)
        if (!applied || Holds(allowed, options[i])) filtered.push_back(options[i]);
    return S_OK;
}

// macroState_ is 0 while unknown, 1 when the macro is declared and 2 when it is not, so the
// description is searched once.
bool CFeature::HasOptionListMacro()
{
    if (macroState_ == 0) {
        CDeviceDescription_PlugIn* description = manager_ ? manager_->GetDeviceDescription() : nullptr;
        // This answer is not remembered, so the question is asked again once a description is
        // there.
        if (description == nullptr || keyword_ == nullptr) return false;
        CDXDAccess access(description);
        const std::string name = std::string(kMacroPrefix + 1) + keyword_;
        DxdNodeHandle node;
        const bool declared =
            access.FindChild(nullptr, "*ConstraintMacro:", name, &node) || access.FindChild(nullptr, "*Macro:", name, &node);
        macroState_ = declared ? 1 : 2;
    }
    return macroState_ == 1;
}

void CFeature::DropFilteredOptionList()
{
    // Only a list that a macro filtered can change with the settings; other lists are kept and
    // need no reload. Pointers handed out by EnumOptions must not be used after this.
    if (!optionList_.empty() && HasOptionListMacro()) optionList_.clear();
}

// --- Devmode fields.

bool CFeature::GetDmFields(const DEVMODEW* devmode, DWORD size, DWORD mask)
{
    // The bits come from the public model whatever model the feature belongs to; without that
    // model no field counts as set.
    CDeviceModel* model = Model(kPublicModel);
    if (model == nullptr) return false;
    const char* fields = nullptr;
    if (FAILED(model->GetOptionFromDevmode(devmode, size, "DMFields", &fields)) || fields == nullptr) return false;
    // The public model answers the field bits as a signed number.
    std::int32_t bits = 0;
    // One common bit is enough: fields "3" match mask 2 but not mask 4. The cast brings back a top
    // bit that was written as a minus sign, so "-2147483648" is 0x80000000 again.
    return ParseWholeNumber(fields, bits) && (static_cast<DWORD>(bits) & mask) != 0;
}

}  // namespace Kvpf
