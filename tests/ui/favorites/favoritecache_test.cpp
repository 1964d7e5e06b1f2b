// The working copy of the edit-favorites dialog: selection, added and
// deleted entries, and the values of stored and imported entries.
#include "favorites/favoritecache.h"

#include <gtest/gtest.h>

#include "favorites_fixture.h"

namespace favtest {
namespace {

using Kvpf::CFavoriteDataCache;

// Supplies entries of two kinds: AddUsers writes favorites to the store, where a cache constructed
// later finds them, while Imported builds an entry that exists in memory alone and is handed to
// AddEntry.
class FavoriteCacheTest : public FavoritesTest {
protected:
    void AddUsers()
    {
        // The command can go out of scope here, since the favorites stay in the store. The tests
        // call this before they construct the cache.
        Kvpf::CUICmd_Favorite command(&data_);
        AddUserFavorite(command, u"Mine", u"one");
        AddUserFavorite(command, u"Other", u"two");
    }
    std::unique_ptr<Kvpf::CFavoriteEntry> Imported(const std::u16string& name, Kvpf::FavoriteValueMap values)
    {
        auto entry = std::make_unique<Kvpf::CFavoriteEntry>();
        entry->storedName = entry->currentName = name;
        entry->values = std::move(values);
        return entry;
    }
};

struct SelectionCase {
    const char* name;
    const char* changed;
    // Index into the cache's entries. The four presets take 0 to 3, so 4 is the first user
    // favorite.
    std::int32_t selected;
};

class FavoriteCacheSelectionTest : public FavoriteCacheTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(FavoriteCacheSelectionTest, TheTabsFavoriteIsSelectedWhileUnchanged)
{
    AddUsers();
    ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", u"Mine"), S_OK);
    ASSERT_EQ(data_.SetOptionA("IsFavoriteChanged", GetParam().changed), S_OK);
    // Constructed after both options are set, because the constructor derives `selected` from
    // them: "Mine" with the flag "False" gives 4, with "True" it gives 0.
    CFavoriteDataCache cache(&data_);
    EXPECT_EQ(cache.selected, GetParam().selected);
    std::vector<std::u16string> names;
    cache.GetEntryNames(names);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Standard", u"Previous Settings", u"Two-Sided", u"Stapled", u"Mine", u"Other"}));
    // Index 4 is "Mine" by the name order checked just above.
    EXPECT_EQ(cache.entries[4]->comment, u"one");
}

INSTANTIATE_TEST_SUITE_P(Cases, FavoriteCacheSelectionTest,
                         ::testing::Values(SelectionCase{"unchanged", "False", 4}, SelectionCase{"changed", "True", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavoriteCacheTest, AnEntryNamedLikeAnotherIsSelectedWhenAdded)
{
    CFavoriteDataCache cache(&data_);
    // An unknown name gives 0, the same as the first entry, so presence has to be tested with
    // Contains.
    EXPECT_EQ(cache.IndexOf(u"nobody"), 0);
    cache.AddEntry(Imported(u"New", {}));
    EXPECT_EQ(cache.selected, 0);
    // "New" went to index 4 and left the selection at 0. This second "Standard" goes to index 5,
    // and because its name is already taken the selection moves to it.
    cache.AddEntry(Imported(u"Standard", {}));
    EXPECT_EQ(cache.selected, 5);
}

TEST_F(FavoriteCacheTest, DeletingTheTabsFavoriteFallsBackToTheDefaultPreset)
{
    AddUsers();
    ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", u"Mine"), S_OK);
    CFavoriteDataCache cache(&data_);
    cache.selected = cache.IndexOf(u"Mine");
    ASSERT_TRUE(cache.DeleteSelected());
    EXPECT_FALSE(cache.Contains(u"Mine"));
    // The deletion reaches the store at once and is not held back in the working copy.
    EXPECT_FALSE(cache.Command().ExistsUserFavorite(u"Mine"));
    std::u16string current;
    ASSERT_EQ(data_.GetOptionW("FavoriteCurrentSelName", current), S_OK);
    // The option named the deleted favorite, so it is moved to the first preset together with the
    // selection.
    EXPECT_EQ(current, u"Standard");
    EXPECT_EQ(cache.selected, 0);

    // A preset is never deleted.
    cache.selected = cache.IndexOf(u"Two-Sided");
    // The answer is true although the preset stays, so the result does not tell whether an entry
    // was removed.
    EXPECT_TRUE(cache.DeleteSelected());
    EXPECT_TRUE(cache.Contains(u"Two-Sided"));
    // Four presets and "Other" remain.
    EXPECT_EQ(cache.entries.size(), 5u);
}

TEST_F(FavoriteCacheTest, ImportedEntriesAnswerFromTheirMapOrTheDefault)
{
    CFavoriteDataCache cache(&data_);
    cache.AddEntry(Imported(u"File", {{"TonerSave", u"On"}}));
    cache.selected = cache.IndexOf(u"File");
    std::u16string value;
    // Starts as the opposite of the expected answer, so the check shows that the call wrote it.
    bool isDefault = true;
    ASSERT_TRUE(cache.GetSelectedValue("TonerSave", value, isDefault));
    EXPECT_EQ(value, u"On");
    EXPECT_FALSE(isDefault);
    // The entry's map has no "Resolution", so the value comes from the store command's default and
    // is flagged as such.
    ASSERT_TRUE(cache.GetSelectedValue("Resolution", value, isDefault));
    EXPECT_EQ(value, cache.Command().GetDefaultValue("Resolution"));
    EXPECT_TRUE(isDefault);
    // An external setting always reads as what is set now.
    ASSERT_EQ(data_.SetOptionW("MailboxNumber", u"12"), S_OK);
    ASSERT_TRUE(cache.GetSelectedValue("MailboxNumber", value, isDefault));
    EXPECT_EQ(value, u"12");
    EXPECT_FALSE(isDefault);

    Kvpf::FavoriteValueMap values;
    ASSERT_TRUE(cache.GetSelectedValues(values));
    // Just what the map records: neither the defaulted "Resolution" nor the external
    // "MailboxNumber" read above is included.
    EXPECT_EQ(values, (Kvpf::FavoriteValueMap{{"TonerSave", u"On"}}));
    // Past the end of the five entries; the read has to fail instead of indexing the list.
    cache.selected = 99;
    EXPECT_FALSE(cache.GetSelectedValue("TonerSave", value, isDefault));
}

TEST_F(FavoriteCacheTest, StoredEntriesAnswerFromTheStore)
{
    AddUsers();
    Kvpf::CUICmd_Favorite command(&data_);
    ASSERT_TRUE(command.SetFavoriteValue(u"Mine", "TonerSave", u"On"));
    CFavoriteDataCache cache(&data_);
    cache.selected = cache.IndexOf(u"Mine");
    Kvpf::FavoriteValueMap values;
    ASSERT_TRUE(cache.GetSelectedValues(values));
    // "Duplex" is in the result although this test sets "TonerSave" alone.
    EXPECT_EQ(values, (Kvpf::FavoriteValueMap{{"Duplex", u"None"}, {"TonerSave", u"On"}}));
}

TEST_F(FavoriteCacheTest, NonZeroValuesAreJoined)
{
    CFavoriteDataCache cache(&data_);
    cache.AddEntry(Imported(u"File", {{"HighDensity_Black", u"0"},
                                      {"HighDensity_Cyan", u"3"},
                                      {"HighDensity_Magenta", u"0"},
                                      {"HighDensity_Yellow", u"0xC"}}));
    cache.selected = cache.IndexOf(u"File");
    // Both zeros are dropped and the rest is written in decimal: "3" stays 3 and "0xC" becomes 12,
    // giving "3,12".
    EXPECT_EQ(cache.JoinNonZeroValues(
                  {"HighDensity_Black", "HighDensity_Cyan", "HighDensity_Magenta", "HighDensity_Yellow"}),
              u"3,12");
    // With nothing left to join the result is empty, without a separator.
    EXPECT_EQ(cache.JoinNonZeroValues({"HighDensity_Black"}), u"");
}

}  // namespace
}  // namespace favtest
