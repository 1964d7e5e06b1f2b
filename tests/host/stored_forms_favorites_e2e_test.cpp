// What is stored stays what the user stored, on the roads a user takes:
// a full form table refuses a new form from the custom form dialog and every
// stored form keeps its key; a size box left with an entry beyond its
// range shows the stored size again; the PostScript save
// and load dialogs never list, load or delete a preset; a passcode never
// reaches a favorite; a favorite file the reader refuses adds nothing; the
// eleventh favorite is refused on import too; an export to a relative name
// lands in the current folder; favorite names with control characters are
// refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "favoriteregistry.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/convert.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace {

namespace fs = std::filesystem;
using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kFormsDialog = "page Paper Output\nclick BTN_T003_CustomSize\nclick RB_D052_Millimeter\n";
constexpr const char* kSaveSettingsDialog = "page Paper Output\nclick BTN_T003_SaveSetting\n";
constexpr const char* kLoadSettingsDialog = "page Paper Output\nclick BTN_T003_LoadSetting\n";
constexpr const char* kEditFavoritesDialog = "page Paper Output\nclick BTN_T003_EditSetting\n";

class StoredFormsFavoritesTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script)
    {
        return SamplePrinterHostTest::Sheet(script, {.devmode = Devmode()});
    }
    std::string SheetOutput(const std::string& script)
    {
        const ProcessResult r = Sheet(script);
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        return r.out;
    }
    std::string Devmode() const { return io_ + "/job.dm"; }
    std::string List() { return Output({"favorites", kSamplePrinter, "list"}); }
    std::string DriveC(const std::string& name) const { return Root() + "/drive_c/" + name; }

    // The key of a favorite in the store, as the plug-in finds it.
    std::u16string FavoriteKey(const std::u16string& name)
    {
        win::ScopedPrinter printer;
        std::u16string printerName = Kvpf::Utf8ToWide(kSamplePrinter);
        EXPECT_TRUE(OpenPrinterW(printerName.data(), printer.out(), nullptr));
        return Kvpf::CFavoriteRegInfo::GetFavoriteKeyPath(printer.get()) + u"\\" + Kvpf::EscapeToHex4(name);
    }
    // The value names the store keeps for a favorite.
    std::vector<std::u16string> StoredValueNames(const std::u16string& name)
    {
        std::vector<std::u16string> names;
        Kvpf::CCurrentUserRegAccess(FavoriteKey(name)).EnumValueNames(names);
        return names;
    }

    // The sample's export of a saved favorite, as text.
    std::string ExportedFavorite(const std::string& name)
    {
        Output({"favorites", kSamplePrinter, "save", name, "--comment", "c"});
        Output({"favorites", kSamplePrinter, "export", name, "C:\\" + name + ".kvj"});
        return ReadHostFile(DriveC(name + ".kvj"));
    }
};

// --- Custom forms

TEST_F(StoredFormsFavoritesTest, AFormSavedPastAFullLocalTableIsRefusedAndEveryKeyStays)
{
    // The sample keeps at most 2 local forms.
    Output({"forms", kSamplePrinter, "add", "L1", "100", "150", "local"});
    Output({"forms", kSamplePrinter, "add", "L2", "110", "160", "local"});
    const std::string before = Output({"forms", kSamplePrinter});
    const std::string out =
        SheetOutput(std::string(kFormsDialog) +
                    "select LST_D052_CustomFormListView #0\ntype EDT_D052_CustomFormName A0\n"
                    "answer ok\nclick BTN_D052_SaveCustomForm\nlist\ncancel\ncancel\n");
    EXPECT_THAT(out, HasSubstr("message \"Custom Forms\": No more than 2 custom forms can be saved."));
    const std::string after = Output({"forms", kSamplePrinter});
    EXPECT_EQ(after, before);
    EXPECT_THAT(after, HasSubstr("KVL_1  \"L1\"  100 x 150 mm"));
    EXPECT_THAT(after, HasSubstr("KVL_2  \"L2\"  110 x 160 mm"));
    EXPECT_THAT(after, Not(HasSubstr("\"A0\"")));
}

TEST_F(StoredFormsFavoritesTest, ASizeBeyondTheRangeLeftByTheFocusBringsBackTheStoredSize)
{
    const std::string out =
        SheetOutput(std::string(kFormsDialog) +
                    "type SPN_D052_CustomFormWidth 9999\nanswer ok\ntype EDT_D052_CustomFormName Wide\n"
                    "list\ncancel\ncancel\n");
    const std::size_t message = out.find("message \"Value Out of Range\": ");
    ASSERT_NE(message, std::string::npos) << out;
    EXPECT_THAT(out.substr(message), HasSubstr("  1522 Edit enabled \"210.0\" SPN_D052_CustomFormWidth\n")) << out;
    EXPECT_THAT(Output({"forms", kSamplePrinter}), HasSubstr("Common forms (0):\nLocal forms (0):")) << "nothing saved";
}

