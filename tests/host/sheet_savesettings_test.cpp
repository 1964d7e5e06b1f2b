// The save and load dialogs of the Paper Output tab through drvhost sheet, as
// a user keeps settings by name: a saved favorite is listed by every
// interface, an existing name is replaced only after the user agrees, a
// full list refuses a new name, deleting asks first and refills the list,
// loading brings the settings back, and a locked setting of a customised
// driver stays at its locked value with message 112. The save dialog of the
// PCL/PLW interface keeps an ordered favorite with its comment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "geometry_listing.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;
using hosttest::kCustomPrinter;
using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kOpenSave = "page Paper Output\nclick BTN_T003_SaveSetting\n";
constexpr const char* kOpenLoad = "page Paper Output\nclick BTN_T003_LoadSetting\n";
constexpr const char* kOpenFavoriteSave = "page Paper Output\nclick BTN_T003_SaveFavorite\n";

class SheetSaveSettingsTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& printer, const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = Devmode(), .printer = printer});
    }
    std::string SheetOutput(const std::string& script)
    {
        const ProcessResult r = Sheet(kSamplePrinter, script);
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        return r.out;
    }
    void SetTonerSave(const char* value) { Output({"set", kSamplePrinter, "TonerSave", value, "--devmode", Devmode()}); }
    std::string Favorite(const std::string& name) { return Output({"favorites", kSamplePrinter, "show", name}); }
    std::string List() { return Output({"favorites", kSamplePrinter, "list"}); }
    // The customised driver's printer with two favorites: "Plain" (with
    // `onSetting` "On" when one is named) and "Unstapled", the same with
    // the staple off, which that driver locks.
    void MakeUnstapledFavorite(const std::string& onSetting)
    {
        const std::string folder = (fs::path(testsupport::SamplePrinterFolder()).parent_path() / "customized").string();
        ASSERT_EQ(Run({"install", folder, kCustomPrinter}).exitCode, 0);
        std::vector<std::string> save = {"favorites", kCustomPrinter, "save", "Plain", "--comment", "c"};
        if (!onSetting.empty()) {
            Output({"set", kCustomPrinter, onSetting, "On", "--devmode", Devmode()});
            save.insert(save.end(), {"--devmode", Devmode()});
        }
        Output(save);
        Output({"favorites", kCustomPrinter, "export", "Plain", "C:\\plain.kvj"});
        const std::string file = ReadHostFile(Root() + "/drive_c/plain.kvj");
        WriteHostFile(Root() + "/drive_c/plain.kvj", file + "\r\n[StapleInMenu]\r\nKeyword=Off\r\n");
        Output({"favorites", kCustomPrinter, "import", "C:\\plain.kvj", "--as", "Unstapled"});
    }

    // The job's devmode, kept from one sheet to the next.
    std::string Devmode() const { return io_ + "/job.dm"; }
};

TEST_F(SheetSaveSettingsTest, ASavedFavoriteIsListedAndReplacedOnlyWithConsent)
{
    SetTonerSave("On");
    std::string out = SheetOutput(std::string(kOpenSave) +
                                  "list\ntype CMB_D018_SaveSettingName Ab\nlist\nclick BTN_D018_SaveSetting\ncancel\n");
    // Nothing typed, nothing to save or delete.
    EXPECT_THAT(out, HasSubstr("  1803 Button disabled \"Save\" BTN_D018_SaveSetting\n"));
    EXPECT_THAT(out, HasSubstr("  1802 Button disabled \"Delete\" BTN_D018_DeleteSetting\n"));
    EXPECT_THAT(out, HasSubstr("  1803 Button enabled \"Save\" BTN_D018_SaveSetting\n"));
    EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDOK\n"));
    // Listed after the presets like any favorite.
    EXPECT_THAT(List(), HasSubstr("4 \"Ab\" user comment \"\""));
    EXPECT_THAT(Favorite("Ab"), HasSubstr("  TonerSave=On\n"));

    SetTonerSave("Off");
    out = SheetOutput(std::string(kOpenSave) +
                      "select CMB_D018_SaveSettingName Ab\nlist\nanswer cancel\nclick BTN_D018_SaveSetting\nlist\n"
                      "cancel\ncancel\n");
    EXPECT_THAT(out, HasSubstr("  1802 Button enabled \"Delete\" BTN_D018_DeleteSetting\n")) << "a stored name\n";
    EXPECT_THAT(out,
                HasSubstr("message \"Confirm Replace\": Favorite \"Ab\" already exists. Do you want to replace it?"));
    EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDCANCEL\n")) << "refused, the dialog stays open\n";
    EXPECT_THAT(Favorite("Ab"), HasSubstr("  TonerSave=On\n"));

    out = SheetOutput(std::string(kOpenSave) +
                      "select CMB_D018_SaveSettingName Ab\nanswer ok\nclick BTN_D018_SaveSetting\ncancel\n");
    EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDOK\n"));
    // Off is the default, which a favorite gives without storing it.
    EXPECT_THAT(Favorite("Ab"), Not(HasSubstr("  TonerSave=")));
    EXPECT_THAT(List(), HasSubstr("4 \"Ab\" user comment \"\"")) << "replaced in its place\n";
}

