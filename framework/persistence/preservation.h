// The base of the settings stores. A store holds the features of one storage
// kind: it finds them in the device description, lays their values out in a
// data buffer (the layout is cached in printer data while the description's
// source hash is unchanged), converts values between text and bytes through
// one feature record per feature, and moves them to and from its backing
// storage by a source code (0 printer data, 1 the user's key of the printer,
// 2 a named setting, 4 the document-property file, 6 package data, 7
// nothing, 8 defaults, 9 keep). Values are read lazily: a record is loaded
// from the current source the first time it is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxd/devicedescription.h"
#include "featureondevmode.h"
#include "privatedevmode.h"
#include "profile/passwordscramble.h"
#include "win/types.h"

namespace Kvpf {

class CPrinterContext;

// Source codes of SaveValues and LoadValues.
enum : DWORD {
    kSourcePrinterData = 0,
    kSourceUser = 1,
    kSourceNamedSetting = 2,
    kSourceDocProp = 4,
    kSourcePackage = 6,
    kSourceNone = 7,
    kSourceDefaults = 8,
    kSourceKeep = 9,
};

// Record and store load states.
enum : std::int32_t { kStateDefault = 0, kStateLoaded = 1, kStateChanged = 2, kStateNotLoaded = 3 };

// A package's size is the largest record end of its layout and never above
// this.
inline constexpr DWORD kMaxPackageDataSize = 65536;

// A hash of keywords that also takes views, so that a map keyed by keyword
// strings can be searched with a caller's text without copying it.
struct KeywordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view keyword) const noexcept { return std::hash<std::string_view>{}(keyword); }
};

// A new value of the count the stores' entry generations are taken from.
std::uint64_t NextEntriesGeneration();

class CPreservation {
public:
    CPreservation() = default;
    CPreservation(const CPreservation&) = delete;
    CPreservation& operator=(const CPreservation&) = delete;
    virtual ~CPreservation();

