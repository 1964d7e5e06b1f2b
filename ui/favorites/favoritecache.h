// The working copy of the favorites that the edit-favorites dialog changes:
// one entry per favorite in list order and the selected entry. Entries
// change only in memory, except DeleteSelected, which deletes the stored
// favorite at once; the dialog's OK writes the rest back through the
// favorites command. Entries read from an export file are not stored yet:
// their values live in the entry's value map.
//
// Error style: Boolean results; nothing is shown.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/dspinfo.h"
#include "favorites/favoritecmd.h"

namespace Kvpf {

class ICstHandler;
class IDataMgr;

// Feature keyword (UTF-8) to value text, in byte order of the keywords.
using FavoriteValueMap = std::map<std::string, std::u16string>;

struct CFavoriteEntry {
    // The name the favorite is stored under (for an imported entry, the
    // file's favorite name).
    std::u16string storedName;
    // The name shown and edited.
    std::u16string currentName;
    std::u16string comment;
    FavoriteValueMap values;
};

class CFavoriteDataCache {
public:
    explicit CFavoriteDataCache(IDataMgr* dataMgr);
    virtual ~CFavoriteDataCache() = default;
    CFavoriteDataCache(const CFavoriteDataCache&) = delete;
    CFavoriteDataCache& operator=(const CFavoriteDataCache&) = delete;

    void LoadEntries();
    void GetEntryNames(std::vector<std::u16string>& names) const;
    // Selects the new entry when its name is already taken.
    void AddEntry(std::unique_ptr<CFavoriteEntry> entry);
    bool Contains(const std::u16string& name) const;
    // 0 when no entry has the name.
    std::int32_t IndexOf(const std::u16string& name) const;
    bool DeleteSelected();
    virtual bool GetSelectedValues(FavoriteValueMap& values);
    virtual bool GetSelectedValue(const std::string& feature, std::u16string& value, bool& isDefault);
    bool GetSelectedValueA(const std::string& feature, std::string& value, bool& isDefault);
    bool GetSelectedValueInt(const std::string& feature, std::int32_t& value, bool& isDefault);
    bool IsExternalFeature(const std::string& feature);
    // The non-zero values of the features, decimal, separated by ",".
    std::u16string JoinNonZeroValues(const FeatureList& features);

    // The selected entry, or null when the index is outside the list.
    CFavoriteEntry* Selected();
    CUICmd_Favorite& Command() { return command_; }

    // The dialog moves entries and edits names, comments and values here.
    std::vector<std::unique_ptr<CFavoriteEntry>> entries;
    std::int32_t selected = 0;

private:
    IDataMgr* dataMgr_;
    CUICmd_Favorite command_;
};

// The edit dialog's favorite list bound to the cache.
class CDspInfo_SelectFavoriteList : public CDspInfo_Select {
public:
    CDspInfo_SelectFavoriteList(IDataMgr* dataMgr, ICstHandler* cstHandler, CFavoriteDataCache* cache)
        : CDspInfo_Select(dataMgr, cstHandler), cache_(cache)
    {
    }
    CFavoriteDataCache* Cache() const { return cache_; }

private:
    CFavoriteDataCache* cache_;
};

}  // namespace Kvpf
