#include "userdriversettings.h"

#include <algorithm>
#include <cstring>

#include "currentuserregaccess.h"
#include "packagedata.h"
#include "routines/queryroutines.h"
#include "spooler/featuredatacache.h"
#include "spooler/printerdata.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

constexpr const char16_t* kUpdateTime = u"UpdateTime";
constexpr const char16_t* kDescriptionIdName = u"FeatureDataCache_ID";
constexpr const char16_t* kDriverSettings = u"DriverSettings";

bool IsZero(const SYSTEMTIME& time)
{
    SYSTEMTIME zero{};
    return std::memcmp(&time, &zero, sizeof time) == 0;
}

std::uint64_t FileTimeOf(const SYSTEMTIME& time)
{
    FILETIME file{};
    if (!SystemTimeToFileTime(&time, &file)) return 0;
    return (std::uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime;
}

// A REG_BINARY "UpdateTime" of at most 16 bytes; anything else leaves 0.
SYSTEMTIME TimeFromBytes(const std::vector<BYTE>& bytes)
{
    SYSTEMTIME time{};
    if (bytes.size() <= sizeof time) std::memcpy(&time, bytes.data(), bytes.size());
    return time;
}

bool IsModelWithTrayNames(CDeviceDescription_PlugIn* description)
{
    static constexpr WORD kModels[] = {0x07B0, 0x07C0, 0x07D0, 0x0800, 0x0810, 0x0820, 0x0830, 0x0860};
    const WORD model = GetDxdModelId(description);
    return std::find(std::begin(kModels), std::end(kModels), model) != std::end(kModels);
}

}  // namespace

CPreservation_UserDriverSettings::CPreservation_UserDriverSettings(BYTE kind) : storeKind_(kind)
{
    subKey_ = GetUserSettingsSubKey();
}

std::u16string CPreservation_UserDriverSettings::NamePart() const
{
    return storeKind_ == 1 ? u"DeviceOptions" : u"DeviceCommunication";
}

std::u16string CPreservation_UserDriverSettings::GetUserSettingsSubKey() const
{
    return std::u16string(kDriverSettings) + u"\\" + NamePart();
}

std::u16string CPreservation_UserDriverSettings::GetFeatureKeywordCacheName() const
{
    return GetFeatureKeywordCacheNameLegacy() + u"_Ex";
}

std::u16string CPreservation_UserDriverSettings::GetFeatureKeywordCacheNameLegacy() const
{
    return NamePart() + u"FeatureKeywordCache";
}

std::u16string CPreservation_UserDriverSettings::GetPackageName() const { return GetPackageNameLegacy() + u"_Ex"; }

std::u16string CPreservation_UserDriverSettings::GetPackageNameLegacy() const
{
    return u"PackageData_" + NamePart();
}

std::uint32_t CPreservation_UserDriverSettings::DescriptionId() const
{
    return description_ ? static_cast<std::uint32_t>(description_->GetSourceHash()) : 0;
}

// --- Layout and migration.

bool CPreservation_UserDriverSettings::Initialize(CDeviceDescription_PlugIn* description, HANDLE printer,
                                                  const char* type, const char* subtype, const char* subtype2,
                                                  bool writeCache)
{
    BindDescription(description, printer);
    if (!description_) return false;
    const std::uint32_t id = DescriptionId();
    if (!IsFeatureDataCacheIdValid(printer, static_cast<std::int32_t>(id))) {
        if (IsFeatureDataCacheIdConfirmed(printer)) ReadPackageData(description_, printer, type, subtype, subtype2, 0);
        win::ScopedPrinter full;
        if (OpenPrinterWithFullAccess(printer, full))
            DeleteLegacyPackageData(full.get(), type, subtype, subtype2, 0);
    }
    if (CheckFeatureDataCacheId(printer, id)) {
        ReadPackageData(description_, printer, type, subtype, subtype2, 1);
        DeleteLegacyPackageData(printer, type, subtype, subtype2, 1);
    }
    return CPackagePreservation::Initialize(description, printer, type, subtype, subtype2, writeCache);
}

