// A setting kept while the printer had the option that does it (a staple
// and a Z-fold with the finisher, four holes with the punch unit, tray 4
// with four trays, a mailbox's bin with the mailbox unit) becomes what the
// printer can do once the option is removed, on every road that starts from
// such settings, and the road says what changed and why, one line a
// setting; nothing else of the settings changes. The job then staples,
// punches and folds nothing and takes the automatic tray and the centre
// tray: by its text, and by the page device Ghostscript ends with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sheet_change_check.h"

namespace {

using hosttest::KeptCommand;
using hosttest::LinesHolding;

// What each road says of the kept settings, sentence by sentence.
const std::vector<std::string> kKeptSaid = {
    "Paper Source: Tray 4 was changed to Auto Select, as it is not available with Tray Configuration: Tray 1 and 2.",
    "Output Method: Mailbox 3 was changed to Printer Default, as it is not available with Mailbox Unit: Not "
    "Installed, Mailbox: Not Installed.",
    "Punch: 4 Holes was changed to Off, as it is not available with Punch Unit: Not Installed, Finisher: Not "
    "Installed.",
    "Staple: 1 Staple was changed to Off, as it is not available with Finisher: Not Installed.",
    "Output Tray: Mailbox 3 was changed to Center Tray, as the output tray follows Mailbox Unit: Not Installed.",
};
const std::vector<std::string> kFoldedSaid = {
    "Fold: Z-Fold, Print Inside was changed to Off, as it is not available with Finisher: Not Installed.",
    "Output Tray: Center Tray (Alternate) was changed to Center Tray, as the output tray follows Finisher: Not "
    "Installed.",
};

// The settings the rules bring back, as the job's text gives them.
constexpr const char* kResolvedJob[][2] = {
    {"*StapleLocation", "%%BeginFeature: *StapleLocation None\r\n"},
    {"*Punch ", "%%BeginFeature: *Punch None\r\n"},
    {"*Fold ", "%%BeginFeature: *Fold Off\r\n%%BeginFeature: *Fold Off\r\n"},
    {"*InputSlot", "%%BeginFeature: *InputSlot AutoSelect\r\n"},
    {"*OutputBin", "%%BeginFeature: *OutputBin Upper\r\n"},
};
// A setting no rule reads is kept as it was: the plug-in's toner save, and
// the core driver's resolution in a devmode without the plug-in's block.
constexpr const char* kKeptAsItWas[][2] = {
    {"*TonerSave", "%%BeginFeature: *TonerSave On\r\n%%BeginFeature: *TonerSave On\r\n"},
    {"*Resolution", "%%BeginFeature: *Resolution 1200dpi\r\n"},
};

enum class Road { Set, PrintSet, DevmodeFile, WithoutBlock, UserDefault, Change, Favorite, Ddm, SheetOk };

struct RoadRow {
    const char* name;
    Road road;
};

class KeptSettingsRulesTest : public hosttest::SheetChangeTest, public testing::WithParamInterface<RoadRow> {
protected:
    // The printer with its finisher (with the booklet unit and the tri-fold
    // output tray), punch unit, mailbox unit and four trays; the kept
    // settings in the user's default devmode, in "kept.dm" and as the
    // favorite "Kept", a Z-fold in "folded.dm" and as the favorite "Folded",
    // a devmode without the plug-in's block that asks the kept ones of the
    // core driver; then the options removed where no rule stands between the
    // value and the store (the mailbox unit with the mailbox the device
    // reports, which setting the unit installed). Made once for the build's
    // tests.
    void SetUp() override
    {
        SheetChangeTest::SetUp();
        const std::string kept = File("kept.dm"), folded = File("folded.dm");
        std::vector<KeptCommand> commands;
        const auto set = [&](const std::string& feature, const std::string& option, const std::string& devmode) {
            commands.push_back({.args = OnDevmode({"set", kSamplePrinter, feature, option}, devmode),
                                .outputs = devmode.empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{devmode}});
        };
        for (const auto& [feature, option] : {std::pair{"Finisher", "CFinisherBooklet"},
                                              {"HolePunchingSettings", "2_4_Holes"},
                                              {"MailboxUnit", "Mailbox4"},
                                              {"TrayComposition", "4Tray"},
                                              {"TriFoldOutputTray", "True"}})
            set(feature, option, "");
        for (const std::string& devmode : {std::string(), kept}) {
            for (const auto& [feature, option] : {std::pair{"StapleInMenu", "Staple1"},
                                                  {"PunchHoleInMenu", "4Hole"},
                                                  {"InputBin", "Tray4"},
                                                  {"OutputBin", "MainBin3"},
                                                  {"TonerSave", "On"}})
                set(feature, option, devmode);
        }
        set("FoldingType", "ZTriFoldSingleInside", folded);
        set("TonerSave", "On", folded);
        commands.push_back({.args = {"favorite", kSamplePrinter, "save", "Kept", "--devmode", kept},
                            .inputs = {kept}});
        commands.push_back({.args = {"favorite", kSamplePrinter, "save", "Folded", "--devmode", folded},
                            .inputs = {folded}});
        // The core driver has no fold of its own: only the plug-in asks one.
        commands.push_back({.args = {"core-options", kSamplePrinter, "--devmode", File("kept-core.dm"),
                                     "InputSlot=Tray4", "StapleLocation=Single", "Punch=4Hole", "OutputBin=Mailbox3",
                                     "Resolution=1200dpi"},
                            .outputs = {File("kept-core.dm")}});
        for (const auto& [feature, option] : {std::pair{"Finisher", "None"},
                                              {"HolePunchingSettings", "None"},
                                              {"MailboxUnit", "None"},
                                              {"MailboxTray", "False"},
                                              {"TrayComposition", "Standard"}})
            commands.push_back({.args = {"set-value", kSamplePrinter, feature, option}});
        std::string state;
        for (KeptCommand& command : commands) {
            command.state = state;
            const ProcessResult r = RunToKeptState("kept-settings", command, state);
            ASSERT_EQ(r.exitCode, 0) << command.args[0] << " " << command.args[2] << ": " << r.err;
        }
    }

