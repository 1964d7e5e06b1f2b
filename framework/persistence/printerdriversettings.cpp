/*
 * Puts nine stores of settings behind one set of calls to get, set, load and save values. The
 * constructor creates them, hands each the key and context, initialises them from the description
 * and attaches their buffers; only then are values from older packages applied. Store 0 works on
 * memory inside a devmode, the others on buffers owned here. Lookups go through the stores in
 * index order and end at the first that answers, so the order is also the priority. Load and Save
 * turn a kind into a row of codes, one for each store.
 */
#include "printerdriversettings.h"

#include <cstddef>
#include <cstring>

#include "devmodelayout.h"
#include "spooler/featuredatacache.h"
#include "spooler/printerdata.h"
#include "printerdatastore.h"
#include "stores.h"
#include "userdriversettings.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

using Row = std::array<DWORD, kStoreCount>;

// The document kinds (1 to 3) write the per-user printer properties to the
// user's key as the printer-properties kind does: their sheets show and change
// them too (the units of every length, the warnings), and a choice a sheet's
// OK did not keep would come back as the old one.
constexpr Row kSaveSources[] = {
    {7, 0, 7, 1, 7, 7, 7, 6, 6}, {7, 7, 0, 1, 7, 0, 7, 6, 6}, {7, 7, 1, 1, 7, 1, 7, 6, 6},
    {7, 7, 1, 1, 7, 4, 7, 6, 6}, {7, 7, 7, 7, 1, 7, 7, 6, 6}, {2, 7, 7, 7, 7, 2, 7, 7, 7},
    {7, 7, 7, 7, 7, 4, 7, 7, 7}, {7, 0, 0, 0, 0, 0, 7, 0, 0}, {7, 0, 0, 0, 0, 0, 7, 0, 0},
};

// Rows are kinds and columns are store indexes, as in the table for saving. For kind 2, store 1 is
// loaded with code 0 but saved with 7, on which the printer-data store writes nothing: that kind
// reads the printer's settings and leaves them as they are.
constexpr Row kLoadSources[] = {
    {7, 0, 1, 1, 1, 7, 7, 6, 6}, {7, 0, 0, 1, 1, 0, 7, 6, 6}, {7, 0, 1, 1, 1, 1, 7, 6, 6},
    {7, 0, 1, 1, 1, 4, 7, 6, 6}, {7, 0, 1, 1, 1, 4, 7, 6, 6}, {2, 7, 7, 7, 7, 2, 7, 7, 7},
    {9, 9, 9, 9, 9, 4, 9, 9, 9}, {7, 8, 8, 8, 8, 8, 7, 8, 8}, {7, 0, 0, 0, 0, 0, 7, 0, 0},
};

constexpr Row kNothing = {7, 7, 7, 7, 7, 7, 7, 7, 7};

// The per-user printer properties ("EXTERNAL" "PRINTER_PROPERTY").
constexpr DWORD kPrinterPropertyStore = 3;

}  // namespace

// Both tables have nine rows, as many as there are stores, so kStoreCount bounds the kind as well;
// kind 9 gets kNothing instead of a read past the table.
Row SaveSourcesForKind(DWORD kind) { return kind < kStoreCount ? kSaveSources[kind] : kNothing; }
Row LoadSourcesForKind(DWORD kind) { return kind < kStoreCount ? kLoadSources[kind] : kNothing; }

void CPreservingMemory::Release()
{
    if (owned_) delete[] data_;
    data_ = nullptr;
    owned_ = false;
}

// The bytes start as zero. Size 0 still allocates one byte, so data_ is not null while size_ stays
// 0.
void CPreservingMemory::Own(DWORD size)
{
    Release();
    data_ = new BYTE[size ? size : 1]();
    size_ = size;
    owned_ = true;
}

void CPreservingMemory::Borrow(BYTE* data, DWORD size)
{
    Release();
    data_ = data;
    size_ = size;
}

CPrinterDriverSettings::CPrinterDriverSettings(CDeviceDescription_PlugIn* description, HANDLE printer,
                                               OemPrivateDevmode* devmode, std::int32_t coreKind,
                                               const PasswordKey& key)
    : CPrinterDriverSettings(CPrinterContext::OfDescription(description, CoreKindOf(coreKind)), printer, devmode, key)
{
}

