// One favorite on every road: saved on the Paper Output tab, in the "Save
// Settings..." dialog, by `favorites save`, by `favorite save` or by an
// import, it holds the same values; loaded by choosing it on the tab, in the
// "Load Settings..." dialog, by `favorite load` or through its export file,
// it gives the settings it was saved from, and the job prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "job_effects.h"
#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// The settings a person chose before saving, each with what the job of
// those settings carries for it: paper, tray, colour, resolution, copies,
// staple, output bin and pages per sheet, and the core driver's own page
// order.
constexpr struct {
    const char* feature;
    const char* option;
    const char* printed;
} kChosenSettings[] = {
    {"PaperSize", "A5", "*PageSize A5"},
    {"InputBin", "Tray2", "*InputSlot Tray2"},
    {"OutputColor", "Color", "*ColorModel CMYK"},
    {"Resolution", "1200dpi", "*Resolution 1200dpi"},
    {"Copies", "3", "/NumCopies 3"},
    {"StapleInMenu", "Staple1", "*StapleLocation Single"},
    {"OutputBin", "FinisherTray", "*OutputBin Finisher"},
    {"MultipleUp", "2Up", "@NLPP=N2\""},
    {"%PageOrder", "BackToFront", "%%Page: 3 1\r\n"},
};

// What the job of the loaded favorite does, by the setting chosen, beyond
// carrying it: drawn by Ghostscript, or for what the device does alone, the
// request in the job. The note's three pages two to a sheet are two
// sheets, three copies of them six.
const hosttest::EffectRow kChosenEffects[] = {
    {"PaperSize", hosttest::PaperOf(420, 595)},
    {"OutputColor", hosttest::ColourInk()},
    {"Copies", hosttest::SheetsDrawn(6)},
    {"MultipleUp", hosttest::SheetsDrawn(6)},
    // Two pages a sheet, above each other on the A5 sheet, back to front:
    // the third and second page, then the first alone, each sheet three
    // times; against the letter's pages one a sheet at the defaults.
    {"MultipleUp: the pages' places", hosttest::PagesPlaced(1, 2, {3, 2, 3, 2, 3, 2, 1, 0, 1, 0, 1, 0})},
    {"%PageOrder: the pages' order", hosttest::PagesPlaced(1, 2, {3, 2, 3, 2, 3, 2, 1, 0, 1, 0, 1, 0})},
    {"StapleInMenu", hosttest::Request("%%BeginFeature: *StapleLocation Single\r\n")},
    {"OutputBin", hosttest::Request("%%BeginFeature: *OutputBin Finisher\r\n")},
    {"InputBin", hosttest::Request("%%BeginFeature: *InputSlot Tray2\r\n")},
    {"Resolution", hosttest::Request("%%BeginFeature: *Resolution 1200dpi\r\n")},
};

// Settings whose job is not yet what was chosen, each with the fault. A row
// here whose job does what was chosen fails, so that the row is taken off.
const std::vector<std::pair<const char*, const char*>> kChosenEffectFaults = {};

class FavoriteRoadsTest : public hosttest::SamplePrinterHostTest {
protected:
    // Runs the document sheet over the devmode with the script, or over the
    // printing preferences for "".
    std::string Sheet(const std::string& devmode, const std::string& script)
    {
        const ProcessResult r = SamplePrinterHostTest::Sheet(script, {.devmode = devmode});
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        return r.out;
    }

    // Every feature's line of `options` for the devmode, without the
    // heading (it names the file), without the mark the preferences
    // sheet's OK sets on every devmode it keeps, and without the display
    // unit, which is the user's own and not a setting a favorite carries
    // (a fresh devmode shows the printer's stored unit, one a favorite
    // loaded into shows the user's default unit).
    // The core driver's features follow, as `core-options` lists them.
    // With `kept`, the commands go from the kept machine it names to the
    // ones they leave (KeptOutput).
    std::string Settings(const std::string& devmode, std::string* kept = nullptr)
    {
        std::istringstream lines(OutputOn(OnDevmode({"options", kSamplePrinter}, devmode), kept));
        std::string line, settings;
        std::getline(lines, line);
        while (std::getline(lines, line))
            if (!line.starts_with("  PrinterPreference ") && !line.starts_with("  Units "))
                settings += line + "\n";
        std::istringstream core(OutputOn(OnDevmode({"core-options", kSamplePrinter}, devmode), kept));
        while (std::getline(core, line) && line != "Core driver features:") {
        }
        while (std::getline(core, line) && line.starts_with("  ")) settings += "core" + line + "\n";
        return settings;
    }

