/*
 * Finds the store that holds a feature and reads or writes its value there. LoadFeatureDataCache
 * has to run first: it sorts the description's features into three lists, and a keyword found in
 * none of them is left to the public devmode and then the core driver. Reads ask AnswerLocked
 * before any store and writes ask CanSetOption, so a locked feature keeps its customized default.
 * Rebind changes the devmodes but not the lists, so ValueArea checks a record against the bound
 * block each time it is used. Texts from models and description nodes are copied into the caller's
 * strings.
 */
#include "dmliteaccess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "coreguard.h"
#include "devicemodelpublic.h"
#include "routines/customization.h"
#include "routines/featurestorage.h"
#include "spooler/featuredatacache.h"
#include "spooler/printerdata.h"
#include "support/convert.h"

namespace Kvpf {
namespace {

// A decimal number as a description's "*Value:" is read: leading blanks and
// a sign, then digits up to the first other character; no digits give 0.
// Locked defaults are written in that form, so they are read the same way.
std::int32_t ReadDecimal(const std::string& text) { return LeadingDecimal(text); }

// The whole key is compared, star and colon included, so "*DdmMap" without its colon is not a map
// key.
bool IsOptionMapKey(const std::string& key)
{
    return key == "*GPDKeywordMap:" || key == "*DdmMap:" || key == "*PPDKeywordMap:";
}

}  // namespace

// description_ is declared before context_ and so is initialized first; it has to be read from the
// parameter, as the member reference is not bound yet.
CDMLiteAccess::CDMLiteAccess(HANDLE printer, const CPrinterContext& context, DEVMODEW* publicDevmode,
                             OemPrivateDevmode* block, IPrintCoreHelper* core)
    : printer_(printer), description_(context.Description()), publicDevmode_(publicDevmode), block_(block),
      core_(core), context_(context)
{
    layout_.SetPrinterContext(&context);
}

CDMLiteAccess::~CDMLiteAccess() = default;

const CKeywordMap& CDMLiteAccess::KeywordMap() const { return context_.KeywordMap(); }

// The feature lists and the remembered customization answer stay as they are. A call without
// blockBytes sets the bound back to 0, so the bound of an earlier block does not carry over to the
// next one.
void CDMLiteAccess::Rebind(DEVMODEW* publicDevmode, OemPrivateDevmode* block, DWORD blockBytes)
{
    publicDevmode_ = publicDevmode;
    block_ = block;
    blockBytes_ = blockBytes;
}

// May be called again, as the lists are emptied first. Without a description they stay empty, and
// keywords are then looked for in the public devmode and the core driver only.
bool CDMLiteAccess::LoadFeatureDataCache()
{
    devmodeList_.clear();
    printerDataList_.clear();
    publicList_.clear();
    if (description_ == nullptr) return true;

    // The devmode list is the devmode store's own layout, so that a value is
    // read where the store wrote it: the cache's order and offsets while the
    // cache belongs to this description, else the description's features
    // ordered by their "*DMOrder:" texts.
    DWORD cacheSize = 0;
    // The size test comes last because cacheSize is filled by the call before it. IsCacheInUse
    // reports the outcome of this test.
    cacheInUse_ = printer_ != nullptr &&
                  ReadFeatureDataCacheIfValid(printer_, u"FeatureDataCache_Devmode", cacheSize,
                                              description_->GetSourceHash()) != nullptr &&
                  cacheSize >= kFeatureDataCacheHeaderSize;
    layout_.Reset();
    layout_.Initialize(description_, printer_, FeatureStorage::kDevmode, nullptr, nullptr, false);
    for (const auto& [keyword, entry] : layout_.Entries()) {
        FeatureDataRecord record;
        record.keyword = keyword;
        record.node.index = entry->GetRecord().nodeIndex;
        record.size = static_cast<std::int32_t>(entry->GetTotalSize());
        record.offset = entry->GetOffset();
        // The order text matters only where the description decides the layout; with a cache in
        // use it stays empty.
        if (!cacheInUse_) GetNodeChildValue(record.node, "*DMOrder:", record.orderText);
        devmodeList_.push_back(std::move(record));
    }
    // Entries come in the layout's own order, so they are put in the order of their places in the
    // block: offsets 8, 0, 4 become 0, 4, 8. Records of equal offset keep their relative order.
    std::stable_sort(devmodeList_.begin(), devmodeList_.end(),
                     [](const FeatureDataRecord& a, const FeatureDataRecord& b) { return a.offset < b.offset; });

    std::vector<DxdNodeHandle> nodes;
    description_->FindNode(nullptr, "*Feature:", nodes);
    for (const DxdNodeHandle& node : nodes) {
        // A feature stored in neither place is left out here. The public test comes second, so it
        // would win if both held.
        const FeatureStorage storage = context_.Storage(node);
        std::vector<FeatureDataRecord>* list = nullptr;
        if (storage.InPrinterData()) list = &printerDataList_;
        if (storage.InPublicDevmode()) list = &publicList_;
        if (list == nullptr) continue;
        FeatureDataRecord record;
        const char* keyword = description_->GetValueText(&node);
        // A std::string cannot be made from a null pointer, so a node without a text gets an empty
        // keyword.
        record.keyword = keyword != nullptr ? keyword : "";
        record.node = node;
        list->push_back(std::move(record));
    }
    return true;
}

// The first exact match wins. The pointer leads into the list itself and is good only until
// LoadFeatureDataCache fills the lists again.
const FeatureDataRecord* CDMLiteAccess::Find(const std::vector<FeatureDataRecord>& list,
                                             const std::string& keyword) const
{
    for (const FeatureDataRecord& record : list)
        if (record.keyword == keyword) return &record;
    return nullptr;
}

// The result is the start of the whole value area, not of the record's value: the caller still
// adds the record's offset. If 16 bytes follow the header, a record of size 4 fits at offset 12
// (end 16) but not at 13 (end 17).
BYTE* CDMLiteAccess::ValueArea(const FeatureDataRecord& record) const
{
    if (block_ == nullptr || record.size <= 0 || record.offset < 0) return nullptr;
    DWORD limit = block_->size;
    if (blockBytes_ != 0 && blockBytes_ < limit) limit = blockBytes_;
    if (limit < kOemDevmodeHeaderSize) return nullptr;
    // Added in 64 bits, so a large offset and size cannot wrap round to a small end. The header
    // size can be taken from the limit below because the line above has ruled out a smaller limit.
    const std::uint64_t end = std::uint64_t(record.offset) + std::uint64_t(record.size);
    if (end > limit - kOemDevmodeHeaderSize) return nullptr;
    return reinterpret_cast<BYTE*>(block_) + kOemDevmodeHeaderSize;
}

// The detection is handed this object while customizedKnown_ is still false. It must therefore not
// ask for an attribute that itself calls IsCustomizedDriver, such as "*CustomizeFlag:", or the two
// would call each other without end.
bool CDMLiteAccess::IsCustomizedDriver()
{
    if (!customizedKnown_) {
        customized_ = CDriverCustomizeInfo(nullptr, this, printer_).IsCustomizedDriver();
        customizedKnown_ = true;
    }
    return customized_;
}

// E_FAIL has two meanings here: the feature is not locked, or it is locked but has no default to
// give. Callers have to look at `locked` to tell them apart.
HRESULT CDMLiteAccess::GetLockedDefault(const std::string& keyword, std::string& text, bool& locked)
{
    CCustomizeInfo info(*this);
    locked = info.IsNotChangeable(keyword);
    return locked && info.GetDefaultOption(keyword, text) ? S_OK : E_FAIL;
}

// The model gets the devmode through its constructor, so the query itself passes null and 0. On
// failure the caller's option is left as it was.
HRESULT CDMLiteAccess::GetPublicOption(const std::string& keyword, std::string& option)
{
    if (publicDevmode_ == nullptr) return E_FAIL;
    // The model answers into its own texts, which die with it.
    CDeviceModel_public model(publicDevmode_, context_.Core() == CoreKind::Unidrv);
    const char* text = nullptr;
    if (model.GetOptionFromDevmode(nullptr, 0, keyword.c_str(), &text) != S_OK || text == nullptr) return E_FAIL;
    option = text;
    return S_OK;
}

// The core driver needs the length of the public part and the driver's extra bytes together: a
// dmSize of 220 with a dmDriverExtra of 1500 gives 1720.
DWORD CDMLiteAccess::PublicDevmodeSize() const
{
    return publicDevmode_ != nullptr ? DWORD{publicDevmode_->dmSize} + publicDevmode_->dmDriverExtra : 0;
}

// Being listed settles which store answers. A private-block feature whose value cannot be read
// fails at once instead of trying the next store, and only a keyword the public devmode does not
// answer reaches the core driver.
HRESULT CDMLiteAccess::GetOptionValue(const std::string& keyword, std::string& option)
{
    std::string locked;
    HRESULT hr = E_FAIL;
    // A locked feature without a readable default ends here with the failure; the value in the
    // devmode is not offered in its place.
    if (AnswerLocked(keyword, locked, hr)) {
        if (hr == S_OK) option = locked;
        return hr;
    }
    if (const FeatureDataRecord* record = Find(devmodeList_, keyword)) {
        BYTE* area = ValueArea(*record);
        // The block holds the store's own form of the value, so the layout's entry turns it into
        // an option text. The record only serves to check that the value lies inside the block.
        CFeatureOnDevmode* entry = layout_.FindEntry(keyword);
        const char* text = nullptr;
        if (area == nullptr || entry == nullptr || !entry->GetValueText(area, &text) || text == nullptr)
            return E_FAIL;
        option = text;
        return S_OK;
    }
    if (const FeatureDataRecord* record = Find(printerDataList_, keyword)) return ReadPrinterDataValue(*record, option);
    if (GetPublicOption(keyword, option) == S_OK) return S_OK;
    return GetOptionFromCore(keyword, option);
}

// A feature with nothing saved in the printer data, or asked without a printer, reads as the
// description's default option rather than as a failure.
HRESULT CDMLiteAccess::ReadPrinterDataValue(const FeatureDataRecord& record, std::string& option)
{
    std::u16string stored;
    if (printer_ != nullptr && GetPrinterDataString(printer_, u"DriverSettings", Utf8ToWide(record.keyword), stored)) {
        option = WideToUtf8(stored);
        return S_OK;
    }
    return GetNodeChildValue(record.node, "*DefaultOption:", option) ? S_OK : E_FAIL;
}

// Works in two translations: the feature's keyword into the core's, then the core's answer back
// into one of the feature's own options.
HRESULT CDMLiteAccess::GetOptionFromCore(const std::string& keyword, std::string& option)
{
    if (core_ == nullptr) return E_FAIL;
    const CKeywordMap& map = KeywordMap();
    const std::string* coreKeyword = map.FindCoreFeature(keyword);
    if (coreKeyword == nullptr) return E_FAIL;
    if (publicDevmode_ == nullptr) return E_FAIL;
    LPCSTR coreOption = nullptr;
    const HRESULT hr = GuardedCoreCall(
        [&] { return core_->GetOption(publicDevmode_, PublicDevmodeSize(), coreKeyword->c_str(), &coreOption); });
    if (FAILED(hr)) return hr;
    if (coreOption == nullptr) return E_FAIL;
    std::vector<std::string> options;
    // The map is asked from own option to core option, so the way back is a search through the
    // options. If A and B both stand for the core's X, the answer X gives whichever of them is
    // listed first.
    if (EnumOptions(keyword, options) != S_OK) return E_FAIL;
    // The first option in the feature's own order that stands for it.
    for (const std::string& candidate : options) {
        const std::string* mapped = map.FindCoreOption(keyword, candidate);
        // An option without a core counterpart is passed over; it does not end the search.
        if (mapped == nullptr) continue;
        if (*mapped == coreOption) {
            option = candidate;
            return S_OK;
        }
    }
    return E_FAIL;
}

// The two sources are read with different strictness. A locked default "12abc" gives 12, while the
// same text from the public devmode gives E_FAIL and leaves the number alone.
HRESULT CDMLiteAccess::GetFeatureValueNumber(const std::string& keyword, std::int32_t& number)
{
    std::string text;
    HRESULT hr = E_FAIL;
    if (AnswerLocked(keyword, text, hr)) {
        if (hr == S_OK) number = ReadDecimal(text);
        return hr;
    }
    // The public devmode's texts are its numbers written out: anything else
    // is no value of it.
    if (GetPublicOption(keyword, text) != S_OK || !ParseWholeNumber(text, number)) return E_FAIL;
    return S_OK;
}

// The return value tells the caller whether to stop here. When it is false, hr carries no answer
// and has to be ignored.
bool CDMLiteAccess::AnswerLocked(const std::string& keyword, std::string& text, HRESULT& hr)
{
    if (!IsCustomizedDriver()) return false;
    bool locked = false;
    hr = GetLockedDefault(keyword, text, locked);
    return locked;
}

// A lock refuses only a change: the locked default itself may still be written. A driver that is
// not customized takes any value without looking at locks.
bool CDMLiteAccess::CanSetOption(const std::string& keyword, const std::string& value)
{
    if (!IsCustomizedDriver()) return true;
    bool locked = false;
    std::string fixed;
    GetLockedDefault(keyword, fixed, locked);
    // With a default option whose "*DdmMap:" is "257", the value "257" passes and "258" is
    // refused. Without such a number the default's own text is compared.
    if (keyword == "InputBin") {
        // A devmode paper source is a number: compare with the default's.
        std::vector<std::string> mapped;
        // Lenient: a "*DdmMap:" number.
        if (GetOptionAttribute("InputBin", fixed, "*DdmMap:", mapped) == S_OK && !mapped.empty())
            fixed = IntToString(StringToInt(mapped.front()));
    }
    return !(locked && value != fixed);
}

// Any success code from the public model ends the call. Only a failure, or having no public
// devmode, passes the option on to the core driver.
HRESULT CDMLiteAccess::SetOptionValue(const std::string& keyword, const std::string& option)
{
    if (!CanSetOption(keyword, option)) return S_FALSE;
    if (publicDevmode_ != nullptr) {
        CDeviceModel_public model(publicDevmode_, context_.Core() == CoreKind::Unidrv);
        const PRINT_FEATURE_OPTION pair{keyword.c_str(), option.c_str()};
        DWORD status = 0;
        const HRESULT hr = model.SetOptionInDevmode(nullptr, 0, &pair, &status);
        if (SUCCEEDED(hr)) return hr;
    }
    return SetOptionInCore(keyword, option);
}

// Both the feature and the option need a core counterpart, else nothing is sent. FALSE tells the
// core not to resolve conflicts, and 1 is the number of pairs. The pair only points at the map's
// texts, so they have to last through the call.
HRESULT CDMLiteAccess::SetOptionInCore(const std::string& keyword, const std::string& option)
{
    if (core_ == nullptr) return E_FAIL;
    const std::string* coreKeyword = KeywordMap().FindCoreFeature(keyword);
    const std::string* coreOption = KeywordMap().FindCoreOption(keyword, option);
    if (coreKeyword == nullptr || coreOption == nullptr) return E_FAIL;
    if (publicDevmode_ == nullptr) return E_FAIL;
    const PRINT_FEATURE_OPTION pair{coreKeyword->c_str(), coreOption->c_str()};
    DWORD written = 0, status = 0;
    return GuardedCoreCall(
        [&] { return core_->SetOptions(publicDevmode_, PublicDevmodeSize(), FALSE, &pair, 1, &written, &status); });
}

// Tries the number as an option text first, in the public devmode and the core driver, and writes
// the private block only when neither answers S_OK.
HRESULT CDMLiteAccess::SetFeatureValueNumber(const std::string& keyword, std::int32_t value)
{
    const std::string text = IntToString(value);
    // SetOptionValue makes the same check, but its S_FALSE would not stop this method: it would
    // run on to the block write below and change a locked feature. The refusal therefore has to be
    // caught here.
    if (!CanSetOption(keyword, text)) return S_FALSE;
    const HRESULT hr = SetOptionValue(keyword, text);
    if (hr == S_OK) return S_OK;
    const FeatureDataRecord* record = Find(devmodeList_, keyword);
    if (record == nullptr) return hr;
    BYTE* area = ValueArea(*record);
    if (area == nullptr) return E_FAIL;
    // The lowest byte goes first: 300 in two bytes is stored as 0x2C, 0x01. Writing byte by byte
    // needs no alignment of the offset.
    if (record->size == 1 || record->size == 2 || record->size == 4) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (std::int32_t i = 0; i < record->size; ++i)
            area[record->offset + i] = static_cast<BYTE>(bits >> (8 * i));
    }
    return S_OK;
}

