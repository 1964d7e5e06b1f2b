#include "stores.h"

#include <algorithm>
#include <vector>

#include "currentuserregaccess.h"
#include "favoriteregistry.h"
#include "packagedata.h"
#include "routines/queryroutines.h"
#include "spooler/featuredatacache.h"
#include "spooler/infobuffers.h"
#include "spooler/printerdata.h"
#include "support/convert.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

constexpr const char16_t* kUserInfo = u"UserInfo";
constexpr const char16_t* kNonDev = u"NonDev";
constexpr const char16_t* kSpecialPages = u"SpecialPagesSummary";
constexpr const char16_t* kSpecialPagesEx = u"SpecialPagesSummary_Ex";

bool IsSheetOnlyKeyword(const std::u16string& keyword)
{
    return keyword == u"DocPropFileName" || keyword == u"PrinterPreference";
}

// The bytes of a special-pages summary in its hexadecimal text form; false
// for an empty or malformed text.
bool SummaryBytes(const std::u16string& value, std::vector<BYTE>& bytes)
{
    const std::string text = WideToUtf8(value);
    DWORD count = 0;
    if (ParseHexBytes(text.c_str(), nullptr, count) != E_OUTOFMEMORY || count == 0) return false;
    bytes.assign(count, 0);
    return ParseHexBytes(text.c_str(), bytes.data(), count) == S_OK;
}

}  // namespace

// --- Devmode.

void CPreservation_Devmode::SortEntries(std::vector<FeatureLayoutRecord>& records)
{
    // Equal order texts keep description order, so a description always gives
    // the same devmode layout.
    std::stable_sort(records.begin(), records.end(), CompareFeatureOnDevmode(description_));
}

bool CPreservation_Devmode::FavoriteSection(std::u16string& section) const
{
    std::u16string name;
    if (!GetStringProperty(u"SettingName", name)) return false;
    section = MakeFavoriteSubKey(name);
    return true;
}

bool CPreservation_Devmode::SaveValues(HANDLE printer, DWORD code)
{
    std::u16string section;
    if (code == kSourceNamedSetting && !FavoriteSection(section)) return false;
    return CPreservation::SaveValues(printer, code);
}

bool CPreservation_Devmode::IsSavedTo(DWORD code, const std::string& keyword) const
{
    return code == kSourceNamedSetting && !IsSheetOnlyKeyword(Utf8ToWide(keyword));
}

bool CPreservation_Devmode::WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text)
{
    std::u16string section;
    if (code != kSourceNamedSetting || IsSheetOnlyKeyword(keyword) || !FavoriteSection(section)) return false;
    return WriteUserValue(section, keyword, text);
}

bool CPreservation_Devmode::ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text)
{
    std::u16string section;
    if (code != kSourceNamedSetting || IsSheetOnlyKeyword(keyword) || !FavoriteSection(section)) return false;
    return ReadUserValue(section, keyword, text);
}

// --- User info.

bool CPreservation_UserInfo_UserOnly::IsSavedTo(DWORD code, const std::string&) const
{
    return code == kSourcePrinterData || code == kSourceUser;
}

bool CPreservation_UserInfo_UserOnly::WriteStoredValue(DWORD code, const std::u16string& keyword,
                                                       const std::u16string& text)
{
    if (code == kSourcePrinterData) return WritePrinterDataValue(kUserInfo, keyword, text);
    if (code == kSourceUser) return WriteUserValue(kUserInfo, keyword, text);
    return false;
}

bool CPreservation_UserInfo_UserOnly::ReadStoredValue(DWORD code, const std::u16string& keyword,
                                                      std::u16string& text)
{
    if (code == kSourceUser) return ReadUserOrPrinterValue(kUserInfo, keyword, text);
    if (code == kSourceDefaults) return ReadDefaultValue(keyword, text);
    return false;
}

bool CPreservation_UserInfo_DocProp::LooksInNonDev(const std::u16string& keyword)
{
    if (keyword != u"MailNotify") return false;
    static constexpr WORD kModels[] = {0x07B0, 0x07C0, 0x07D0, 0x0800, 0x0810, 0x0820, 0x0830, 0x0860};
    const WORD model = GetDxdModelId(description_);
    return std::find(std::begin(kModels), std::end(kModels), model) != std::end(kModels);
}

bool CPreservation_UserInfo_DocProp::ReadUserInfoPrinterValue(const std::u16string& keyword, std::u16string& text)
{
    if (GetPrinterDataString(printer_, kUserInfo, keyword, text)) return true;
    if (GetPrinterDataString(printer_, kNonDev, keyword, text)) return true;
    return ReadDefaultValue(keyword, text);
}

bool CPreservation_UserInfo_DocProp::ReadUserInfoUserValue(const std::u16string& keyword, std::u16string& text)
{
    if (CCurrentUserRegAccess::ReadPrinterString(printer_, kUserInfo, keyword, text)) return true;
    if (CCurrentUserRegAccess::ReadPrinterString(printer_, kNonDev, keyword, text)) return true;
    return ReadUserInfoPrinterValue(keyword, text);
}

bool CPreservation_UserInfo_DocProp::ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text)
{
    if (code == kSourcePrinterData)
        return LooksInNonDev(keyword) ? ReadUserInfoPrinterValue(keyword, text)
                                      : ReadPrinterDataValue(kUserInfo, keyword, text);
    if (code == kSourceUser)
        return LooksInNonDev(keyword) ? ReadUserInfoUserValue(keyword, text)
                                      : ReadUserOrPrinterValue(kUserInfo, keyword, text);
    return CPreservation_UserInfo_UserOnly::ReadStoredValue(code, keyword, text);
}

// --- NonDev.

