// The device portal: the printer's account settings (the account mode and
// the administrator's job-owner, account and billing settings) kept in two
// printer-data values that other readers use, a DWORD "OEMJobAccountMode"
// (1 for the account mode "User") and a multi-string "OEMJobAccountInfo"
// whose lines hold "key=value": "Flags=<bits>" first, then one line per
// text feature the portal holds.
//
// Between loading and saving the portal keeps its features' texts in a map,
// in the form the printer-data store hands over and reads back. A password
// never lies in clear in "OEMJobAccountInfo": a password feature that the
// store does not protect (its description lacks "*Security: Encrypt") is
// protected by the portal on save and given back in clear on load.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "profile/passwordscramble.h"
#include "win/types.h"

namespace Kvpf {

// One on/off feature and its bit in the "Flags" line.
struct AccountFlag {
    const char16_t* feature;
    DWORD bit;
    const char16_t* textSet;
    const char16_t* textClear;
};

// One text feature and its key in "OEMJobAccountInfo".
struct AccountValue {
    const char16_t* feature;
    const char16_t* key;
    bool password;
};

inline constexpr AccountFlag AccountFlagTable[] = {
    {u"SpecifyJobOwnerName_Admin", 0x01, u"EnterName", u"LoginName"},
    {u"AccountPopup_Admin", 0x02, u"On", u"Off"},
    {u"DisplayPreviousAccountSettings_Admin", 0x04, u"True", u"False"},
    {u"HideJobOwnerName_Admin", 0x08, u"True", u"False"},
    {u"HideAccountID_Admin", 0x10, u"True", u"False"},
};

inline constexpr AccountValue AccountValueTable[] = {
    {u"JobOwnerName_Admin", u"UserId", false},
    {u"AccountID_Admin", u"AccountId", false},
    {u"JobOwnerNamePassword_Admin", u"Password", true},
    {u"BillingID_Admin", u"ChargeUserId", false},
    {u"BillingIDPassword_Admin", u"ChargePassword", true},
};

inline constexpr const char16_t* kAccountModeFeature = u"AccountMode";
inline constexpr const char16_t* kAccountModeValue = u"OEMJobAccountMode";
inline constexpr const char16_t* kAccountInfoValue = u"OEMJobAccountInfo";

class CDevicePortal {
public:
    CDevicePortal() = default;
    CDevicePortal(const CDevicePortal&) = delete;
    CDevicePortal& operator=(const CDevicePortal&) = delete;
    virtual ~CDevicePortal() = default;

    // True with the text when the keyword is a portal feature the map holds.
    virtual bool ReadAccountValue(const std::u16string& keyword, std::u16string& text) const;
    // Keeps the text of a portal feature; false (and nothing kept) otherwise.
    virtual bool WriteAccountValue(const std::u16string& keyword, const std::u16string& text);
    // "OEMJobAccountMode", then "OEMJobAccountInfo"; false when a write
    // fails (a failed mode write skips the info).
    virtual bool SaveAccountMode(HANDLE printer) const;
    // Reads both values into the map; what is missing stays as it was.
    virtual bool LoadAccountMode(HANDLE printer);

    static bool IsPortalFeature(const std::u16string& keyword);
    static bool IsPasswordFeature(const std::u16string& keyword);

    // The key of the protected form and the password features that reach
    // the portal already protected (those the store keeps as Encrypt).
    void SetPasswordKey(const PasswordKey& key) { key_ = key; }
    void SetProtectedByStore(const std::u16string& keyword) { storeProtected_.insert(keyword); }

    // The "OEMJobAccountInfo" lines the map gives, as SaveAccountMode
    // writes them.
    std::vector<std::u16string> BuildInfoLines() const;
    DWORD AccountModeValue() const;

private:
    std::map<std::u16string, std::u16string> values_;
    std::set<std::u16string> storeProtected_;
    PasswordKey key_;
};

}  // namespace Kvpf