void CPreservation_UserDriverSettings::OnLayoutBuilt(HANDLE printer, const FeatureLayoutRecord* records,
                                                     std::size_t count)
{
    SetPrinterDataMultiSz(printer, u"", GetFeatureKeywordCacheName(),
                          MakeKeywordList(description_, records, count, key_));
}

bool CPreservation_UserDriverSettings::ReadPackageData(CDeviceDescription_PlugIn* description, HANDLE printer,
                                                       const char* type, const char* subtype,
                                                       const char* subtype2, DWORD source)
{
    std::vector<std::u16string> keywords;
    std::vector<BYTE> layout;
    const char16_t* exName = GetExStoreNameForDataType(type, subtype, subtype2);
    const char16_t* legacyName = GetStoreNameForDataType(type, subtype, subtype2);
    const bool ex =
        exName && ReadPackageLayout(printer, exName, GetFeatureKeywordCacheName(), source, keywords, layout);
    if (!ex && legacyName)
        ReadPackageLayout(printer, legacyName, GetFeatureKeywordCacheNameLegacy(), source, keywords, layout);
    if (layout.empty()) return false;
    if (!LoadPackageEntries(description, keywords, layout.data(), static_cast<DWORD>(layout.size()))) return false;
    if (!PackageRecordsFit() || GetPackageDataSize() == 0) return false;
    DWORD length = GetPackageDataSize();
    std::vector<BYTE> bytes(length);
    if (!ReadPackageBlob(printer, ex ? GetPackageName() : GetPackageNameLegacy(), source, length, bytes.data()))
        return false;
    CollectPackageValues(source, subKey_, bytes.data());
    return true;
}

bool CPreservation_UserDriverSettings::ReadPackageLayout(HANDLE printer, const std::u16string& layoutName,
                                                         const std::u16string& keywordListName, DWORD source,
                                                         std::vector<std::u16string>& keywords,
                                                         std::vector<BYTE>& layout)
{
    layout.clear();
    if (source == 0) {
        if (!GetPrinterDataMultiSz(printer, u"", keywordListName, keywords)) return false;
        GetPrinterDataBinary(printer, u"", layoutName, layout);
        return true;
    }
    if (source == 1) {
        if (!CCurrentUserRegAccess::ReadPrinterMultiString(printer, subKey_, keywordListName, keywords)) return false;
        CCurrentUserRegAccess::ReadPrinterBinaryVector(printer, subKey_, layoutName, layout);
        return true;
    }
    return false;
}

bool CPreservation_UserDriverSettings::ReadPackageBlob(HANDLE printer, const std::u16string& packageName,
                                                       DWORD source, DWORD& length, BYTE* buffer)
{
    if (source == 0) return ReadScrambledBinary(subKey_, packageName, length, buffer);
    if (source == 1) return ReadScrambledUserBinary(printer, subKey_, packageName, length, buffer);
    return false;
}

void CPreservation_UserDriverSettings::CollectPackageValues(DWORD source, const std::u16string&, const BYTE* bytes)
{
    CollectPackageEntryValues(package_, bytes, key_, source == 0 ? pendingShared_ : pendingUser_);
}

bool CPreservation_UserDriverSettings::CheckFeatureDataCacheId(HANDLE printer, std::uint32_t id)
{
    std::vector<BYTE> stored;
    std::uint32_t userId = 0;
    if (!CCurrentUserRegAccess::ReadPrinterBinaryVector(printer, subKey_, kDescriptionIdName, stored)) return false;
    return ReadDescriptionId(stored, userId) && userId != id;
}

bool CPreservation_UserDriverSettings::DeleteStoredPackage(HANDLE printer, const std::u16string& packageName,
                                                           const std::u16string& layoutName,
                                                           const std::u16string& keywordListName, DWORD source)
{
    if (source == 1) {
        for (const std::u16string& name : {packageName, keywordListName, layoutName, std::u16string(kDescriptionIdName)})
            CCurrentUserRegAccess::DeletePrinterValue(printer, subKey_, name);
        return true;
    }
    if (source == 0) {
        DeletePrinterDataValue(printer, subKey_, packageName);
        return true;
    }
    return false;
}

