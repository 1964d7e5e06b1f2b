// The per-user driver-settings store: device options (kind 1) or
// device-communication settings (kind 0). All values of the store travel as
// one scrambled REG_BINARY package, the store's whole data buffer, kept twice:
// a shared copy in printer data (under "PrinterDriverData", sub-key
// "DriverSettings\DeviceOptions"), which needs rights on the printer to
// write, and a per-user copy under the same sub-key of the printer's
// per-user key. Each copy has a
// 16-byte "UpdateTime" (SYSTEMTIME, UTC); loading takes the newer one.
//
// Each copy goes with the layout it was written under, so a package from an
// older description is read with its own layout and carried over feature by
// feature; the values under the names without "_Ex" are read once that way
// and deleted. A package of another length than its layout needs, or a
// layout with a record past the largest package, is not read. Per-feature
// REG_SZ values, which the store never writes, are read when no package can
// be.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "packagedata.h"
#include "win/sysinfo.h"

namespace Kvpf {

class CPreservation_UserDriverSettings : public CPackagePreservation {
public:
    // Kind 1: device options; kind 0: device communication.
    explicit CPreservation_UserDriverSettings(BYTE kind);

    bool Initialize(CDeviceDescription_PlugIn* description, HANDLE printer, const char* type, const char* subtype,
                    const char* subtype2, bool writeCache) override;
    void OnLayoutBuilt(HANDLE printer, const FeatureLayoutRecord* records, std::size_t count) override;
    // On success the update time becomes the current time.
    HRESULT SetValue(BYTE* buffer, const char* keyword, const char* text) override;
    // The package (and its time for codes 0 and 6); false when the copy the
    // code asks for could not be written.
    bool SaveValues(HANDLE printer, DWORD code) override;
    void LoadValues(HANDLE printer, DWORD code, DWORD kind) override;
    void ApplyPendingData() override;
    bool WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text) override;
    bool ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text) override;
    bool IsSavedTo(DWORD code, const std::string& keyword) const override;

    // Source 0 the printer data, 1 the per-user copy.
    virtual bool DeleteLegacyPackageData(HANDLE printer, const char* type, const char* subtype, const char* subtype2,
                                         DWORD source);
    // Reads a package written under another layout into the pending values
    // of the source.
    virtual bool ReadPackageData(CDeviceDescription_PlugIn* description, HANDLE printer, const char* type,
                                 const char* subtype, const char* subtype2, DWORD source);
    virtual bool ReadPackageLayout(HANDLE printer, const std::u16string& layoutName,
                                   const std::u16string& keywordListName, DWORD source,
                                   std::vector<std::u16string>& keywords, std::vector<BYTE>& layout);
    virtual bool ReadPackageBlob(HANDLE printer, const std::u16string& packageName, DWORD source, DWORD& length,
                                 BYTE* buffer);
    virtual bool DeleteStoredPackage(HANDLE printer, const std::u16string& packageName,
                                     const std::u16string& layoutName, const std::u16string& keywordListName,
                                     DWORD source);
    virtual void CollectPackageValues(DWORD source, const std::u16string& subKey, const BYTE* bytes);
    // True when the per-user copy has a "FeatureDataCache_ID" other than `id`.
    virtual bool CheckFeatureDataCacheId(HANDLE printer, std::uint32_t id);

    bool WritePackageDataEx(DWORD code, const BYTE* bytes, DWORD length);
    bool LoadPackageData(DWORD code, DWORD length, BYTE* buffer) override;
    bool ReadNewerPackage(DWORD length, BYTE* buffer);
    bool WriteScrambledPackage(const std::u16string& subKey, const std::u16string& name, const BYTE* bytes,
                               DWORD length);
    void CopyLayoutToUser(const std::u16string& subKey);
    bool ReadScrambledUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                 DWORD& length, BYTE* buffer);
    void WriteUpdateTime(HANDLE printer, DWORD code);
    void ReadUpdateTimes(SYSTEMTIME& shared, SYSTEMTIME& user);
    bool CanWriteSharedCopy() const;
    bool ReadLegacyPrinterValue(const std::u16string& keyword, std::u16string& text);
    bool ReadLegacyUserValue(const std::u16string& keyword, std::u16string& text);
    bool ReadDriverSettingsValue(const std::u16string& keyword, std::u16string& text);
    bool ReadTrayDriverSettingsValue(const std::u16string& keyword, std::u16string& text);
    std::u16string MapTrayFeatureName(const std::u16string& keyword);
    // The store's own value under its sub-key, else the shared one under
    // "DriverSettings\<sharedName>", else the default.
    bool ReadSingleValue(const std::u16string& keyword, const std::u16string& sharedName, std::u16string& text);

    std::u16string GetUserSettingsSubKey() const;
    std::u16string GetFeatureKeywordCacheName() const;
    std::u16string GetFeatureKeywordCacheNameLegacy() const;
    std::u16string GetPackageName() const;
    std::u16string GetPackageNameLegacy() const;

    BYTE GetStoreKind() const { return storeKind_; }
    const SYSTEMTIME& GetUpdateTime() const { return updateTime_; }
    bool IsUserCopyNewer() const { return userCopyNewer_; }
    const std::map<std::u16string, std::u16string>& PendingValues(DWORD source) const
    {
        return source == 0 ? pendingShared_ : pendingUser_;
    }

private:
    // "DeviceOptions" or "DeviceCommunication".
    std::u16string NamePart() const;
    std::uint32_t DescriptionId() const;

    BYTE storeKind_;
    std::u16string subKey_;
    SYSTEMTIME updateTime_{};
    bool userCopyNewer_ = false;
    bool sharedWritable_ = true;
    std::map<std::u16string, std::u16string> pendingShared_;
    std::map<std::u16string, std::u16string> pendingUser_;
};

}  // namespace Kvpf
