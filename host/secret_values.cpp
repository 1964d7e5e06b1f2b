/*
 * Turns settings into text for messages and listings, masking what protected features hold. The
 * overloads taking a manager ask it whether the feature is protected, and pass on only text that
 * may be shown to the plain overloads that format it.
 */
#include "host/secret_values.h"

#include "devmodehandler.h"
#include "host/delayed_print.h"
#include "host/utf8_text.h"
#include "support/convert.h"

namespace host {

namespace {

// A password's text that is set: it is shown as "****".
bool Hidden(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& value)
{
    // An empty value stays unmasked, so a reader can tell that no password is set.
    return !value.empty() && Kvpf::IsProtectedFeature(manager, feature);
}

}  // namespace

std::string PlainName(const std::u16string& displayName)
{
    // Without a line feed, find gives npos and substr keeps the whole name; "Paper\nSize" gives
    // "Paper".
    return Kvpf::WideToUtf8(Kvpf::PlainDisplayName(displayName.substr(0, displayName.find(u'\n'))));
}

std::string SettingName(Kvpf::IDeviceModelMgr& manager, const std::string& feature)
{
    std::u16string name;
    if (!manager.GetFeatureDisplayNameW(feature, name)) name.clear();
    const std::string plain = PlainName(name);
    // Covers both a failed lookup and a name with nothing left after PlainName.
    return plain.empty() ? feature : plain;
}

// Unlike Hidden, this masks an empty secret too.
std::string GivenText(bool secret, const std::string& text) { return secret ? "the text given" : ShownText(text); }

std::string GivenText(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text)
{
    return GivenText(Kvpf::IsProtectedFeature(manager, feature), text);
}

std::string ShownText(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& value)
{
    return Hidden(manager, feature, value) ? kSecretShown : ShownText(value);
}

std::string ShownOption(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& value)
{
    return Hidden(manager, feature, value) ? kSecretShown : ShownOption(feature, value);
}

std::string SettingText(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& value)
{
    return Hidden(manager, feature, value) ? feature + "=" + kSecretShown : SettingText(feature, value);
}

}  // namespace host