    // Makes the devmode (or the preferences, "") at the chosen settings and
    // gives its Settings, checked to hold each chosen option; with `kept`
    // as Settings.
    std::string Choose(const std::string& devmode, std::string* kept = nullptr)
    {
        for (const auto& [feature, option, printed] : kChosenSettings)
            OutputOn(OnDevmode({"set", kSamplePrinter, feature, option}, devmode), kept);
        const std::string settings = Settings(devmode, kept);
        for (const auto& [feature, option, printed] : kChosenSettings) {
            const std::size_t at = settings.find("  " + std::string(feature) + " \"");
            const std::string line = at == std::string::npos ? "" : settings.substr(at, settings.find('\n', at) - at);
            EXPECT_TRUE(line.find(std::string(": ") + option + " ") != std::string::npos ||
                        line.ends_with(std::string(": ") + option))
                << feature << " " << option << ": " << line;
        }
        return settings;
    }

    // The output of a command that must succeed, from the kept machine
    // `kept` names when there is one (KeptOutput).
    std::string OutputOn(const std::vector<std::string>& args, std::string* kept)
    {
        return kept != nullptr ? KeptOutput(args, *kept) : Output(args);
    }

    // The values `favorites show` gives, without the name line.
    std::string Values(const std::string& favorite)
    {
        const std::string shown = Output({"favorites", kSamplePrinter, "show", favorite});
        return shown.substr(shown.find('\n') + 1);
    }
};

// The lines of `after` that differ from those of `before` at the same place,
// each after the line it replaced ("-" before, "+" after).
std::string ChangedLines(const std::string& before, const std::string& after)
{
    std::istringstream was(before), is(after);
    std::string old, now, changed;
    for (;;) {
        const bool more = static_cast<bool>(std::getline(was, old)), still = static_cast<bool>(std::getline(is, now));
        if (!more && !still) return changed;
        if (!more) old = "(none)";
        if (!still) now = "(none)";
        if (old != now) changed += "- " + old + "\n+ " + now + "\n";
    }
}

// The roads a favorite is saved on.
enum class SaveRoad { Tab, SaveSettings, FavoritesSave, FavoriteSave, Import };
struct SaveRoadCase {
    const char* name;
    SaveRoad road;
};
constexpr SaveRoadCase kSaveRoads[] = {
    {"Tab", SaveRoad::Tab},
    {"SaveSettings", SaveRoad::SaveSettings},
    {"FavoritesSave", SaveRoad::FavoritesSave},
    {"FavoriteSave", SaveRoad::FavoriteSave},
    {"Import", SaveRoad::Import},
};

// The roads a favorite is loaded on, each into the printing preferences at
// the defaults.
enum class LoadRoad { Tab, LoadSettings, FavoriteLoad, ExportAndImport };
constexpr std::pair<const char*, LoadRoad> kLoadRoads[] = {
    {"tab", LoadRoad::Tab},
    {"load settings", LoadRoad::LoadSettings},
    {"favorite load", LoadRoad::FavoriteLoad},
    {"export and import", LoadRoad::ExportAndImport},
};

class FavoriteSaveRoadTest : public FavoriteRoadsTest, public ::testing::WithParamInterface<SaveRoadCase> {
protected:
    // Saves the chosen devmode's settings (the preferences', "") as
    // `favorite` on the road.
    void SaveOn(SaveRoad road, const std::string& chosen, const std::string& favorite)
    {
        switch (road) {
        case SaveRoad::Tab: {
            const std::string out = Sheet(chosen, "page Paper Output\nclick BTN_T003_SaveFavorite\n"
                                                  "type CMB_D058_SaveSettingName " + favorite + "\nok\ncancel\n");
            EXPECT_NE(out.find("closed \"Save Favorite\" IDOK\n"), std::string::npos) << out;
            break;
        }
        case SaveRoad::SaveSettings: {
            const std::string out = Sheet(chosen, "page Paper Output\nclick BTN_T003_SaveSetting\n"
                                                  "type CMB_D018_SaveSettingName " + favorite +
                                                      "\nclick BTN_D018_SaveSetting\ncancel\n");
            EXPECT_NE(out.find("closed \"Save Settings\" IDOK\n"), std::string::npos) << out;
            break;
        }
        case SaveRoad::FavoritesSave:
            Output(OnDevmode({"favorites", kSamplePrinter, "save", favorite}, chosen));
            break;
        case SaveRoad::FavoriteSave:
            Output(OnDevmode({"favorite", kSamplePrinter, "save", favorite}, chosen));
            break;
        case SaveRoad::Import:
            Output(OnDevmode({"favorites", kSamplePrinter, "save", favorite + " source"}, chosen));
            Output({"favorites", kSamplePrinter, "export", favorite + " source", "C:\\saved.kvj"});
            Output({"favorites", kSamplePrinter, "import", "C:\\saved.kvj", "--as", favorite});
            break;
        }
    }

