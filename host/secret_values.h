// The settings as every command names them, and the texts of those that
// hold a password or a passcode as every command shows them. Such a setting is the one the description marks
// "*Security:" "Encrypt" (Kvpf::IsProtectedFeature, the one test the logs,
// the stores and the device data model keep to as well): its text never
// goes out as it is, neither one kept nor one given, refused or taken. A
// message or listing says that one is set ("****"); a refusal says why by
// the text's length or a character's place, never by the text or the
// character.
#pragma once

#include <string>

#include "idevicemodelmgr.h"

namespace host {

// A display name as a person reads it (the first line, no access-key marks,
// no insert the sheet's control fills in), in UTF-8; empty for none.
std::string PlainName(const std::u16string& displayName);

// A setting as the sheet names it (PlainName), else its keyword.
std::string SettingName(Kvpf::IDeviceModelMgr& manager, const std::string& feature);

// What stands for a password's text in a message or a listing.
inline constexpr char kSecretShown[] = "****";

// How a message names a text given for a setting: quoted (ShownText), or,
// for a password's (`secret`), "the text given".
std::string GivenText(bool secret, const std::string& text);
// The same, the feature's description deciding.
std::string GivenText(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text);

// The value quoted as a message quotes it (ShownText), a password's text
// other than the empty one as "****".
std::string ShownText(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& value);

// The value as a listing shows it (ShownOption), a password's text other
// than the empty one as "****".
std::string ShownOption(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& value);

// FEATURE=VALUE as a message names a setting (SettingText), a password's
// text other than the empty one as "****".
std::string SettingText(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& value);

}  // namespace host
