// One favorite on every road: saved on the Paper Output tab, in the "Save
// Settings..." dialog, by `favorites save`, by `favorite save` or by an
// import, it holds the same values; loaded by choosing it on the tab, in the
// "Load Settings..." dialog, by `favorite load` or through its export file,
// it gives the settings it was saved from, and the job prints them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// The settings a person chose before saving: paper, tray, colour,
// resolution, copies, staple, output bin and pages per sheet.
constexpr std::pair<const char*, const char*> kChosenSettings[] = {
    {"PaperSize", "A5"},        {"InputBin", "Tray2"},        {"OutputColor", "Color"},
    {"Resolution", "1200dpi"},  {"Copies", "3"},              {"StapleInMenu", "Staple1"},
    {"OutputBin", "FinisherTray"}, {"MultipleUp", "2Up"},
};

class FavoriteRoadsTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string File(const std::string& name) const { return io_ + "/" + name; }

    // Runs the document sheet over the devmode with the script.
    std::string Sheet(const std::string& devmode, const std::string& script)
    {
        WriteHostFile(File("roads.txt"), script);
        const ProcessResult r =
            Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script", File("roads.txt")});
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        return r.out;
    }

    // The chosen features' lines of `options` for the devmode.
    std::string Chosen(const std::string& devmode)
    {
        const std::string options = Output({"options", kSamplePrinter, "--devmode", devmode});
        std::string lines;
        for (const auto& [feature, option] : kChosenSettings) {
            const std::size_t at = options.find("\n  " + std::string(feature) + " \"");
            lines += at == std::string::npos ? std::string(feature) + " missing\n"
                                             : options.substr(at + 1, options.find('\n', at + 1) - at);
        }
        return lines;
    }

    // The values `favorites show` gives, without the name line.
    std::string Values(const std::string& favorite)
    {
        const std::string shown = Output({"favorites", kSamplePrinter, "show", favorite});
        return shown.substr(shown.find('\n') + 1);
    }
};