bool CPreservation_UserDriverSettings::DeleteLegacyPackageData(HANDLE printer, const char* type, const char* subtype,
                                                               const char* subtype2, DWORD source)
{
    const char16_t* legacyLayout = GetStoreNameForDataType(type, subtype, subtype2);
    const std::u16string layout = legacyLayout ? legacyLayout : u"";
    if (source == 0) {
        DeletePrinterDataValue(printer, subKey_, GetPackageNameLegacy());
        if (!layout.empty()) DeletePrinterDataValue(printer, u"", layout);
        DeletePrinterDataValue(printer, u"", GetFeatureKeywordCacheNameLegacy());
    } else if (source == 1) {
        DeleteStoredPackage(printer, GetPackageNameLegacy(), layout, GetFeatureKeywordCacheNameLegacy(), 1);
    }
    return true;
}

void CPreservation_UserDriverSettings::ApplyPendingData()
{
    const DWORD length = GetRequiredSize();
    if (!pendingShared_.empty()) {
        auto copy = pendingShared_;
        ApplyValues(copy);
        if (buffer_ && length) WritePackageDataEx(kSourcePrinterData, buffer_, length);
        pendingShared_.clear();
    }
    if (!pendingUser_.empty()) {
        auto copy = pendingUser_;
        ApplyValues(copy);
        if (buffer_ && length) WritePackageDataEx(kSourceUser, buffer_, length);
        pendingUser_.clear();
    }
}

// --- Values.

HRESULT CPreservation_UserDriverSettings::SetValue(BYTE* buffer, const char* keyword, const char* text)
{
    const HRESULT result = CPackagePreservation::SetValue(buffer, keyword, text);
    if (result == S_OK) GetSystemTime(&updateTime_);
    return result;
}

bool CPreservation_UserDriverSettings::LoadPackageData(DWORD code, DWORD length, BYTE* buffer)
{
    if (!buffer || length == 0) return false;
    bool loaded = false;
    if (code == kSourcePrinterData) {
        DWORD count = length;
        loaded = ReadScrambledBinary(subKey_, GetPackageName(), count, buffer);
    } else if (code == kSourcePackage) {
        loaded = ReadNewerPackage(length, buffer);
    }
    if (!loaded) return false;
    MarkPackageLoaded();
    return true;
}

bool CPreservation_UserDriverSettings::ReadNewerPackage(DWORD length, BYTE* buffer)
{
    DWORD count = length;
    if (userCopyNewer_ && ReadScrambledUserBinary(printer_, subKey_, GetPackageName(), count, buffer)) return true;
    count = length;
    return ReadScrambledBinary(subKey_, GetPackageName(), count, buffer);
}

bool CPreservation_UserDriverSettings::ReadScrambledUserBinary(HANDLE printer, const std::u16string& subKey,
                                                               const std::u16string& name, DWORD& length,
                                                               BYTE* buffer)
{
    std::vector<BYTE> stored;
    if (!buffer || !CCurrentUserRegAccess::ReadPrinterBinaryVector(printer, subKey, name, stored)) return false;
    if (stored.empty() || stored.size() != length) return false;
    ScramblePackageBytes(stored.data(), stored.size(), key_.PackageByte());
    std::memcpy(buffer, stored.data(), stored.size());
    return true;
}

bool CPreservation_UserDriverSettings::ReadStoredValue(DWORD code, const std::u16string& keyword,
                                                       std::u16string& text)
{
    switch (code) {
    case kSourcePrinterData: return ReadLegacyPrinterValue(keyword, text);
    case kSourcePackage: return ReadLegacyUserValue(keyword, text);
    case kSourceDefaults: return ReadDefaultValue(keyword, text);
    default: return false;
    }
}

bool CPreservation_UserDriverSettings::ReadLegacyPrinterValue(const std::u16string& keyword, std::u16string& text)
{
    static constexpr const char16_t* kTrayPrefixes[] = {u"PaperColor_Tray", u"PaperDirection_Tray",
                                                        u"PaperLength_Tray", u"PaperSize_Tray",
                                                        u"PaperType_Tray",  u"PaperWidth_Tray"};
    for (const char16_t* prefix : kTrayPrefixes) {
        if (keyword.rfind(prefix, 0) != 0) continue;
        if (IsModelWithTrayNames(description_)) return ReadTrayDriverSettingsValue(keyword, text);
        break;
    }
    return ReadDriverSettingsValue(keyword, text);
}

