// A favorite's share of one device model: the current option of each listed
// keyword, kept as a string value named by the keyword under the favorite's
// sub-key of the printer's per-user key. Nothing happens for a null printer
// or an empty name; a keyword without an answer or a value that cannot be
// written or read is skipped, so a registry failure loses only that value.
#pragma once

#include <string>
#include <vector>

#include "devicemodel.h"

namespace Kvpf {

void SaveFavoriteOptions(CDeviceModel& model, HANDLE printer, const std::u16string& name,
                         const std::vector<std::string>& keywords);
// Writes the given values (keywords[i] = values[i]) into the favorite.
void SaveFavoriteValues(HANDLE printer, const std::u16string& name, const std::vector<std::string>& keywords,
                        const std::vector<std::string>& values);
// Sets each value found with the model's SetOptionPair.
void LoadFavoriteOptions(CDeviceModel& model, HANDLE printer, const std::u16string& name,
                         const std::vector<std::string>& keywords);

}  // namespace Kvpf
