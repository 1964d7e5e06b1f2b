// The settings commands of the host program tried as a new user would:
// options, set (under the constraints, kept in a devmode file), prepare,
// favorite, and the constraint engine's check and macro, on the sample
// printer and its customized build.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/case_name.h"
#include "support/convert.h"
#include "support/machine_fixture.h"
#include "win/registry.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

using hosttest::kSamplePrinter;
using hosttest::kCustomPrinter;

class SettingsCommandsTest : public hosttest::SamplePrinterHostTest {
protected:
    // The line of `options` that shows the feature.
    std::string FeatureLine(const std::string& printer, const std::string& feature,
                            const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"options", printer, feature};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string out = Output(args);
        const std::size_t at = out.find("  " + feature + " ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    }
};

TEST_F(SettingsCommandsTest, RefusedChangeLeavesTheDevmodeFileAsItWas)
{
    const std::string file = io_ + "/a.dm";
    Output({"set", kSamplePrinter, "Duplex", "None", "--devmode", file});
    const std::string set = Output({"set", kSamplePrinter, "PaperSize", "EnvDL", "--devmode", file});
    EXPECT_NE(set.find("set PaperSize=EnvDL"), std::string::npos) << set;
    const std::string before = FeatureLine(kSamplePrinter, "Duplex", {"--devmode", file});
    ASSERT_FALSE(before.empty());

    ProcessResult refused = Run({"set", kSamplePrinter, "Duplex", "DuplexLongEdge", "--devmode", file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("WARNING_113"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("PaperSize=EnvDL"), std::string::npos) << refused.err;
    EXPECT_EQ(FeatureLine(kSamplePrinter, "Duplex", {"--devmode", file}), before);
    EXPECT_NE(FeatureLine(kSamplePrinter, "PaperSize", {"--devmode", file}).find(": EnvDL"), std::string::npos);
}

TEST_F(SettingsCommandsTest, SetPrintsEverySettingTheResolutionMakes)
{
    const std::string file = io_ + "/b.dm";
    const std::string out = Output({"set", kSamplePrinter, "StapleInMenu", "Staple2", "--devmode", file});
    EXPECT_NE(out.find("set OutputBin=FinisherTray\nset StapleInMenu=Staple2\n"), std::string::npos) << out;
    EXPECT_NE(FeatureLine(kSamplePrinter, "OutputBin", {"--devmode", file}).find(": FinisherTray"), std::string::npos);
}

// A value set while the constraints dim its feature is kept for later, and
// `set` says so, with what a job takes of it meanwhile (a dimmed value as it
// is); a value the sheet offers now is set without a word on the error
// stream.
TEST_F(SettingsCommandsTest, SetSaysAValueItKeepsIsDimmedUntilTheSettingsItDependsOnChange)
{
    const std::string file = io_ + "/dim.dm";
    const ProcessResult dimmed = Run({"set", kSamplePrinter, "SheetsPerSubsets", "7", "--devmode", file});
    EXPECT_EQ(dimmed.exitCode, 0) << dimmed.err;
    EXPECT_NE(dimmed.out.find("set SheetsPerSubsets=7"), std::string::npos) << dimmed.out;
    // The setting as the sheet names it; the command that shows it, by its keyword.
    EXPECT_NE(dimmed.err.find("drvhost set: Sheets per Subset is dimmed by the settings it depends on: it is kept, and "
                              "a job takes it as it is; its state: drvhost options \"Sample Printer\" "
                              "SheetsPerSubsets"),
              std::string::npos)
        << dimmed.err;
    EXPECT_NE(FeatureLine(kSamplePrinter, "SheetsPerSubsets", {"--devmode", file}).find(": 7"), std::string::npos);
    const ProcessResult used = Run({"set", kSamplePrinter, "Duplex", "None", "--devmode", file});
    EXPECT_EQ(used.exitCode, 0) << used.err;
    EXPECT_EQ(used.err, "");
}

// A value an application's job sets where it is dimmed prints the job, and
// says so once all the values are set.
TEST_F(SettingsCommandsTest, PrintSaysASetValueIsDimmedAfterAllTheValuesAreSet)
{
    const struct {
        std::vector<std::string> sets;
        const char* name;  // the dimmed setting, as the sheet names it
        bool said;
    } cases[] = {
        {{"SheetsPerSubsets=7"}, "Sheets per Subset", true},
        {{"Duplex=None"}, "2-Sided Printing", false},
        {{"MarginShiftPosition=Portrait_Left", "MarginShiftSide1=20"}, "Binding Margin Width", false},
        // The later value dims the earlier one.
        {{"MarginShiftPosition=Portrait_Left", "MarginShiftSide1=20", "MarginShiftPosition=NoShift"},
         "Binding Margin Width", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"print", kSamplePrinter};
        for (const std::string& set : c.sets) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), {std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", io_ + "/job.prn"});
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << c.sets.front() << ": " << r.err;
        EXPECT_EQ(r.err.find(std::string("drvhost print: ") + c.name + " is dimmed by the settings it depends on"),
                  c.said ? 0u : std::string::npos)
            << c.sets.front() << ": " << r.err;
    }
}

// A number outside its field's type or its feature's range, or no number at
// all, is refused with its text and the range on every road that sets it,
// and the devmode stays as it was: no value is cut to the field's bytes or
// read as 0, and no job is made.
TEST_F(SettingsCommandsTest, NumbersOutsideTheirRangeAreRefusedOnEveryRoadAndChangeNothing)
{
    const std::string file = io_ + "/numbers.dm";
    Output({"set", kSamplePrinter, "Copies", "3", "--devmode", file});
    const std::string before = ReadHostFile(file);
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"set", kSamplePrinter, "Copies", "-5"}, "\"-5\" is no value of Copies (a whole number from 1 to 999)"},
        {{"set", kSamplePrinter, "Copies", "1000"}, "\"1000\" is no value of Copies (a whole number from 1 to 999)"},
        {{"set", kSamplePrinter, "Copies", ""}, "\"\" is no value of Copies (a whole number from 1 to 999)"},
        {{"set", kSamplePrinter, "HFFontSize", "256"}, "\"256\" is no value of HFFontSize (a whole number from 6 to 72)"},
        {{"set", kSamplePrinter, "HFFontSize", "0"}, "\"0\" is no value of HFFontSize (a whole number from 6 to 72)"},
        {{"set", kSamplePrinter, "SpecifyZoomValue", "70000"},
         "\"70000\" is no value of SpecifyZoomValue (a whole number from 25 to 400)"},
        {{"print", kSamplePrinter, letter, io_ + "/numbers.prn", "--set", "Copies=-5"},
         "\"-5\" is no value of Copies (a whole number from 1 to 999)"},
        {{"print", kSamplePrinter, letter, io_ + "/numbers.prn", "--set", "HFFontSize=255"},
         "\"255\" is no value of HFFontSize (a whole number from 6 to 72)"},
        {{"core-options", kSamplePrinter, "public:Copies=70000"},
         "\"70000\" is no value of Copies (a whole number from 1 to 32767)"},
        {{"core-options", kSamplePrinter, "public:Copies=abc"}, "\"abc\" is no value of Copies"},
        {{"core-options", kSamplePrinter, "public:Copies=2147483648"}, "\"2147483648\" is no value of Copies"},
        {{"core-options", kSamplePrinter, "public:PaperWidth=-1"},
         "\"-1\" is no value of PaperWidth (a whole number from 0 to 32767)"},
        // One wording on every road.
        {{"set-value", kSamplePrinter, "SpecifyZoomValue", "70000"},
         "\"70000\" is no value of SpecifyZoomValue (a whole number from 25 to 400)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--devmode", file});
        SCOPED_TRACE(args[0] + " " + args[2] + " " + args.back());
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_TRUE(ReadHostFile(file) == before) << "the devmode stays as it was";
    }
    EXPECT_FALSE(std::filesystem::exists(io_ + "/numbers.prn")) << "no job was printed";
    EXPECT_NE(FeatureLine(kSamplePrinter, "Copies", {"--devmode", file}).find(": 3"), std::string::npos);
}