// The texts are copied, so the caller's list does not depend on the description's array. On
// failure the list is not touched.
HRESULT CDMLiteAccess::EnumNodeOptions(const DxdNodeHandle& node, std::vector<std::string>& options)
{
    const char* const* values = nullptr;
    DWORD count = 0;
    if (description_ == nullptr || description_->EnumChildValues(&node, &values, &count, "*Option:", false) != S_OK)
        return E_FAIL;
    options.assign(values, values + count);
    return S_OK;
}

// "PaperSize" is the core's name for the feature and the description may use another, so the
// keyword map is asked for the name before the node is looked up.
HRESULT CDMLiteAccess::EnumPaperSizeOptions(std::vector<std::string>& options)
{
    if (description_ == nullptr) return E_FAIL;
    // The feature the Unidrv core's paper size is mapped from, whichever
    // core the printer runs.
    const std::string* feature = description_->KeywordMap(CoreKind::Unidrv).FindFeature("PaperSize");
    DxdNodeHandle node;
    if (feature == nullptr || description_->FindChild(nullptr, &node, "*Feature:", feature->c_str()) != S_OK)
        return E_FAIL;
    return EnumNodeOptions(node, options);
}

// A listed feature is answered from its description node, even if that fails. The public model is
// asked only for a keyword in none of the lists, and its empty answer counts as a failure.
HRESULT CDMLiteAccess::EnumOptions(const std::string& keyword, std::vector<std::string>& options)
{
    options.clear();
    if (keyword == "PaperSize") return EnumPaperSizeOptions(options);
    for (const auto* list : {&devmodeList_, &printerDataList_, &publicList_})
        if (const FeatureDataRecord* record = Find(*list, keyword)) return EnumNodeOptions(record->node, options);
    if (publicDevmode_ == nullptr) return E_FAIL;
    CDeviceModel_public model(publicDevmode_, context_.Core() == CoreKind::Unidrv);
    const char* const* values = nullptr;
    DWORD count = 0;
    if (model.EnumOptions(keyword.c_str(), &values, &count) != S_OK || count == 0) return E_FAIL;
    options.assign(values, values + count);
    return S_OK;
}