TEST_F(FavoriteRoadsTest, AFavoriteSavedOnAnyRoadLoadsTheSameSettingsOnEveryOtherAndTheJobPrintsThem)
{
    const std::string chosen = File("chosen.dm");
    for (const auto& [feature, option] : kChosenSettings)
        Output({"set", kSamplePrinter, feature, option, "--devmode", chosen});
    const std::string expected = Chosen(chosen);
    for (const auto& [feature, option] : kChosenSettings)
        ASSERT_TRUE(expected.find(std::string("): ") + option + " ") != std::string::npos ||
                    expected.find(std::string("): ") + option + "\n") != std::string::npos)
            << feature << "\n" << expected;

    // Saved on each road.
    const std::string saved =
        Sheet(chosen, "page Paper Output\nclick BTN_T003_SaveFavorite\ntype CMB_D058_SaveSettingName Tab\nok\n"
                      "click BTN_T003_SaveSetting\ntype CMB_D018_SaveSettingName Named\nclick BTN_D018_SaveSetting\n"
                      "cancel\n");
    EXPECT_NE(saved.find("closed \"Save Favorite\" IDOK\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("closed \"Save Settings\" IDOK\n"), std::string::npos) << saved;
    Output({"favorites", kSamplePrinter, "save", "Listed", "--devmode", chosen});
    Output({"favorite", kSamplePrinter, "save", "Short", "--devmode", chosen});
    Output({"favorites", kSamplePrinter, "export", "Named", "C:\\named.kvj"});
    Output({"favorites", kSamplePrinter, "import", "C:\\named.kvj", "--as", "Imported"});

    // One favorite format: every road stored the same values.
    const std::string values = Values("Listed");
    for (const char* favorite : {"Tab", "Named", "Short", "Imported"})
        EXPECT_EQ(Values(favorite), values) << favorite;
    for (const char* value : {"Copies=3", "PaperSize=A5", "InputBin=Tray2", "MultipleUp=2Up"})
        EXPECT_NE(values.find(value), std::string::npos) << value << " in\n" << values;

    // Loaded on each road into a devmode at the defaults: every load road
    // twice, every save road at least once (the stored values are one).
    const struct {
        const char* favorite;
        const char* road;
    } loads[] = {
        {"Named", "tab"},           {"Short", "tab"},           {"Tab", "load settings"},
        {"Listed", "load settings"}, {"Tab", "favorite load"},  {"Imported", "favorite load"},
        {"Named", "export and import"},
    };
    std::string printed;
    for (const auto& load : loads) {
        const std::string label = std::string(load.favorite) + " by " + load.road;
        SCOPED_TRACE(label);
        const std::string devmode = File(std::string(load.favorite) + "-" + load.road + ".dm");
        const std::string road = load.road;
        std::string favorite = load.favorite;
        if (road == "export and import") {
            Output({"favorites", kSamplePrinter, "export", favorite, "C:\\road.kvj"});
            favorite += " again";
            Output({"favorites", kSamplePrinter, "import", "C:\\road.kvj", "--as", favorite});
            EXPECT_EQ(Values(favorite), values);
        }
        if (road == "tab")
            Sheet(devmode, "page Paper Output\nanswer ok\nselect CMB_T003_SelectFavoriteName " + favorite + "\nok\n");
        else if (road == "load settings")
            Sheet(devmode, "page Paper Output\nclick BTN_T003_LoadSetting\nselect CMB_D019_LoadSettingName " + favorite +
                               "\nok\nok\n");
        else
            Output({"favorite", kSamplePrinter, "load", favorite, "--devmode", devmode});
        EXPECT_EQ(Chosen(devmode), expected);
        if (printed.empty() && road == "load settings") {
            const std::string job = File("job.prn");
            Output({"print", kSamplePrinter, "--devmode", devmode,
                    std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", job});
            printed = ReadHostFile(job);
        }
    }
    for (const char* feature : {"*PageSize A5", "*InputSlot Tray2", "*ColorModel CMYK", "*Resolution 1200dpi",
                                "*StapleLocation Single", "*OutputBin Finisher", "/NumCopies 3"})
        EXPECT_NE(printed.find(feature), std::string::npos) << feature;
}

}  // namespace

namespace {

TEST_F(FavoriteRoadsTest, AFavoriteFindsItsLocalFormByNameAndReportsOneThatIsGone)
{
    // L1 is the second local form when the favorite is saved, the first
    // once A0 goes, and M1 then takes its old place.
    Output({"forms", kSamplePrinter, "add", "A0", "120", "170", "local"});
    Output({"forms", kSamplePrinter, "add", "L1", "100", "150", "local"});
    const std::string chosen = File("form.dm");
    Output({"set", kSamplePrinter, "PaperSize", "KVL_2", "--devmode", chosen});
    Output({"favorites", kSamplePrinter, "save", "FormFav", "--devmode", chosen});
    Output({"forms", kSamplePrinter, "delete", "A0"});
    Output({"forms", kSamplePrinter, "add", "M1", "200", "250", "local"});

    const std::string loaded = File("form-loaded.dm");
    Output({"favorite", kSamplePrinter, "load", "FormFav", "--devmode", loaded});
    const std::string tab = File("form-tab.dm");
    Sheet(tab, "page Paper Output\nanswer ok\nselect CMB_T003_SelectFavoriteName FormFav\nok\n");
    for (const std::string& devmode : {loaded, tab}) {
        SCOPED_TRACE(devmode);
        EXPECT_NE(Output({"options", kSamplePrinter, "PaperSize", "--devmode", devmode}).find("(list): KVL_1 "),
                  std::string::npos);
        const std::string core = Output({"core-options", kSamplePrinter, "--devmode", devmode});
        EXPECT_NE(core.find("  PaperWidth: 1000\n  "), std::string::npos) << core;
    }

    Output({"forms", kSamplePrinter, "delete", "L1"});
    const std::string gone = File("form-gone.dm");
    EXPECT_EQ(Output({"favorite", kSamplePrinter, "load", "FormFav", "--devmode", gone}),
              "loaded the favorite \"FormFav\" into " + gone +
                  "; its form \"L1\" no longer exists: the paper was kept\n");
    EXPECT_NE(Output({"options", kSamplePrinter, "PaperSize", "--devmode", gone}).find("(list): Letter "),
              std::string::npos);
}

}  // namespace