// The delayed print's time is a time of day on every road that sets it:
// the hour 0 to 23 and the minute 0 to 59, typed as HH:MM or as the number
// the settings keep (the hour * 256 + the minute). What the description's
// range 0 to 5947 lets through beyond that (10:60, 03:232) is refused with
// the form it takes, and changes nothing; `options` shows a time, and the
// job carries the time set.
TEST_F(SettingsCommandsTest, TheDelayedPrintTimeIsATimeOfDayOnEveryRoadAndShowsAsOne)
{
    ASSERT_EQ(Run({"setting", "clock", "2026-12-31 09:00:00"}).exitCode, 0);
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const std::string job = io_ + "/delayed.prn";
    const std::string refusedAs = "is no value of DelayedPrintTime (";
    const std::string form = "a time of day from 00:00 to 23:59, given as HH:MM or kept as the hour * 256 + the minute)";
    const struct {
        std::vector<std::string> args;
        const char* shown;  // what `options` shows then; null: refused
        const char* prtm;   // the job's release time, for a print
    } cases[] = {
        {{"set", kSamplePrinter, "DelayedPrintTime", "23:59"}, "23:59", nullptr},
        {{"set", kSamplePrinter, "DelayedPrintTime", "8:05"}, "08:05", nullptr},
        {{"set", kSamplePrinter, "DelayedPrintTime", "5947"}, "23:59", nullptr},
        {{"set", kSamplePrinter, "DelayedPrintTime", "24:00"}, nullptr, nullptr},
        {{"set", kSamplePrinter, "DelayedPrintTime", "10:60"}, nullptr, nullptr},
        {{"set", kSamplePrinter, "DelayedPrintTime", "1000"}, nullptr, nullptr},
        {{"set", kSamplePrinter, "DelayedPrintTime", "6144"}, nullptr, nullptr},
        {{"set-value", kSamplePrinter, "DelayedPrintTime", "23:59"}, "23:59", nullptr},
        {{"set-value", kSamplePrinter, "DelayedPrintTime", "24:00"}, nullptr, nullptr},
        {{"set-value", kSamplePrinter, "DelayedPrintTime", "2620"}, nullptr, nullptr},
        {{"change", kSamplePrinter, "DelayedPrintTime", "23:59"}, "23:59", nullptr},
        {{"change", kSamplePrinter, "DelayedPrintTime", "10:60"}, nullptr, nullptr},
        {{"print", kSamplePrinter, letter, job, "--set", "JobType=DelayedPrint", "--set", "DelayedPrintTime=23:59"},
         nullptr, "@PRTM=2026:12:31:23:59\""},
        {{"print", kSamplePrinter, letter, job, "--set", "JobType=DelayedPrint", "--set", "DelayedPrintTime=08:48"},
         nullptr, "@PRTM=2027:01:01:08:48\""},
        {{"print", kSamplePrinter, letter, job, "--set", "JobType=DelayedPrint", "--set", "DelayedPrintTime=10:60"},
         nullptr, nullptr},
        {{"print", kSamplePrinter, letter, job, "--set", "DelayedPrintTime=1000"}, nullptr, nullptr},
    };
    const std::string start = io_ + "/noon.dm";
    Output({"set", kSamplePrinter, "DelayedPrintTime", "12:00", "--devmode", start});
    const std::string before = ReadHostFile(start);
    for (const auto& c : cases) {
        const std::string file = io_ + "/time.dm";
        std::filesystem::copy_file(start, file, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(job);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--devmode", file});
        const std::string& given = c.args.back();
        SCOPED_TRACE(c.args[0] + " " + given);
        const ProcessResult r = Run(args);
        if (c.shown != nullptr || c.prtm != nullptr) {
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
            const std::string value = given.substr(given.find('=') + 1);
            EXPECT_NE(r.err.find("\"" + value + "\" " + refusedAs), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(form), std::string::npos) << r.err;
            EXPECT_TRUE(ReadHostFile(file) == before) << "the devmode stays as it was";
            EXPECT_FALSE(std::filesystem::exists(job)) << "no job was printed";
        }
        if (c.shown != nullptr)
            EXPECT_EQ(FeatureLine(kSamplePrinter, "DelayedPrintTime", {"--devmode", file}),
                      std::string("  DelayedPrintTime \"Print At\" (number): ") + c.shown);
        if (c.prtm != nullptr) EXPECT_NE(ReadHostFile(job).find(c.prtm), std::string::npos);
    }
    // The stores' listing shows the number they keep with the time it is.
    EXPECT_NE(Output({"values", kSamplePrinter, "--devmode", start}).find("value \"3072\" (12:00)"),
              std::string::npos);
}

// A road that chooses Delayed Print says when the printer will start the
// job: without a time set, the default 00:00, the next midnight; a job
// printed now names the date and time its header carries.
TEST_F(SettingsCommandsTest, ChoosingDelayedPrintSaysWhenTheJobStarts)
{
    ASSERT_EQ(Run({"setting", "clock", "2026-12-31 09:00:00"}).exitCode, 0);
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const std::string later = "Delayed Print: the printer holds each job until the next 00:00 after it is sent "
                              "(Print At 00:00, its default)\n";
    Output({"set", kSamplePrinter, "JobType", "DelayedPrint", "--devmode", io_ + "/saved.dm"});
    Output({"favorite", kSamplePrinter, "save", "Late", "--devmode", io_ + "/saved.dm"});
    const std::string job = io_ + "/job.prn";
    const struct {
        std::vector<std::string> args;
        std::string said;  // on the standard output; empty: no word of it
        const char* release;  // the job's release time; "" none, null: no job
    } cases[] = {
        {{"set", kSamplePrinter, "JobType", "DelayedPrint"}, "set JobType=DelayedPrint\n" + later, nullptr},
        {{"set-value", kSamplePrinter, "JobType", "DelayedPrint"}, later, nullptr},
        {{"favorite", kSamplePrinter, "load", "Late"}, later, nullptr},
        {{"print", kSamplePrinter, letter, job, "--set", "JobType=DelayedPrint"},
         "Delayed Print: the printer holds the job until 2027-01-01 00:00 (Print At 00:00, its default)\n"
         "Printed ",
         "@PRTM=2027:01:01:00:00\""},
        {{"print", kSamplePrinter, letter, job, "--set", "JobType=DelayedPrint", "--set", "DelayedPrintTime=13:05"},
         "Delayed Print: the printer holds the job until 2026-12-31 13:05 (Print At 13:05)\n",
         "@PRTM=2026:12:31:13:05\""},
        {{"set", kSamplePrinter, "DelayedPrintTime", "13:05"},
         "Delayed Print: the printer holds each job until the next 13:05 after it is sent (Print At 13:05)\n",
         nullptr},
        {{"set", kSamplePrinter, "JobType", "NormalPrint"}, "", nullptr},
        {{"print", kSamplePrinter, letter, job}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const ProcessResult r = Run(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        if (c.said.empty())
            EXPECT_EQ(r.out.find("Delayed Print"), std::string::npos) << r.out;
        else
            EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        if (c.release == nullptr) continue;
        const std::string printed = ReadHostFile(job);
        if (*c.release == '\0')
            EXPECT_EQ(printed.find("@PRTM="), std::string::npos);
        else
            EXPECT_NE(printed.find(c.release), std::string::npos);
    }
}

TEST_F(SettingsCommandsTest, MemoryGoesToTheCoreUserInterface)
{
    const std::string out = Output({"set", kSamplePrinter, "UsedPSMemory", "4096"});
    EXPECT_NE(out.find("SetOptions flags 2, list \"%PSMemory\", \"4096\" (16 bytes)"), std::string::npos) << out;
}

TEST_F(SettingsCommandsTest, OptionsShowTheMacroListLockAndConstraintState)
{
    const std::string out = Output({"options", kSamplePrinter});
    // Description features first, the core driver's own after them; a
    // feature mapped to a keyword the data file lacks is not offered.
    const std::size_t paper = out.find("\n  PaperSize \"Paper Size\" (list): Letter  [");
    const std::size_t region = out.find("\n  PageRegion ");
    ASSERT_NE(paper, std::string::npos) << out;
    ASSERT_NE(region, std::string::npos) << out;
    EXPECT_LT(paper, region);
    EXPECT_EQ(out.find("\n  Smoothing "), std::string::npos);
    EXPECT_EQ(out.find("%PageOrder"), std::string::npos);
    // The punch positions follow the punch unit of the profile's defaults.
    EXPECT_NE(out.find("  PunchHoleInMenu \"Punch\" (list): None  [None 2Hole 4Hole]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  BypassPaperType \"Bypass Tray Paper Type\" (list): Plain  ["), std::string::npos);
    EXPECT_NE(FeatureLine(kSamplePrinter, "BypassPaperType").find("  hidden"), std::string::npos);
    EXPECT_NE(FeatureLine(kSamplePrinter, "HardDisk").find("  dimmed"), std::string::npos);
}

// A passcode kept in the devmode is listed masked, as `values` and the
// devmode listing show it; an empty one is shown empty.
TEST_F(SettingsCommandsTest, OptionsMaskAPasscode)
{
    const std::string file = io_ + "/pass.dm";
    EXPECT_NE(FeatureLine(kSamplePrinter, "SecurePrintPasscode", {"--devmode", file}).find("(text): \"\""),
              std::string::npos);
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "SecurePrintPasscode", "1234", "--devmode", file}).exitCode, 0);
    const std::string line = FeatureLine(kSamplePrinter, "SecurePrintPasscode", {"--devmode", file});
    EXPECT_NE(line.find("(text): ****"), std::string::npos) << line;
    EXPECT_EQ(line.find("1234"), std::string::npos) << line;
}