// Alt+D on a box whose entry does not validate keeps the focus there with
// the box's message, instead of acting on the dialog.
struct KeepFocusCase {
    const char* name;
    const char* script;
    const char* shown;
};

const KeepFocusCase kKeepFocusCases[] = {
    {"FavoriteName",
     "page Paper Output\nclick BTN_T003_EditSetting\nselect LST_D048_FavoriteList Mine\n"
     "type EDT_D048_FavoriteNameEdit \"   \"\nanswer ok\nkey EDT_D048_FavoriteNameEdit alt+d\nlist\ncancel\ncancel\n",
     "\"Mine\" EDT_D048_FavoriteNameEdit\n"},
    {"FormWidth",
     "page Paper Output\nclick BTN_T003_CustomSize\nclick RB_D052_Millimeter\n"
     "type SPN_D052_CustomFormWidth 12x\nanswer ok\nkey SPN_D052_CustomFormWidth alt+d\nlist\ncancel\ncancel\n",
     "\"210.0\" SPN_D052_CustomFormWidth\n"},
};

class KeepFocusTest : public StoredFormsFavoritesTest, public ::testing::WithParamInterface<KeepFocusCase> {};

TEST_P(KeepFocusTest, AltDOnARefusedEntryShowsTheBoxsMessageAndKeepsTheDialog)
{
    Output({"favorites", kSamplePrinter, "save", "Mine", "--comment", "c"});
    const std::string out = SheetOutput(GetParam().script);
    const std::size_t key = out.find("message \"");
    ASSERT_NE(key, std::string::npos) << out;
    EXPECT_THAT(out.substr(key), HasSubstr(GetParam().shown)) << out;
    EXPECT_THAT(out, Not(HasSubstr("Confirm Delete")));
    EXPECT_THAT(out, HasSubstr("IDCANCEL\n"));
    EXPECT_THAT(List(), HasSubstr("\"Mine\" user"));
}