// own outlives the delegated constructor, which takes a plain reference to the context. Moving the
// pointer afterwards leaves the object where it is, so context_ stays valid.
CPrinterDriverSettings::CPrinterDriverSettings(std::unique_ptr<const CPrinterContext> own, HANDLE printer,
                                               OemPrivateDevmode* devmode, const PasswordKey& key)
    : CPrinterDriverSettings(*own, printer, devmode, key)
{
    ownContext_ = std::move(own);
}

CPrinterDriverSettings::CPrinterDriverSettings(const CPrinterContext& context, HANDLE printer,
                                               OemPrivateDevmode* devmode, const PasswordKey& key)
    : context_(&context)
{
    CDeviceDescription_PlugIn* description = context.Description();
    // A store's index is also its row in kStorageKinds, its column in the code tables and its rank
    // in lookups, so these have to change together.
    stores_[0] = std::make_unique<CPreservation_Devmode>();
    stores_[1] = std::make_unique<CPreservation_PrinterData_PS>();
    stores_[2] = std::make_unique<CPreservation_UserInfo_DocProp>();
    stores_[3] = std::make_unique<CPreservation_UserInfo_UserOnly>();
    stores_[4] = std::make_unique<CPreservation_UserInfo_UserOnly>();
    stores_[5] = std::make_unique<CPreservation_NonDev>();
    stores_[6] = std::make_unique<CPreservation_Temp>();
    stores_[7] = std::make_unique<CPreservation_UserDriverSettings>(1);
    stores_[8] = std::make_unique<CPreservation_UserDriverSettings>(0);
    for (auto& store : stores_) {
        // Set before InitializeStores, because the printer-data store already uses the key there
        // for old values and for its portal.
        store->SetPasswordKey(key);
        store->SetPrinterContext(context_);
    }
    if (description) InitializeStores(description, printer);
    AttachDevmode(devmode);
}

CPrinterDriverSettings::~CPrinterDriverSettings()
{
    // Done in the body, before the members are destroyed, so the buffers and an owned context
    // still exist while the stores are reset.
    for (auto& store : stores_) {
        store->Reset();
        store.reset();
    }
}

void CPrinterDriverSettings::InitializeStores(CDeviceDescription_PlugIn* description, HANDLE printer)
{
    for (DWORD i = 0; i < kStoreCount; ++i) {
        const StorageKind& row = kStorageKinds[i];
        stores_[i]->Initialize(description, printer, row.type, row.subtype, row.subtype2, true);
    }
    // Store 0 is left out, as its memory is the devmode's. The sizes are asked for after
    // Initialize, and the buffers have to be attached before ApplyPendingData lays values into
    // them.
    for (DWORD i = 1; i < kStoreCount; ++i) {
        buffers_[i].Own(stores_[i]->GetRequiredSize());
        stores_[i]->AttachBuffer(buffers_[i].Data(), buffers_[i].Size());
    }
    const std::int32_t hash = description->GetSourceHash();
    if (IsFeatureDataCacheIdValid(printer, hash)) {
        for (DWORD i : {1u, 7u, 8u}) stores_[i]->ApplyPendingData();
        return;
    }
    BYTE bytes[4];
    std::memcpy(bytes, &hash, sizeof bytes);
    SetPrinterDataBuffer(printer, u"", u"FeatureDataCache_ID_Check", bytes, sizeof bytes);
    // When the id cannot be written, the pending values are not applied, so the packages they came
    // from are not overwritten with the current layout.
    if (!SetPrinterDataBuffer(printer, u"", u"FeatureDataCache_ID", bytes, sizeof bytes)) return;
    for (DWORD i : {1u, 7u, 8u}) stores_[i]->ApplyPendingData();
}

void CPrinterDriverSettings::AttachDevmode(OemPrivateDevmode* devmode)
{
    // Without a devmode, store 0 gets no buffer here. With one, the caller must provide the header
    // and the store's required bytes behind it, as only a pointer is passed.
    if (!devmode) return;
    const DWORD size = stores_[0]->GetRequiredSize();
    buffers_[0].Borrow(reinterpret_cast<BYTE*>(devmode) + kOemDevmodeHeaderSize, size);
    stores_[0]->AttachBuffer(buffers_[0].Data(), size);
}

