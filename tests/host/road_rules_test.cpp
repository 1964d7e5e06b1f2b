// Every road that sets a value keeps the rule the sheet keeps for it, with
// the same words: an option that does not exist, Sample Print at one copy
// (and one copy under Sample Print, and a devmode given at the job's start
// or reset to that holds it), a text one character over its length, a time
// of day; a time is shown one way wherever it is shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

class RoadRulesTest : public hosttest::SamplePrinterHostTest {};

TEST_F(RoadRulesTest, EveryRoadRefusesWhatSetRefusesWithTheSameWords)
{
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const std::string job = io_ + "/job.prn";
    // A favorite that asks Sample Print and keeps no copies of its own.
    WriteHostFile(Root() + "/drive_c/sample.kvj",
                  "[Header]\r\nModel Name=KVPF Sample C5500 PS\r\nDRVVersion=0\r\nLang=1033\r\nSel Name=Sample\r\n"
                  "[JobType]\r\nKeyword=SamplePrint\r\n");
    ASSERT_EQ(Run({"favorites", kSamplePrinter, "import", "C:\\sample.kvj"}).exitCode, 0);
    WriteHostFile(io_ + "/sample.txt", "answer ok\nselect CMB_T013_JobType Sample Print\nok\n");
    // The device data model serves the job type under the PCL printer language.
    const std::string pcl = io_ + "/pcl.dm";
    ASSERT_EQ(Run({"set", kSamplePrinter, "PDLKind", "PCL", "--devmode", pcl}).exitCode, 0);
    // An application's devmode holding Sample Print, its copies then set to
    // one in its public fields.
    const std::string sample = io_ + "/sample.dm";
    for (const std::vector<std::string>& made :
         {std::vector<std::string>{"set", kSamplePrinter, "Copies", "2", "--devmode", sample},
          {"set", kSamplePrinter, "JobType", "SamplePrint", "--devmode", sample},
          {"core-options", kSamplePrinter, "--devmode", sample, "public:Copies=1"}})
        ASSERT_EQ(Run(made).exitCode, 0) << made[0];

    const std::string noOption = "Duplex has no option \"Bogus\" now (options: None DuplexLongEdge DuplexShortEdge)";
    const std::string jobTypeText = "This job type is not available with the current settings.";
    const std::string sampleNeeds = "Sample Print needs 2 copies or more";
    const std::string jobType = "the constraints refuse JobType=SamplePrint: code 5, message 106 \"" + jobTypeText +
                                "\", causes Copies=1: " + sampleNeeds;
    const std::string oneCopy = "the constraints refuse Copies=1: code 5, message 07 \"Copies cannot be set to 1 "
                                "together with the following settings: Job Type: Sample Print\", causes "
                                "JobType=SamplePrint: " + sampleNeeds;
    const std::string id = std::string(33, 'y');
    const std::string overLength = "\"" + id + "\" is no value of SecurePrintUserID: it has 33 characters, and "
                                   "SecurePrintUserID takes at most 32";
    const std::string noTime = "\"10:60\" is no value of DelayedPrintTime (a time of day from 00:00 to 23:59, given "
                               "as HH:MM or kept as the hour * 256 + the minute)";
    const struct {
        const char* rule;
        std::vector<std::string> args;
        int exitCode;
        std::string said;  // on the error stream or the output
    } roads[] = {
        {"unknown option", {"set", kSamplePrinter, "Duplex", "Bogus"}, 1, noOption},
        {"unknown option", {"print", kSamplePrinter, "--set", "Duplex=Bogus", letter, job}, 1, noOption},
        {"unknown option", {"change", kSamplePrinter, "Duplex", "Bogus"}, 1, noOption},
        {"unknown option", {"check", kSamplePrinter, "Duplex", "Bogus"}, 1, noOption},
        {"job type at one copy", {"set", kSamplePrinter, "JobType", "SamplePrint"}, 1, jobType},
        {"job type at one copy", {"print", kSamplePrinter, "--set", "JobType=SamplePrint", letter, job}, 1, jobType},
        {"job type at one copy", {"change", kSamplePrinter, "JobType", "SamplePrint"}, 1, jobType},
        {"job type at one copy", {"set-value", kSamplePrinter, "JobType", "SamplePrint"}, 1, jobType},
        {"job type at one copy", {"check", kSamplePrinter, "Copies", "1", "--set", "JobType=SamplePrint"}, 1,
         jobType},
        {"job type at one copy", {"print", kSamplePrinter, "--devmode", sample, letter, job}, 1, jobType},
        {"job type at one copy", {"print", kSamplePrinter, "--reset-devmode", sample, letter, job}, 1,
         "--reset-devmode \"" + sample + "\": " + jobType},
        {"job type at one copy", {"check", kSamplePrinter, "JobType", "SamplePrint"}, 0,
         "code: 5 NOTALLOW\nmessage: 106 \"" + jobTypeText + "\"\ncauses: Copies=1: " + sampleNeeds +
             "\nsolutions: none\nresolution: refused\n"},
        {"job type at one copy", {"favorite", kSamplePrinter, "load", "Sample"}, 0,
         "; not applied, as the settings lock or refuse them: JobType=SamplePrint (" + jobType + ")\n"},
        // The device data model says it after the result of its sets, as it
        // says every item it refused.
        {"job type at one copy", {"ddm", kSamplePrinter, "set", "334=2", "get", "334", "--devmode", pcl}, 1,
         "set items -> -8\nPlug-in: Device data model: item 334 is not set: " + sampleNeeds +
             ", and Copies is 1\nsize items -> 1\nget items -> 1\n  334 integer 0\n"},
        {"job type at one copy", {"sheet", kSamplePrinter, "document", "--script", io_ + "/sample.txt"}, 0,
         "message \"Job Type\": " + jobTypeText + "\n"},
        {"one copy under Sample Print",
         {"print", kSamplePrinter, "--set", "Copies=2", "--set", "JobType=SamplePrint", "--set", "Copies=1", letter,
          job},
         1, oneCopy},
        {"text one over its length", {"set", kSamplePrinter, "SecurePrintUserID", id}, 1, overLength},
        {"text one over its length", {"set-value", kSamplePrinter, "SecurePrintUserID", id}, 1, overLength},
        {"text one over its length", {"change", kSamplePrinter, "SecurePrintUserID", id}, 1, overLength},
        {"text one over its length", {"check", kSamplePrinter, "SecurePrintUserID", id}, 1, overLength},
        {"text one over its length",
         {"check", kSamplePrinter, "SecurePrintUserID", "y", "--set", "SecurePrintUserID=" + id}, 1, overLength},
        {"text one over its length", {"check-text", kSamplePrinter, "SecurePrintUserID", id}, 1, overLength},
        {"a time", {"set", kSamplePrinter, "DelayedPrintTime", "10:60"}, 1, noTime},
        {"a time", {"set-value", kSamplePrinter, "DelayedPrintTime", "10:60"}, 1, noTime},
        {"a time", {"print", kSamplePrinter, "--set", "DelayedPrintTime=10:60", letter, job}, 1, noTime},
        {"a time", {"check", kSamplePrinter, "DelayedPrintTime", "10:60"}, 1, noTime},
    };
    for (const auto& road : roads) {
        const std::string label = std::string(road.rule) + ": " + road.args[0];
        const ProcessResult r = Run(road.args);
        EXPECT_EQ(r.exitCode, road.exitCode) << label << "\n" << r.out << r.err;
        EXPECT_THAT(r.out + r.err, HasSubstr(road.said)) << label;
    }
    // Nothing refused was kept, and nothing printed.
    EXPECT_THAT(Output({"options", kSamplePrinter, "JobType"}), HasSubstr("(list): NormalPrint "));
    EXPECT_THAT(Output({"options", kSamplePrinter, "Copies"}), HasSubstr("(number): 1\n"));
    EXPECT_THAT(Output({"options", kSamplePrinter, "Duplex"}), ::testing::Not(HasSubstr("Bogus")));
    EXPECT_FALSE(std::filesystem::exists(job));
}