TEST_F(SheetSaveSettingsTest, TheNameBoxOpensShowingTheNewNameEntryItHasChosen)
{
    const std::string pictures = io_ + "/pictures";
    const ProcessResult r = PicturedSheet(std::string(kOpenSave) + "cancel\ncancel\n", pictures);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_THAT(r.out, HasSubstr("  1801 ComboBox enabled \"<New Setting>\" CMB_D018_SaveSettingName @"))
        << "the list chose the new-name entry\n";
    const std::optional<hosttest::Box> area = hosttest::DialogAreaOf(r.out, "Save Settings");
    const std::optional<hosttest::Box> box = hosttest::GeometryOf(r.out, 1801);
    ASSERT_TRUE(area && box) << r.out;
    hosttest::DialogPicture picture;
    ASSERT_TRUE(picture.Read(pictures + "/03-Save_Settings.png", *area));
    // The box paints the entry's text, not an empty field (its frame and
    // drop-down arrow left out).
    constexpr int kArrowPart = 20;
    const hosttest::Box field{box->x + 2, box->y + 2, box->w - 2 - kArrowPart, box->h - 4};
    EXPECT_GT(picture.Count(field, [](std::uint32_t pixel) {
        return (pixel & 0xFF) < 96 && ((pixel >> 8) & 0xFF) < 96 && ((pixel >> 16) & 0xFF) < 96;
    }), 20);
    // That text is no name: saving stays disabled.
    EXPECT_THAT(r.out, HasSubstr("  1803 Button disabled \"Save\" BTN_D018_SaveSetting @"));
}

TEST_F(SheetSaveSettingsTest, NamesAreCutToTheLimitAndAFullListRefusesANewOne)
{
    const std::string longName(70, 'n');
    std::string out = SheetOutput(std::string(kOpenSave) + "type CMB_D018_SaveSettingName " + longName +
                                  "\nclick BTN_D018_SaveSetting\ncancel\n");
    EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDOK\n"));
    // "SettingName" keeps at most 63 characters, all the store can list.
    EXPECT_THAT(List(), HasSubstr("4 \"" + std::string(63, 'n') + "\" user"));

    // "SettingNameSelect" has 11 options: ten favorites are kept.
    for (int i = 1; i < 10; ++i) Output({"favorite", kSamplePrinter, "save", "F" + std::to_string(i)});
    out = SheetOutput(std::string(kOpenSave) +
                      "type CMB_D018_SaveSettingName Eleventh\nanswer ok\nclick BTN_D018_SaveSetting\ncancel\n"
                      "cancel\n");
    EXPECT_THAT(out, HasSubstr("message \"Limit Reached\": No more than 10 entries can be kept for Favorite."));
    EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDCANCEL\n"));
    EXPECT_THAT(List(), Not(HasSubstr("Eleventh")));
}

