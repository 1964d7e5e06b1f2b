// The export file of one favorite (".kvj"): an INI file written and read
// through the private-profile functions, in UTF-8 so that any name and
// comment survive.
//
//   [Header]       "Model Name" (driver name), "DRVVersion", "Lang",
//                  "CustomizeID" (customised drivers only), "Sel Name"
//   [Sel Comment]  "String1", "String2", ... one line of the comment each
//   [<feature>]    "Keyword" = the feature's value, one section per feature
//
// The file comes from outside: the reader takes only sections that name a
// feature favorites record (never a protected one), with an option the
// feature has or a text within its limits; every other section is dropped
// and counted.
//
// Error style: Boolean results; nothing is shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "favorites/favoritecache.h"

namespace Kvpf {

class IDataMgr;

// A bare file name means the current folder, for the file's creation and
// for every profile read and write (which would otherwise take a bare name
// from the Windows folder).
std::u16string ResolveFavoriteFilePath(const std::u16string& path);

class CFavoriteINIFileInfo {
public:
    CFavoriteINIFileInfo(const std::u16string& path, IDataMgr* dataMgr)
        : path(ResolveFavoriteFilePath(path)), dataMgr(dataMgr)
    {
    }
    virtual ~CFavoriteINIFileInfo() = default;

    const std::u16string path;
    IDataMgr* dataMgr;
    // Sections ReadFavoriteFile dropped (unknown or protected features,
    // values the feature does not take).
    unsigned droppedSections = 0;
};

// Recreates the file from the entry's name, comment and values.
bool WriteFavoriteFile(CFavoriteINIFileInfo& info, const CFavoriteEntry& entry);
bool WriteFavoriteComment(CFavoriteINIFileInfo& info, const std::u16string& comment);
bool GetFavoriteCustomizeId(CFavoriteINIFileInfo& info, std::u16string& id);
// The file was written for this driver (same driver name and customisation).
bool CheckFavoriteFile(CFavoriteINIFileInfo& info);
// Fills the entry's names, comment and values; false for a file without a
// name or with an empty or unreadable section.
bool ReadFavoriteFile(CFavoriteINIFileInfo& info, CFavoriteEntry& entry);
// The "key=value" lines of a double-zero-terminated section buffer of at
// most `size` characters, up to the first line without "=".
void ParseProfileSection(const char16_t* buffer, std::size_t size,
                         std::vector<std::pair<std::string, std::u16string>>& lines);

// The value source of an entry read from a file.
class CFavoriteFromFile : public IFavoriteInterfaceForCstMsg {
public:
    explicit CFavoriteFromFile(CFavoriteEntry* entry) : entry_(entry) {}
    bool GetValue(const std::string& feature, std::u16string& value) override;
    void RemoveValue(const std::string& feature) override;

private:
    CFavoriteEntry* entry_;
};

}  // namespace Kvpf