// A value set where the settings dim or hide it is kept, and each road
// that sets it says what a job takes of it, as the job's start takes it: a
// dimmed value as it is, a hidden one at its feature's default, with why
// (once: print says why as its job starts); the job prints what was said.
TEST_F(RoadRulesTest, EveryRoadSaysWhatAJobTakesOfAValueSetDimmedOrHidden)
{
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    ASSERT_EQ(Run({"set", kSamplePrinter, "Finisher", "CFinisherBooklet"}).exitCode, 0);
    const auto state = [](const std::string& feature) {
        return "; its state: drvhost options \"" + std::string(kSamplePrinter) + "\" " + feature + "\n";
    };
    const std::string dimmed = "Sheets per Subset is dimmed by the settings it depends on: it is kept, and a job "
                               "takes it as it is" + state("SheetsPerSubsets");
    const std::string hidden = "Booklet Finishing is hidden by the settings it depends on: it is kept, but a job "
                               "takes Off";
    const std::string why = "Booklet Finishing: Fold and Staple was changed to Off, as it is not available with Page "
                            "Layout: Normal.";
    const struct {
        const char* name;
        std::vector<std::string> words;  // "FILE" is the road's devmode, "JOB" its job
        std::vector<std::string> said;   // on the error stream, each once
        std::string job;                 // what the job then printed holds
    } roads[] = {
        {"set, dimmed", {"set", "SheetsPerSubsets", "7", "--devmode", "FILE"}, {"drvhost set: " + dimmed}, ""},
        {"print, dimmed",
         {"print", "--devmode", "FILE", "--set", "SheetsPerSubsets=7", letter, "JOB"},
         {"drvhost print: " + dimmed},
         ""},
        {"set, hidden",
         {"set", "BookletFinishing", "FoldAndStaple", "--devmode", "FILE"},
         {"drvhost set: " + hidden + " (" + why + ")" + state("BookletFinishing")},
         "%%BeginFeature: *BookletFinishing Off\r\n"},
        {"print, hidden",
         {"print", "--devmode", "FILE", "--set", "BookletFinishing=FoldAndStaple", letter, "JOB"},
         {"drvhost print: " + why + "\n", "drvhost print: " + hidden + state("BookletFinishing")},
         "%%BeginFeature: *BookletFinishing Off\r\n"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string file = io_ + "/" + road.name + ".dm";
        const std::string job = io_ + "/" + road.name + ".prn";
        ASSERT_EQ(Run({"set", kSamplePrinter, "BookletFinishing", "Off", "--devmode", file}).exitCode, 0);
        std::vector<std::string> words = {road.words.front(), kSamplePrinter};
        for (auto word = road.words.begin() + 1; word != road.words.end(); ++word)
            words.push_back(*word == "FILE" ? file : *word == "JOB" ? job : *word);
        const ProcessResult r = Run(words);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const std::string& said : road.said) {
            EXPECT_THAT(r.err, HasSubstr(said));
            EXPECT_EQ(r.err.find(said), r.err.rfind(said)) << r.err;
        }
        if (road.job.empty()) continue;
        // The road's job: the one printed, else one printed from what `set` kept.
        if (words.front() == "set")
            ASSERT_EQ(Run({"print", kSamplePrinter, "--devmode", file, letter, job}).exitCode, 0);
        EXPECT_THAT(testsupport::ReadHostFile(job), HasSubstr(road.job));
    }
}

