// Pieces the package stores share: loading the package once per selected
// source, the keyword list that goes with a stored layout, the values of a
// package read under an older layout, and the printer handle with full
// access through which values that only an administrator may delete are
// removed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dxd/devicedescription.h"
#include "featureondevmode.h"
#include "preservation.h"
#include "profile/passwordscramble.h"
#include "win/scoped.h"
#include "win/types.h"

namespace Kvpf {

// A store that keeps all its values as one package: the first value read or
// set after a change of source loads the package into the buffer, and
// every entry then counts as loaded; a failed load is tried again on the
// next value and leaves the entries to be read one by one.
class CPackagePreservation : public CPreservation {
public:
    HRESULT SetValue(BYTE* buffer, const char* keyword, const char* text) override;
    HRESULT GetValue(BYTE* buffer, const char* keyword, const char** text) override;
    bool ReadsAnyKeyword() const override { return true; }
    void InvalidateEntries() override;
    // Reads the package of the source code into the buffer; true when it
    // was read (then MarkPackageLoaded has run).
    virtual bool LoadPackageData(DWORD code, DWORD length, BYTE* buffer) = 0;

    bool IsPackageLoaded() const { return packageLoaded_; }

protected:
    void MarkPackageLoaded();

private:
    void LoadPackageOnce();

    bool packageLoaded_ = false;
};

// One string per layout record, in record order: the record's feature
// keyword in the stored password form, widened.
std::vector<std::u16string> MakeKeywordList(CDeviceDescription_PlugIn* description,
                                            const FeatureLayoutRecord* records, std::size_t count,
                                            const PasswordKey& key);

// The value text of every package entry that can be read from `bytes` (the
// package, as long as the entries' layout requires), keyword -> text; the
// text of an Encrypt entry in the stored password form. `values` is emptied
// first.
void CollectPackageEntryValues(const std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>>& entries,
                               const BYTE* bytes, const PasswordKey& key,
                               std::map<std::u16string, std::u16string>& values);

// Opens the printer of `printer` by name with PRINTER_ALL_ACCESS; false
// for a user without those rights.
bool OpenPrinterWithFullAccess(HANDLE printer, win::ScopedPrinter& full);

// The first four bytes of a stored "FeatureDataCache_ID" as a number; false
// for a shorter value.
bool ReadDescriptionId(const std::vector<BYTE>& value, std::uint32_t& id);

}  // namespace Kvpf