// Fails alike when the child is absent, cannot be read or has no text, and then leaves `value`
// alone, so a caller can try another key with the same string.
bool CDMLiteAccess::GetNodeChildValue(const DxdNodeHandle& node, const char* key, std::string& value)
{
    if (description_ == nullptr) return false;
    DxdNodeHandle child;
    const char* text = nullptr;
    DWORD size = 0;
    if (description_->FindChildByKey(&node, &child, key, 0) != S_OK ||
        description_->GetNodeValue(&child, &text, &size) != S_OK || text == nullptr)
        return false;
    value = text;
    return true;
}

// A failed first question adds nothing to `values`, so the second one, for the plain default,
// starts from the same list.
HRESULT CDMLiteAccess::GetFeatureAttribute(const std::string& keyword, const std::string& key,
                                           std::vector<std::string>& values)
{
    const bool customizedDefault = key == "*DefaultOption:" && IsCustomizedDriver();
    const std::string asked = customizedDefault ? "*CustomizedDefault:" : key;
    const HRESULT hr = GetDescriptionAttribute(keyword, asked, values);
    if (FAILED(hr) && customizedDefault) return GetDescriptionAttribute(keyword, key, values);
    return hr;
}

// Values are added to the list without emptying it. "*CustomizeFlag:" does not fail: it gives
// "None" when the driver is not customized or the feature carries no flag.
HRESULT CDMLiteAccess::GetDescriptionAttribute(const std::string& keyword, const std::string& key,
                                               std::vector<std::string>& values)
{
    if (key == "*CustomizeFlag:" && !IsCustomizedDriver()) {
        values.push_back("None");
        return S_OK;
    }
    HRESULT hr = E_FAIL;
    if (description_ != nullptr && (key == "*DefaultOption:" || key == "*CustomizeFlag:" || IsOptionMapKey(key) ||
                                    key == "*CustomizedDefault:")) {
        DxdNodeHandle feature;
        std::string value;
        // "*DdmMap:" passes the key test above but is not looked up on a feature;
        // GetOptionAttribute reads it from an option.
        if (key != "*DdmMap:" && description_->FindChild(nullptr, &feature, "*Feature:", keyword.c_str()) == S_OK) {
            bool found = GetNodeChildValue(feature, key.c_str(), value);
            // A feature that names no default answers with an "*Option:" of its own.
            if (!found && key == "*DefaultOption:") found = GetNodeChildValue(feature, "*Option:", value);
            if (found) {
                values.push_back(value);
                hr = S_OK;
            }
        }
    }
    if (FAILED(hr) && key == "*CustomizeFlag:") {
        values.push_back("None");
        return S_OK;
    }
    return hr;
}

// The option is searched under its feature and not in the whole description, because the same
// option name, such as "None", can occur under several features.
HRESULT CDMLiteAccess::GetOptionAttribute(const std::string& keyword, const std::string& option,
                                          const std::string& key, std::vector<std::string>& values)
{
    if (!IsOptionMapKey(key) || description_ == nullptr) return E_FAIL;
    DxdNodeHandle feature, node;
    if (description_->FindChild(nullptr, &feature, "*Feature:", keyword.c_str()) != S_OK) return E_FAIL;
    if (description_->FindChild(&feature, &node, "*Option:", option.c_str()) != S_OK) return E_FAIL;
    std::string value;
    if (!GetNodeChildValue(node, key.c_str(), value)) return E_FAIL;
    values.push_back(value);
    return S_OK;
}

// A null parent asks at the top level of the description, outside any feature.
HRESULT CDMLiteAccess::GetGlobalAttribute(const std::string& key, std::string& value)
{
    if (description_ == nullptr) return E_FAIL;
    const char* text = nullptr;
    DWORD size = 0;
    if (description_->GetChildValue(nullptr, &text, &size, key.c_str(), 0) != S_OK || text == nullptr) return E_FAIL;
    value = text;
    return S_OK;
}

}  // namespace Kvpf
