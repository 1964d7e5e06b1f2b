/*
 * Holds the favorites being edited in memory and answers what the selected one sets, asking the
 * stored favorite first, then the live setting or the entry's own values, then the default. The
 * constructor fills the list through the favorites command and picks the selection; the value
 * getters all start from Selected() and fail when the index is outside the list. GetSelectedValueA
 * and GetSelectedValueInt convert what GetSelectedValue finds, so its order of sources holds for
 * them too.
 */
#include "favorites/favoritecache.h"

#include <algorithm>

#include "idatamgr.h"
#include "routines/featurestorage.h"
#include "spooler/printercontext.h"
#include "support/convert.h"

namespace Kvpf {

CFavoriteDataCache::CFavoriteDataCache(IDataMgr* dataMgr) : dataMgr_(dataMgr), command_(dataMgr)
{
    LoadEntries();
    std::string changed;
    std::u16string current;
    // The stored name counts only while the option says exactly "False"; a changed favorite or an
    // unreadable option selects the first entry.
    if (dataMgr_->GetOptionA("IsFavoriteChanged", changed) == S_OK && changed == "False" &&
        dataMgr_->GetOptionW("FavoriteCurrentSelName", current) == S_OK)
        selected = IndexOf(current);
    else
        selected = 0;
}

void CFavoriteDataCache::LoadEntries()
{
    std::vector<std::u16string> names;
    command_.GetUserFavoriteNames(names);
    for (const std::u16string& name : names) {
        auto entry = std::make_unique<CFavoriteEntry>();
        entry->storedName = entry->currentName = name;
        if (!command_.GetComment(name, entry->comment)) entry->comment.clear();
        entries.push_back(std::move(entry));
    }
}

void CFavoriteDataCache::GetEntryNames(std::vector<std::u16string>& names) const
{
    for (const auto& entry : entries) names.push_back(entry->currentName);
}

void CFavoriteDataCache::AddEntry(std::unique_ptr<CFavoriteEntry> entry)
{
    if (entry == nullptr) return;
    // The size before the push is the index the new entry will get: with 3 entries, a duplicate
    // name selects index 3.
    if (Contains(entry->currentName)) selected = static_cast<std::int32_t>(entries.size());
    entries.push_back(std::move(entry));
}

bool CFavoriteDataCache::Contains(const std::u16string& name) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry->currentName == name; });
}

std::int32_t CFavoriteDataCache::IndexOf(const std::u16string& name) const
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->currentName == name) return static_cast<std::int32_t>(i);
    // An unknown name and the first entry both give 0; with an empty list Selected() then returns
    // null.
    return 0;
}

CFavoriteEntry* CFavoriteDataCache::Selected()
{
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries.size()) return nullptr;
    return entries[static_cast<std::size_t>(selected)].get();
}

bool CFavoriteDataCache::DeleteSelected()
{
    CFavoriteEntry* entry = Selected();
    if (entry == nullptr) return false;
    // A copy, since the erase below destroys the entry that owns the text.
    const std::u16string name = entry->currentName;
    // A preset counts as handled but stays in the list and in the store.
    if (command_.IsPresetFavorite(name)) return true;
    entries.erase(std::find_if(entries.begin(), entries.end(),
                               [&](const auto& candidate) { return candidate->currentName == name; }));
    std::u16string defaultName;
    std::vector<std::string> defaults;
    if (dataMgr_->GetFeatureAttributeList("FavoriteDefaultList", "DefaultOption", defaults) == S_OK &&
        !defaults.empty() && !dataMgr_->GetOptionDisplayNameW("FavoriteDefaultList", defaults.front(), defaultName))
        defaultName.clear();
    bool result = true;
    // An imported entry that is not stored yet only leaves the list, and the result stays true.
    if (command_.ExistsUserFavorite(name)) {
        result = command_.DeleteUserFavorite(name);
        std::u16string current;
        if (dataMgr_->GetOptionW("FavoriteCurrentSelName", current) == S_OK && !current.empty() && current == name)
            dataMgr_->SetOptionW("FavoriteCurrentSelName", defaultName);
    }
    // The erase moved the indexes, so the selection is looked up anew; without the default name in
    // the list it falls to 0.
    selected = IndexOf(defaultName);
    return result;
}

bool CFavoriteDataCache::GetSelectedValues(FavoriteValueMap& values)
{
    CFavoriteEntry* entry = Selected();
    if (entry == nullptr) return false;
    const std::u16string& name = entry->currentName;
    if (command_.ExistsUserFavorite(name)) {
        FeatureList features;
        command_.GetFavoriteFeatures(name, features);
        for (const std::string& feature : features) {
            std::u16string value;
            bool isDefault = false;
            if (!command_.GetFavoriteValue(name, feature, value, isDefault)) return false;
            values[feature] = value;
        }
        return true;
    }
    // A caller may pass the entry's own map, which must not be inserted into itself. The insert
    // keeps values already in the caller's map.
    if (&values != &entry->values) values.insert(entry->values.begin(), entry->values.end());
    return true;
}

bool CFavoriteDataCache::GetSelectedValue(const std::string& feature, std::u16string& value, bool& isDefault)
{
    CFavoriteEntry* entry = Selected();
    if (entry == nullptr) return false;
    const std::u16string& name = entry->currentName;
    // False here can also mean a stored favorite that leaves the feature at its default, so the
    // lookup goes on.
    if (command_.GetFavoriteValue(name, feature, value, isDefault)) return true;
    if (IsExternalFeature(feature)) {
        if (dataMgr_->GetOptionW(feature, value) != S_OK) value.clear();
        isDefault = command_.IsDefaultValue(feature, value);
        return true;
    }
    const auto found = entry->values.find(feature);
    // A feature missing from a stored favorite means the default, even if the entry's map holds a
    // value for it.
    if (command_.ExistsUserFavorite(name) || found == entry->values.end()) {
        value = command_.GetDefaultValue(feature);
        isDefault = true;
    } else {
        value = found->second;
        isDefault = false;
    }
    return true;
}

bool CFavoriteDataCache::GetSelectedValueA(const std::string& feature, std::string& value, bool& isDefault)
{
    std::u16string wide;
    if (!GetSelectedValue(feature, wide, isDefault)) return false;
    value = WideToUtf8(wide);
    return true;
}

bool CFavoriteDataCache::GetSelectedValueInt(const std::string& feature, std::int32_t& value, bool& isDefault)
{
    std::string text;
    if (!GetSelectedValueA(feature, text, isDefault)) return false;
    // Lenient: a setting's stored text.
    value = StringToInt(text);
    return true;
}

bool CFavoriteDataCache::IsExternalFeature(const std::string& feature)
{
    return dataMgr_->Context().Storage(feature).PerUser();
}

std::u16string CFavoriteDataCache::JoinNonZeroValues(const FeatureList& features)
{
    std::string text;
    for (const std::string& feature : features) {
        std::int32_t value = 0;
        bool isDefault = false;
        // Values 3, 0 and 5 give "3,5"; a feature that cannot be read is left out like a zero.
        if (!GetSelectedValueInt(feature, value, isDefault) || value == 0) continue;
        if (!text.empty()) text += ",";
        text += std::to_string(value);
    }
    return Utf8ToWide(text);
}

}  // namespace Kvpf