bool CPreservation_NonDev::Initialize(CDeviceDescription_PlugIn* description, HANDLE printer, const char* type,
                                      const char* subtype, const char* subtype2, bool writeCache)
{
    BindDescription(description, printer);
    if (description_ && !IsFeatureDataCacheIdValid(printer, description_->GetSourceHash())) {
        // The string form goes once a user with full rights on the printer
        // has carried it over, and only when the binary form holds it: a
        // user who may not write printer data leaves both as they are.
        win::ScopedPrinter full;
        if (MigrateSpecialPagesSummary() && OpenPrinterWithFullAccess(printer, full))
            DeletePrinterDataValue(full.get(), kNonDev, kSpecialPages);
    }
    return CPreservation::Initialize(description, printer, type, subtype, subtype2, writeCache);
}

void CPreservation_NonDev::LoadValues(HANDLE printer, DWORD code, DWORD kind)
{
    nonDev_.clear();
    if (kind == 6) {
        InvalidateEntries();
        SetLoadState(kStateNotLoaded);
    }
    CPreservation::LoadValues(printer, code, kind);
}

bool CPreservation_NonDev::IsSavedTo(DWORD code, const std::string&) const
{
    return code == kSourcePrinterData || code == kSourceUser || code == kSourceNamedSetting ||
           code == kSourceDocProp;
}

bool CPreservation_NonDev::WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text)
{
    switch (code) {
    case kSourcePrinterData: return WritePrinterDataValue(kNonDev, keyword, text);
    case kSourceUser: return WriteUserValue(kNonDev, keyword, text);
    case kSourceNamedSetting: {
        std::u16string name;
        return GetStringProperty(u"SettingName", name) && WriteUserValue(MakeFavoriteSubKey(name), keyword, text);
    }
    case kSourceDocProp: return WriteDocPropValue(kNonDev, keyword, text);
    default: return false;
    }
}

bool CPreservation_NonDev::ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text)
{
    switch (code) {
    case kSourcePrinterData: return ReadPrinterDataValue(kNonDev, keyword, text);
    case kSourceUser: return ReadUserOrPrinterValue(kNonDev, keyword, text);
    case kSourceNamedSetting: {
        std::u16string name;
        return GetStringProperty(u"SettingName", name) && ReadUserValue(MakeFavoriteSubKey(name), keyword, text);
    }
    // Read without a source of its own (a devmode's settings alone), a value
    // is the one a job reads when it starts: the document's settings file,
    // the user's, the printer's, else the default. A store of zero bytes is
    // no option of any feature.
    case kSourceDocProp:
    case kSourceNone: return ReadDocPropValue(kNonDev, keyword, text);
    case kSourceDefaults: return ReadDefaultValue(keyword, text);
    default: return false;
    }
}

bool CPreservation_NonDev::LoadNonDevData()
{
    std::u16string path;
    if (!CCurrentUserRegAccess::GetPrinterKeyPath(printer_, path)) return false;
    return CCurrentUserRegAccess(path + u"\\" + kNonDev).EnumValues(nonDev_);
}

bool CPreservation_NonDev::ReadUserOrPrinterValue(const std::u16string& section, const std::u16string& key,
                                                  std::u16string& value)
{
    std::u16string preference;
    if (GetStringProperty(u"PrinterPreference", preference) && preference == u"True") {
        if (nonDev_.empty()) LoadNonDevData();
        auto found = nonDev_.find(key);
        if (found != nonDev_.end()) {
            value = found->second;
            return true;
        }
    }
    return ReadPrinterDataValue(section, key, value);
}

bool CPreservation_NonDev::ReadPrinterDataValue(const std::u16string& section, const std::u16string& key,
                                                std::u16string& value)
{
    if (key == kSpecialPages) {
        std::vector<BYTE> bytes;
        if (GetPrinterDataBinary(printer_, section, kSpecialPagesEx, bytes) && !bytes.empty()) {
            value = Utf8ToWide(BytesToHexString(bytes.data(), bytes.size()));
            return true;
        }
    }
    return CPreservation::ReadPrinterDataValue(section, key, value);
}

bool CPreservation_NonDev::WritePrinterDataValue(const std::u16string& section, const std::u16string& key,
                                                 const std::u16string& value)
{
    if (key != kSpecialPages) return CPreservation::WritePrinterDataValue(section, key, value);
    std::vector<BYTE> bytes;
    if (!SummaryBytes(value, bytes)) return false;
    return SetPrinterDataBuffer(printer_, section, kSpecialPagesEx, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool CPreservation_NonDev::MigrateSpecialPagesSummary()
{
    DWORD size = 0;
    GetPrinterDataBuffer(printer_, kNonDev, kSpecialPagesEx, size, nullptr);
    std::u16string text;
    if (size != 0 || !GetPrinterDataString(printer_, kNonDev, kSpecialPages, text)) return true;
    std::vector<BYTE> wanted;
    if (!SummaryBytes(text, wanted) || !WritePrinterDataValue(kNonDev, kSpecialPages, text)) return false;
    // Read back: the binary form must hold the very bytes.
    std::vector<BYTE> stored;
    return GetPrinterDataBinary(printer_, kNonDev, kSpecialPagesEx, stored) && stored == wanted;
}

// --- Temporary.

bool CPreservation_Temp::IsSavedTo(DWORD, const std::string&) const { return false; }

bool CPreservation_Temp::WriteStoredValue(DWORD code, const std::u16string&, const std::u16string&)
{
    return code == kSourcePrinterData;  // nothing is written anywhere
}

bool CPreservation_Temp::ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text)
{
    return code == kSourceNone && ReadDefaultValue(keyword, text);
}

}  // namespace Kvpf