// A name that carries a short variant for one dialog's buttons is listed by
// its own text, as a list shows it.
TEST_F(SettingsCommandsTest, OptionsListANameByItsOwnTextWithoutItsVariants)
{
    const std::string out = Output({"options", kSamplePrinter, "FoldingType"});
    // The finisher has no folding unit: the fold is listed, hidden by it.
    EXPECT_NE(out.find("    BiFoldSingleInside \"Half Fold, Single Sheet, Print Inside\"  hidden by Finisher: "
                       "Finisher C\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("RBN_D014_FoldingType"), std::string::npos) << out;
}

// Every name `options` shows is one a person reads: no format the sheet's
// control fills in, no "unknown" for a feature the description names
// nowhere (listed by its keyword alone), no access-key mark.
TEST_F(SettingsCommandsTest, OptionsNamesAreFinishedNamesWithoutFormatsOrAccessKeys)
{
    const std::string out = Output({"options", kSamplePrinter});
    int features = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
        ++features;
        const std::size_t type = line.find(" (");
        const std::string named = line.substr(0, type);
        EXPECT_EQ(named.find("%s"), std::string::npos) << line;
        EXPECT_EQ(named.find("unknown"), std::string::npos) << line;
        EXPECT_EQ(named.find('&'), std::string::npos) << line;
    }
    ASSERT_GT(features, 100) << out;
    // Names that were formats, access-key captions or "unknown", each as a
    // person reads it.
    for (const char* expected : {"\n  CustomPageWidth \"Custom Width\" (number): ",
                                 "\n  CustomPageLength \"Custom Length\" (number): ",
                                 "\n  Defaults \"Restore Defaults\" (list): ", "\n  SelectTrayMenu \"Trays\" (list): ",
                                 "\n  InputRange (list): ", "\n  CapsOtherChanged (list): Off  [Off On]",
                                 "\n  CapsInputBinsChanged (list): ", "\n  CapsExtentChanged (list): "})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}

TEST_F(SettingsCommandsTest, CustomizedBuildLocksItsFeatureAtTheDecodedDefault)
{
    const std::string folder = (fs::path(testsupport::SamplePrinterFolder()).parent_path() / "customized").string();
    ProcessResult installed = Run({"install", folder, kCustomPrinter});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    // The locked password is listed masked, and a refusal does not repeat it.
    EXPECT_EQ(FeatureLine(kCustomPrinter, "MailboxPassword"), "  MailboxPassword \"Box Password\" (text): ****  locked");
    EXPECT_NE(FeatureLine(kCustomPrinter, "TonerSave").find(": On  ["), std::string::npos);
    EXPECT_NE(FeatureLine(kSamplePrinter, "TonerSave").find(": Off  ["), std::string::npos);

    ProcessResult locked = Run({"set", kCustomPrinter, "MailboxPassword", "9999"});
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_NE(locked.err.find("MailboxPassword is locked at **** by the driver's customization; it cannot be set to ****"),
              std::string::npos)
        << locked.err;
    EXPECT_EQ(locked.err.find("1234"), std::string::npos) << locked.err;
    EXPECT_EQ(locked.err.find("9999"), std::string::npos) << locked.err;
    EXPECT_EQ(Run({"set", kCustomPrinter, "MailboxPassword", "1234"}).exitCode, 0);
}

TEST_F(SettingsCommandsTest, PrepareReportsTheJobStart)
{
    // A devmode saved before the finisher was taken off the printer still
    // names the finisher's tray.
    const std::string saved = io_ + "/saved.dm";
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", saved}).exitCode, 0);
    ASSERT_EQ(Run({"set", kSamplePrinter, "Finisher", "None"}).exitCode, 0);
    const std::string out = Output({"prepare", kSamplePrinter, "--devmode", saved});
    EXPECT_NE(out.find("output-bin correction: OutputBin CenterTrayALT -> CenterTray"), std::string::npos)
        << "no finisher: the center tray\n"
        << out;
    EXPECT_NE(out.find("Printing=START solutions:"), std::string::npos) << out;
}

TEST_F(SettingsCommandsTest, FavoriteSavedIsLoadedIntoAnotherDevmode)
{
    const std::string first = io_ + "/first.dm";
    ASSERT_EQ(Run({"set", kSamplePrinter, "TonerSave", "On", "--devmode", first}).exitCode, 0);
    EXPECT_NE(Output({"favorite", kSamplePrinter, "save", "Office", "--devmode", first}).find("saved the favorite \"Office\""),
              std::string::npos);
    const std::string second = io_ + "/second.dm";
    EXPECT_NE(FeatureLine(kSamplePrinter, "TonerSave", {"--devmode", second}).find(": Off  ["), std::string::npos);
    Output({"favorite", kSamplePrinter, "load", "Office", "--devmode", second});
    EXPECT_NE(FeatureLine(kSamplePrinter, "TonerSave", {"--devmode", second}).find(": On  ["), std::string::npos);
}

// Writes the value into the favorite as another program would, past the
// checks of the favorite's own writers; false when the favorite is not found.
bool WriteFavoriteValueElsewhere(const std::u16string& favorite, const std::u16string& feature,
                                 const std::u16string& value)
{
    const std::u16string root = u"Software\\KVPF\\Sample C5500 PS";
    HKEY printers = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, KEY_READ, &printers) != ERROR_SUCCESS) return false;
    bool written = false;
    char16_t name[256];
    for (DWORD i = 0; !written; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(printers, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::u16string path = root + u"\\" + name + u"\\Favorite\\" + Kvpf::EscapeToHex4(favorite);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) continue;
        written = RegSetValueExW(key, feature.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    RegCloseKey(printers);
    return written;
}

// A favorite that holds a number its setting does not take (written there
// by another program) is loaded without it: the setting keeps its value,
// and the load names it. A time of day is such a number when its minute is
// beyond 59 or its hour beyond 23, though within the feature's range.
TEST_F(SettingsCommandsTest, AFavoritesNumberOutsideItsRangeIsNotLoadedAndIsNamed)
{
    const struct {
        const char16_t* feature;
        const char* saved;  // set before the favorite is saved
        std::vector<const char16_t*> bad;
        const char* kept;  // what `options` shows after the load
    } cases[] = {
        {u"HFFontSize", "12", {u"256", u"1", u""}, ": 10"},
        {u"DelayedPrintTime", "12:00", {u"1000", u"2620", u"6144"}, ": 00:00"},
    };
    for (const auto& c : cases) {
        const std::string feature = Kvpf::WideToUtf8(c.feature);
        const std::string saved = io_ + "/sized.dm";
        std::filesystem::remove(saved);
        Output({"set", kSamplePrinter, feature, c.saved, "--devmode", saved});
        Output({"set", kSamplePrinter, "TonerSave", "On", "--devmode", saved});
        Output({"favorite", kSamplePrinter, "save", "Sized", "--devmode", saved});
        for (const char16_t* bad : c.bad) {
            SCOPED_TRACE(feature + "=" + Kvpf::WideToUtf8(bad));
            ASSERT_TRUE(WriteFavoriteValueElsewhere(u"Sized", c.feature, bad));
            const std::string loaded = io_ + "/loaded.dm";
            std::filesystem::remove(loaded);
            const ProcessResult r = Run({"favorite", kSamplePrinter, "load", "Sized", "--devmode", loaded});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.out.find("; not applied, as the settings lock or refuse them: " + feature + "=" +
                                 Kvpf::WideToUtf8(bad) + "\n"),
                      std::string::npos)
                << r.out;
            EXPECT_NE(FeatureLine(kSamplePrinter, feature, {"--devmode", loaded}).find(c.kept), std::string::npos);
            EXPECT_NE(FeatureLine(kSamplePrinter, "TonerSave", {"--devmode", loaded}).find(": On  ["),
                      std::string::npos)
                << "the other values are loaded";
        }
    }
}

