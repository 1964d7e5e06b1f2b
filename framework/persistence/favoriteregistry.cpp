/*
 * Lists, finds and deletes a printer's favorites, each a registry key of the current user whose
 * name is the escaped favorite name. The constructor fills a list of unescaped names that lookups
 * use without reading the registry again; only DeleteFavorite refreshes it. Two further functions
 * remove the user's watermark and custom form keys.
 */
#include "favoriteregistry.h"

#include <algorithm>

#include "currentuserregaccess.h"
#include "spooler/printerid.h"
#include "spooler/userregistrypath.h"
#include "support/convert.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/shell.h"

namespace Kvpf {

namespace {

bool DeleteUserSubKey(HANDLE printer, const char16_t* subKey)
{
    win::ScopedKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, GetUserRegistryPath(printer).c_str(), 0, KEY_ALL_ACCESS, key.out()) !=
        ERROR_SUCCESS)
        return false;
    // SHDeleteKeyW removes the key with everything below it, which RegDeleteKeyW would refuse. A
    // missing sub-key also gives false.
    return SHDeleteKeyW(key.get(), subKey) == ERROR_SUCCESS;
}

}  // namespace

bool DeleteUserWaterMarkKey(HANDLE printer) { return DeleteUserSubKey(printer, u"WaterMark"); }
bool DeleteUserCustomFormsKey(HANDLE printer) { return DeleteUserSubKey(printer, u"CustomForms"); }

// The prefix must stay equal to the last part of GetFavoriteKeyPath, and the escaping equal to
// that in DeleteFavorite.
std::u16string MakeFavoriteSubKey(const std::u16string& name) { return u"Favorite\\" + EscapeToHex4(name); }

CFavoriteRegInfo::CFavoriteRegInfo(HANDLE printer) : path_(GetFavoriteKeyPath(printer)) { EnumFavorites(names_); }

std::u16string CFavoriteRegInfo::GetFavoriteKeyPath(HANDLE printer)
{
    std::u16string id;
    if (!EnsurePrinterId(printer, &id)) id.clear();
    return GetUserRegistryPath(printer) + u"\\" + id + u"\\Favorite";
}

void CFavoriteRegInfo::EnumFavorites(std::vector<std::u16string>& names) const
{
    std::vector<std::u16string> keys;
    CCurrentUserRegAccess(path_).EnumSubKeys(keys);
    names.clear();
    for (const auto& key : keys) names.push_back(UnescapeFromHex4(key));
}

std::u16string CFavoriteRegInfo::GetFavoriteName(std::size_t index) const
{
    return index < names_.size() ? names_[index] : std::u16string();
}

bool CFavoriteRegInfo::FindFavorite(const std::u16string& name, std::size_t& index) const
{
    auto found = std::find(names_.begin(), names_.end(), name);
    if (found == names_.end()) return false;
    index = static_cast<std::size_t>(found - names_.begin());
    return true;
}

bool CFavoriteRegInfo::DeleteFavorite(const std::u16string& name)
{
    win::ScopedKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_ALL_ACCESS, key.out()) != ERROR_SUCCESS)
        return false;
    // The result is not looked at: the fresh listing below decides, so a name that had no key also
    // counts as deleted.
    RegDeleteKeyW(key.get(), EscapeToHex4(name).c_str());
    EnumFavorites(names_);
    // A favorite whose key could not go (it has sub-keys) is still listed.
    std::size_t index = 0;
    return !FindFavorite(name, index);
}

}  // namespace Kvpf