    // What the road says of the settings (`said`) and the job of the
    // settings it leaves, when `devmode` holds the kept settings; the job's
    // print says nothing more where the road itself is no print.
    struct Travelled {
        std::string said;
        std::string job;
    };

    Travelled Travel(Road road, const std::string& devmode, const std::string& favorite)
    {
        const auto printed = [&](const std::string& printedDevmode) {
            const ProcessResult r = PrintJobWith(printedDevmode, "job.prn", {});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err.find("was changed"), std::string::npos) << "the road kept the settings as they were:\n"
                                                                    << r.err;
            return JobOf(r, "job.prn");
        };
        const auto printedNow = [&](const std::vector<std::string>& sets, const std::string& printedDevmode) {
            const ProcessResult r = PrintJobWith(printedDevmode, "job.prn", sets);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            return Travelled{r.err, JobOf(r, "job.prn")};
        };
        switch (road) {
        case Road::Set: {
            const std::string said = Output({"set", kSamplePrinter, "Copies", "2", "--devmode", devmode});
            return {said, printed(devmode)};
        }
        case Road::PrintSet: return printedNow({"Copies=2"}, devmode);
        case Road::DevmodeFile:
        case Road::WithoutBlock:
        case Road::UserDefault: return printedNow({}, devmode);
        case Road::Change: {
            const std::string said = Output({"change", kSamplePrinter, "Copies", "2", "--devmode", devmode});
            return {said, printed(devmode)};
        }
        case Road::Favorite: {
            const std::string loaded = File("loaded.dm");
            std::filesystem::remove(loaded);
            const std::string said = Output({"favorite", kSamplePrinter, "load", favorite, "--devmode", loaded});
            return {said, printed(loaded)};
        }
        case Road::Ddm: {
            // The session answers the settings the rules leave and commits
            // them as the user's default devmode, the public fields the core
            // keeps (the paper source) with them: the next job finds
            // nothing more to change.
            const std::string said =
                Output({"ddm", kSamplePrinter, "--devmode", devmode, "get", "326", "445", "--commit"});
            EXPECT_NE(said.find("  326 integer 0\n"), std::string::npos) << "no staple: " << said;
            EXPECT_NE(said.find("  445 integer 0\n"), std::string::npos) << "no holes: " << said;
            return {said, printed("")};
        }
        case Road::SheetOk: {
            // The sheet opens on the settings the rules leave, silently, and
            // its OK keeps them.
            const ProcessResult r = Sheet("ok\n", {.devmode = devmode});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            const auto listed =
                hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, "--devmode", devmode}));
            for (const auto& [feature, option] :
                 {std::pair{"StapleInMenu", "Off"}, {"PunchHoleInMenu", "None"}, {"FoldingType", "Off"},
                  {"InputBin", "Auto"}, {"OutputMethod", "None"}, {"OutputBin", "CenterTray"}, {"TonerSave", "On"}})
                EXPECT_EQ(listed.at(feature).current, option) << feature;
            return {r.out, printed(devmode)};
        }
        }
        return {};
    }

    // The page device Ghostscript ends the job with: its output tray and
    // paper source ("OutputType (Upper) MediaPosition null"), or why it
    // could not run the job.
    std::string PageDevice(const std::string& job)
    {
        return PageDeviceAfter(job, "nullpage",
                               "currentpagedevice dup /OutputType get (OutputType ) print ==only\n"
                               "/MediaPosition get ( MediaPosition ) print ==\n");
    }

    // The road's job of the devmode holds what the printer can do, and the
    // road said each of `said` (a road that prints, each on a line of its
    // own and nothing else of the rules). A devmode without the plug-in's
    // block asks no output method of the plug-in; a favorite's load tells
    // the tray it keeps as the sheet's message does.
    void Check(Road road, const std::string& devmode, const std::string& favorite,
               const std::vector<std::string>& said, const std::string& settled, const char* label)
    {
        SCOPED_TRACE(label);
        const Travelled travelled = Travel(road, devmode, favorite);
        // `set` and `change` name the setting the rules changed as one they set.
        if (road == Road::Set || road == Road::Change) {
            const std::string line = (road == Road::Set ? "set " : "committed ") + settled + "\n";
            EXPECT_NE(travelled.said.find(line), std::string::npos) << line << "not in:\n" << travelled.said;
        }
        const bool printing = road == Road::PrintSet || road == Road::DevmodeFile || road == Road::WithoutBlock ||
                              road == Road::UserDefault;
        std::size_t lines = 0;
        for (const std::string& sentence : said) {
            if (road == Road::SheetOk || (road == Road::WithoutBlock && sentence.rfind("Output Method:", 0) == 0))
                continue;
            if (road == Road::Favorite && sentence.rfind("Output Tray:", 0) == 0) {
                EXPECT_NE(travelled.said.find("message \"Settings Changed\": "), std::string::npos)
                    << travelled.said;
                continue;
            }
            ++lines;
            const std::string line = (printing ? "drvhost print: " : "") + sentence + "\n";
            EXPECT_NE(travelled.said.find(line), std::string::npos) << line << "not in:\n" << travelled.said;
        }
        // Each once: the device data model's session reads the user's
        // default devmode, which holds the same settings, before the given
        // one replaces it.
        if (printing || road == Road::Ddm) EXPECT_EQ(Count(travelled.said, " was changed to "), lines) << travelled.said;
        for (const auto& [feature, job] : kResolvedJob)
            EXPECT_EQ(LinesHolding(travelled.job, feature), job) << feature;
        const auto& [marker, markerLines] = kKeptAsItWas[road == Road::WithoutBlock ? 1 : 0];
        EXPECT_EQ(LinesHolding(travelled.job, marker), markerLines);
        EXPECT_EQ(PageDevice(travelled.job), "OutputType (Upper) MediaPosition null");
    }

    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }
};