TEST_F(SheetSaveSettingsTest, DeleteAsksFirstAndRefillsTheList)
{
    Output({"favorite", kSamplePrinter, "save", "Ab"});
    Output({"favorite", kSamplePrinter, "save", "Cd"});
    const std::string deleteShown = "answer ok\nclick BTN_D019_DeleteSetting\nlist\n";
    const std::string out =
        SheetOutput(std::string(kOpenLoad) +
                    "list\nselect CMB_D019_LoadSettingName Ab\nanswer cancel\nclick BTN_D019_DeleteSetting\nlist\n" +
                    deleteShown + deleteShown + "cancel\ncancel\n");
    // The list holds only what can be loaded: it opens on the last favorite
    // listed, which the delete button may delete.
    EXPECT_THAT(out, HasSubstr("  1901 ComboBox enabled \"Cd\" CMB_D019_LoadSettingName\n"
                               "  1902 Button enabled \"Delete\" BTN_D019_DeleteSetting\n"));
    EXPECT_THAT(out, HasSubstr("message \"Confirm Delete\": Do you want to delete \"Ab\"?\n -> cancel\n"
                               "  1903 Static enabled \"Saved Settings\"\n"
                               "  1901 ComboBox enabled \"Ab\" CMB_D019_LoadSettingName\n"
                               "  1902 Button enabled \"Delete\" BTN_D019_DeleteSetting\n"));
    // After a delete the list shows the favorite left, and the next delete
    // is of that one; the last delete leaves nothing to show or delete.
    EXPECT_THAT(out, HasSubstr("Do you want to delete \"Ab\"?\n -> ok\n  1903 Static enabled \"Saved Settings\"\n"
                               "  1901 ComboBox enabled \"Cd\" CMB_D019_LoadSettingName\n"
                               "  1902 Button enabled \"Delete\" BTN_D019_DeleteSetting\n"));
    EXPECT_THAT(out, HasSubstr("Do you want to delete \"Cd\"?\n -> ok\n  1903 Static enabled \"Saved Settings\"\n"
                               "  1901 ComboBox enabled \"\" CMB_D019_LoadSettingName\n"
                               "  1902 Button disabled \"Delete\" BTN_D019_DeleteSetting\n"));
    const std::string list = List();
    EXPECT_THAT(list, Not(HasSubstr("\"Ab\"")));
    EXPECT_THAT(list, Not(HasSubstr("\"Cd\"")));
}

TEST_F(SheetSaveSettingsTest, LoadingBringsTheFavoritesSettingsBack)
{
    const std::string saved = io_ + "/saved.dm";
    Output({"set", kSamplePrinter, "TonerSave", "On", "--devmode", saved});
    Output({"favorite", kSamplePrinter, "save", "Office", "--devmode", saved});
    SetTonerSave("Off");
    // The Quality page reads the setting before the favorite is loaded.
    const std::string out = SheetOutput("page Quality\n" + std::string(kOpenLoad) +
                                        "select CMB_D019_LoadSettingName Office\nok\npage Quality\nlist\nok\n");
    EXPECT_THAT(out, HasSubstr("closed \"Load Settings\" IDOK\n"));
    EXPECT_THAT(out, HasSubstr("  1137 Button enabled,checked \"Toner Save\" CHK_T006_TonerSave\n"));
    EXPECT_THAT(Output({"options", kSamplePrinter, "TonerSave", "--devmode", Devmode()}),
                HasSubstr(": On  [")) << "kept on OK";
}

TEST_F(SheetSaveSettingsTest, ALockedSettingOfAFavoriteIsResetWithMessage112)
{
    // A favorite made elsewhere with another staple than the locked one.
    MakeUnstapledFavorite({});
    // The job starts from the printer's defaults with the tray the finishing
    // rule gives the locked staple; the favorite's own tray then follows the
    // locked staple back to it, and the load tells that move as the
    // favorites' list tells it, after the lock's message.
    ASSERT_EQ(Run({"devmode", kCustomPrinter, "default", Devmode()}).exitCode, 0);
    ASSERT_EQ(Run({"set", kCustomPrinter, "OutputBin", "FinisherTray", "--devmode", Devmode()}).exitCode, 0);
    const std::string moved = "message \"Settings Changed\": The following settings were changed to match your "
                              "selection:\nOutput Tray: Finisher Tray\n -> ok\n";
    const struct {
        const char* favorite;
        bool reset;
    } cases[] = {{"Unstapled", true}, {"Plain", false}};
    for (const auto& c : cases) {
        const ProcessResult r =
            Sheet(kCustomPrinter, std::string(kOpenLoad) + "select CMB_D019_LoadSettingName " + c.favorite + "\n" +
                                      (c.reset ? "answer ok\n" : "") + "answer ok\nok\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(::testing::Value(r.out, HasSubstr("message \"Settings Not Applied\": ")), c.reset)
            << c.favorite << "\n" << r.out;
        const std::size_t told = r.out.find(moved);
        EXPECT_NE(told, std::string::npos) << c.favorite << "\n" << r.out;
        EXPECT_EQ(r.out.find("message \"Settings Changed\": ", told + 1), std::string::npos) << c.favorite;
        EXPECT_THAT(r.out, HasSubstr("closed \"Load Settings\" IDOK\n"));
        EXPECT_THAT(Output({"options", kCustomPrinter, "StapleInMenu", "--devmode", Devmode()}),
                    HasSubstr(": Staple2  ["))
            << c.favorite;
    }
}

