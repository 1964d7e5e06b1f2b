/*
 * Keeps the settings that a printer holds for its users in the printer's data, as one scrambled
 * package stored with the keyword list and layout needed to read it under a later description. On
 * start, values of a package written under another layout are collected by keyword into pending_;
 * once a buffer is attached, ApplyPendingData lays them into the current layout and saves it. A
 * save takes the printer's write lock and merges the stored package into buffer_ before writing.
 * Account values go through portal_, which is asked before the single values.
 */
#include "printerdatastore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "packagedata.h"
#include "printerdatalock.h"
#include "spooler/featuredatacache.h"
#include "spooler/printerdata.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

constexpr const char16_t* kDriverSettings = u"DriverSettings";
constexpr const char16_t* kPackage = u"PackageData_DriverSettings_Ex";
constexpr const char16_t* kPackageLegacy = u"PackageData_DriverSettings";
constexpr const char16_t* kKeywordList = u"DriverSettingsFeatureKeywordCache_Ex";
constexpr const char16_t* kKeywordListLegacy = u"DriverSettingsFeatureKeywordCache";

}  // namespace

bool ReadStoredPrinterSettings(HANDLE printer, std::vector<BYTE>& bytes)
{
    return GetPrinterDataBinary(printer, kDriverSettings, kPackage, bytes);
}

CPreservation_PrinterData_PS::CPreservation_PrinterData_PS() : portal_(std::make_unique<CDevicePortal>()) {}

// Collects the old package before the base class sets up the current layout, since OnLayoutBuilt
// replaces the keyword list that ReadPackageData pairs with the old records. The base class's
// result is returned, and the portal is set up even when that is false.
bool CPreservation_PrinterData_PS::Initialize(CDeviceDescription_PlugIn* description, HANDLE printer,
                                              const char* type, const char* subtype, const char* subtype2,
                                              bool writeCache)
{
    BindDescription(description, printer);
    if (!description_) return false;
    legacyPending_ = false;
    if (!IsFeatureDataCacheIdValid(printer, description_->GetSourceHash())) {
        // The result is not needed: a read that fails adds nothing to pending_ and leaves
        // legacyPending_ false.
        if (IsFeatureDataCacheIdConfirmed(printer)) ReadPackageData(description_, printer, type, subtype, subtype2);
        // Values read from the legacy package stay there until they are
        // saved in the current one (ApplyPendingData).
        legacyType_ = type ? type : "";
        legacySubtype_ = subtype ? subtype : "";
        legacySubtype2_ = subtype2 ? subtype2 : "";
        win::ScopedPrinter full;
        // Deletion needs a handle with full access, so the printer is opened again; when that
        // fails the legacy values simply stay.
        if (!legacyPending_ && OpenPrinterWithFullAccess(printer, full))
            DeleteLegacyPackageData(full.get(), type, subtype, subtype2);
    }
    const bool result = CPackagePreservation::Initialize(description, printer, type, subtype, subtype2, writeCache);
    // The portal protects the passwords that this store keeps in clear.
    portal_->SetPasswordKey(key_);
    for (const auto& [keyword, record] : entries_)
        if (record->IsEncrypted()) portal_->SetProtectedByStore(Utf8ToWide(keyword));
    return result;
}

void CPreservation_PrinterData_PS::OnLayoutBuilt(HANDLE printer, const FeatureLayoutRecord* records,
                                                 std::size_t count)
{
    SetPrinterDataMultiSz(printer, u"", kKeywordList, MakeKeywordList(description_, records, count, key_));
}

// Rebuilds the old records from the stored keyword list and layout, reads the package at the size
// they give and turns it into keyword and text pairs in pending_.
bool CPreservation_PrinterData_PS::ReadPackageData(CDeviceDescription_PlugIn* description, HANDLE printer,
                                                   const char* type, const char* subtype, const char* subtype2)
{
    std::vector<std::u16string> keywords;
    std::vector<BYTE> layout;
    bool ex = false;
    if (GetPrinterDataMultiSz(printer, u"", kKeywordList, keywords)) {
        // The presence of the current keyword list alone decides: if its layout is then missing,
        // the legacy values are not tried and the empty layout ends the read.
        const char16_t* name = GetExStoreNameForDataType(type, subtype, subtype2);
        if (name) GetPrinterDataBinary(printer, u"", name, layout);
        ex = true;
    } else if (GetPrinterDataMultiSz(printer, u"", kKeywordListLegacy, keywords)) {
        const char16_t* name = GetStoreNameForDataType(type, subtype, subtype2);
        if (name) GetPrinterDataBinary(printer, u"", name, layout);
    }
    if (layout.empty()) return false;
    if (!LoadPackageEntries(description, keywords, layout.data(), static_cast<DWORD>(layout.size()))) return false;
    if (!PackageRecordsFit() || GetPackageDataSize() == 0) return false;
    DWORD length = GetPackageDataSize();
    std::vector<BYTE> bytes(length);
    if (!ReadScrambledBinary(kDriverSettings, ex ? kPackage : kPackageLegacy, length, bytes.data())) return false;
    CollectPackageValues(kDriverSettings, bytes.data());
    // Stays false when the legacy package gave no values, which lets Initialize delete it at once.
    legacyPending_ = !ex && !pending_.empty();
    return true;
}

