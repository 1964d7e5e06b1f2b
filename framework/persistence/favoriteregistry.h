// The per-user lists kept one sub-key per entry: the user's watermarks and
// custom paper sizes (per driver) and a printer's favorites. Favorite names
// are stored with every character as four lower-case hexadecimal digits, so
// any name is a valid key name.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

// Remove "WaterMark" / "CustomForms" below the user driver key with all
// their entries; false when the key cannot be opened or there is no such
// sub-key.
bool DeleteUserWaterMarkKey(HANDLE printer);
bool DeleteUserCustomFormsKey(HANDLE printer);

// "Favorite\" and the encoded name: the sub-key of one favorite's values
// below the printer's per-user key.
std::u16string MakeFavoriteSubKey(const std::u16string& name);

class CFavoriteRegInfo {
public:
    explicit CFavoriteRegInfo(HANDLE printer);
    virtual ~CFavoriteRegInfo() = default;

    // An empty text for an index not below the count.
    virtual std::u16string GetFavoriteName(std::size_t index) const;
    // The first position of exactly this name.
    virtual bool FindFavorite(const std::u16string& name, std::size_t& index) const;
    virtual std::size_t GetFavoriteCount() const { return names_.size(); }
    // Deletes the favorite's key (one without sub-keys) and lists again.
    // False when the favorites key cannot be opened or the favorite is still
    // there afterwards.
    virtual bool DeleteFavorite(const std::u16string& name);

    static std::u16string GetFavoriteKeyPath(HANDLE printer);
    const std::u16string& KeyPath() const { return path_; }

private:
    void EnumFavorites(std::vector<std::u16string>& names) const;

    std::u16string path_;
    std::vector<std::u16string> names_;
};

}  // namespace Kvpf
