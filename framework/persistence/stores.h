// The settings store classes: where each one keeps its values for each
// source code.
//
//   devmode      values live in the private devmode; named settings in the
//                favorite's key of the user
//   user info    one value per feature under "UserInfo" in printer data or
//                the user's key of the printer
//   NonDev       one value per feature under "NonDev" in printer data, the
//                user's key, a favorite or the document-property file
//   temporary    memory only
//
// The package stores of printer data and of the per-user driver settings
// are in printerdatastore.h and userdriversettings.h.
#pragma once

#include <map>
#include <string>

#include "preservation.h"

namespace Kvpf {

class CPreservation_Devmode : public CPreservation {
public:
    void SortEntries(std::vector<FeatureLayoutRecord>& records) override;
    bool WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text) override;
    bool ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text) override;
    bool IsSavedTo(DWORD code, const std::string& keyword) const override;
    // A named setting without a name has nowhere to go: it fails even when
    // none of the values would be written.
    bool SaveValues(HANDLE printer, DWORD code) override;

private:
    // The favorite's sub-key of the "SettingName" property; false without one.
    bool FavoriteSection(std::u16string& section) const;
};

// The user-info stores of printer and pop-up properties, which never read
// printer data with code 0.
class CPreservation_UserInfo_UserOnly : public CPreservation {
public:
    bool WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text) override;
    bool ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text) override;
    bool IsSavedTo(DWORD code, const std::string& keyword) const override;
};

// The document user-info store; "MailNotify" of some models is also looked
// up under "NonDev".
class CPreservation_UserInfo_DocProp : public CPreservation_UserInfo_UserOnly {
public:
    bool ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text) override;

private:
    bool ReadUserInfoPrinterValue(const std::u16string& keyword, std::u16string& text);
    bool ReadUserInfoUserValue(const std::u16string& keyword, std::u16string& text);
    bool LooksInNonDev(const std::u16string& keyword);
};

class CPreservation_NonDev : public CPreservation {
public:
    bool Initialize(CDeviceDescription_PlugIn* description, HANDLE printer, const char* type, const char* subtype,
                    const char* subtype2, bool writeCache) override;
    void LoadValues(HANDLE printer, DWORD code, DWORD kind) override;
    bool WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text) override;
    bool ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text) override;
    bool IsSavedTo(DWORD code, const std::string& keyword) const override;
    bool ReadUserOrPrinterValue(const std::u16string& section, const std::u16string& key,
                                std::u16string& value) override;
    bool ReadPrinterDataValue(const std::u16string& section, const std::u16string& key,
                              std::u16string& value) override;
    bool WritePrinterDataValue(const std::u16string& section, const std::u16string& key,
                               const std::u16string& value) override;
    // The user's "NonDev" values of the printer into the map.
    virtual bool LoadNonDevData();
    // Carries a printer's REG_SZ "SpecialPagesSummary" over into the
    // REG_BINARY "SpecialPagesSummary_Ex". True when the binary form holds
    // the summary (written and read back, or there before) or there is
    // nothing to carry; false when the old value must stay.
    bool MigrateSpecialPagesSummary();

private:
    std::map<std::u16string, std::u16string> nonDev_;
};

class CPreservation_Temp : public CPreservation {
public:
    bool WriteStoredValue(DWORD code, const std::u16string& keyword, const std::u16string& text) override;
    bool ReadStoredValue(DWORD code, const std::u16string& keyword, std::u16string& text) override;
    bool IsSavedTo(DWORD code, const std::string& keyword) const override;
};

}  // namespace Kvpf