void CPreservation_PrinterData_PS::CollectPackageValues(const std::u16string&, const BYTE* bytes)
{
    CollectPackageEntryValues(package_, bytes, key_, pending_);
}

// Needs a handle opened with full access. Layout names depend on the data type, so only this
// type's layout is deleted, and none when the type has no legacy name.
bool CPreservation_PrinterData_PS::DeleteLegacyPackageData(HANDLE printer, const char* type, const char* subtype,
                                                           const char* subtype2)
{
    DeletePrinterDataValue(printer, kDriverSettings, kPackageLegacy);
    const char16_t* layout = GetStoreNameForDataType(type, subtype, subtype2);
    if (layout) DeletePrinterDataValue(printer, u"", layout);
    DeletePrinterDataValue(printer, u"", kKeywordListLegacy);
    return true;
}

void CPreservation_PrinterData_PS::ApplyPendingData()
{
    if (pending_.empty()) return;
    auto copy = pending_;
    ApplyValues(copy);
    const bool saved = SavePackage(buffer_, GetRequiredSize());
    // Cleared whether or not the save worked; after a failed one legacyPending_ stays set and the
    // legacy package stays stored.
    pending_.clear();
    if (!legacyPending_ || !saved) return;
    // The legacy package goes only once the current one holds its values:
    // read back, byte for byte.
    const DWORD required = GetRequiredSize();
    DWORD length = required;
    std::vector<BYTE> stored(required);
    win::ScopedPrinter full;
    if (ReadScrambledBinary(kDriverSettings, kPackage, length, stored.data()) && length == required &&
        std::equal(stored.begin(), stored.end(), buffer_) && OpenPrinterWithFullAccess(printer_, full)) {
        // Initialize kept a null subtype as an empty string; it becomes null again here so that
        // the same layout name is looked up.
        DeleteLegacyPackageData(full.get(), legacyType_.c_str(), legacySubtype_.empty() ? nullptr : legacySubtype_.c_str(),
                                legacySubtype2_.empty() ? nullptr : legacySubtype2_.c_str());
        legacyPending_ = false;
    }
}

bool CPreservation_PrinterData_PS::SavePackage(const BYTE* bytes, DWORD length)
{
    return WriteScrambledBinary(kDriverSettings, kPackage, bytes, length);
}

bool CPreservation_PrinterData_PS::LoadPackageData(DWORD code, DWORD length, BYTE* buffer)
{
    if (code != kSourcePrinterData || !buffer || length == 0) return false;
    DWORD count = length;
    if (!ReadScrambledBinary(kDriverSettings, kPackage, count, buffer)) return false;
    MarkPackageLoaded();
    return true;
}

// Under a PostScript description the portal's features are marked not loaded whatever state is
// asked for, so the package's bytes do not stand in for the portal's values. Without a PDLKind
// entry the description counts as not PostScript.
void CPreservation_PrinterData_PS::SetAllEntriesState(std::int32_t state)
{
    CFeatureOnDevmode* pdl = FindEntry("PDLKind");
    const bool postScript = pdl && pdl->GetText() == "PS";
    for (auto& [keyword, record] : entries_) {
        const bool fromPortal = postScript && CDevicePortal::IsPortalFeature(Utf8ToWide(keyword));
        record->SetState(fromPortal ? kStateNotLoaded : state);
    }
}

bool CPreservation_PrinterData_PS::IsSavedTo(DWORD code, const std::string&) const
{
    return code == kSourcePrinterData;
}

