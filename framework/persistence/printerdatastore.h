// The printer-data store: settings of the printer that hold for every user
// ("*OEMDataType: PRINTERDATA"). Its values travel as one scrambled package,
// "PrinterDriverData\DriverSettings\PackageData_DriverSettings_Ex", read with
// the layout it was written under and carried over into the current layout
// when the description changes. A save with code 0 also writes every feature
// as REG_SZ "DriverSettings\<keyword>" (Encrypt features in their protected
// form) for the readers that take single values.
//
// The account features live in the device portal's own two values; under a
// PostScript description ("PDLKind" "PS") they are read from there rather
// than from the package.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "deviceportal.h"
#include "packagedata.h"

namespace Kvpf {

// The printer's settings as the printer's data keeps them: the package's
// bytes as stored (scrambled). Any change of a printer setting a save
// writes (an installed option among them) changes them. False, and no
// bytes, when no package is stored.
bool ReadStoredPrinterSettings(HANDLE printer, std::vector<BYTE>& bytes);

class CPreservation_PrinterData_PS : public CPackagePreservation {
public:
    CPreservation_PrinterData_PS();

    bool Initialize(CDeviceDescription_PlugIn* description, HANDLE printer, const char* type, const char* subtype,
                    const char* subtype2, bool writeCache) override;
    void OnLayoutBuilt(HANDLE printer, const FeatureLayoutRecord* records, std::size_t count) override;
    // Code 0: the values, the package and the account values; false when
    // one of them could not be written. Other codes write nothing. Writers of
    // one printer take turns (CPrinterDataWriteLock); each writes the package
    // as stored now with the values it changed laid over it.
    bool SaveValues(HANDLE printer, DWORD code) override;
    void LoadValues(HANDLE printer, DWORD code, DWORD kind) override;
    void ApplyPendingData() override;
    void SetAllEntriesState(std::int32_t state) override;
    bool WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text) override;
    bool ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text) override;
    bool IsSavedTo(DWORD code, const std::string& keyword) const override;

    virtual bool DeleteLegacyPackageData(HANDLE printer, const char* type, const char* subtype,
                                         const char* subtype2);
    // Reads a package written under another layout into the pending values.
    virtual bool ReadPackageData(CDeviceDescription_PlugIn* description, HANDLE printer, const char* type,
                                 const char* subtype, const char* subtype2);

    bool SavePackage(const BYTE* bytes, DWORD length);
    bool LoadPackageData(DWORD code, DWORD length, BYTE* buffer) override;
    void CollectPackageValues(const std::u16string& subKey, const BYTE* bytes);

    CDevicePortal& Portal() { return *portal_; }
    const std::map<std::u16string, std::u16string>& PendingValues() const { return pending_; }

private:
    // The stored package's values of the entries this store has not changed
    // go into the buffer, so that a write keeps what other writers stored
    // since this store read the package.
    void TakeStoredValuesOfUnchanged();

    std::unique_ptr<CDevicePortal> portal_;
    std::map<std::u16string, std::u16string> pending_;
    // The pending values came from the legacy package, which is kept until
    // they are saved; the data type it was read for.
    bool legacyPending_ = false;
    std::string legacyType_;
    std::string legacySubtype_;
    std::string legacySubtype2_;
};

}  // namespace Kvpf