// The delayed print's time shows as HH:MM wherever a person reads it: the
// settings, the favorites, the edit-favorites tree and the time picker; the
// device data model's items carry its hour and minute.
TEST_F(RoadRulesTest, ATimeOfDayShowsAsHoursAndMinutesOfTwoDigitsEverywhere)
{
    const std::string devmode = io_ + "/delayed.dm";
    Output({"set", kSamplePrinter, "JobType", "DelayedPrint", "--devmode", devmode});
    Output({"set", kSamplePrinter, "DelayedPrintTime", "9:05", "--devmode", devmode});
    EXPECT_THAT(Output({"options", kSamplePrinter, "DelayedPrintTime", "--devmode", devmode}),
                HasSubstr("(number): 09:05\n"));
    Output({"favorites", kSamplePrinter, "save", "Nine", "--comment", "c", "--devmode", devmode});
    EXPECT_THAT(Output({"favorites", kSamplePrinter, "show", "Nine"}), HasSubstr("  DelayedPrintTime=2309 (09:05)\n"));
    const ProcessResult tree = Sheet("page Paper Output\nclick BTN_T003_EditSetting\nselect 1481 Nine\nlist\ncancel\n"
                                     "page Basic\nclick BTN_T013_JobTypeSetup\nlist\ncancel\ncancel\n",
                                     {.devmode = devmode});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    EXPECT_THAT(tree.out, HasSubstr("node \"*Print At : 09:05\""));
    EXPECT_THAT(tree.out, HasSubstr("\" 09 : 05\" DTP_D006_DelayedPrintTime"));
    Output({"favorite", kSamplePrinter, "load", "Nine"});
    const std::string items = Output({"ddm", kSamplePrinter, "get", "4100", "4101"});
    EXPECT_THAT(items, HasSubstr("  4100 integer 9\n  4101 integer 5\n"));
}

}  // namespace
