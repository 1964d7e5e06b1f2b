// The favorites store: creation with the presets, migration, the order and
// its repair, changes of user favorites, values with default elision, the
// favorite feature list and the header/footer filters.
#include "favorites/favoritecmd.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cstrecords.h"
#include "favorites_fixture.h"

namespace favtest {
namespace {

using Kvpf::CUICmd_Favorite;
using Strings = std::vector<std::string>;

// In listing order: the index of a name here equals its "Order" value in a fresh store, so user
// favorites start at 4.
const Strings kPresets = {"Standard", "Previous Settings", "Two-Sided", "Stapled"};

// Builds an expected listing in which the presets still hold their places in front. Tests where a
// preset has moved must spell out the list themselves.
Strings WithPresets(Strings users)
{
    Strings all = kPresets;
    all.insert(all.end(), users.begin(), users.end());
    return all;
}

class FavoriteStoreTest : public FavoritesTest {};

TEST_F(FavoriteStoreTest, FirstCommandCreatesTheVersionAndThePresetsInOrder)
{
    // Constructing the command is enough to fill the store; the version and the presets are read
    // back without any further call.
    CUICmd_Favorite command(&data_);
    EXPECT_EQ(Read(u"", u"DriverVersion"), "6.3.6.1");
    EXPECT_EQ(Names(command), kPresets);
    EXPECT_EQ(Read(u"Standard", u"Order"), "0");
    EXPECT_EQ(Read(u"Two-Sided", u"Order"), "2");
    EXPECT_EQ(Read(u"Stapled", u"Order"), "3");
    // Names are stored hex-encoded.
    AddUserFavorite(command, u"Ab", u"x");
    // Each UTF-16 unit becomes four hex digits: "A" is 0041 and "b" is 0062, so "Ab" is kept under
    // the key 00410062.
    EXPECT_TRUE(Kvpf::CCurrentUserRegAccess(path_ + u"\\00410062").KeyExists());
    EXPECT_EQ(Names(command), WithPresets({"Ab"}));
}

// One state of the "Order" values of three user favorites and the listing expected from it. The
// presets keep 0 to 3, so an intact set is 4, 5, 6.
struct OrderCase {
    const char* name;
    // "Order" of the user favorites A, B, C (null: no value).
    const char* orders[3];
    Strings listed;
};

class FavoriteOrderRepairTest : public FavoritesTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(FavoriteOrderRepairTest, BrokenOrderIsRenumberedWithoutLosingAFavorite)
{
    CUICmd_Favorite command(&data_);
    // Adding gives the three valid positions first; the loop below then overwrites or deletes them
    // to create the broken state.
    for (const char16_t* name : {u"A", u"B", u"C"}) AddUserFavorite(command, name);
    const char16_t* names[] = {u"A", u"B", u"C"};
    for (int i = 0; i < 3; ++i) {
        const char* order = GetParam().orders[i];
        if (order == nullptr)
            Key(names[i]).DeleteValue(u"Order");
        else
            ASSERT_TRUE(Key(names[i]).WriteString(u"Order", Kvpf::Utf8ToWide(order)));
    }
    // Listing is also what repairs the store, so the "Order" values may be checked only after this
    // call.
    const Strings listed = Names(command);
    EXPECT_EQ(listed, GetParam().listed);
    // Every position is written back: a second listing reads them as they are.
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(Kvpf::ParseFavoriteNumber(Kvpf::Utf8ToWide(Read(Kvpf::Utf8ToWide(listed[i]), u"Order"))), i)
            << listed[i];
    // Shows that the repair is stable: listing the renumbered store changes nothing.
    EXPECT_EQ(Names(command), listed);
}

// In "gap" the 8 closes up to 6. In "hexadecimal" 0x6 counts as 6, behind B with 4 and C with 5.
// In "duplicate" C leads with 4, while A and B tie at 5 and keep A before B. A value that is no
// number, is negative or is missing puts its favorite last.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavoriteOrderRepairTest,
    ::testing::Values(OrderCase{"intact", {"4", "5", "6"}, WithPresets({"A", "B", "C"})},
                      OrderCase{"gap", {"4", "5", "8"}, WithPresets({"A", "B", "C"})},
                      OrderCase{"hexadecimal", {"0x6", "4", "5"}, WithPresets({"B", "C", "A"})},
                      OrderCase{"duplicate", {"5", "5", "4"}, WithPresets({"C", "A", "B"})},
                      OrderCase{"not_a_number", {"4", "x", "5"}, WithPresets({"A", "C", "B"})},
                      OrderCase{"negative", {"-1", "4", "5"}, WithPresets({"B", "C", "A"})},
                      OrderCase{"missing", {nullptr, "4", "5"}, WithPresets({"B", "C", "A"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavoriteStoreTest, MigrationDropsUncommentedFavoritesAndKeepsSavedOnes)
{
    {
        // This block prepares a store of an older version and ends before the next command is
        // constructed, since the migration runs in the constructor.
        CUICmd_Favorite command(&data_);
        AddUserFavorite(command, u"Kept", u"note");
        // Saved without a comment, as the "Save Settings..." dialog does.
        ASSERT_EQ(command.WriteFavorite({u"Saved", u"", false, {{"Duplex", u"DuplexShortEdge"}}}, false),
                  Kvpf::FavoriteWriteResult::Saved);
        // Of an older layout: no comment.
        ASSERT_TRUE(Key(u"Old").WriteString(u"Order", u"5"));
        // One preset is taken away as well, to see the migration put it back.
        ASSERT_TRUE(Key().DeleteKey(Kvpf::EscapeToHex4(u"Two-Sided")));
        ASSERT_TRUE(Key().WriteString(u"DriverVersion", u"6.0.0.0"));
    }
    CUICmd_Favorite command(&data_);
    EXPECT_EQ(Read(u"", u"DriverVersion"), "6.3.6.1");
    // "Old" has an "Order" value and no comment value. "Saved" was written with an empty comment
    // and survives, so an empty comment is not treated like a missing one.
    EXPECT_FALSE(command.ExistsUserFavorite(u"Old"));
    // The recreated "Two-Sided" goes to the end instead of back to position 2; the favorites that
    // stayed keep their relative order.
    EXPECT_EQ(Names(command), (Strings{"Standard", "Previous Settings", "Stapled", "Kept", "Saved", "Two-Sided"}));
    EXPECT_EQ(Read(u"Saved", u"Duplex"), "DuplexShortEdge");
}

TEST_F(FavoriteStoreTest, DeleteClosesTheGapAndRefusesPresets)
{
    CUICmd_Favorite command(&data_);
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) AddUserFavorite(command, name);
    // Neither refusal may alter the store: the listing after the real deletion still has every
    // preset.
    EXPECT_FALSE(command.DeleteUserFavorite(u"Standard"));
    EXPECT_FALSE(command.DeleteUserFavorite(u"Nobody"));
    ASSERT_TRUE(command.DeleteUserFavorite(u"B"));
    EXPECT_EQ(Names(command), WithPresets({"A", "C", "D"}));
    // B held 5, so C moves from 6 to 5 and D from 7 to 6.
    EXPECT_EQ(Read(u"C", u"Order"), "5");
    EXPECT_EQ(Read(u"D", u"Order"), "6");
}

TEST_F(FavoriteStoreTest, RenameMovesValuesCommentAndPlace)
{
    CUICmd_Favorite command(&data_);
    AddUserFavorite(command, u"A", u"first");
    AddUserFavorite(command, u"B");
    ASSERT_TRUE(command.SetFavoriteValue(u"A", "Duplex", u"DuplexShortEdge"));
    // Three refusals: a name already taken, a preset as the source, and a new name of 64
    // characters.
    EXPECT_FALSE(command.RenameUserFavorite(u"A", u"B"));
    EXPECT_FALSE(command.RenameUserFavorite(u"Standard", u"Mine"));
    EXPECT_FALSE(command.RenameUserFavorite(u"A", std::u16string(64, u'n')));
    ASSERT_TRUE(command.RenameUserFavorite(u"A", u"Z"));
    // "Z" takes over the position of "A" in front of "B" and is not appended as a new favorite
    // would be.
    EXPECT_EQ(Names(command), WithPresets({"Z", "B"}));
    EXPECT_EQ(Read(u"Z", u"Comment"), "first");
    EXPECT_EQ(Read(u"Z", u"Duplex"), "DuplexShortEdge");
    EXPECT_FALSE(command.ExistsUserFavorite(u"A"));
}

TEST_F(FavoriteStoreTest, ReorderTakesOnlyTheWholeListAndAddingRefusesTakenOrLongNames)
{
    CUICmd_Favorite command(&data_);
    AddUserFavorite(command, u"A");
    AddUserFavorite(command, u"B");
    // Holds five of the six stored names, with "A" left out, so the first reorder is refused as
    // incomplete.
    std::vector<std::u16string> names{u"Standard", u"Previous Settings", u"Two-Sided", u"Stapled", u"B"};
    EXPECT_FALSE(command.ReorderUserFavorites(names));
    // Now the count of six is right but one name is not in the store, so comparing the sizes alone
    // would not be enough to refuse it.
    names.push_back(u"Unknown");
    EXPECT_FALSE(command.ReorderUserFavorites(names));
    // Both refused calls must leave the old order untouched.
    EXPECT_EQ(Names(command), WithPresets({"A", "B"}));
    // Replaces "Unknown", which makes the list a true permutation of the stored names.
    names.back() = u"A";
    ASSERT_TRUE(command.ReorderUserFavorites(names));
    EXPECT_EQ(Names(command), WithPresets({"B", "A"}));

    // SetOrderToLast adds a favorite that does not exist yet; for a name already in the store it
    // answers false.
    EXPECT_FALSE(command.SetOrderToLast(u"A"));
    // A name the store could not list again is refused, not kept invisibly.
    EXPECT_FALSE(command.SetOrderToLast(std::u16string(64, u'x')));
    // 63 characters is the longest name accepted.
    EXPECT_TRUE(command.SetOrderToLast(std::u16string(63, u'x')));
    // "A", "B" and the long name make three user favorites on top of the presets.
    EXPECT_EQ(Names(command).size(), kPresets.size() + 3);
}

TEST_F(FavoriteStoreTest, ValuesEqualToTheDefaultAreLeftOutExceptDuplex)
{
    CUICmd_Favorite command(&data_);
    AddUserFavorite(command, u"A");
    const std::u16string duplexDefault = command.GetDefaultValue("Duplex");
    ASSERT_TRUE(command.SetFavoriteValue(u"A", "TonerSave", u"On"));
    // Setting the default must remove the "On" recorded just before, not merely skip the write;
    // otherwise the favorite would go on applying "On".
    ASSERT_TRUE(command.SetFavoriteValue(u"A", "TonerSave", command.GetDefaultValue("TonerSave")));
    EXPECT_EQ(Read(u"A", u"TonerSave"), "<missing>");
    ASSERT_TRUE(command.SetFavoriteValue(u"A", "Duplex", duplexDefault));
    // "Duplex" is written even when it equals the default, because a user favorite without it
    // reads "None", which need not be the default.
    EXPECT_EQ(Read(u"A", u"Duplex"), Kvpf::WideToUtf8(duplexDefault));

    std::u16string value;
    bool isDefault = false;
    ASSERT_TRUE(command.GetFavoriteValue(u"A", "Duplex", value, isDefault));
    EXPECT_TRUE(isDefault);
    // A feature it does not record reads as the default.
    EXPECT_FALSE(command.GetFavoriteValue(u"A", "TonerSave", value, isDefault));
    EXPECT_EQ(value, command.GetDefaultValue("TonerSave"));

    // Clearing answers true once every recorded value is gone.
    ASSERT_TRUE(command.SetFavoriteValue(u"A", "TonerSave", u"On"));
    EXPECT_TRUE(command.ClearFavoriteValues(u"A"));
    EXPECT_EQ(Read(u"A", u"TonerSave"), "<missing>");
    EXPECT_EQ(Read(u"A", u"Duplex"), "<missing>");
    // With nothing recorded any more the call still succeeds, so clearing twice is harmless.
    EXPECT_TRUE(command.ClearFavoriteValues(u"A"));
}

TEST_F(FavoriteStoreTest, DuplexWithoutAValueReadsNoneForUsersAndTheDefaultForPrevious)
{
    CUICmd_Favorite command(&data_);
    AddUserFavorite(command, u"A");
    std::u16string value;
    bool isDefault = false;
    ASSERT_TRUE(command.GetFavoriteValue(u"A", "Duplex", value, isDefault));
    EXPECT_EQ(value, u"None");
    // Reading this entry falls back to the printer's default where the user favorite above gives
    // "None".
    ASSERT_TRUE(command.GetFavoriteValue(u"Previous Settings", "Duplex", value, isDefault));
    EXPECT_EQ(value, command.GetDefaultValue("Duplex"));
    EXPECT_TRUE(isDefault);
}

TEST_F(FavoriteStoreTest, PresetsAnswerFromTheirOptionAttributesAndStayReadOnly)
{
    CUICmd_Favorite command(&data_);
    std::u16string value;
    bool isDefault = true;
    ASSERT_TRUE(command.GetFavoriteValue(u"Two-Sided", "Duplex", value, isDefault));
    EXPECT_EQ(value, u"DuplexLongEdge");
    std::u16string comment;
    ASSERT_TRUE(command.GetComment(u"Two-Sided", comment));
    EXPECT_EQ(comment, u"Both sides of the sheet, long edge");
    Kvpf::FeatureList features;
    ASSERT_TRUE(command.GetFavoriteFeatures(u"Two-Sided", features));
    // A preset lists just the features it sets, here a single one.
    EXPECT_EQ(features, Kvpf::FeatureList{"Duplex"});
    std::string option;
    // The displayed name and the option keyword differ: "Two-Sided" is found as "TwoSided".
    ASSERT_TRUE(command.FindPresetFavoriteKey(u"Two-Sided", option));
    EXPECT_EQ(option, "TwoSided");

    // The values and comments of these presets come from the option attributes, so writes to them
    // are refused.
    EXPECT_FALSE(command.SetFavoriteValue(u"Two-Sided", "Duplex", u"None"));
    EXPECT_FALSE(command.SetComment(u"Standard", u"mine"));
    // "Previous" keeps values like a user favorite.
    EXPECT_TRUE(command.SetFavoriteValue(u"Previous Settings", "TonerSave", u"On"));
    EXPECT_EQ(Read(u"Previous Settings", u"TonerSave"), "On");
}

TEST_F(FavoriteStoreTest, FeatureListKeepsStoredDocumentSettingsOnly)
{
    CUICmd_Favorite command(&data_);
    const Kvpf::FeatureList& list = command.GetFavoriteFeatureList();
    auto has = [&](const char* feature) { return std::find(list.begin(), list.end(), feature) != list.end(); };
    EXPECT_TRUE(has("Duplex"));
    EXPECT_TRUE(has("TonerSave"));
    EXPECT_TRUE(has("HFFontSize"));
    EXPECT_FALSE(has("SettingName")) << "temporary";
    EXPECT_FALSE(has("MinDigitPasscode")) << "printer property";
    EXPECT_FALSE(has("MailboxNumber")) << "external";
    EXPECT_FALSE(has("SecurePrintPasscode")) << "password";
    EXPECT_FALSE(has("MailboxPassword")) << "password";
    // The core driver's own settings are the user's choices too; those a
    // feature of the plug-in follows are recorded through that feature, and
    // installable options describe the printer.
    const struct {
        // A feature name of the core driver, and whether a favorite records it; `why` only goes
        // into the failure message.
        const char* feature;
        bool recorded;
        const char* why;
    } core[] = {
        {"%PageOrder", true, "the core's own"},
        {"%PagePerSheet", true, "the core's own"},
        {"PageSize", false, "follows PaperSize"},
        {"ColorModel", false, "follows OutputColor"},
        {"InstalledMemory", false, "installable option"},
        {"LargeCapacityTray", false, "installable option"},
    };
    // Not fatal, so one run reports every row that is wrong.
    for (const auto& c : core) EXPECT_EQ(has(c.feature), c.recorded) << c.feature << ": " << c.why;
    EXPECT_EQ(std::count(list.begin(), list.end(), "Copies"), 1) << "each name goes once";
}

TEST_F(FavoriteStoreTest, HeaderFooterFeaturesAreFilteredOnlyWhileChangeable)
{
    CUICmd_Favorite command(&data_);
    Kvpf::FeatureList features{"Duplex", "HFFont", "HFDatePosition"};
    // Execute edits the list in place. While "IsEnableChangeHF" is not "True" it removes nothing,
    // so all three names stay.
    command.Execute(features);
    EXPECT_EQ(features.size(), 3u);
    ASSERT_EQ(data_.SetOptionA("IsEnableChangeHF", "True"), S_OK);
    // Same command and same list as before: the option is read on each call and not remembered
    // from the construction.
    command.Execute(features);
    EXPECT_EQ(features, Kvpf::FeatureList{"Duplex"});
}

// A favorite's values held in a map.
class MapFavoriteSource : public Kvpf::IFavoriteInterfaceForCstMsg {
public:
    // Public so that a test can fill it directly.
    std::map<std::string, std::u16string> values;
    bool GetValue(const std::string& feature, std::u16string& value) override
    {
        auto found = values.find(feature);
        // `value` keeps its old content when the feature is missing.
        if (found == values.end()) return false;
        value = found->second;
        return true;
    }
    void RemoveValue(const std::string& feature) override { values.erase(feature); }
};

TEST_F(FavoriteStoreTest, HeaderFooterChangesKeepTheCurrentPositionsAndFont)
{
    CUICmd_Favorite command(&data_);
    MapFavoriteSource source;
    // Two print switches, a position and a font color. "HFDatePosition" is left out on purpose,
    // since a solution is expected for it even so.
    source.values = {{"HFDateToPrint", u"On"}, {"HFTimeToPrint", u"Off"}, {"HFTimePosition", u"TopLeft"},
                     {"HFFontColor", u"Red"}};
    Kvpf::CFinalSolutionsInfo solutions;
    Kvpf::FeatureList names;
    bool changed = false;
    // While header and footer may not be changed, nothing is collected and `changed` stays false.
    command.CollectHeaderFooterChanges(source, solutions, names, changed);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(names.empty());

    ASSERT_EQ(data_.SetOptionA("IsEnableChangeHF", "True"), S_OK);
    command.CollectHeaderFooterChanges(source, solutions, names, changed);
    EXPECT_TRUE(changed);
    // The names are those the source holds; "HFDatePosition" gets a solution below but is not
    // listed here.
    EXPECT_EQ(names, (Kvpf::FeatureList{"HFDateToPrint", "HFTimeToPrint", "HFTimePosition", "HFFontColor"}));
    EXPECT_TRUE(solutions.ContainsSolution("HFDatePosition", ""));
    // The solutions do not repeat the favorite: the source says "TopLeft" and "Red", while "Off"
    // and "Black" are expected.
    EXPECT_TRUE(solutions.ContainsSolution("HFTimePosition", "Off"));
    EXPECT_TRUE(solutions.ContainsSolution("HFFontColor", "Black"));
}

TEST_F(FavoriteStoreTest, AppliedSettingsBecomePreviousOnlyOutsideThePostScriptInterface)
{
    ASSERT_EQ(data_.SetOptionA("TonerSave", "On"), S_OK);
    // "PDLKind" is still as the fixture left it, and the call must write nothing to "Previous
    // Settings".
    Kvpf::UpdateCurrentFavorite(&data_);
    EXPECT_EQ(Read(u"Previous Settings", u"TonerSave"), "<missing>");
    // This option alone changes between the two calls, so it is what decides whether the settings
    // are recorded.
    ASSERT_EQ(data_.SetOptionA("PDLKind", "PCL"), S_OK);
    Kvpf::UpdateCurrentFavorite(&data_);
    EXPECT_EQ(Read(u"Previous Settings", u"TonerSave"), "On");
    // Passwords are not among the recorded features, so the passcode does not reach the store.
    EXPECT_EQ(Read(u"Previous Settings", u"SecurePrintPasscode"), "<missing>");
    // Updating the entry keeps its place as the second preset.
    EXPECT_EQ(Read(u"Previous Settings", u"Order"), "1");
}

TEST_F(FavoriteStoreTest, ValueSourceOfAStoredFavorite)
{
    CUICmd_Favorite command(&data_);
    AddUserFavorite(command, u"A");
    ASSERT_TRUE(command.SetFavoriteValue(u"A", "TonerSave", u"On"));
    // Reads the same store by the favorite's name, so it sees the value that the command wrote.
    Kvpf::CFavoriteFromReg source(u"A", &data_);
    std::u16string value;
    ASSERT_TRUE(source.GetValue("TonerSave", value));
    EXPECT_EQ(value, u"On");
    source.RemoveValue("TonerSave");
    EXPECT_FALSE(source.GetValue("TonerSave", value));
    // `value` still held "On" from the first read, so the failing call must have emptied it,
    // unlike the map source above.
    EXPECT_TRUE(value.empty());
}

}  // namespace
}  // namespace favtest
