/*
 * Saving asks the model for each keyword's option and hands the answered pairs to the registry
 * writer; loading reads the strings back and sets them on the model one at a time, in the order of
 * the list. Both directions build the sub-key from the name with MakeFavoriteSubKey, so a favorite
 * is found again only under the name it was saved with.
 */
#include "modelfavorites.h"

#include "currentuserregaccess.h"
#include "favoriteregistry.h"
#include "support/convert.h"

namespace Kvpf {

void SaveFavoriteOptions(CDeviceModel& model, HANDLE printer, const std::u16string& name,
                         const std::vector<std::string>& keywords)
{
    if (printer == nullptr || name.empty()) return;
    // The two lists grow together, so a skipped keyword leaves no gap and answered[i] still
    // belongs to values[i].
    std::vector<std::string> answered;
    std::vector<std::string> values;
    for (const std::string& keyword : keywords) {
        const char* option = nullptr;
        if (FAILED(model.GetOption(keyword.c_str(), &option)) || option == nullptr) continue;
        answered.push_back(keyword);
        values.emplace_back(option);
    }
    SaveFavoriteValues(printer, name, answered, values);
}

void SaveFavoriteValues(HANDLE printer, const std::u16string& name, const std::vector<std::string>& keywords,
                        const std::vector<std::string>& values)
{
    if (printer == nullptr || name.empty()) return;
    const std::u16string subKey = MakeFavoriteSubKey(name);
    // The shorter list ends the loop; entries without a partner are not written.
    for (std::size_t i = 0; i < keywords.size() && i < values.size(); ++i)
        CCurrentUserRegAccess::WritePrinterString(printer, subKey, Utf8ToWide(keywords[i]), Utf8ToWide(values[i]));
}

void LoadFavoriteOptions(CDeviceModel& model, HANDLE printer, const std::u16string& name,
                         const std::vector<std::string>& keywords)
{
    if (printer == nullptr || name.empty()) return;
    const std::u16string subKey = MakeFavoriteSubKey(name);
    for (const std::string& keyword : keywords) {
        std::u16string value;
        if (!CCurrentUserRegAccess::ReadPrinterString(printer, subKey, Utf8ToWide(keyword), value)) continue;
        const std::string option = WideToUtf8(value);
        // The pair only points into keyword and option, so both strings must live until
        // SetOptionPair returns.
        const PRINT_FEATURE_OPTION pair{keyword.c_str(), option.c_str()};
        DWORD status = 0;
        model.SetOptionPair(&pair, &status);
    }
}

}  // namespace Kvpf