    // Loads `favorite` into the devmode (the preferences, "") on the road.
    void LoadOn(LoadRoad road, const std::string& favorite, const std::string& devmode)
    {
        switch (road) {
        case LoadRoad::Tab: {
            const std::string out =
                Sheet(devmode, "page Paper Output\nselect CMB_T003_SelectFavoriteName " + favorite + "\nok\n");
            EXPECT_EQ(out.find("message \""), std::string::npos) << out;
            break;
        }
        case LoadRoad::LoadSettings: {
            const std::string out = Sheet(devmode, "page Paper Output\nclick BTN_T003_LoadSetting\n"
                                                   "select CMB_D019_LoadSettingName " + favorite + "\nok\nok\n");
            EXPECT_NE(out.find("closed \"Load Settings\" IDOK\n"), std::string::npos) << out;
            EXPECT_EQ(out.find("message \""), std::string::npos) << out;
            break;
        }
        case LoadRoad::FavoriteLoad:
            EXPECT_EQ(Output(OnDevmode({"favorite", kSamplePrinter, "load", favorite}, devmode)),
                      "loaded the favorite \"" + favorite + "\"" + (devmode.empty() ? "" : " into \"" + devmode + "\"") + "\n");
            break;
        case LoadRoad::ExportAndImport:
            Output({"favorites", kSamplePrinter, "export", favorite, "C:\\road.kvj"});
            Output({"favorites", kSamplePrinter, "import", "C:\\road.kvj", "--as", favorite + " again"});
            Output(OnDevmode({"favorite", kSamplePrinter, "load", favorite + " again"}, devmode));
            break;
        }
    }
};

// As a person keeps settings for later: the settings chosen in the printing
// preferences (the user's default devmode), saved there on the road, and
// each load road taken on the preferences set back to the defaults.
TEST_P(FavoriteSaveRoadTest, TheFavoriteLoadsOnEveryRoadAsTheSettingsItWasSavedFromAndTheJobPrintsThem)
{
    const std::string preferences;
    // A favorite of the defaults sets the preferences back to them. The
    // defaults, their favorite and the chosen settings are the same for
    // every road: made once for the build's tests, with the machine each
    // command leaves (from the installed one).
    std::string kept;
    const std::string defaults = Settings(preferences, &kept);
    KeptOutput({"favorites", kSamplePrinter, "save", "Defaults"}, kept);
    const std::string saved = Choose(preferences, &kept);

    const SaveRoad saveRoad = GetParam().road;
    SaveOn(saveRoad, preferences, "Fav");
    // One favorite format: the road stored what `favorites save` stores.
    const std::string values = Values("Fav");
    if (saveRoad != SaveRoad::FavoritesSave) {
        Output({"favorites", kSamplePrinter, "save", "Reference"});
        EXPECT_EQ(values, Values("Reference"));
    }
    for (const auto& [feature, option, printed] : kChosenSettings)
        EXPECT_NE(values.find(std::string(feature) + "=" + option + "\n"), std::string::npos)
            << feature << " in\n" << values;
    // The core's pages per sheet follow the plug-in's N-up, and the favorite
    // keeps them as the core holds them.
    EXPECT_NE(values.find("%PagePerSheet=2\n"), std::string::npos) << values;

    // The preferences at the defaults again, with the favorites saved: the
    // machine each load road starts from.
    Output({"favorite", kSamplePrinter, "load", "Defaults"});
    EXPECT_EQ(ChangedLines(defaults, Settings(preferences)), "") << "the preferences are at the defaults again";
    KeepMachineAs("loading");
    // The job of the defaults, which the job of the favorite's pages, order
    // and places are compared with.
    WriteHostFile(File("note.ps"), hosttest::kNoteWithinA5);
    Output({"print", kSamplePrinter, File("note.ps"), File("defaults.prn")});
    const std::string defaultsJob = ReadHostFile(File("defaults.prn"));
    std::string printed;
    for (const auto& [name, road] : kLoadRoads) {
        SCOPED_TRACE(std::string("loaded by ") + name);
        PutMachineBackAs("loading");
        LoadOn(road, "Fav", preferences);
        EXPECT_EQ(ChangedLines(saved, Settings(preferences)), "");
        if (road == LoadRoad::LoadSettings) {
            const std::string job = File("job.prn");
            Output({"print", kSamplePrinter, File("note.ps"), job});
            printed = ReadHostFile(job);
        }
    }
    for (const auto& [feature, option, setting] : kChosenSettings)
        EXPECT_NE(printed.find(setting), std::string::npos) << feature << ": " << setting;
    // The job does what was chosen, from one drawing of it.
    hosttest::JobDrawings drawings(File("drawn"));
    std::vector<std::string> lost;
    std::string said;
    // Rows that expect the same of the job (two settings of one effect) are
    // compared with it once, and each judged.
    std::vector<std::pair<const hosttest::ExpectedEffect*, std::string>> compared;
    for (const hosttest::EffectRow& row : kChosenEffects) {
        const auto fault = std::find_if(kChosenEffectFaults.begin(), kChosenEffectFaults.end(),
                                        [&](const auto& f) { return std::string(f.first) == row.key; });
        auto same = std::find_if(compared.begin(), compared.end(), [&](const auto& c) { return *c.first == row.effect; });
        if (same == compared.end())
            same = compared.insert(compared.end(),
                                   {&row.effect, hosttest::UnmetEffectOf(row.effect, printed, defaultsJob, drawings)});
        hosttest::JudgeEffect(row.key, same->second, fault == kChosenEffectFaults.end() ? nullptr : fault->second,
                              lost, said);
    }
    std::cout << said;
    EXPECT_TRUE(lost.empty()) << ::testing::PrintToString(lost);
}

