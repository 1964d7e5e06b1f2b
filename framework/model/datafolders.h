// Folders and regional defaults shared by several features and dialogs: the
// driver's shared data folder (favorites, custom forms, fax phone book) under
// the machine's common documents folder, the user's documents folder, and the
// table of regional paper defaults by country.
#pragma once

#include <cstdint>
#include <string>

#include "resources/resourcehandler.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;

// Resource text ids of the folder names.
enum FolderTextId : std::uint32_t {
    kFolderTextNone = 0,
    kFolderTextShared = 20836,      // first folder under the common documents folder
    kFolderTextForms = 26105,       // default of "FormFolder"
    kFolderTextFavorites = 26106,   // favorites dialogs
    kFolderTextPhoneBook = 26107,   // fax phone book
};

// Where the folder names come from: a resource handler for the directory of
// the description (constructing it also sets the process-wide resource
// directory), the description (not owned) and the text id of the last folder
// name (kFolderTextNone: no last folder). Built on the caller's stack for one
// call.
struct FolderTextSource {
    FolderTextSource(CDeviceDescription_PlugIn* description, std::uint32_t textId);
    FolderTextSource(const FolderTextSource&) = delete;
    FolderTextSource& operator=(const FolderTextSource&) = delete;

    CResourceHandler resourceHandler;
    CDeviceDescription_PlugIn* description;
    std::uint32_t textId;
};

// "<common documents>\<text 20836>[\<text of the source's id>]"; a piece that
// cannot be found is left out. The folder is not created. The result is
// stored in `path` and returned.
std::u16string& GetFavoriteFolderPath(FolderTextSource& source, std::u16string& path);
// "<user's documents>\<text 20836>[\<text of the source's id>]": the same
// names below the user's own documents, for data no other user may read or
// change (the fax phone book). The folder is not created.
std::u16string& GetUserDataFolderPath(FolderTextSource& source, std::u16string& path);
// The user's documents folder, or empty; the source is not looked at.
std::u16string& GetDocumentsFolderPath(const FolderTextSource& source, std::u16string& path);

struct CountrySettings {
    std::int32_t countryCode;          // LOCALE_ICOUNTRY
    const char* regionalPaperOption;   // "Inch", "Legal13", "Legal", "Kai", "Mm"
    const char* switchOption;          // "Taiwan" or "GCO"
};

// The row of the user's country (LOCALE_ICOUNTRY of the user's locale), or
// null when the country is not in the table or cannot be read.
const CountrySettings* FindCountrySettings();

}  // namespace Kvpf