    virtual void SetPrinter(HANDLE printer) { printer_ = printer; }
    // Binds the description, then takes the layout from the printer-data
    // cache or builds it (and writes the cache when asked to).
    virtual bool Initialize(CDeviceDescription_PlugIn* description, HANDLE printer, const char* type,
                            const char* subtype, const char* subtype2, bool writeCache);
    virtual void CreateFeatureEntries(const FeatureLayoutRecord* records, std::size_t count);
    virtual void OnLayoutBuilt(HANDLE printer, const FeatureLayoutRecord* records, std::size_t count);
    // Records of a stored package with its keyword list (Base64 of the
    // scrambled keywords), in the current or the old 32-byte format.
    virtual bool LoadPackageEntries(CDeviceDescription_PlugIn* description, const std::vector<std::u16string>& keywords,
                                    const BYTE* records, DWORD size);
    virtual bool CollectFeaturesOfDataType(CDeviceDescription_PlugIn* description, const char* type,
                                           const char* subtype, const char* subtype2,
                                           std::vector<DxdNodeHandle>& nodes);
    virtual bool ReadFeatureAttributes(const DxdNodeHandle& node, FeatureLayoutRecord& record);
    virtual bool ReadDataType(const DxdNodeHandle& node, FeatureLayoutRecord& record);
    virtual bool ReadInputType(const DxdNodeHandle& node, FeatureLayoutRecord& record);
    virtual bool ReadSecurity(const DxdNodeHandle& node, FeatureLayoutRecord& record);
    virtual bool ReadDefaultOption(const DxdNodeHandle& node, FeatureLayoutRecord& record);
    virtual bool ReadDmOrder(const DxdNodeHandle& node, FeatureLayoutRecord& record);
    virtual const char16_t* GetStoreNameForDataType(const char* type, const char* subtype, const char* subtype2);
    virtual const char16_t* GetExStoreNameForDataType(const char* type, const char* subtype, const char* subtype2);
    virtual bool BuildEntryLayout(CDeviceDescription_PlugIn* description, const char* type, const char* subtype,
                                  const char* subtype2, std::vector<FeatureLayoutRecord>& records);
    virtual void SetSource(DWORD code);
    virtual bool Reset();
    virtual bool ClearPackageEntries();
    virtual DWORD GetRequiredSize() const { return requiredSize_; }
    virtual DWORD GetPackageDataSize() const { return packageDataSize_; }
    virtual bool AttachBuffer(BYTE* buffer, DWORD size);
    virtual HRESULT SetValue(BYTE* buffer, const char* keyword, const char* text);
    virtual HRESULT GetValue(BYTE* buffer, const char* keyword, const char** text);
    // Writes every feature entry with the code. False when an entry this
    // store was asked to write for the code could not be written.
    virtual bool SaveValues(HANDLE printer, DWORD code);
    // With the flag set, SaveValues writes only the values changed since
    // they were loaded.
    void SetSaveChangedOnly(bool changedOnly) { saveChangedOnly_ = changedOnly; }
    virtual void LoadValues(HANDLE printer, DWORD code, DWORD kind);
    virtual void SetKind(DWORD kind) { kind_ = kind; }
    virtual DWORD GetKind() const { return kind_; }
    virtual std::int32_t GetEntryState(const char* keyword);
    virtual std::int32_t GetLoadState() const { return loadState_; }
    virtual void ApplyPendingData() {}
    virtual bool ReadDataTypeName(const DxdNodeHandle& node, std::string& name, DWORD& count);
    virtual const char* GetCachedAttribute(const DxdNodeHandle& node, const char* key);
    virtual HRESULT WriteEntryText(BYTE* buffer, CFeatureOnDevmode* record, const char* text);
    virtual void InvalidateEntries();
    virtual void SetAllEntriesState(std::int32_t state);
    virtual bool WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text);
    virtual bool ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text);
    // Whether SaveValues hands this entry to WriteStoredValue for the code.
    virtual bool IsSavedTo(DWORD code, const std::string& keyword) const;
    virtual bool InitEntryFromTemplate(const DxdNodeHandle& node, const BYTE* stored, FeatureLayoutRecord& record,
                                       bool oldFormat);

    // --- Backing storage. Reads fall back along document-property file,
    // user's key, printer data, the description's default.
    virtual bool ReadValueByName(const std::u16string& section, const std::u16string& key, std::u16string& value);
    virtual bool ReadDocPropValue(const std::u16string& section, const std::u16string& key, std::u16string& value);
    virtual bool ReadUserOrPrinterValue(const std::u16string& section, const std::u16string& key,
                                        std::u16string& value);
    virtual bool ReadUserValue(const std::u16string& section, const std::u16string& key, std::u16string& value);
    virtual bool ReadPrinterDataValue(const std::u16string& section, const std::u16string& key,
                                      std::u16string& value);
    virtual bool ReadDefaultValue(const std::u16string& key, std::u16string& value);
    virtual bool WriteDocPropValue(const std::u16string& section, const std::u16string& key,
                                   const std::u16string& value);
    virtual bool WriteUserValue(const std::u16string& section, const std::u16string& key, const std::u16string& value);
    virtual bool WriteScrambledBinary(const std::u16string& section, const std::u16string& name, const BYTE* bytes,
                                      DWORD count);
    virtual bool ReadScrambledBinary(const std::u16string& section, const std::u16string& name, DWORD& count,
                                     BYTE* buffer);
    virtual bool WritePrinterDataValue(const std::u16string& section, const std::u16string& key,
                                       const std::u16string& value);

    virtual void SortEntries(std::vector<FeatureLayoutRecord>& records);
    virtual void AssignOffsets(DWORD& runningSize, std::vector<FeatureLayoutRecord>& records);
    virtual bool LoadEntryFromStore(DWORD code, const std::string& keyword, CFeatureOnDevmode* record);
    virtual void ApplyValues(std::map<std::u16string, std::u16string>& values);

    CFeatureOnDevmode* FindEntry(std::string_view keyword) const;
    void SetStringProperty(const std::u16string& name, const std::u16string& value);
    bool GetStringProperty(const std::u16string& name, std::u16string& value) const;

    DWORD GetSource() const { return source_; }
    HANDLE GetPrinter() const { return printer_; }
    CDeviceDescription_PlugIn* GetDescription() const { return description_; }
    const std::map<std::string, std::unique_ptr<CFeatureOnDevmode>, std::less<>>& Entries() const { return entries_; }
    // A value that changes whenever the set of entries does. Taken from one
    // count for all stores, so that no two sets of entries share a value.
    std::uint64_t EntriesGeneration() const { return entriesGeneration_; }
    // Whether reads must ask this store for keywords it has no entry for
    // (a package store loads its package on the first read of any keyword).
    virtual bool ReadsAnyKeyword() const { return false; }
    const std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>>& PackageEntries() const { return package_; }
    BYTE* AttachedBuffer() const { return buffer_; }
    // False when the records of the last LoadPackageEntries reach past the
    // largest package (such a package is never read).
    bool PackageRecordsFit() const { return packageRecordsFit_; }
    const PasswordKey& GetPasswordKey() const { return key_; }
    // The printer model's key of scrambled values ("*Security: Encrypt").
    void SetPasswordKey(const PasswordKey& key) { key_ = key; }
    // The printer's context (the caller keeps it): the features the core
    // driver keeps itself (those its keyword map maps) are left out of the
    // stores. A store without one leaves out those of a core not yet known.
    void SetPrinterContext(const CPrinterContext* context) { context_ = context; }

protected:
    std::unique_ptr<CFeatureOnDevmode> MakeRecord(const FeatureLayoutRecord& record) const;
    // Binds the description unless one is bound (the required size starts at
    // 0) and keeps the printer.
    void BindDescription(CDeviceDescription_PlugIn* description, HANDLE printer);
    void SetLoadState(std::int32_t state) { loadState_ = state; }

    DWORD source_ = kSourceNone;
    std::map<std::string, std::unique_ptr<CFeatureOnDevmode>, std::less<>> entries_;
    // entries_ by keyword for the reads, keyed by the map's own key strings;
    // kept with entries_ by CreateFeatureEntries and Reset.
    std::unordered_map<std::string_view, CFeatureOnDevmode*> index_;
    std::uint64_t entriesGeneration_ = NextEntriesGeneration();
    std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>> package_;
    HANDLE printer_ = nullptr;
    CDeviceDescription_PlugIn* description_ = nullptr;
    std::int32_t loadState_ = kStateNotLoaded;
    bool saveChangedOnly_ = false;
    DWORD bufferSize_ = 0;
    BYTE* buffer_ = nullptr;
    DWORD packageDataSize_ = kMaxPackageDataSize;
    bool packageRecordsFit_ = true;
    DWORD requiredSize_ = kMaxPackageDataSize;
    std::map<std::u16string, std::u16string> properties_;
    DWORD kind_ = 9;
    PasswordKey key_;
    const CPrinterContext* context_ = nullptr;
};

}  // namespace Kvpf