bool CPreservation_PrinterData_PS::WriteStoredValue(DWORD code, const std::u16string& keyword,
                                                    const std::u16string& text)
{
    if (code != kSourcePrinterData) return false;
    const bool kept = portal_->WriteAccountValue(keyword, text);
    // A password the description does not protect is held by the portal
    // only, which stores it protected; it never goes out as a single value.
    if (CDevicePortal::IsPasswordFeature(keyword)) {
        // Only a password whose record is encrypted goes on to the single value below; one without
        // a record stops here too.
        CFeatureOnDevmode* record = FindEntry(WideToUtf8(keyword));
        if (!record || !record->IsEncrypted()) return kept;
    }
    // A value the portal kept counts as stored even if the single value could not be written.
    return WritePrinterDataValue(kDriverSettings, keyword, text) || kept;
}

bool CPreservation_PrinterData_PS::ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text)
{
    if (code == kSourcePrinterData)
        return portal_->ReadAccountValue(keyword, text) || ReadPrinterDataValue(kDriverSettings, keyword, text);
    if (code == kSourceDefaults)
        return portal_->ReadAccountValue(keyword, text) || ReadDefaultValue(keyword, text);
    return false;
}

bool CPreservation_PrinterData_PS::SaveValues(HANDLE printer, DWORD code)
{
    if (code != kSourcePrinterData) {
        SetPrinter(printer);
        return true;  // only printer data is written
    }
    // Held until the function returns, so the fresh read, the merge and the writes form one turn.
    CPrinterDataWriteLock lock(printer);
    if (!lock.Held()) return false;
    SetPrinter(printer);
    // Has to follow SetPrinter, as it reads through printer_, and to precede the writes, which
    // would otherwise put back values another writer has since replaced.
    TakeStoredValuesOfUnchanged();
    // A failure is noted but does not stop the later writes, so a false result can leave some of
    // them done.
    bool result = CPackagePreservation::SaveValues(printer, code);
    if (!entries_.empty() && !SavePackage(buffer_, GetRequiredSize())) result = false;
    if (!portal_->SaveAccountMode(printer)) result = false;
    return result;
}

// Changed entries keep their bytes in buffer_, portal features are invalidated, and the rest take
// their bytes from the package as stored now. If this store changed one entry and another process
// has since saved a second, the buffer ends up with both changes.
void CPreservation_PrinterData_PS::TakeStoredValuesOfUnchanged()
{
    const DWORD required = GetRequiredSize();
    if (buffer_ == nullptr || entries_.empty() || required == 0 || required > bufferSize_) return;
    // The account values the device keeps are read again too: an entry not
    // changed here takes them from the portal as stored now.
    CFeatureOnDevmode* pdl = FindEntry("PDLKind");
    const bool postScript = pdl && pdl->GetText() == "PS";
    if (postScript) portal_->LoadAccountMode(printer_);
    std::vector<CFeatureOnDevmode*> changed;
    std::vector<CFeatureOnDevmode*> unchanged;
    for (const auto& [keyword, record] : entries_) {
        if (record->GetState() == kStateChanged) {
            changed.push_back(record.get());
        } else if (postScript && CDevicePortal::IsPortalFeature(Utf8ToWide(keyword))) {
            record->Invalidate();
        } else {
            unchanged.push_back(record.get());
        }
    }
    DWORD length = required;
    std::vector<BYTE> stored(required);
    if (!ReadScrambledBinary(kDriverSettings, kPackage, length, stored.data())) return;
    for (CFeatureOnDevmode* record : unchanged) {
        // A record at offset 40 with size 16 ends at 56; if only 48 bytes are stored it is skipped
        // and keeps what buffer_ has.
        const std::size_t end = std::size_t{record->GetOffset()} + record->GetTotalSize();
        if (end > length) continue;
        std::memcpy(buffer_ + record->GetOffset(), stored.data() + record->GetOffset(), record->GetTotalSize());
    }
    // The buffer now holds the stored package: it is not read over again.
    if (!IsPackageLoaded()) {
        MarkPackageLoaded();
        // Set again after the mark, so that these entries still count as changed whatever state
        // the mark leaves them in.
        for (CFeatureOnDevmode* record : changed) record->SetState(kStateChanged);
    }
}

void CPreservation_PrinterData_PS::LoadValues(HANDLE printer, DWORD code, DWORD kind)
{
    // Comes first because ReadStoredValue asks the portal before the printer's data.
    if (code == kSourcePrinterData) portal_->LoadAccountMode(printer);
    CPackagePreservation::LoadValues(printer, code, kind);
}

}  // namespace Kvpf