TEST_F(SheetSaveSettingsTest, TheFavoriteSaveDialogKeepsAnOrderedFavoriteWithItsComment)
{
    SetTonerSave("On");
    std::string out = SheetOutput(std::string(kOpenFavoriteSave) +
                                  "type CMB_D058_SaveSettingName Mine\ntype EDT_D058_FavoriteCommentSave Hello\nok\n" +
                                  "click BTN_T003_SaveFavorite\nlist\ncancel\nok\n");
    EXPECT_THAT(out, HasSubstr("closed \"Save Favorite\" IDOK\n"));
    // Saved, it is the tab's favorite: the dialog opens on its name and
    // comment.
    EXPECT_THAT(out, HasSubstr("  1581 ComboBox enabled \"Mine\" CMB_D058_SaveSettingName\n"));
    EXPECT_THAT(out, HasSubstr("  1582 Edit enabled \"Hello\" EDT_D058_FavoriteCommentSave\n"));
    EXPECT_THAT(List(), HasSubstr("4 \"Mine\" user comment \"Hello\""));
    EXPECT_THAT(Favorite("Mine"), HasSubstr("  TonerSave=On\n"));
}

TEST_F(SheetSaveSettingsTest, TheFavoriteSaveDialogRefusesPresetNamesAndANewNameOnAFullList)
{
    const struct {
        const char* name;
        bool fillTheList;
        const char* message;
    } cases[] = {
        {"Standard", false, "message \"Favorite\": Favorite \"Standard\" cannot be used."},
        {"Eleventh", true, "message \"Limit Reached\": No more than 10 entries can be kept for "},
    };
    for (const auto& c : cases) {
        // "SelectFavoriteName" allows ten user favorites.
        if (c.fillTheList)
            for (int i = 1; i <= 10; ++i)
                Output({"favorites", kSamplePrinter, "save", "F" + std::to_string(i), "--comment", "c"});
        // The refused OK ends the dialog as Cancel; the sheet's cancel follows.
        const std::string out = SheetOutput(std::string(kOpenFavoriteSave) + "type CMB_D058_SaveSettingName " +
                                            c.name + "\nanswer ok\nok\ncancel\n");
        EXPECT_THAT(out, HasSubstr(c.message)) << c.name;
        EXPECT_THAT(List(), Not(HasSubstr(std::string("\"") + c.name + "\" user"))) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(SheetSaveSettingsTest, TheTwoSidedChoiceOfTheOpenSheetIsWhatEverySaveRecords)
{
    // The job starts one-sided; two-sided is chosen in the same sheet that
    // saves, before the public devmode has been brought up to date.
    SheetOutput("page Basic\nclick RB_T001_Simplex\nok\n");
    const std::string out = SheetOutput(
        "page Basic\nclick RB_T001_DuplexShort\n" + std::string(kOpenSave) +
        "type CMB_D018_SaveSettingName ByName\nclick BTN_D018_SaveSetting\nclick BTN_T003_SaveFavorite\n"
        "type CMB_D058_SaveSettingName Ordered\nok\nok\n");
    EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDOK\n"));
    EXPECT_THAT(out, HasSubstr("closed \"Save Favorite\" IDOK\n"));
    for (const char* name : {"ByName", "Ordered"})
        EXPECT_THAT(Favorite(name), HasSubstr("  Duplex=DuplexShortEdge\n")) << name;
}

TEST_F(SheetSaveSettingsTest, AltDOnAnInvalidNameShowsMessage24AndKeepsTheDialog)
{
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"\"   \"", true}, {"Fine", false}};
    for (const auto& c : cases) {
        const std::string script = std::string(kOpenSave) + "type CMB_D018_SaveSettingName " + c.typed +
                                   "\n" + (c.refused ? "answer ok\n" : "") +
                                   "key CMB_D018_SaveSettingName alt+d\nlist\ncancel\ncancel\n";
        const std::string out = SheetOutput(script);
        EXPECT_EQ(::testing::Value(out, HasSubstr("message \"Text Too Long\": Setting Name must be")), c.refused)
            << c.typed << "\n" << out;
        // The dialog is still there to take the next step.
        EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDCANCEL\n"));
    }
}