// Finds the bytes of store 0 in a caller's devmode. For another store, or without a devmode, it
// succeeds and leaves area as the caller set it, which is null. False tells the caller to pass
// over this store.
bool CPrinterDriverSettings::LocateStoreData(const DEVMODEW* devmode, DWORD devmodeSize, DWORD store, BYTE** area)
{
    if (!devmode || store != 0) return true;
    const DWORD required = stores_[0]->GetRequiredSize();
    if (devmodeSize <= required + kOemDevmodeHeaderSize) return false;
    // The sizes the devmode states must lie within the bytes it has, or the
    // search for the block would read past them.
    if (devmodeSize < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD) ||
        std::size_t{devmode->dmSize} + devmode->dmDriverExtra > devmodeSize)
        return false;
    OemPrivateDevmode* block = GetOemPrivateDevmode(devmode, StoredKindOf(context_->Core()));
    if (!block) return false;
    // The block must hold the whole store and lie inside the devmode.
    const std::size_t start = reinterpret_cast<const BYTE*>(block) - reinterpret_cast<const BYTE*>(devmode);
    // If the block starts at byte 220 and header and store together take 300, end is 520; a
    // devmode whose stated sizes add up to 500 is refused below.
    const std::size_t end = start + kOemDevmodeHeaderSize + required;
    DWORD blockSize = 0;
    std::memcpy(&blockSize, block, sizeof blockSize);
    if (blockSize < kOemDevmodeHeaderSize + required) return false;
    if (end > std::size_t{devmode->dmSize} + devmode->dmDriverExtra || end > devmodeSize) return false;
    // A block laid out by another description is converted by the devmode
    // handler, never read here as this layout.
    if (devmodeLayoutGeneration_ != stores_[0]->EntriesGeneration()) {
        devmodeLayoutIdentity_ = LayoutOfStore(*stores_[0]).identity;
        devmodeLayoutGeneration_ = stores_[0]->EntriesGeneration();
    }
    const WORD identity = ReadLayoutIdentity(reinterpret_cast<const BYTE*>(block), kOemDevmodeHeaderSize);
    // A block that states identity 0 is accepted; any other has to match the current layout.
    if (identity != 0 && identity != devmodeLayoutIdentity_) return false;
    *area = reinterpret_cast<BYTE*>(block) + kOemDevmodeHeaderSize;
    return true;
}

HRESULT CPrinterDriverSettings::GetFeatureValue(const DEVMODEW* devmode, DWORD devmodeSize, const char* keyword,
                                                const char** text)
{
    if (!keyword) return E_FAIL;
    const std::uint32_t stores = StoresToAsk(keyword);
    for (DWORD i = 0; i < kStoreCount; ++i) {
        if ((stores >> i & 1u) == 0) continue;
        BYTE* area = nullptr;
        // A devmode that cannot be used does not end the lookup, as later stores may still answer.
        if (!LocateStoreData(devmode, devmodeSize, i, &area)) continue;
        if (stores_[i]->GetValue(area, keyword, text) == S_OK) return S_OK;
    }
    return E_FAIL;
}

// Keeps an index from keyword to a bit mask of stores, rebuilt whole when a store's generation
// differs from the indexed one. A keyword held by stores 1 and 5 has mask 0x22; if store 7 reads
// any keyword, its bit 0x80 is added and the result is 0xA2. An unknown keyword yields just the
// stores that read any.
std::uint32_t CPrinterDriverSettings::StoresToAsk(std::string_view keyword)
{
    bool current = true;
    for (DWORD i = 0; i < kStoreCount; ++i)
        if (indexedGenerations_[i] != stores_[i]->EntriesGeneration()) current = false;
    if (!current) {
        keywordStores_.clear();
        storesReadingAny_ = 0;
        for (DWORD i = 0; i < kStoreCount; ++i) {
            indexedGenerations_[i] = stores_[i]->EntriesGeneration();
            if (stores_[i]->ReadsAnyKeyword()) storesReadingAny_ |= 1u << i;
            for (const auto& entry : stores_[i]->Entries()) keywordStores_[entry.first] |= 1u << i;
        }
    }
    const auto found = keywordStores_.find(keyword);
    return storesReadingAny_ | (found == keywordStores_.end() ? 0u : found->second);
}