// ----- Settings from one command to the next ------------------------------

TEST_F(SettingsCommandsTest, SetWithoutADevmodeFileIsTheUsersDefaultForTheNextCommands)
{
    EXPECT_NE(Output({"options", kSamplePrinter, "PaperSize"}).find("Settings: the defaults"), std::string::npos);
    Output({"set", kSamplePrinter, "PaperSize", "A3"});
    Output({"set-value", kSamplePrinter, "TonerSave", "On"});
    const std::string options = Output({"options", kSamplePrinter, "PaperSize"});
    EXPECT_NE(options.find("Settings: the user's default devmode"), std::string::npos) << options;
    EXPECT_NE(FeatureLine(kSamplePrinter, "PaperSize").find(": A3  ["), std::string::npos);
    EXPECT_NE(FeatureLine(kSamplePrinter, "TonerSave").find(": On  ["), std::string::npos);
    // A devmode file is a devmode of its own.
    EXPECT_NE(FeatureLine(kSamplePrinter, "PaperSize", {"--devmode", io_ + "/new.dm"}).find(": Letter  ["),
              std::string::npos);
}

TEST_F(SettingsCommandsTest, ASettingKeptInThePrintersDataIsStoredThereWhateverItsFeatureType)
{
    // "PDLKind" is printer data without the printer-property type; the job
    // notice and route are document settings kept beside the devmode, which
    // the job reads when it starts. Set with a devmode file each is still
    // the printer's, read back by every later command.
    const struct {
        const char* feature;
        const char* option;
    } cases[] = {{"PDLKind", "PLW"}, {"KVJobNotice", "Mail"}, {"KVJobRoute", "Relay"}};
    const std::string devmode = io_ + "/pdl.dm";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feature);
        const ProcessResult set = Run({"set", kSamplePrinter, c.feature, c.option, "--devmode", devmode});
        EXPECT_EQ(set.exitCode, 0) << set.err;
        const std::string shown = std::string(": ") + c.option + "  [";
        EXPECT_NE(FeatureLine(kSamplePrinter, c.feature, {"--devmode", devmode}).find(shown), std::string::npos);
        EXPECT_NE(FeatureLine(kSamplePrinter, c.feature, {"--devmode", io_ + "/other.dm"}).find(shown),
                  std::string::npos);
    }
}