INSTANTIATE_TEST_SUITE_P(SavedOn, FavoriteSaveRoadTest, ::testing::ValuesIn(kSaveRoads),
                         [](const ::testing::TestParamInfo<SaveRoadCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Each road loads the favorite into the printing preferences, from the
// machine as it was before the first load.
TEST_F(FavoriteRoadsTest, AFavoriteFindsItsLocalFormByNameAndReportsOneThatIsGone)
{
    // L1 is the second local form when the favorite is saved, the first
    // once A0 goes, and M1 then takes its old place. The preferences go
    // back to Letter after the save.
    Output({"forms", kSamplePrinter, "add", "A0", "120", "170", "local"});
    Output({"forms", kSamplePrinter, "add", "L1", "100", "150", "local"});
    Output({"set", kSamplePrinter, "PaperSize", "KVL_2"});
    Output({"favorites", kSamplePrinter, "save", "FormFav"});
    Output({"set", kSamplePrinter, "PaperSize", "Letter"});
    Output({"forms", kSamplePrinter, "delete", "A0"});
    Output({"forms", kSamplePrinter, "add", "M1", "200", "250", "local"});
    KeepMachineAs("forms");

    const std::string preferences;
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"favorite load", [&] { Output({"favorite", kSamplePrinter, "load", "FormFav"}); }},
        {"tab",
         [&] { Sheet(preferences, "page Paper Output\nanswer ok\nselect CMB_T003_SelectFavoriteName FormFav\nok\n"); }},
        {"load settings",
         [&] {
             Sheet(preferences, "page Paper Output\nclick BTN_T003_LoadSetting\nselect CMB_D019_LoadSettingName "
                                "FormFav\nok\nok\n");
         }},
    };
    for (const auto& [road, load] : roads) {
        SCOPED_TRACE(road);
        PutMachineBackAs("forms");
        load();
        EXPECT_NE(Output({"options", kSamplePrinter, "PaperSize"}).find("(list): KVL_1 "), std::string::npos);
        const std::string core = Output({"core-options", kSamplePrinter});
        EXPECT_NE(core.find("  PaperWidth: 1000\n  "), std::string::npos) << core;
    }

    PutMachineBackAs("forms");
    Output({"forms", kSamplePrinter, "delete", "L1"});
    KeepMachineAs("gone");
    EXPECT_EQ(Output({"favorite", kSamplePrinter, "load", "FormFav"}),
              "loaded the favorite \"FormFav\"; its form \"L1\" no longer exists: the paper was kept\n");
    EXPECT_NE(Output({"options", kSamplePrinter, "PaperSize"}).find("(list): Letter "), std::string::npos);
    // The sheet's roads say the same: the form is gone, nothing was locked.
    const std::string goneMessage =
        "message \"Form Not Found\": The form \"L1\" of this favorite no longer exists: the paper was kept.";
    PutMachineBackAs("gone");
    const std::string goneOnTab = Sheet(
        preferences, "page Paper Output\nanswer ok\nanswer ok\nselect CMB_T003_SelectFavoriteName FormFav\nok\n");
    PutMachineBackAs("gone");
    const std::string goneOnLoad = Sheet(preferences, "page Paper Output\nclick BTN_T003_LoadSetting\n"
                                                      "select CMB_D019_LoadSettingName FormFav\nanswer ok\nok\nok\n");
    for (const std::string& out : {goneOnTab, goneOnLoad}) {
        EXPECT_NE(out.find(goneMessage), std::string::npos) << out;
        EXPECT_EQ(out.find("message \"Settings Not Applied\""), std::string::npos) << out;
    }

    // The paper kept is the one that prints, also where it was the form
    // itself: the form's size, which the preferences keep as a size of the
    // user's own once it is gone, stays whole.
    PutMachineBackAs("forms");
    Output({"set", kSamplePrinter, "PaperSize", "KVL_1"});
    Output({"forms", kSamplePrinter, "delete", "L1"});
    EXPECT_EQ(Output({"favorite", kSamplePrinter, "load", "FormFav"}),
              "loaded the favorite \"FormFav\"; its form \"L1\" no longer exists: the paper was kept\n");
    const std::string job = File("gone-form.ps");
    Output({"print", kSamplePrinter, std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", job});
    const std::string text = testsupport::ReadHostFile(job);
    const hosttest::DrawnJob drawn = hosttest::DrawJob(text, File("gone-form"));
    EXPECT_EQ(hosttest::UnmetEffect(hosttest::PaperOf(283, 425), text, drawn, drawn), "");
}

// A favorite saved where the printer took 8 pages a sheet (a PCL printer)
// holds a value the constraints refuse once the printer speaks PostScript:
// every road that loads it into the preferences (at one page a sheet and no
// toner saving then) leaves that value, says so and applies the rest.
TEST_F(FavoriteRoadsTest, AValueTheConstraintsNowRefuseIsNotAppliedOnAnyRoad)
{
    Output({"set", kSamplePrinter, "PDLKind", "PCL"});
    Output({"set", kSamplePrinter, "MultipleUp", "8Up"});
    Output({"set", kSamplePrinter, "TonerSave", "On"});
    Output({"favorites", kSamplePrinter, "save", "Eight"});
    Output({"set", kSamplePrinter, "MultipleUp", "None"});
    Output({"set", kSamplePrinter, "TonerSave", "Off"});
    Output({"set", kSamplePrinter, "PDLKind", "PS"});
    KeepMachineAs("eight");

    const std::string preferences;
    const std::vector<std::pair<const char*, std::function<std::string()>>> roads = {
        {"favorite load", [&] { return Output({"favorite", kSamplePrinter, "load", "Eight"}); }},
        {"tab",
         [&] {
             return Sheet(preferences,
                          "page Paper Output\nanswer ok\nanswer ok\nselect CMB_T003_SelectFavoriteName Eight\nok\n");
         }},
        {"load settings",
         [&] {
             return Sheet(preferences, "page Paper Output\nclick BTN_T003_LoadSetting\n"
                                       "select CMB_D019_LoadSettingName Eight\nanswer ok\nok\nok\n");
         }},
    };
    for (const auto& [road, load] : roads) {
        SCOPED_TRACE(road);
        PutMachineBackAs("eight");
        const std::string out = load();
        if (std::string(road) == "favorite load")
            EXPECT_EQ(out, "loaded the favorite \"Eight\"; not applied, as the settings lock or refuse them: "
                           "MultipleUp=8Up\n");
        else
            EXPECT_NE(out.find("message \"Settings Not Applied\": "), std::string::npos) << out;
        EXPECT_NE(Output({"options", kSamplePrinter, "MultipleUp"}).find("(list): None "), std::string::npos);
        EXPECT_NE(Output({"options", kSamplePrinter, "TonerSave"}).find("(list): On "), std::string::npos);
    }
}

}  // namespace