bool CPreservation_UserDriverSettings::ReadDriverSettingsValue(const std::u16string& keyword, std::u16string& text)
{
    return ReadSingleValue(keyword, keyword, text);
}

bool CPreservation_UserDriverSettings::ReadTrayDriverSettingsValue(const std::u16string& keyword,
                                                                   std::u16string& text)
{
    return ReadSingleValue(keyword, MapTrayFeatureName(keyword), text);
}

bool CPreservation_UserDriverSettings::ReadSingleValue(const std::u16string& keyword,
                                                       const std::u16string& sharedName, std::u16string& text)
{
    std::u16string shared;
    std::u16string own;
    GetPrinterDataString(printer_, kDriverSettings, sharedName, shared);
    GetPrinterDataString(printer_, subKey_, keyword, own);
    if (!own.empty()) {
        text = own;
        return true;
    }
    if (!shared.empty()) {
        text = shared;
        return true;
    }
    return ReadDefaultValue(keyword, text);
}

bool CPreservation_UserDriverSettings::ReadLegacyUserValue(const std::u16string& keyword, std::u16string& text)
{
    std::u16string printerText;
    const bool fromPrinter = ReadLegacyPrinterValue(keyword, printerText);
    std::u16string userText;
    if (CCurrentUserRegAccess::ReadPrinterString(printer_, subKey_, keyword, userText) &&
        (userCopyNewer_ || !fromPrinter)) {
        text = userText;
        return true;
    }
    if (fromPrinter) text = printerText;
    return fromPrinter;
}

std::u16string CPreservation_UserDriverSettings::MapTrayFeatureName(const std::u16string& keyword)
{
    const std::size_t digit = keyword.find_first_of(u"0123456789");
    if (digit == std::u16string::npos) return keyword;
    std::uint64_t n = 0;
    for (std::size_t i = digit; i < keyword.size() && keyword[i] >= u'0' && keyword[i] <= u'9'; ++i)
        n = std::min<std::uint64_t>(n * 10 + (keyword[i] - u'0'), 0xFFFFFFFFull);
    std::u16string composition;
    if (!ReadLegacyUserValue(u"TrayComposition", composition)) composition.clear();
    std::uint64_t mapped = n;
    if (!composition.empty()) {
        const bool highCapacity = composition == u"4TrayHC";
        if (n == 0) mapped = 1;
        else if (n == 3 || n == 4) mapped = highCapacity ? n + 2 : n;
        else if (n >= 5) mapped = n + 1;
    }
    return keyword.substr(0, digit) + Utf8ToWide(std::to_string(mapped));
}

// --- Saving.

bool CPreservation_UserDriverSettings::IsSavedTo(DWORD, const std::string&) const { return true; }

bool CPreservation_UserDriverSettings::WriteStoredValue(DWORD, const std::u16string&, const std::u16string&)
{
    return true;  // the package is written as a whole by SaveValues
}

bool CPreservation_UserDriverSettings::SaveValues(HANDLE printer, DWORD code)
{
    if (printer != printer_) sharedWritable_ = true;
    if (code != kSourcePrinterData && code != kSourceUser && code != kSourcePackage) {
        SetPrinter(printer);
        return true;  // nothing asked for
    }
    // Reading every entry first loads the package or each value.
    CPackagePreservation::SaveValues(printer, code);
    const bool written = WritePackageDataEx(code, buffer_, GetRequiredSize());
    if (!entries_.empty() && (code == kSourcePrinterData || code == kSourcePackage)) WriteUpdateTime(printer, code);
    return written || entries_.empty();
}

bool CPreservation_UserDriverSettings::CanWriteSharedCopy() const
{
    return sharedWritable_ && (kind_ == 0 || kind_ == 7 || kind_ == 8);
}