// A document setting kept beside the devmode is read from the printer's
// settings until the printing preferences are applied, from the user's own
// after: `set` keeps it where the next read looks, before the preferences'
// OK and after it, and the preferences opened again keep what set made.
TEST_F(SettingsCommandsTest, ASettingKeptBesideTheDevmodeIsSetBeforeAndAfterThePreferencesOk)
{
    const struct {
        const char* feature;
        const char* option;
        const char* back;
    } cases[] = {{"KVJobNotice", "Mail", "Off"}, {"KVJobRoute", "Relay", "Direct"}};
    for (const bool applied : {false, true}) {
        if (applied) ASSERT_EQ(Sheet("ok\n").exitCode, 0);
        for (const auto& c : cases) {
            for (const char* option : {c.option, c.back}) {
                SCOPED_TRACE(std::string(applied ? "after" : "before") + " the preferences' OK: " + c.feature + "=" +
                             option);
                const ProcessResult set = Run({"set", kSamplePrinter, c.feature, option});
                EXPECT_EQ(set.exitCode, 0) << set.err;
                const std::string shown = std::string(": ") + option + "  [";
                EXPECT_NE(FeatureLine(kSamplePrinter, c.feature).find(shown), std::string::npos);
                if (!applied) continue;
                ASSERT_EQ(Sheet("ok\n").exitCode, 0);
                EXPECT_NE(FeatureLine(kSamplePrinter, c.feature).find(shown), std::string::npos)
                    << "after the preferences' OK again";
            }
        }
    }
}

// The e-mail notification and its address are kept per user, where the
// printing preferences keep them: `set` changes what the sheet's e-mail
// dialog kept, and the notification needs an address on every road.
TEST_F(SettingsCommandsTest, TheEMailNotificationIsKeptPerUserAndNeedsItsAddress)
{
    WriteHostFile(io_ + "/mail.txt",
                  "page Notification\nclick BTN_T015_EMailConfirmation\ntype EDT_D027_EMailAddress me@example.com\n"
                  "ok\nok\n");
    const ProcessResult sheet = Run({"sheet", kSamplePrinter, "document", "--script", io_ + "/mail.txt"});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.out << sheet.err;
    EXPECT_NE(FeatureLine(kSamplePrinter, "MailNotify").find(": On  ["), std::string::npos);
    struct Step {
        const char* feature;
        const char* option;
        int exitCode;
        const char* said;  // in the error output
        const char* kept;  // MailNotify's value after the step
    };
    const Step steps[] = {
        {"MailNotify", "Off", 0, "", "Off"},
        {"MailNotify", "On", 0, "", "On"},
        {"EMailAddress", "", 0, "", "On"},
        {"MailNotify", "Off", 0, "", "Off"},
        {"MailNotify", "On", 1, "the constraints refuse MailNotify=On: code 5", "Off"},
        {"EMailAddress", "you@example.com", 0, "", "Off"},
        {"MailNotify", "On", 0, "", "On"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.feature) + "=" + step.option);
        const ProcessResult set = Run({"set", kSamplePrinter, step.feature, step.option});
        EXPECT_EQ(set.exitCode, step.exitCode) << set.err;
        EXPECT_NE(set.err.find(step.said), std::string::npos) << set.err;
        EXPECT_NE(FeatureLine(kSamplePrinter, "MailNotify").find(std::string(": ") + step.kept + "  ["),
                  std::string::npos);
    }
    // check judges the notification by the address as set does.
    EXPECT_NE(Output({"check", kSamplePrinter, "MailNotify", "On"}).find("code: 0 NORMAL"), std::string::npos);
    Output({"set", kSamplePrinter, "MailNotify", "Off"});
    Output({"set", kSamplePrinter, "EMailAddress", ""});
    const std::string refused = Output({"check", kSamplePrinter, "MailNotify", "On"});
    EXPECT_NE(refused.find("code: 5 NOTALLOW"), std::string::npos) << refused;
    EXPECT_NE(refused.find("causes: EMailAddress="), std::string::npos) << refused;
    EXPECT_NE(refused.find("resolution: refused"), std::string::npos) << refused;
}

TEST_F(SettingsCommandsTest, TheProfilesDefaultsAreTheDefaultsANewUserGets)
{
    const std::string described = Output({"describe", kSamplePrinter});
    EXPECT_NE(described.find("default DuplexLongEdge from the profile"), std::string::npos) << described;
    EXPECT_NE(FeatureLine(kSamplePrinter, "Duplex").find(": DuplexLongEdge  ["), std::string::npos);
    EXPECT_NE(FeatureLine(kSamplePrinter, "OutputColor").find(": Gray  ["), std::string::npos);
}

// A fresh user starts from the unit and the papers of the user's locale
// whatever the description names (or the locale the printer was installed
// in), on every road: the listing of the settings, the stores' values, the
// description's mark, and the settings a sheet opened and closed with OK
// keeps.
TEST_F(SettingsCommandsTest, TheLocalesDefaultsAreTheSameOnEveryRoad)
{
    const struct {
        const char* name;
        const char* measure;
        const char* country;
        const char* units;
        const char* paper;
    } locales[] = {
        {"U.S., where the printer was installed", "1", "1", "Inches", "Letter"},
        {"metric", "0", "49", "Millimeter", "A4"},
    };
    const auto checkEveryRoad = [&](const std::string& when, const char* units, const char* paper) {
        const std::pair<const char*, const char*> defaults[] = {
            {"Units", units}, {"SPPaperSize", paper}, {"BookletOutputPaperSize", paper}};
        const std::string values = Output({"values", kSamplePrinter});
        const std::string described = Output({"describe", kSamplePrinter});
        for (const auto& [feature, option] : defaults) {
            SCOPED_TRACE(when + ": " + feature);
            EXPECT_NE(FeatureLine(kSamplePrinter, feature).find(std::string(": ") + option + "  ["),
                      std::string::npos);
            const std::size_t stored = values.find(std::string("\n  ") + feature + ": ");
            ASSERT_NE(stored, std::string::npos) << values;
            EXPECT_NE(values.substr(stored, values.find('\n', stored + 1) - stored)
                          .find(std::string("value \"") + option + "\""),
                      std::string::npos)
                << values;
            // The feature's heading and its option lines, up to the next
            // line that is not indented.
            const std::size_t heading = described.find(std::string("\n") + feature + "  ");
            ASSERT_NE(heading, std::string::npos);
            std::size_t end = described.find('\n', heading + 1);
            while (end != std::string::npos && end + 1 < described.size() && described[end + 1] == ' ')
                end = described.find('\n', end + 1);
            const std::string block = described.substr(heading, end - heading);
            EXPECT_NE(block.find("[default by the user's locale]\n"), std::string::npos) << block;
            EXPECT_NE(block.find(std::string("\n  * ") + option + " "), std::string::npos) << block;
        }
    };
    for (const auto& locale : locales) {
        Output({"setting", "measure", locale.measure});
        Output({"setting", "country", locale.country});
        checkEveryRoad(locale.name, locale.units, locale.paper);
    }
    // The last locale's user opens the preferences and closes them with OK.
    WriteHostFile(io_ + "/ok.txt", "ok\n");
    const ProcessResult sheet = Run({"sheet", kSamplePrinter, "document", "--script", io_ + "/ok.txt"});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.out << sheet.err;
    checkEveryRoad("after OK on the document sheet", std::end(locales)[-1].units, std::end(locales)[-1].paper);
}