TEST_P(KeptSettingsRulesTest, ASettingNoInstalledOptionDoesAnyMoreIsBroughtToWhatThePrinterCanDoAndSaid)
{
    const Road road = GetParam().road;
    if (road == Road::UserDefault) {
        Check(road, "", "", kKeptSaid, "", "the user's default devmode");
        return;
    }
    if (road == Road::WithoutBlock) {
        Check(road, File("kept-core.dm"), "", kKeptSaid, "", "the core driver's staple, holes, tray 4, mailbox");
        return;
    }
    Check(road, File("kept.dm"), "Kept", kKeptSaid, "StapleInMenu=Off", "staple, holes, tray 4, mailbox");
    Check(road, File("folded.dm"), "Folded", kFoldedSaid, "FoldingType=Off", "Z-fold");
}

INSTANTIATE_TEST_SUITE_P(Roads, KeptSettingsRulesTest,
                         testing::Values(RoadRow{"Set", Road::Set}, RoadRow{"PrintSet", Road::PrintSet},
                                         RoadRow{"DevmodeFile", Road::DevmodeFile},
                                         RoadRow{"DevmodeWithoutPluginBlock", Road::WithoutBlock},
                                         RoadRow{"UserDefault", Road::UserDefault},
                                         RoadRow{"Change", Road::Change}, RoadRow{"Favorite", Road::Favorite},
                                         RoadRow{"Ddm", Road::Ddm}, RoadRow{"SheetOk", Road::SheetOk}),
                         [](const testing::TestParamInfo<RoadRow>& info) { return std::string(info.param.name); });

}  // namespace