HRESULT CPrinterDriverSettings::SetFeatureValue(DEVMODEW* devmode, DWORD devmodeSize, const char* keyword,
                                                const char* text)
{
    // The first store that takes the value ends the loop, so the stores after it are not told.
    for (DWORD i = 0; i < kStoreCount; ++i) {
        BYTE* area = nullptr;
        if (!LocateStoreData(devmode, devmodeSize, i, &area)) continue;
        if (stores_[i]->SetValue(area, keyword, text) == S_OK) return S_OK;
    }
    return E_FAIL;
}

HRESULT CPrinterDriverSettings::GetFeatureValueBinary(const char* keyword, BYTE* buffer, DWORD& size)
{
    for (auto& store : stores_) {
        const char* text = nullptr;
        // The first store with a value decides: whatever parsing its text gives is returned, and
        // no later store is asked.
        if (store->GetValue(nullptr, keyword, &text) == S_OK) return ParseHexBytes(text, buffer, size);
    }
    return E_FAIL;
}

HRESULT CPrinterDriverSettings::SetFeatureValueBinary(const char* keyword, const BYTE* bytes, DWORD count)
{
    if (!bytes && count) return E_FAIL;
    const std::string text = BytesToHexString(bytes, count);
    for (auto& store : stores_)
        if (store->SetValue(nullptr, keyword, text.c_str()) == S_OK) return S_OK;
    return E_FAIL;
}

void CPrinterDriverSettings::CopyProperties(bool withPreference)
{
    const char* text = nullptr;
    if (stores_[6]->GetValue(nullptr, "SettingName", &text) == S_OK) {
        const std::u16string name = Utf8ToWide(text);
        stores_[0]->SetStringProperty(u"SettingName", name);
        stores_[5]->SetStringProperty(u"SettingName", name);
    }
    if (stores_[0]->GetValue(nullptr, "DocPropFileName", &text) == S_OK)
        stores_[5]->SetStringProperty(u"DocPropFileName", Utf8ToWide(text));
    if (withPreference && stores_[0]->GetValue(nullptr, "PrinterPreference", &text) == S_OK)
        stores_[5]->SetStringProperty(u"PrinterPreference", Utf8ToWide(text));
}

bool CPrinterDriverSettings::Save(HANDLE printer, DWORD kind)
{
    const Row codes = SaveSourcesForKind(kind);
    // Comes before the loop, so that stores 0 and 5 have the copied properties when their turn to
    // save comes.
    CopyProperties(false);
    bool result = true;
    for (DWORD i = 0; i < kStoreCount; ++i) {
        if (i >= 7) stores_[i]->SetKind(kind);
        // A document kind keeps only the printer properties the user changed:
        // the others hold what the printer's data gave every user.
        stores_[i]->SetSaveChangedOnly(i == kPrinterPropertyStore && kind >= 1 && kind <= 3);
        // A store that fails does not stop the ones after it; the result tells only that at least
        // one failed.
        if (!stores_[i]->SaveValues(printer, codes[i])) result = false;
    }
    return result;
}

bool CPrinterDriverSettings::Load(HANDLE printer, DWORD kind)
{
    const Row codes = LoadSourcesForKind(kind);
    // Unlike a save, a load also passes PrinterPreference from store 0 to store 5, before the
    // stores load their values.
    CopyProperties(true);
    for (DWORD i = 0; i < kStoreCount; ++i) {
        if (i >= 7) stores_[i]->SetKind(kind);
        stores_[i]->LoadValues(printer, codes[i], kind);
    }
    return true;
}

std::int32_t CPrinterDriverSettings::GetFeatureStateInStore(DWORD store, const char* keyword)
{
    // An index past the last store reads as not loaded instead of reaching outside the array.
    if (store >= kStoreCount) return kStateNotLoaded;
    return stores_[store]->GetEntryState(keyword);
}

}  // namespace Kvpf