INSTANTIATE_TEST_SUITE_P(Boxes, KeepFocusTest, ::testing::ValuesIn(kKeepFocusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Favorites

TEST_F(StoredFormsFavoritesTest, ThePostScriptDialogsListOnlyWhatTheUserSavedAndPresetsSurvive)
{
    Output({"favorite", kSamplePrinter, "save", "Mine"});
    const std::string presets = List();
    // The load list holds the user's favorite alone: no preset ("Previous
    // Settings" would follow "Mine" in key order) and no entry for a new
    // name, which nothing could load.
    WriteHostFile(io_ + "/script.txt", std::string(kLoadSettingsDialog) + "cancel\ncancel\n");
    const ProcessResult listed =
        Run({"sheet", kSamplePrinter, "document", "--script", io_ + "/script.txt", "--geometry"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_THAT(listed.out,
                HasSubstr("    item #0 \"Mine\"\n  1902 Button enabled \"Delete\" BTN_D019_DeleteSetting @"));

    // A preset's name is not the user's to delete or to save into.
    const std::string out = SheetOutput(std::string(kSaveSettingsDialog) +
                                        "type CMB_D018_SaveSettingName Standard\nanswer ok\nclick BTN_D018_SaveSetting\n"
                                        "list\ncancel\ncancel\n");
    EXPECT_THAT(out, HasSubstr("message \"Favorite\": Favorite \"Standard\" cannot be used."));
    EXPECT_THAT(out, HasSubstr("  1802 Button disabled \"Delete\" BTN_D018_DeleteSetting\n"));
    EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDCANCEL\n"));
    EXPECT_EQ(List(), presets);
    EXPECT_EQ(StoredValueNames(u"Standard"), std::vector<std::u16string>{u"Order"});
}

TEST_F(StoredFormsFavoritesTest, APasscodeNeverReachesAFavorite)
{
    Output({"set-value", kSamplePrinter, "SecurePrintPasscode", "9876", "--devmode", Devmode()});
    const std::string out = SheetOutput(std::string(kSaveSettingsDialog) +
                                        "type CMB_D018_SaveSettingName PSfav\nclick BTN_D018_SaveSetting\nok\n");
    EXPECT_THAT(out, HasSubstr("closed \"Save Settings\" IDOK\n"));
    const std::vector<std::u16string> names = StoredValueNames(u"PSfav");
    ASSERT_FALSE(names.empty()) << "the favorite was saved";
    for (const std::u16string& name : names) {
        EXPECT_NE(name, u"SecurePrintPasscode");
        EXPECT_NE(name, u"MailboxPassword");
    }
}

struct SpoiledFileCase {
    const char* name;
    // The exported text changed into a file the reader refuses.
    std::string (*spoil)(const std::string& exported);
};

const SpoiledFileCase kSpoiledFiles[] = {
    {"EmptySection", [](const std::string& text) { return text + "[Duplex]\r\n"; }},
    {"NoName",
     [](const std::string& text) {
         const std::size_t at = text.find("Sel Name=");
         return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
     }},
};

class RefusedFavoriteFileTest : public StoredFormsFavoritesTest,
                                public ::testing::WithParamInterface<SpoiledFileCase> {};

TEST_P(RefusedFavoriteFileTest, ARefusedFileShowsItsMessageAndAddsNothing)
{
    std::string text = ExportedFavorite("Ab");
    // The exported Duplex section goes, so that only the spoiled one is read.
    const std::size_t duplex = text.find("[Duplex]");
    if (duplex != std::string::npos) text.erase(duplex, text.find("[", duplex + 1) - duplex);
    WriteHostFile(DriveC("bad.kvj"), GetParam().spoil(text));
    const std::string before = List();
    const std::string out = SheetOutput(std::string(kEditFavoritesDialog) +
                                        "click BTN_D048_FavoriteFileRead\nanswer ok\nfile C:\\bad.kvj\ncancel\n"
                                        "ok\nok\n");
    EXPECT_THAT(out, HasSubstr("message \"Import Favorites\": The file \"C:\\bad.kvj\" holds no favorites."));
    EXPECT_THAT(out, HasSubstr("closed \"Edit Favorites\" IDOK\n"));
    EXPECT_EQ(List(), before);
    const ProcessResult host = Run({"favorites", kSamplePrinter, "import", "C:\\bad.kvj", "--as", "Other"});
    EXPECT_EQ(host.exitCode, 1) << host.out;
    EXPECT_EQ(List(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFavoriteFileTest, ::testing::ValuesIn(kSpoiledFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredFormsFavoritesTest, TheEleventhFavoriteIsRefusedOnImportToo)
{
    ExportedFavorite("F0");
    for (int i = 1; i < 10; ++i)
        Output({"favorites", kSamplePrinter, "import", "C:\\F0.kvj", "--as", "F" + std::to_string(i)});
    const std::string full = List();
    const ProcessResult r = Run({"favorites", kSamplePrinter, "import", "C:\\F0.kvj", "--as", "F10"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_THAT(r.err, HasSubstr("the list of favorites is full (10 allowed); nothing was imported"));
    EXPECT_EQ(List(), full);
}

TEST_F(StoredFormsFavoritesTest, AnExportToARelativeNameIsWrittenInTheCurrentFolder)
{
    Output({"favorites", kSamplePrinter, "save", "F1", "--comment", "c"});
    const fs::path previous = fs::current_path();
    fs::current_path(io_);
    const ProcessResult r = Run({"favorites", kSamplePrinter, "export", "F1", "relout.kvj"});
    fs::current_path(previous);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string written = ReadHostFile(io_ + "/relout.kvj");
    EXPECT_THAT(written, HasSubstr("Sel Name=F1"));
    EXPECT_THAT(written, HasSubstr("[Duplex]"));
    EXPECT_FALSE(fs::exists(DriveC("Windows/relout.kvj")));
}

TEST_F(StoredFormsFavoritesTest, NamesWithControlCharactersAreRefused)
{
    Output({"favorites", kSamplePrinter, "save", "Ok", "--comment", "c"});
    Output({"favorites", kSamplePrinter, "export", "Ok", "C:\\ok.kvj"});
    const std::string before = List();
    const std::vector<std::vector<std::string>> refused = {
        {"save", "Esc\x1b[31m"},
        {"rename", "Ok", "Bell\a"},
        {"import", "C:\\ok.kvj", "--as", "Line\nBreak"},
    };
    for (const auto& args : refused) {
        std::vector<std::string> all = {"favorites", kSamplePrinter};
        all.insert(all.end(), args.begin(), args.end());
        const ProcessResult r = Run(all);
        EXPECT_EQ(r.exitCode, 1) << args.front() << ": " << r.out;
        EXPECT_THAT(r.err, HasSubstr("no control characters"));
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "printed escaped";
    }
    EXPECT_EQ(List(), before);

    // A name stored before names were checked is listed escaped.
    Kvpf::CCurrentUserRegAccess stored(FavoriteKey(u"Raw\x1b\a"));
    ASSERT_TRUE(stored.WriteString(u"Order", u"5"));
    ASSERT_TRUE(stored.WriteString(u"Comment", u""));
    const std::string list = List();
    EXPECT_THAT(list, HasSubstr("5 \"Raw\\x1B\\x07\" user"));
    EXPECT_EQ(list.find('\x1b'), std::string::npos);
}

}  // namespace
