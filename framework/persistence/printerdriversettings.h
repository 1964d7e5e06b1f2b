// The one entry point through which a device model reads, changes, saves and
// reloads the values of the plug-in's features. It owns nine stores, one
// per storage kind a feature can name in its "*OEMDataType:" line, routes
// every request to the store that holds the feature (the lowest index
// wins), and hands each store its source for a settings kind.
//
//   0 devmode (OEMDM_MUST)        5 NonDev (OEMDM)
//   1 printer data (PRINTERDATA)  6 temporary (TEMPORARY)
//   2 user info, document         7 per-user device options
//   3 user info, printer          8 per-user device communication
//   4 user info, pop-up
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "preservation.h"
#include "privatedevmode.h"
#include "profile/passwordscramble.h"
#include "routines/featurestorage.h"
#include "spooler/printercontext.h"
#include "win/devmode.h"
#include "win/types.h"

namespace Kvpf {

inline constexpr DWORD kStoreCount = 9;

// One row of the storage-kind table: the "*OEMDataType:", "*Featuretype:"
// and "*FeatureProperty:" values a store's features carry (null: any), as
// FeatureStorage::IsOfKind compares them.
struct StorageKind {
    std::uint32_t index;
    const char* type;
    const char* subtype;
    const char* subtype2;
};

inline constexpr std::array<StorageKind, kStoreCount> kStorageKinds = {{
    {0, FeatureStorage::kDevmode, nullptr, nullptr},
    {1, FeatureStorage::kPrinterData, nullptr, nullptr},
    {2, FeatureStorage::kUserInfo, FeatureStorage::kDocumentProperty, nullptr},
    {3, FeatureStorage::kUserInfo, FeatureStorage::kPrinterProperty, nullptr},
    {4, FeatureStorage::kUserInfo, FeatureStorage::kPopup, nullptr},
    {5, FeatureStorage::kBesideDevmode, nullptr, nullptr},
    {6, FeatureStorage::kTemporary, nullptr, nullptr},
    {7, FeatureStorage::kUserPrinterData, nullptr, FeatureStorage::kDeviceOptions},
    {8, FeatureStorage::kUserPrinterData, nullptr, FeatureStorage::kDeviceCommunication},
}};

// The source code each store gets for a settings kind (0 to 8; any other
// kind gives 7 everywhere).
std::array<DWORD, kStoreCount> SaveSourcesForKind(DWORD kind);
std::array<DWORD, kStoreCount> LoadSourcesForKind(DWORD kind);

// A data block of one store: owned by the router, or the devmode's feature
// area (not owned).
class CPreservingMemory {
public:
    CPreservingMemory() = default;
    CPreservingMemory(const CPreservingMemory&) = delete;
    CPreservingMemory& operator=(const CPreservingMemory&) = delete;
    ~CPreservingMemory() { Release(); }

    void Release();
    void Own(DWORD size);
    void Borrow(BYTE* data, DWORD size);
    BYTE* Data() const { return data_; }
    DWORD Size() const { return size_; }

private:
    BYTE* data_ = nullptr;
    DWORD size_ = 0;
    bool owned_ = false;
};

class CPrinterDriverSettings {
public:
    // Builds and initialises the stores against the context's description
    // and the printer (when the context has a description), then attaches
    // the private devmode's feature area to the devmode store. The context's
    // core decides which features the stores leave to the core and where a
    // devmode keeps the private block. The caller keeps the context.
    CPrinterDriverSettings(const CPrinterContext& context, HANDLE printer, OemPrivateDevmode* devmode,
                           const PasswordKey& key = PasswordKey());
    // The same over a context of the description and core alone, which the
    // settings keep.
    CPrinterDriverSettings(CDeviceDescription_PlugIn* description, HANDLE printer, OemPrivateDevmode* devmode,
                           std::int32_t coreKind, const PasswordKey& key = PasswordKey());
    CPrinterDriverSettings(const CPrinterDriverSettings&) = delete;
    CPrinterDriverSettings& operator=(const CPrinterDriverSettings&) = delete;
    virtual ~CPrinterDriverSettings();

    virtual void AttachDevmode(OemPrivateDevmode* devmode);
    // S_OK with the bytes; E_OUTOFMEMORY with the needed size in `size` when
    // the buffer is too small; E_FAIL otherwise.
    virtual HRESULT GetFeatureValueBinary(const char* keyword, BYTE* buffer, DWORD& size);
    // With a devmode, the devmode store reads from that devmode's feature
    // area instead of its own.
    virtual HRESULT GetFeatureValue(const DEVMODEW* devmode, DWORD devmodeSize, const char* keyword,
                                    const char** text);
    virtual HRESULT SetFeatureValueBinary(const char* keyword, const BYTE* bytes, DWORD count);
    virtual HRESULT SetFeatureValue(DEVMODEW* devmode, DWORD devmodeSize, const char* keyword, const char* text);
    // False when a store failed to write a value it was asked to write.
    virtual bool Save(HANDLE printer, DWORD kind);
    virtual bool Load(HANDLE printer, DWORD kind);
    virtual std::int32_t GetFeatureStateInStore(DWORD store, const char* keyword);
    // The data area of the store in the devmode: true without touching `area`
    // for no devmode or another store; for the devmode store only when the
    // devmode carries a whole private block with room for the store, inside
    // the sizes it states and the size given, and whose values follow the
    // store's layout (a block that names another layout is not read).
    virtual bool LocateStoreData(const DEVMODEW* devmode, DWORD devmodeSize, DWORD store, BYTE** area);

    CPreservation& Store(DWORD index) { return *stores_[index]; }

private:
    CPrinterDriverSettings(std::unique_ptr<const CPrinterContext> own, HANDLE printer, OemPrivateDevmode* devmode,
                           const PasswordKey& key);
    void InitializeStores(CDeviceDescription_PlugIn* description, HANDLE printer);
    void CopyProperties(bool withPreference);
    // The stores a read of the keyword must ask, one bit each: those with an
    // entry for it and those that read any keyword. Most keywords are entries
    // of one or two of the nine stores, and a read asks only those.
    std::uint32_t StoresToAsk(std::string_view keyword);

    // Keyword to the stores holding it, kept for the entry generations below
    // and built again when a store's entries change.
    std::unordered_map<std::string, std::uint32_t, KeywordHash, std::equal_to<>> keywordStores_;
    std::array<std::uint64_t, kStoreCount> indexedGenerations_{};
    std::uint32_t storesReadingAny_ = 0;
    // The devmode store's layout identity, for the entry generation it was
    // taken at.
    WORD devmodeLayoutIdentity_ = 0;
    std::uint64_t devmodeLayoutGeneration_ = 0;

    // The context of the description alone the settings were made over,
    // else null (the caller keeps the bound one).
    std::unique_ptr<const CPrinterContext> ownContext_;
    const CPrinterContext* context_ = nullptr;
    std::array<std::unique_ptr<CPreservation>, kStoreCount> stores_;
    std::array<CPreservingMemory, kStoreCount> buffers_;
};

}  // namespace Kvpf
