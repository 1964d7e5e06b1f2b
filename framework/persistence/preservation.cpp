/*
 * Builds a store's feature records, either from the layout cached in printer data or from the
 * device description, and carries their values between a data buffer and the backing storage.
 * Initialize makes the records and the required size, AttachBuffer then supplies memory of at
 * least that size, and LoadValues or SetSource picks where values come from. Nothing is read at
 * that point: GetValue loads a record on first use through ReadStoredValue, and SaveValues goes
 * through GetValue to WriteStoredValue. Those two hooks do nothing here, so a derived store
 * overrides them and can route to the read and write helpers at the end. loadState_ links the
 * halves: a read that ends at a default marks it, and the loading code copies it to the record.
 */
#include "preservation.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "currentuserregaccess.h"
#include "docpropfile.h"
#include "profile/passwordscramble.h"
#include "routines/keywordmap.h"
#include "routines/queryroutines.h"
#include "spooler/printercontext.h"
#include "spooler/featuredatacache.h"
#include "spooler/printerdata.h"
#include "support/convert.h"
#include "privatedevmode.h"
#include "support/kvfile.h"
#include "win/ini.h"
#include "win/littleendian.h"

namespace Kvpf {

// The first value handed out is 1. Relaxed order is enough because callers rely on the numbers
// being distinct, not on the count ordering other memory.
std::uint64_t NextEntriesGeneration()
{
    static std::atomic<std::uint64_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// Two null pointers count as unequal, so an attribute that is absent matches no name, not even an
// absent one.
bool Equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// Inside a destructor the virtual calls resolve to this class, so a derived store's override of
// Reset or ClearPackageEntries does not run here.
CPreservation::~CPreservation() { Reset(); }

std::unique_ptr<CFeatureOnDevmode> CPreservation::MakeRecord(const FeatureLayoutRecord& record) const
{
    if (record.flags & kLayoutFlagPickOne) return std::make_unique<CFeatureOnDevmode_pickOne>(description_, record);
    return std::make_unique<CFeatureOnDevmode_any>(description_, record);
}

void CPreservation::BindDescription(CDeviceDescription_PlugIn* description, HANDLE printer)
{
    // A later call with another description keeps the first one and changes just the printer;
    // Reset must come before binding a new one. Until a description is bound, requiredSize_ stays
    // at kMaxPackageDataSize, so AttachBuffer refuses anything smaller than 65536 bytes.
    if (!description_) {
        description_ = description;
        requiredSize_ = 0;
    }
    SetPrinter(printer);
}

// A usable cache ends the method early, so OnLayoutBuilt runs only for a layout built from the
// description. A kind without a cache name is built on each call and not written, whatever
// writeCache says.
bool CPreservation::Initialize(CDeviceDescription_PlugIn* description, HANDLE printer, const char* type,
                               const char* subtype, const char* subtype2, bool writeCache)
{
    BindDescription(description, printer);
    if (!description_) return false;
    const char16_t* cacheName = GetExStoreNameForDataType(type, subtype, subtype2);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> cache;
    if (cacheName) cache = ReadFeatureDataCacheIfValid(printer, cacheName, size, description_->GetSourceHash());
    if (cache && size >= kFeatureDataCacheHeaderSize) {
        // Byte 6 of the cache gives the header length, raised to the known minimum if it is
        // smaller. A header that reaches past the data yields no records instead of an unsigned
        // subtraction that wraps, and an incomplete record at the end is dropped by the division.
        const DWORD header = std::max<DWORD>(cache[6], kFeatureDataCacheHeaderSize);
        const std::size_t count = size > header ? (size - header) / sizeof(FeatureLayoutRecord) : 0;
        std::vector<FeatureLayoutRecord> records(count);
        // An empty vector may have a null data pointer, which must not be passed to memcpy.
        if (count) std::memcpy(records.data(), cache.get() + header, count * sizeof(FeatureLayoutRecord));
        CreateFeatureEntries(records.data(), records.size());
        // The buffer must hold every record, whatever order a stored cache
        // lists them in: its size is the largest record end.
        requiredSize_ = 0;
        for (const auto& record : records)
            requiredSize_ = std::max<DWORD>(requiredSize_, DWORD{record.offset} + DWORD{record.elementSize} * record.count);
        return true;
    }
    std::vector<FeatureLayoutRecord> records;
    if (!BuildEntryLayout(description_, type, subtype, subtype2, records)) return false;
    if (writeCache && cacheName)
        WriteFeatureDataCache(printer, cacheName, records.data(),
                              static_cast<DWORD>(records.size() * sizeof(FeatureLayoutRecord)));
    CreateFeatureEntries(records.data(), records.size());
    OnLayoutBuilt(printer, records.data(), records.size());
    return true;
}

// Adds to the entries already there, so a caller wanting a fresh set calls Reset first. A record
// whose node has no text in the description gets no entry, though its bytes still count in the
// layout size.
void CPreservation::CreateFeatureEntries(const FeatureLayoutRecord* records, std::size_t count)
{
    // Renewed even if every record turns out to be skipped; a needless change costs a holder of
    // the old value a refresh, while a missed one would leave it with stale entries.
    entriesGeneration_ = NextEntriesGeneration();
    index_.reserve(index_.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        const char* text = description_ ? description_->GetValueByIndex(records[i].nodeIndex) : nullptr;
        if (!text) continue;
        // One search finds both whether the keyword has its entry and where
        // a new one goes.
        const std::string_view keyword(text);
        auto at = entries_.lower_bound(keyword);
        if (at != entries_.end() && at->first == keyword) continue;  // the first entry stays
        at = entries_.emplace_hint(at, std::string(keyword), MakeRecord(records[i]));
        // The index key must view the map's own string, not the description's text. Map nodes do
        // not move on insertion, so these views and the record pointers hold until entries_ is
        // cleared.
        index_.emplace(at->first, at->second.get());
    }
}

void CPreservation::OnLayoutBuilt(HANDLE, const FeatureLayoutRecord*, std::size_t) {}

// Works in two passes: the first measures all records and checks their number against the
// keywords, the second makes the entries. A failure in the first pass returns before a member is
// changed, so the entries of an earlier package survive it.
bool CPreservation::LoadPackageEntries(CDeviceDescription_PlugIn* description,
                                       const std::vector<std::u16string>& keywords, const BYTE* records, DWORD size)
{
    if (keywords.empty() || !records || size == 0 || !description) return false;
    // The current format starts with a zero 32-bit word, then the bytes 1 and 0, then the header
    // length. Other data is taken as old 32-byte records with no header. The size test comes first
    // so that the bytes after it can be read.
    const bool newFormat = size >= kFeatureDataCacheHeaderSize && win::LoadLe32({records, size}) == 0 &&
                           records[4] == 1 && records[5] == 0;
    std::size_t count = 0;
    DWORD header = 0;
    DWORD dataSize = 0;
    if (newFormat) {
        header = records[6];
        if (header < kFeatureDataCacheHeaderSize || header > size) return false;
        count = (size - header) / sizeof(FeatureLayoutRecord);
    } else {
        count = size / 32;
    }
    // The data size is the largest record end over all records, at most 64
    // KiB; a record that ends past that cannot lie in any stored package.
    bool fit = true;
    // Ends are computed in 64 bits. For an old record with element size 2, count 10 and offset 100
    // the end is 120; even three maximal 32-bit fields cannot overflow the sum.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t end = 0;
        if (newFormat) {
            FeatureLayoutRecord r;
            std::memcpy(&r, records + header + i * sizeof r, sizeof r);
            end = std::uint64_t{r.offset} + std::uint64_t{r.elementSize} * r.count;
        } else {
            const std::span<const BYTE> r(records + i * 32, 32);
            end = std::uint64_t{win::LoadLe32(r, 16)} * win::LoadLe32(r, 20) + std::uint64_t{win::LoadLe32(r, 24)};
        }
        if (end > kMaxPackageDataSize) fit = false;
        // The size is clamped while the overrun is remembered apart: a record ending at 70000
        // gives a data size of 65536 and PackageRecordsFit false.
        dataSize = static_cast<DWORD>(std::max<std::uint64_t>(dataSize, std::min<std::uint64_t>(end, kMaxPackageDataSize)));
    }
    // Record i belongs to keyword i, so with unequal numbers no pairing can be relied on.
    if (count != keywords.size()) return false;
    packageDataSize_ = dataSize;
    packageRecordsFit_ = fit;
    ClearPackageEntries();
    for (std::size_t i = 0; i < count; ++i) {
        // Decoding uses key_, so SetPasswordKey has to run before this method for a keyword list
        // made with another key. A keyword that decodes to nothing, or that the description does
        // not have, loses its entry but not its share of packageDataSize_.
        const std::string keyword = DecodeScrambled(WideToUtf8(keywords[i]), key_);
        if (keyword.empty()) continue;
        DxdNodeHandle node;
        if (description->FindChild(nullptr, &node, "*Feature:", keyword.c_str()) != S_OK) continue;
        const BYTE* stored = newFormat ? records + header + i * sizeof(FeatureLayoutRecord) : records + i * 32;
        FeatureLayoutRecord record;
        if (!InitEntryFromTemplate(node, stored, record, !newFormat)) continue;
        const std::u16string wide = Utf8ToWide(keyword);
        // The first of two equal keywords wins, as in CreateFeatureEntries.
        if (package_.count(wide)) continue;
        package_.emplace(wide, record.flags & kLayoutFlagPickOne
                                   ? std::unique_ptr<CFeatureOnDevmode>(
                                         std::make_unique<CFeatureOnDevmode_pickOne>(description, record))
                                   : std::make_unique<CFeatureOnDevmode_any>(description, record));
    }
    return true;
}

// Merges two origins: where and how the value lies in the package comes from the stored record,
// while the node index and the default and order positions come from the current description,
// since positions saved with another description may point elsewhere. A missing default option
// does not reject the record here, unlike in ReadFeatureAttributes.
bool CPreservation::InitEntryFromTemplate(const DxdNodeHandle& node, const BYTE* stored, FeatureLayoutRecord& record,
                                          bool oldFormat)
{
    if (!stored) return false;
    record = FeatureLayoutRecord{};
    record.nodeIndex = static_cast<std::uint32_t>(node.index);
    ReadDefaultOption(node, record);
    ReadDmOrder(node, record);
    if (oldFormat) {
        // Old record fields, little-endian: type at 12, element size at 16, count at 20 and offset
        // at 24, each 32 bits wide, then one byte each for pick-one at 28 and encryption at 29.
        // LoadPackageEntries measures with the same positions, so both must change together.
        const std::span<const BYTE> old(stored, 32);
        record.count = static_cast<std::uint16_t>(win::LoadLe32(old, 20));
        record.offset = static_cast<std::uint16_t>(win::LoadLe32(old, 24));
        record.elementSize = static_cast<std::uint8_t>(win::LoadLe32(old, 16));
        record.flags = static_cast<std::uint8_t>(win::LoadLe32(old, 12) & kLayoutTypeMask);
        if (stored[28]) record.flags |= kLayoutFlagPickOne;
        if (stored[29]) record.flags |= kLayoutFlagEncrypt;
    } else {
        FeatureLayoutRecord copy;
        // The stored bytes follow a header of variable length and may be unaligned, so they are
        // copied rather than read through a record pointer.
        std::memcpy(&copy, stored, sizeof copy);
        record.count = copy.count;
        record.offset = copy.offset;
        record.elementSize = copy.elementSize;
        record.flags = copy.flags;
    }
    return true;
}

// Nodes are appended in the order the description lists them, which becomes the layout order
// unless SortEntries changes it. False means the search itself failed; finding no matching feature
// is a success with nothing added.
bool CPreservation::CollectFeaturesOfDataType(CDeviceDescription_PlugIn* description, const char* type,
                                              const char* subtype, const char* subtype2,
                                              std::vector<DxdNodeHandle>& nodes)
{
    if (!description || !type) return false;
    std::vector<DxdNodeHandle> features;
    if (FAILED(description->FindNode(nullptr, "*Feature:", features))) return false;
    // Temporary features are kept even when the core driver has a feature of the same name.
    const bool temporary = std::strcmp(type, "TEMPORARY") == 0;
    // Read from description_, as the other attributes are.
    const CKeywordMap* map = !description_       ? nullptr
                             : context_ != nullptr ? &context_->KeywordMap()
                                                   : &description_->KeywordMap(CoreKind::Unknown);
    for (const auto& node : features) {
        // The type first: most features are of another store's, and their
        // subtypes need not be read; of the subtypes, only those asked.
        const char* nodeType = GetCachedAttribute(node, FeatureStorage::kTypeKey);
        if (!Equal(nodeType, type)) continue;
        const auto askedText = [&](const char* asked, const char* key) {
            // A subtype the caller did not ask for is passed on as an empty string without being
            // looked up.
            const char* value = asked != nullptr ? GetCachedAttribute(node, key) : nullptr;
            return std::string(value != nullptr ? value : "");
        };
        const FeatureStorage storage(nodeType, askedText(subtype, FeatureStorage::kSubtypeKey),
                                     askedText(subtype2, FeatureStorage::kSubtype2Key));
        if (!storage.IsOfKind(type, subtype, subtype2)) continue;
        const char* name = map != nullptr ? description_->GetValueText(&node) : nullptr;
        // A feature the core driver keeps is not the plug-in's to keep.
        if (!temporary && name != nullptr && map->FindCoreFeature(name) != nullptr) continue;
        nodes.push_back(node);
    }
    return true;
}

// Stops at the first failure, and BuildEntryLayout then leaves the feature out. Of the steps as
// written here, just two can fail: an unknown data type, and a feature with neither a default
// option nor any option.
bool CPreservation::ReadFeatureAttributes(const DxdNodeHandle& node, FeatureLayoutRecord& record)
{
    record.nodeIndex = static_cast<std::uint32_t>(node.index);
    return ReadDataType(node, record) && ReadInputType(node, record) && ReadSecurity(node, record) &&
           ReadDefaultOption(node, record) && ReadDmOrder(node, record);
}

// Without the attribute a feature is a single DWORD. A value that splits into DWORD and 3 gives a
// count of 3; a second part such as 3x, or one that does not parse, leaves the count at 1.
bool CPreservation::ReadDataTypeName(const DxdNodeHandle& node, std::string& name, DWORD& count)
{
    name = "DWORD";
    count = 1;
    const char* value = GetCachedAttribute(node, "*DataType:");
    if (!value || !description_) return true;
    std::vector<std::string> parts;
    description_->SplitValueList(value, parts);
    name = parts.empty() ? std::string() : parts[0];
    if (parts.size() > 1 && !parts[1].empty() &&
        parts[1].find_first_not_of("0123456789") == std::string::npos) {
        std::uint32_t parsed = 0;
        if (ParseWholeNumber(parts[1], parsed)) count = parsed;
    }
    return true;
}

bool CPreservation::ReadDataType(const DxdNodeHandle& node, FeatureLayoutRecord& record)
{
    std::string name;
    DWORD count = 1;
    ReadDataTypeName(node, name, count);
    BYTE code = 0;
    BYTE size = 0;
    if (!LookupDataType(name, code, size)) return false;
    // Replaces the type bits alone, so flags set earlier in the record survive.
    record.flags = static_cast<BYTE>((record.flags & ~kLayoutTypeMask) | code);
    record.elementSize = size;
    record.count = static_cast<std::uint16_t>(count);
    return true;
}

bool CPreservation::ReadInputType(const DxdNodeHandle& node, FeatureLayoutRecord& record)
{
    // This flag later makes MakeRecord choose the pick-one record class.
    if (Equal(GetCachedAttribute(node, "*InputType:"), "PickOne")) record.flags |= kLayoutFlagPickOne;
    return true;
}

bool CPreservation::ReadSecurity(const DxdNodeHandle& node, FeatureLayoutRecord& record)
{
    // This flag makes loads decode and saves encode the value, and keeps it out of named settings.
    if (Equal(GetCachedAttribute(node, "*Security:"), "Encrypt")) record.flags |= kLayoutFlagEncrypt;
    return true;
}

bool CPreservation::ReadDefaultOption(const DxdNodeHandle& node, FeatureLayoutRecord& record)
{
    if (!description_) return false;
    DxdNodeHandle child;
    // Falls back to the first listed option when no default is named.
    if (description_->FindChildByKey(&node, &child, "*DefaultOption:", 0) != S_OK &&
        description_->FindChildByKey(&node, &child, "*Option:", 0) != S_OK)
        return false;
    // The position is relative to the feature's first child: with first child 40 and the found
    // child 43, it is 3.
    record.defaultPosition = static_cast<std::uint8_t>(child.index - description_->GetFirstChildIndex(&node));
    return true;
}

bool CPreservation::ReadDmOrder(const DxdNodeHandle& node, FeatureLayoutRecord& record)
{
    // Stays 0 for a feature without an order entry, which is not an error.
    record.dmOrderPosition = 0;
    DxdNodeHandle child;
    if (description_ && description_->FindChildByKey(&node, &child, "*DMOrder:", 0) == S_OK)
        record.dmOrderPosition = static_cast<std::uint8_t>(child.index - description_->GetFirstChildIndex(&node));
    return true;
}

// The names are keys of stored data, so changing one orphans the layouts saved under it. EXTERNAL
// is told apart by subtype, EXTERNAL_PRINTERDATA by subtype2; an unmatched combination gives null.
const char16_t* CPreservation::GetStoreNameForDataType(const char* type, const char* subtype, const char* subtype2)
{
    if (Equal(type, "OEMDM_MUST")) return u"FeatureDataCache_Devmode";
    if (Equal(type, "PRINTERDATA")) return u"FeatureDataCache_PrinterData";
    if (Equal(type, "OEMDM")) return u"FeatureDataCache_NonDev";
    if (Equal(type, "TEMPORARY")) return u"FeatureDataCache_Temp";
    if (Equal(type, "EXTERNAL")) {
        if (Equal(subtype, "DOC_PROPERTY")) return u"FeatureDataCache_UserInfoDocProp";
        if (Equal(subtype, "PRINTER_PROPERTY")) return u"FeatureDataCache_UserInfoPrnProp";
        if (Equal(subtype, "POPUP")) return u"FeatureDataCache_UserInfoPopUp";
    }
    if (Equal(type, "EXTERNAL_PRINTERDATA")) {
        if (Equal(subtype2, "DEVICE_OPTIONS")) return u"FeatureDataCache_UserDeviceOptions";
        if (Equal(subtype2, "DEVICE_COMMUNICATION")) return u"FeatureDataCache_UserDeviceCommunication";
    }
    return nullptr;
}

// Initialize asks for this name, not the plain one. The printer-data kinds have names of their own
// here, and the other kinds share the plain name.
const char16_t* CPreservation::GetExStoreNameForDataType(const char* type, const char* subtype, const char* subtype2)
{
    if (Equal(type, "PRINTERDATA")) return u"FeatureDataCache_PrinterData_Ex";
    if (Equal(type, "EXTERNAL_PRINTERDATA")) {
        if (Equal(subtype2, "DEVICE_OPTIONS")) return u"FeatureDataCache_UserDeviceOptions_Ex";
        if (Equal(subtype2, "DEVICE_COMMUNICATION")) return u"FeatureDataCache_UserDeviceCommunication_Ex";
        return nullptr;
    }
    return GetStoreNameForDataType(type, subtype, subtype2);
}

bool CPreservation::BuildEntryLayout(CDeviceDescription_PlugIn* description, const char* type, const char* subtype,
                                     const char* subtype2, std::vector<FeatureLayoutRecord>& records)
{
    std::vector<DxdNodeHandle> nodes;
    if (!CollectFeaturesOfDataType(description, type, subtype, subtype2, nodes)) return false;
    for (const auto& node : nodes) {
        FeatureLayoutRecord record;
        if (ReadFeatureAttributes(node, record)) records.push_back(record);
    }
    // Sorting must come before the offsets, which follow the order of the vector.
    SortEntries(records);
    AssignOffsets(requiredSize_, records);
    return true;
}

// Keeps the order of the description; a store that needs another order overrides this.
void CPreservation::SortEntries(std::vector<FeatureLayoutRecord>&) {}

// Packs the records without gaps or alignment. Starting from 0, records of 4 x 1, 2 x 10 and 1 x 8
// bytes get the offsets 0, 4 and 24, and the running size ends at 32, the size AttachBuffer then
// asks for.
void CPreservation::AssignOffsets(DWORD& runningSize, std::vector<FeatureLayoutRecord>& records)
{
    for (auto& record : records) {
        record.offset = static_cast<std::uint16_t>(runningSize);
        runningSize += DWORD{record.elementSize} * record.count;
    }
}

void CPreservation::SetSource(DWORD code)
{
    if (code == kSourceKeep) return;
    // The code does not tell which named setting is meant, so selecting that source again drops
    // the loaded values even though the code is unchanged.
    if (code != source_ || code == kSourceNamedSetting) InvalidateEntries();
    source_ = code;
}

// The result tells whether a description was bound. Record pointers obtained from FindEntry are
// dead afterwards; the attached buffer, the source and the properties stay as they are.
bool CPreservation::Reset()
{
    const bool bound = description_ != nullptr;
    description_ = nullptr;
    // Goes before entries_, because its keys are views of the strings held there.
    index_.clear();
    entries_.clear();
    entriesGeneration_ = NextEntriesGeneration();
    ClearPackageEntries();
    return bound;
}

bool CPreservation::ClearPackageEntries()
{
    package_.clear();
    return true;
}

// The store keeps the bare pointer and does not free it, so the caller must keep the memory alive
// while values are read or written. A refused buffer leaves the former one attached.
bool CPreservation::AttachBuffer(BYTE* buffer, DWORD size)
{
    if (!buffer || size < requiredSize_) return false;
    buffer_ = buffer;
    bufferSize_ = size;
    return true;
}

// The record stays owned by entries_, so the caller must not delete it or hold it past Reset.
CFeatureOnDevmode* CPreservation::FindEntry(std::string_view keyword) const
{
    auto found = index_.find(keyword);
    return found == index_.end() ? nullptr : found->second;
}

// A buffer passed in takes the place of the attached one for reading the text; with neither, the
// call fails.
HRESULT CPreservation::GetValue(BYTE* buffer, const char* keyword, const char** text)
{
    if (!keyword || !text) return E_FAIL;
    BYTE* area = buffer ? buffer : buffer_;
    if (!area) return E_FAIL;
    CFeatureOnDevmode* record = FindEntry(keyword);
    if (!record) return E_FAIL;
    // The result is ignored on purpose of the flow: if the source has no value, the text is made
    // from what the buffer already holds.
    if (!record->IsLoaded()) LoadEntryFromStore(source_, keyword, record);
    return record->GetValueText(area, text) ? S_OK : E_FAIL;
}

HRESULT CPreservation::SetValue(BYTE* buffer, const char* keyword, const char* text)
{
    CFeatureOnDevmode* record = keyword ? FindEntry(keyword) : nullptr;
    if (!record) return E_FAIL;
    if (WriteEntryText(buffer, record, text) != S_OK) return E_FAIL;
    // Marked after a successful write only, so a rejected text does not make SaveValues store the
    // entry when it saves changed values alone.
    record->SetState(kStateChanged);
    return S_OK;
}

// Leaves the record's state to the caller: SetValue marks it changed, LoadEntryFromStore gives it
// the load state, and ApplyValues does not touch it.
HRESULT CPreservation::WriteEntryText(BYTE* buffer, CFeatureOnDevmode* record, const char* text)
{
    if (!record || !text) return E_FAIL;
    BYTE* area = buffer ? buffer : buffer_;
    if (!area) return E_FAIL;
    return record->SetValueText(area, text) ? S_OK : E_FAIL;
}

bool CPreservation::LoadEntryFromStore(DWORD code, const std::string& keyword, CFeatureOnDevmode* record)
{
    std::u16string stored;
    // A secret left in a favorite by an older save is not taken from it.
    if (code == kSourceNamedSetting && record->IsEncrypted()) return false;
    if (!ReadStoredValue(code, Utf8ToWide(keyword), stored)) return false;
    // ReadDefaultValue may have set kStateDefault during the read above, and that must not be
    // overwritten. The mark then also applies to entries loaded later, until LoadValues with kind
    // 8 or SetLoadState replaces it.
    if (loadState_ != kStateDefault) loadState_ = kStateLoaded;
    std::string text = WideToUtf8(stored);
    if (record->IsEncrypted()) text = DecodeScrambled(text, key_);
    // The null buffer directs the value to the attached one. If the record rejects the text its
    // state is left alone, yet the method still returns true, because a stored value was found.
    if (WriteEntryText(nullptr, record, text.c_str()) == S_OK) record->SetState(loadState_);
    return true;
}

// One failed write makes the result false but does not stop the rest. An entry that is filtered
// out or cannot be read is skipped without counting as a failure.
bool CPreservation::SaveValues(HANDLE printer, DWORD code)
{
    SetPrinter(printer);
    bool result = true;
    for (const auto& [keyword, record] : entries_) {
        if (!IsSavedTo(code, keyword)) continue;
        // A favorite is shared, exported and shown: a secret never goes in.
        if (code == kSourceNamedSetting && record->IsEncrypted()) continue;
        // Tested before GetValue, so entries that were not changed are not loaded just to be
        // passed over.
        if (saveChangedOnly_ && record->GetState() != kStateChanged) continue;
        const char* text = nullptr;
        // An entry not yet loaded is read from source_, not from the code being saved to, so a
        // save can carry values from one source to another.
        if (GetValue(nullptr, keyword.c_str(), &text) != S_OK) continue;
        std::string value = text;
        if (record->IsEncrypted()) value = EncodeScrambled(value, key_);
        if (!WriteStoredValue(code, Utf8ToWide(keyword), Utf8ToWide(value))) result = false;
    }
    return result;
}

void CPreservation::LoadValues(HANDLE printer, DWORD code, DWORD kind)
{
    // Forces a reload even when the code stays the same, which SetSource would otherwise ignore.
    // Resetting loadState_ lets the next reads establish anew whether defaults were used.
    if (kind == 8) {
        InvalidateEntries();
        loadState_ = kStateNotLoaded;
    }
    SetPrinter(printer);
    SetSource(code);
}

// Reports without loading, so an entry nobody has read yet, like an unknown keyword, gives
// kStateNotLoaded.
std::int32_t CPreservation::GetEntryState(const char* keyword)
{
    CFeatureOnDevmode* record = keyword ? FindEntry(keyword) : nullptr;
    return record ? record->GetState() : kStateNotLoaded;
}

// Takes the first child with the key. Null stands for an absent attribute, which the readers above
// turn into their defaults.
const char* CPreservation::GetCachedAttribute(const DxdNodeHandle& node, const char* key)
{
    if (!description_ || !key) return nullptr;
    DxdNodeHandle child;
    if (description_->FindChildByKey(&node, &child, key, 0) != S_OK) return nullptr;
    return description_->GetValueText(&child);
}

void CPreservation::InvalidateEntries()
{
    for (auto& entry : entries_) entry.second->Invalidate();
}

// Covers the store's own entries; those of a loaded package are left alone.
void CPreservation::SetAllEntriesState(std::int32_t state)
{
    for (auto& entry : entries_) entry.second->SetState(state);
}

bool CPreservation::WriteStoredValue(DWORD, const std::u16string&, const std::u16string&) { return false; }
bool CPreservation::ReadStoredValue(DWORD, const std::u16string&, std::u16string&) { return false; }
// With this answer SaveValues writes nothing and still returns true, so a derived store must
// override it together with WriteStoredValue.
bool CPreservation::IsSavedTo(DWORD, const std::string&) const { return false; }

// Sets each entry from the given map, or from its default where the map has no value. Encrypt
// entries are expected in the stored password form. The caller's map is emptied, including
// keywords that have no entry here.
void CPreservation::ApplyValues(std::map<std::u16string, std::u16string>& values)
{
    for (const auto& [keyword, record] : entries_) {
        const std::u16string wide = Utf8ToWide(keyword);
        std::u16string text;
        auto found = values.find(wide);
        if (found != values.end()) {
            text = found->second;
        } else if (!ReadDefaultValue(wide, text)) {
            continue;
        }
        std::string narrow = WideToUtf8(text);
        if (record->IsEncrypted()) narrow = DecodeScrambled(narrow, key_);
        WriteEntryText(nullptr, record.get(), narrow.c_str());
    }
    values.clear();
}

void CPreservation::SetStringProperty(const std::u16string& name, const std::u16string& value)
{
    properties_[name] = value;
}

bool CPreservation::GetStringProperty(const std::u16string& name, std::u16string& value) const
{
    auto found = properties_.find(name);
    if (found == properties_.end()) return false;
    value = found->second;
    return true;
}

// --- Backing storage.

bool CPreservation::ReadValueByName(const std::u16string& section, const std::u16string& key, std::u16string& value)
{
    // Entry point of the whole fallback chain; each reader below tries its own storage and passes
    // a miss on to the next.
    return ReadDocPropValue(section, key, value);
}

bool CPreservation::ReadDocPropValue(const std::u16string& section, const std::u16string& key, std::u16string& value)
{
    std::u16string path;
    if (GetStringProperty(u"DocPropFileName", path) && IsUsableDocPropPath(path)) {
        const DWORD size = GetProfileFileSize(path);
        if (size > 0) {
            // A value cannot be longer than the file holding it, so the file size plus a
            // terminator is room enough without a retry.
            std::u16string text(std::size_t{size} + 1, u'\0');
            const DWORD length = GetPrivateProfileStringW(section.c_str(), EscapeToHex4(key).c_str(), u"NoData",
                                                          text.data(), size + 1, path.c_str());
            // Cuts the unused tail; with it the comparison with the NoData marker could not match.
            // The marker also keeps a missing key apart from an empty value: the empty one is
            // returned as found and ends the fallback.
            text.resize(length);
            if (text != u"NoData") {
                CFeatureOnDevmode* record = FindEntry(WideToUtf8(key));
                // Hex binary values are stored unescaped, and WriteDocPropValue makes the same
                // distinction; the two must agree.
                value = record && record->IsHexBinary() ? text : UnescapeFromHex4(text);
                return true;
            }
        }
    }
    return ReadUserOrPrinterValue(section, key, value);
}

bool CPreservation::ReadUserOrPrinterValue(const std::u16string& section, const std::u16string& key,
                                           std::u16string& value)
{
    if (CCurrentUserRegAccess::ReadPrinterString(printer_, section, key, value)) return true;
    // A default that follows the locale is this user's, not the one the
    // printer's data was given in the locale it was installed in.
    if (LocaleDefaultOption(WideToUtf8(key).c_str()) != nullptr) return ReadDefaultValue(key, value);
    return ReadPrinterDataValue(section, key, value);
}

// Goes from the user's key straight to the default, leaving out the printer data that
// ReadUserOrPrinterValue would consult.
bool CPreservation::ReadUserValue(const std::u16string& section, const std::u16string& key, std::u16string& value)
{
    if (CCurrentUserRegAccess::ReadPrinterString(printer_, section, key, value)) return true;
    return ReadDefaultValue(key, value);
}

bool CPreservation::ReadPrinterDataValue(const std::u16string& section, const std::u16string& key,
                                         std::u16string& value)
{
    if (GetPrinterDataString(printer_, section, key, value)) return true;
    return ReadDefaultValue(key, value);
}

// The end of the chain. It fails just for a keyword without an entry, and on success records in
// loadState_ that a default was used, which LoadEntryFromStore passes on to the record.
bool CPreservation::ReadDefaultValue(const std::u16string& key, std::u16string& value)
{
    CFeatureOnDevmode* record = FindEntry(WideToUtf8(key));
    if (!record) return false;
    value = Utf8ToWide(record->GetText());
    loadState_ = kStateDefault;
    return true;
}

// Fails rather than falling back to another storage when no usable file is set. The key is escaped
// exactly as in ReadDocPropValue, or the value would not be found again.
bool CPreservation::WriteDocPropValue(const std::u16string& section, const std::u16string& key,
                                      const std::u16string& value)
{
    std::u16string path;
    if (!GetStringProperty(u"DocPropFileName", path) || !IsUsableDocPropPath(path)) return false;
    CFeatureOnDevmode* record = FindEntry(WideToUtf8(key));
    const std::u16string text = record && record->IsHexBinary() ? value : EscapeToHex4(value);
    return WritePrivateProfileStringW(section.c_str(), EscapeToHex4(key).c_str(), text.c_str(), path.c_str()) != 0;
}

bool CPreservation::WriteUserValue(const std::u16string& section, const std::u16string& key,
                                   const std::u16string& value)
{
    return CCurrentUserRegAccess::WritePrinterString(printer_, section, key, value);
}

bool CPreservation::WritePrinterDataValue(const std::u16string& section, const std::u16string& key,
                                          const std::u16string& value)
{
    return SetPrinterDataString(printer_, section, key, value);
}

bool CPreservation::WriteScrambledBinary(const std::u16string& section, const std::u16string& name,
                                         const BYTE* bytes, DWORD count)
{
    if (!bytes || count == 0) return false;
    // Scrambling works in place, so it is done on a copy and the caller's bytes stay readable.
    std::vector<BYTE> copy(bytes, bytes + count);
    ScramblePackageBytes(copy.data(), copy.size(), key_.PackageByte());
    return SetPrinterDataBuffer(printer_, section, name, copy.data(), count);
}

// The count is the expected size and is not changed: with 120 expected and 124 stored the read
// fails. Bytes are unscrambled before the copy, by the same call that scrambled them, so a failure
// leaves the caller's buffer untouched.
bool CPreservation::ReadScrambledBinary(const std::u16string& section, const std::u16string& name, DWORD& count,
                                        BYTE* buffer)
{
    std::vector<BYTE> data;
    if (!buffer || !GetPrinterDataBinary(printer_, section, name, data) || data.size() != count) return false;
    ScramblePackageBytes(data.data(), data.size(), key_.PackageByte());
    std::memcpy(buffer, data.data(), count);
    return true;
}

}  // namespace Kvpf