TEST_F(SheetSaveSettingsTest, AReadOnlySheetSavesNoFavorite)
{
    SetTonerSave("On");
    SheetOutput(std::string(kOpenFavoriteSave) + "type CMB_D058_SaveSettingName Mine\nok\nok\n");
    SetTonerSave("Off");
    const ProcessResult r = SamplePrinterHostTest::Sheet(std::string(kOpenFavoriteSave) + "list\nok\nok\n",
                                                         {.devmode = Devmode(), .extra = {"--read-only"}});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The dialog opens on the tab's favorite, changes nothing and closes.
    EXPECT_THAT(r.out, HasSubstr("  1581 ComboBox disabled \"Mine\" CMB_D058_SaveSettingName\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Save Favorite\" IDOK\n"));
    EXPECT_THAT(Favorite("Mine"), HasSubstr("  TonerSave=On\n"));
}

}  // namespace

namespace {

TEST_F(SheetSaveSettingsTest, TheTabsFavoritesListFollowsTheStoreAndAppliesTheChosenOne)
{
    SetTonerSave("On");
    Output({"favorites", kSamplePrinter, "save", "Mine", "--comment", "Toner kept low", "--devmode", Devmode()});
    SetTonerSave("Off");
    const std::string out = SheetOutput("page Paper Output\nselect CMB_T003_SelectFavoriteName Mine\nlist\n"
                                        "tip CMB_T003_SelectFavoriteName\nok\n");
    // Without a chosen favorite the list opens on the first preset.
    EXPECT_THAT(out, HasSubstr("  1045 ComboBox enabled \"Standard\" CMB_T003_SelectFavoriteName\n"));
    EXPECT_THAT(out, HasSubstr("  1045 ComboBox enabled \"Mine\" CMB_T003_SelectFavoriteName\n"));
    EXPECT_THAT(out, HasSubstr("tip CMB_T003_SelectFavoriteName: Toner kept low\n"));
    EXPECT_THAT(Output({"options", kSamplePrinter, "TonerSave", "--devmode", Devmode()}), HasSubstr(": On  ["));
}

TEST_F(SheetSaveSettingsTest, ChoosingOnTheTabAFavoriteWithALockedValueAppliesTheRestWithMessage112)
{
    // A favorite made elsewhere with another staple than the locked one and
    // the toner saved.
    MakeUnstapledFavorite("TonerSave");
    const struct {
        const char* favorite;
        bool refused;
    } cases[] = {{"Unstapled", true}, {"Plain", false}};
    for (const auto& c : cases) {
        std::remove(Devmode().c_str());
        const ProcessResult r = Sheet(kCustomPrinter, std::string("page Paper Output\nanswer ok\n"
                                                                  "select CMB_T003_SelectFavoriteName ") +
                                                          c.favorite + "\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(::testing::Value(r.out, HasSubstr("message \"Settings Not Applied\": ")), c.refused)
            << c.favorite << "\n" << r.out;
        // The locked staple stays; the favorite's other settings are taken.
        EXPECT_THAT(Output({"options", kCustomPrinter, "StapleInMenu", "--devmode", Devmode()}),
                    HasSubstr(": Staple2  ["))
            << c.favorite;
        EXPECT_THAT(Output({"options", kCustomPrinter, "TonerSave", "--devmode", Devmode()}), HasSubstr(": On  ["))
            << c.favorite;
    }
}

}  // namespace