TEST_F(SettingsCommandsTest, DuplexOnAnEnvelopeIsRefusedWhicheverIsSetFirst)
{
    // The profile's default is long-edge duplex: the envelope is refused.
    ProcessResult envelope = Run({"set", kSamplePrinter, "PaperSize", "EnvDL"});
    EXPECT_EQ(envelope.exitCode, 1);
    EXPECT_NE(envelope.err.find("WARNING_113 \""), std::string::npos) << envelope.err;
    EXPECT_NE(envelope.err.find("Duplex=DuplexLongEdge"), std::string::npos) << envelope.err;
    Output({"set", kSamplePrinter, "Duplex", "None"});
    Output({"set", kSamplePrinter, "PaperSize", "EnvDL"});
    ProcessResult duplex = Run({"set", kSamplePrinter, "Duplex", "DuplexShortEdge"});
    EXPECT_EQ(duplex.exitCode, 1);
    EXPECT_NE(duplex.err.find("PaperSize=EnvDL"), std::string::npos) << duplex.err;
    // A job's --set meets the same check.
    ProcessResult print = Run({"print", kSamplePrinter, "--set", "Duplex=DuplexLongEdge",
                               std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", io_ + "/out.prn"});
    EXPECT_EQ(print.exitCode, 1);
    EXPECT_NE(print.err.find("WARNING_113 \""), std::string::npos) << print.err;
    EXPECT_FALSE(fs::exists(io_ + "/out.prn"));
    // check shows the message's text beside its id.
    const std::string check = Output({"check", kSamplePrinter, "Duplex", "DuplexLongEdge"});
    EXPECT_NE(check.find("message: WARNING_113 \""), std::string::npos) << check;
}

TEST_F(SettingsCommandsTest, TheCoreDriversSettingsShowInThePublicDevmode)
{
    const std::string file = io_ + "/public.dm";
    Output({"set", kSamplePrinter, "PaperSize", "A3", "--devmode", file});
    Output({"set", kSamplePrinter, "Duplex", "DuplexShortEdge", "--devmode", file});
    const std::string shown = Output({"show-devmode", kSamplePrinter, file});
    // The public devmode's dump: each field's name, padded, then "=  " and its value.
    const auto field = [&shown](const std::string& name) {
        const std::size_t at = shown.find("\n" + name + " ");
        if (at == std::string::npos) return std::string();
        const std::size_t value = shown.find("=  ", at) + 3;
        return shown.substr(value, shown.find('\n', value) - value);
    };
    EXPECT_EQ(field("dmPaperSize"), "8") << shown;
    EXPECT_EQ(field("dmFormName"), "A3") << shown;
    EXPECT_EQ(field("dmDuplex"), "3") << shown;
    // And back: the public field sets the core's feature.
    const std::string core =
        Output({"core-options", kSamplePrinter, "--devmode", file, "public:Duplex=DuplexLongEdge"});
    EXPECT_NE(core.find("  Duplex \"2-Sided Printing\": DuplexNoTumble"), std::string::npos) << core;
}

TEST_F(SettingsCommandsTest, AFavoriteKeepsTheCoreDriversSettings)
{
    Output({"set", kSamplePrinter, "Duplex", "DuplexShortEdge"});
    Output({"set", kSamplePrinter, "PaperSize", "A5"});
    Output({"favorite", kSamplePrinter, "save", "Short"});
    Output({"set", kSamplePrinter, "Duplex", "None"});
    Output({"set", kSamplePrinter, "PaperSize", "A3"});
    Output({"favorite", kSamplePrinter, "load", "Short"});
    EXPECT_NE(FeatureLine(kSamplePrinter, "Duplex").find(": DuplexShortEdge  ["), std::string::npos);
    EXPECT_NE(FeatureLine(kSamplePrinter, "PaperSize").find(": A5  ["), std::string::npos);
}

TEST_F(SettingsCommandsTest, AnUnknownFavoriteIsRefusedAndChangesNothing)
{
    const std::string file = io_ + "/kept.dm";
    Output({"set", kSamplePrinter, "PaperSize", "A3", "--devmode", file});
    const std::string before = ReadHostFile(file);
    ProcessResult r = Run({"favorite", kSamplePrinter, "load", "DoesNotExist", "--devmode", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("has no favorite \"DoesNotExist\""), std::string::npos) << r.err;
    EXPECT_EQ(ReadHostFile(file), before);
}

struct CheckCase {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
};

// The whole-feature codes of the fresh settings, with the billing ID's
// line where the accounting system hides it, and the lines of the staple
// list, the finisher's units and the output lists where no finisher is
// installed. The fresh finisher has no folding unit: the fold list, its
// dialogs and the Z-fold of half sheets are dimmed.
std::string WholeFeatureCodes(const std::string& billingId, const std::string& staple = "",
                              const std::string& finisherUnits = "", const std::string& outputs = "")
{
    return "whole-feature codes:\n" + staple +
           "  FoldingType 8 DIMOUT\n  OpenFoldingDialog 8 DIMOUT\n  OpenFoldingWithTrimmerDialog 8 DIMOUT\n"
           "  ZFoldHalfSheet 8 DIMOUT\n"
           // A booklet's finishing acts only in a booklet.
           "  BookletFinishing 9 HIDE\n" +
           finisherUnits +
           // The trimmer is not installed: its dialog, the trim and its width
           // are dimmed.
           "  OpenTrimmerSquareFold 8 DIMOUT\n  BookletTrim 8 DIMOUT\n  TrimWidth 8 DIMOUT\n" + outputs +
           "  BypassPaperType 9 HIDE\n"
           // A booklet's subsets act only in a booklet.
           "  Divide 8 DIMOUT\n  SheetsPerSubsets 8 DIMOUT\n  CenterMarginInfo 9 HIDE\n"
           "  PosterMode 9 HIDE\n  RetrieveDocName 8 DIMOUT\n  OpenJobTypeSettings 8 DIMOUT\n"
           "  MarginShiftSide1 8 DIMOUT\n  MarginShiftSide2 8 DIMOUT\n  OpenMarginShift 8 DIMOUT\n  ImageOrder 8 DIMOUT\n"
           "  BookletOutputPaperSize 8 DIMOUT\n  OutputPaperSize 8 DIMOUT\n  CenterMarginWidth 8 DIMOUT\n"
           "  MixPageOrientation 8 DIMOUT\n  OpenHeaderFooter 8 DIMOUT\n"
           // What a PostScript printer does not reach, and what acts only
           // with another setting.
           "  HFUserNamePosition 8 DIMOUT\n  HFUserIDPosition 8 DIMOUT\n  HFDocNamePosition 8 DIMOUT\n"
           "  HFPageNumberPosition 8 DIMOUT\n  HFDatePosition 8 DIMOUT\n  HFTimePosition 8 DIMOUT\n"
           "  CheckBufferSize 8 DIMOUT\n  KVJobNotice 8 DIMOUT\n  KVJobRoute 8 DIMOUT\n"
           "  PrintOnFrontCover 8 DIMOUT\n"
           // What acts only with its box ticked or its choice made: the
           // separator pages and the cover trays, the colour profiles, the
           // Delete of a watermark.
           "  SeparatorLocations 8 DIMOUT\n  SeparatorTray 8 DIMOUT\n  FrontCoverTray 8 DIMOUT\n"
           "  BackCoverTray 8 DIMOUT\n  ProfileMonitor 8 DIMOUT\n  MonitorICCSetting 8 DIMOUT\n"
           "  ProfileInputImage 8 DIMOUT\n  InputImageICCSetting 8 DIMOUT\n  DeleteWatermark 8 DIMOUT\n"
           "  PosterCropMarks 8 DIMOUT\n  BookletFitToNewPage 8 DIMOUT\n"
           // The shifts without an adjusted print position.
           "  LeftRightShift 8 DIMOUT\n  UpDownShift 8 DIMOUT\n  DevmodeEmulation 9 HIDE\n" +
           billingId +
           // The covers' paper and printing without a cover.
           "  CoverPaperSummary 8 DIMOUT\n  CoverSelectPaper 8 DIMOUT\n  CoverPrintingOptions 8 DIMOUT\n"
           "  BackCoverPaperSummary 8 DIMOUT\n  BackCoverSelectPaper 8 DIMOUT\n  BackCoverPrintingOptions 8 DIMOUT\n"
           "  ImageType 8 DIMOUT\n"
           // The paper source's method, a Unidrv core's matter, and the
           // image adjustment outside the expert's graphics.
           "  PaperTraySelectionMethod 8 DIMOUT\n  ImageAdjustmentMode 8 DIMOUT\n  OpenFontSetup 8 DIMOUT\n"
           // What a text watermark does not use.
           "  wmTimeFormat 8 DIMOUT\n  wmBitmap 8 DIMOUT\n  wmScale 8 DIMOUT\n"
           // The inserter is the separators/covers tray, not installed.
           "  SPTray8Inserter 9 HIDE\n  SPTray8Inserter2nd 9 HIDE\n  HardDisk 8 DIMOUT\n";
}

class SettingsCheckTest : public SettingsCommandsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SettingsCheckTest, PrintsWhatTheEngineSays)
{
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin() + 1, kSamplePrinter);
    ProcessResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCheckTest,
    ::testing::Values(
        CheckCase{"staple_on_a_postcard_is_refused",
                  {"check", "StapleInMenu", "Staple2", "--set", "PaperSize=Postcard"},
                  "code: 5 NOTALLOW\nmessage: WARNING_125 \"Staple cannot be set to 2 Staples together with the "
                  "following settings: Paper Size: Japanese Postcard, Output Tray: Center Tray (Alternate)\"\n"
                  "causes: PaperSize=Postcard OutputBin=CenterTrayALT\n"
                  "solutions: StapleInMenu=Off (5) OutputBin=FinisherTray (2)\nresolution: refused\n"},
        CheckCase{"staple_moves_the_output_bin",
                  {"check", "StapleInMenu", "Staple2"},
                  "code: 2 CHANGE\nmessage: WARNING_125\ncauses: OutputBin=CenterTrayALT\n"
                  "solutions: OutputBin=FinisherTray (2)\nresolution: OutputBin=FinisherTray StapleInMenu=Staple2\n"},
        CheckCase{"staple_without_finisher_is_hidden",
                  {"check", "StapleInMenu", "Staple2", "--set", "Finisher=None"},
                  "code: 9 HIDE\nmessage: WARNING_125\ncauses: Finisher=None OutputBin=CenterTrayALT\n"
                  "solutions: StapleInMenu=Off (9) OutputBin=FinisherTray (2)\nresolution: refused\n"},
        // The printer-initialisation event of install stores the accounting
        // system's default on a machine without the account-prompt component,
        // "Standard": the billing ID shows.
        CheckCase{"whole_feature_codes", {"check"}, WholeFeatureCodes("")},
        CheckCase{"whole_feature_codes_without_accounting",
                  {"check", "--set", "AccountingSystem=None"},
                  WholeFeatureCodes("  BillingID 9 HIDE\n")},
        // A list the missing unit leaves with Off alone is dimmed; so are the
        // units of a finisher without one, and the offset without the offset
        // catch tray.
        CheckCase{"whole_feature_codes_without_finisher_and_punch_unit",
                  {"check", "--set", "Finisher=None", "--set", "HolePunchingSettings=None"},
                  WholeFeatureCodes("", "  StapleInMenu 8 DIMOUT\n",
                                    "  PunchHoleInMenu 8 DIMOUT\n  HolePunchingSettings 8 DIMOUT\n"
                                    "  BookletTray 8 DIMOUT\n  SeparatorsCoversTray 8 DIMOUT\n"
                                    "  TriFoldOutputTray 8 DIMOUT\n  TrimmerSquareFold 8 DIMOUT\n",
                                    "  OffsetStacking 8 DIMOUT\n")},
        // Each punch unit offers the holes it punches; the installed unit is
        // named where it cannot.
        CheckCase{"four_holes_with_a_four_hole_unit",
                  {"check", "PunchHoleInMenu", "4Hole", "--set", "HolePunchingSettings=4_Holes"},
                  "code: 0 NORMAL\nmessage: none\ncauses: none\nsolutions: none\nresolution: PunchHoleInMenu=4Hole\n"},
        CheckCase{"two_holes_with_a_four_hole_unit_is_hidden",
                  {"check", "PunchHoleInMenu", "2Hole", "--set", "HolePunchingSettings=4_Holes"},
                  "code: 9 HIDE\nmessage: WARNING_104\ncauses: HolePunchingSettings=4_Holes\n"
                  "solutions: PunchHoleInMenu=None (9)\nresolution: refused\n"},
        CheckCase{"three_holes_with_a_two_hole_unit_is_hidden",
                  {"check", "PunchHoleInMenu", "3Hole", "--set", "HolePunchingSettings=2_Holes"},
                  "code: 9 HIDE\nmessage: WARNING_104\ncauses: HolePunchingSettings=2_Holes\n"
                  "solutions: PunchHoleInMenu=None (9)\nresolution: refused\n"},
        // A tray configuration offers the trays it has.
        CheckCase{"tray_4_with_trays_1_and_2_is_hidden",
                  {"check", "InputBin", "Tray4", "--set", "TrayComposition=2Tray"},
                  "code: 9 HIDE\nmessage: WARNING_107\ncauses: TrayComposition=2Tray\n"
                  "solutions: InputBin=Auto (9)\nresolution: refused\n"},
        CheckCase{"tray_4_with_trays_1_to_3_is_hidden",
                  {"check", "InputBin", "Tray4", "--set", "TrayComposition=3Tray"},
                  "code: 9 HIDE\nmessage: WARNING_107\ncauses: TrayComposition=3Tray\n"
                  "solutions: InputBin=Auto (9)\nresolution: refused\n"},
        CheckCase{"tray_3_with_trays_1_to_3",
                  {"check", "InputBin", "Tray3", "--set", "TrayComposition=3Tray"},
                  "code: 0 NORMAL\nmessage: none\ncauses: none\nsolutions: none\nresolution: InputBin=Tray3\n"},
        CheckCase{"separator_tray_3_with_trays_1_and_2_is_hidden",
                  {"check", "SeparatorTray", "Tray3", "--set", "TrayComposition=Standard"},
                  "code: 9 HIDE\nmessage: WARNING_107\ncauses: TrayComposition=Standard\n"
                  "solutions: SeparatorTray=Auto (9)\nresolution: refused\n"},
        // A text a setting needs is judged by its length: no address, no
        // mail; no form name, no overlay.
        CheckCase{"mail_notification_without_an_address",
                  {"check", "MailNotify", "On"},
                  "code: 5 NOTALLOW\nmessage: none\ncauses: EMailAddress=\"\"\nsolutions: none\nresolution: refused\n"},
        CheckCase{"mail_notification_with_an_address",
                  {"check", "MailNotify", "On", "--set", "EMailAddress=me@example.com"},
                  "code: 0 NORMAL\nmessage: none\ncauses: none\nsolutions: none\nresolution: MailNotify=On\n"},
        CheckCase{"form_overlay_without_a_name",
                  {"check", "FormOverlay", "On"},
                  "code: 5 NOTALLOW\nmessage: none\ncauses: FormOverlayName=\"\"\nsolutions: none\nresolution: refused\n"},
        CheckCase{"form_overlay_with_a_name",
                  {"check", "FormOverlay", "On", "--set", "FormOverlayName=Logo"},
                  "code: 0 NORMAL\nmessage: none\ncauses: none\nsolutions: none\nresolution: FormOverlay=On\n"},
        CheckCase{"macro_without_a_matching_case",
                  {"macro", "@CM_InputBin_CanFeed_PaperSize", "PaperSize", "--set", "InputBin=Tray3"},
                  "@CM_InputBin_CanFeed_PaperSize for PaperSize: A4 Letter B5 A5\n"},
        CheckCase{"macro_of_a_case",
                  {"macro", "@CM_PunchHoleInMenu", "PunchHoleInMenu", "--set", "HolePunchingSettings=3_Holes"},
                  "@CM_PunchHoleInMenu for PunchHoleInMenu: None 3Hole\n"},
        CheckCase{"macro_of_the_three_and_four_hole_unit",
                  {"macro", "@CM_PunchHoleInMenu", "PunchHoleInMenu", "--set", "HolePunchingSettings=3_4Holes"},
                  "@CM_PunchHoleInMenu for PunchHoleInMenu: None 3Hole 4Hole\n"},
        CheckCase{"macro_of_the_feed_sequence_with_trays_1_to_3",
                  {"macro", "@CM_InputBin_ADCSequence", "InputBin", "--set", "TrayComposition=3Tray"},
                  "@CM_InputBin_ADCSequence for InputBin: Tray1 Tray2 Tray3 Bypass\n"}),
    testsupport::CaseName());

struct FailedCall {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* expectedText;
};

class SettingsFailedCallTest : public SettingsCommandsTest, public ::testing::WithParamInterface<FailedCall> {};

TEST_P(SettingsFailedCallTest, ExitsWithItsCodeAndSaysWhy)
{
    ProcessResult r = Run(GetParam().args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.out << r.err;
    EXPECT_NE(r.err.find(GetParam().expectedText), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SettingsFailedCallTest,
    ::testing::Values(
        FailedCall{"options_of_a_missing_printer", {"options", "Nobody"}, 1, "no printer named \"Nobody\""},
        FailedCall{"options_of_an_unknown_feature", {"options", kSamplePrinter, "Colour"}, 1, "has no feature \"Colour\""},
        FailedCall{"set_of_an_unknown_feature", {"set", kSamplePrinter, "Colour", "Red"}, 1, "has no feature \"Colour\""},
        FailedCall{"set_of_an_unlisted_option", {"set", kSamplePrinter, "Duplex", "Sideways"}, 1,
                   "Duplex has no option \"Sideways\""},
        FailedCall{"memory_too_long", {"set", kSamplePrinter, "UsedPSMemory", std::string(53, '1')}, 1,
                   "at most 52 characters"},
        FailedCall{"check_of_an_unknown_feature", {"check", kSamplePrinter, "Colour", "Red"}, 1, "has no feature \"Colour\""},
        FailedCall{"check_with_an_unknown_set", {"check", kSamplePrinter, "--set", "Colour=Red"}, 1,
                   "has no feature \"Colour\""},
        FailedCall{"macro_unknown", {"macro", kSamplePrinter, "@CM_Nothing", "PaperSize"}, 1, "no option-list macro"},
        FailedCall{"set_without_option", {"set", kSamplePrinter, "Duplex"}, 2, "usage: drvhost set"},
        FailedCall{"set_with_a_bad_kind", {"set", kSamplePrinter, "Duplex", "None", "--kind", "12"}, 2,
                   "--kind: Value 12 not in range 0 to 8"},
        FailedCall{"check_feature_without_option", {"check", kSamplePrinter, "Duplex"}, 2, "needs its OPTION"},
        FailedCall{"check_with_a_bad_set", {"check", kSamplePrinter, "--set", "Duplex"}, 2, "is no FEATURE=OPTION"},
        FailedCall{"macro_without_at", {"macro", kSamplePrinter, "CM_PaperSize_Big", "PaperSize"}, 2, "leading @"},
        FailedCall{"favorite_of_an_unknown_action", {"favorite", kSamplePrinter, "rename", "x"}, 2, "usage: drvhost favorite"},
        FailedCall{"options_with_an_unknown_option", {"options", kSamplePrinter, "--colour"}, 2, "unknown option"},
        // A text keeps to the characters its feature allows on every road.
        FailedCall{"set_value_of_an_inhibited_character", {"set-value", kSamplePrinter, "FormOverlayName", "Lo(go)\\"},
                   1, "\"Lo(go)\\\" is no value of FormOverlayName: character 7 '\\' (U+005C) is not allowed"},
        FailedCall{"set_of_an_inhibited_character", {"set", kSamplePrinter, "FormOverlayName", "Lo|go"}, 1,
                   "character 3 '|' (U+007C) is not allowed for FormOverlayName"},
        FailedCall{"change_of_an_inhibited_character", {"change", kSamplePrinter, "FormOverlayName", "a/b"}, 1,
                   "character 2 '/' (U+002F) is not allowed for FormOverlayName"},
        FailedCall{"print_set_of_an_inhibited_character",
                   {"print", kSamplePrinter, "--set", "FormOverlayName=Lo*go",
                    std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", "out.prn"},
                   1, "character 3 '*' (U+002A) is not allowed for FormOverlayName"}),
    testsupport::CaseName());

}  // namespace