bool CPreservation_UserDriverSettings::WritePackageDataEx(DWORD code, const BYTE* bytes, DWORD length)
{
    switch (code) {
    case kSourcePrinterData: return WriteScrambledBinary(subKey_, GetPackageName(), bytes, length);
    case kSourceUser: return WriteScrambledPackage(subKey_, GetPackageName(), bytes, length);
    case kSourcePackage:
        if (CanWriteSharedCopy() && !WriteScrambledBinary(subKey_, GetPackageName(), bytes, length))
            sharedWritable_ = false;
        return WriteScrambledPackage(subKey_, GetPackageName(), bytes, length);
    default: return false;
    }
}

bool CPreservation_UserDriverSettings::WriteScrambledPackage(const std::u16string& subKey, const std::u16string& name,
                                                             const BYTE* bytes, DWORD length)
{
    if (!bytes || length == 0) return false;
    std::vector<BYTE> copy(bytes, bytes + length);
    ScramblePackageBytes(copy.data(), copy.size(), key_.PackageByte());
    const bool written = CCurrentUserRegAccess::WritePrinterBinary(printer_, subKey, name, copy.data(), length);
    std::vector<BYTE> stored;
    std::uint32_t id = 0;
    if (!CCurrentUserRegAccess::ReadPrinterBinaryVector(printer_, subKey, kDescriptionIdName, stored) ||
        !ReadDescriptionId(stored, id) || id != DescriptionId())
        CopyLayoutToUser(subKey);
    return written;
}

void CPreservation_UserDriverSettings::CopyLayoutToUser(const std::u16string& subKey)
{
    std::vector<BYTE> bytes;
    if (GetPrinterDataBinary(printer_, u"", kDescriptionIdName, bytes) && !bytes.empty())
        CCurrentUserRegAccess::WritePrinterBinary(printer_, subKey, kDescriptionIdName, bytes.data(),
                                                  static_cast<DWORD>(bytes.size()));
    std::vector<std::u16string> keywords;
    if (GetPrinterDataMultiSz(printer_, u"", GetFeatureKeywordCacheName(), keywords))
        CCurrentUserRegAccess::WritePrinterMultiString(printer_, subKey, GetFeatureKeywordCacheName(), keywords);
    const std::u16string layoutName = u"FeatureDataCache_User" + NamePart() + u"_Ex";
    if (GetPrinterDataBinary(printer_, u"", layoutName, bytes) && !bytes.empty())
        CCurrentUserRegAccess::WritePrinterBinary(printer_, subKey, layoutName, bytes.data(),
                                                  static_cast<DWORD>(bytes.size()));
}

void CPreservation_UserDriverSettings::WriteUpdateTime(HANDLE printer, DWORD code)
{
    if (CanWriteSharedCopy()) SetPrinterDataBuffer(printer, subKey_, kUpdateTime, &updateTime_, sizeof updateTime_);
    if (code != kSourcePrinterData)
        CCurrentUserRegAccess::WritePrinterBinary(printer, subKey_, kUpdateTime, &updateTime_, sizeof updateTime_);
}

// --- Loading.

void CPreservation_UserDriverSettings::ReadUpdateTimes(SYSTEMTIME& shared, SYSTEMTIME& user)
{
    std::vector<BYTE> bytes;
    shared = GetPrinterDataBinary(printer_, subKey_, kUpdateTime, bytes) ? TimeFromBytes(bytes) : SYSTEMTIME{};
    bytes.clear();
    user = CCurrentUserRegAccess::ReadPrinterBinaryVector(printer_, subKey_, kUpdateTime, bytes)
               ? TimeFromBytes(bytes)
               : SYSTEMTIME{};
}

void CPreservation_UserDriverSettings::LoadValues(HANDLE printer, DWORD code, DWORD kind)
{
    CPackagePreservation::LoadValues(printer, code, kind);
    SYSTEMTIME shared{};
    SYSTEMTIME user{};
    ReadUpdateTimes(shared, user);
    if (IsZero(user)) {
        updateTime_ = shared;
        userCopyNewer_ = false;
    } else if (IsZero(shared) || FileTimeOf(user) > FileTimeOf(shared)) {
        updateTime_ = user;
        userCopyNewer_ = true;
    } else {
        updateTime_ = shared;
        userCopyNewer_ = false;
    }
}

}  // namespace Kvpf
