// What a person sets in the printing preferences is what prints: each row's
// settings made on the user's default devmode (`set` without a devmode file,
// where the preferences keep them) or given to the job (`print --set`), the
// letter printed from the user's default devmode, and the job checked for
// the row's effect in one drawing of it by Ghostscript (its sheets, their
// paper, colour), or for the device's request in its text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "job_effects.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "sheet_change_check.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

struct PreferencesEffectCase {
    const char* name;
    std::vector<std::string> sets;  // FEATURE=OPTION, in order
    hosttest::ExpectedEffect effect;
    // drvhost commands run first on each road (the printer's name follows
    // the first word).
    std::vector<std::vector<std::string>> start = {};
    // For an effect against the job without the setting (a turn): that
    // job's print --set values.
    std::vector<std::string> unset = {};
};

// Rows whose job is not yet what was set, by row and road ("by set", "by
// print --set"), each with the fault. A row here whose job does what was
// set fails, so that the row is taken off.
const std::vector<hosttest::SettingWithReason> kPreferencesEffectFaults = {};

class PreferencesEffectTest : public hosttest::SamplePrinterHostTest,
                              public ::testing::WithParamInterface<PreferencesEffectCase> {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (HasFatalFailure()) return;
        if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript (scripts/setup.sh)";
    }

    // The letter printed from the user's default devmode with the --set
    // values; the job's bytes.
    std::string PrintLetter(const std::vector<std::string>& sets)
    {
        std::vector<std::string> args = {"print", kSamplePrinter};
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        const std::string job = io_ + "/job.prn";
        args.insert(args.end(), {std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", job});
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return ReadHostFile(job);
    }
};

TEST_P(PreferencesEffectTest, TheJobOfThePreferencesDoesWhatWasSetBySetAndByPrintSet)
{
    const PreferencesEffectCase& c = GetParam();
    hosttest::JobDrawings drawings(io_ + "/drawn");
    const hosttest::DrawnJob none;
    const bool againstUnset = c.effect.kind == hosttest::ExpectedEffect::TurnedHalfWay;
    std::string unsetJob;
    const auto start = [&] {
        for (const std::vector<std::string>& command : c.start) {
            std::vector<std::string> args = {command.front(), kSamplePrinter};
            args.insert(args.end(), command.begin() + 1, command.end());
            const ProcessResult r = Run(args);
            ASSERT_EQ(r.exitCode, 0) << command.front() << ": " << r.out << r.err;
        }
    };
    const auto expectEffect = [&](const std::string& job, const std::string& road) {
        const std::string unmet =
            hosttest::UnmetEffect(c.effect, job, drawings.Of(job), againstUnset ? drawings.Of(unsetJob) : none);
        const char* fault = hosttest::ReasonFor(kPreferencesEffectFaults, std::string(c.name) + " " + road);
        if (fault == nullptr)
            EXPECT_EQ(unmet, "") << road;
        else if (unmet.empty())
            ADD_FAILURE() << road << ": does what was set: take the row off the list of faults";
        else
            std::cout << road << ": not yet what was set (" << fault << "): " << unmet << "\n";
    };

    start();
    if (HasFatalFailure()) return;
    if (againstUnset) unsetJob = PrintLetter(c.unset);
    for (const std::string& set : c.sets) {
        const std::size_t equals = set.find('=');
        const ProcessResult r = Run({"set", kSamplePrinter, set.substr(0, equals), set.substr(equals + 1)});
        ASSERT_EQ(r.exitCode, 0) << set << ": " << r.out << r.err;
    }
    expectEffect(PrintLetter({}), "by set");

    // A fresh machine: the same settings given to the job alone.
    ASSERT_EQ(hosttest::InstallSamplePrinter(Root(), io_).exitCode, 0);
    start();
    if (HasFatalFailure()) return;
    expectEffect(PrintLetter(c.sets), "by print --set");
}

using hosttest::ColourInk;
using hosttest::NoColourInk;
using hosttest::PaperOf;
using hosttest::Request;
using hosttest::SheetsDrawn;
using hosttest::TurnedHalfWay;

const PreferencesEffectCase kPreferencesEffects[] = {
    {"LetterByDefault", {}, PaperOf(612, 792)},
    {"A5", {"PaperSize=A5"}, PaperOf(420, 595)},
    {"Tabloid", {"PaperSize=Tabloid"}, PaperOf(792, 1224)},
    // The letter's heading is blue.
    {"Colour", {"OutputColor=Color"}, ColourInk()},
    {"GrayAfterColour", {"OutputColor=Color", "OutputColor=Gray"}, NoColourInk()},
    // The letter's three pages.
    {"OneCopy", {}, SheetsDrawn(3)},
    {"TwoCopies", {"Copies=2"}, SheetsDrawn(6)},
    {"TwoUp", {"MultipleUp=2Up"}, SheetsDrawn(2)},
    {"FourUp", {"MultipleUp=4Up"}, SheetsDrawn(1)},
    // The booklet's imposed sheets are printed on the booklet's paper.
    {"BookletOnA3", {"PageLayout=Booklet", "BookletLayout=On", "BookletOutputPaperSize=A3"}, PaperOf(842, 1191)},
    // A paper chosen again after a local form.
    {"LocalFormThenA4",
     {"PaperSize=A4", "PaperSize=KVL_1", "PaperSize=A4"},
     PaperOf(595, 842),
     {{"forms", "add", "MyForm", "100", "150", "local"}}},
    // Every sheet turned half way round on its paper, against the letter
    // without the turn: a page of either orientation (the landscape page's
    // ink is not symmetric on the sheet, so a page left as it was fails).
    {"TurnedHalfWay", {"ImageRotation=All"}, TurnedHalfWay()},
    {"TurnedHalfWayInLandscape",
     {"Orientation=Landscape", "ImageRotation=All"},
     TurnedHalfWay(),
     {},
     {"Orientation=Landscape"}},
    // Turned about the middle of the paper printed on, not of another.
    {"TurnedHalfWayOnA5", {"PaperSize=A5", "ImageRotation=All"}, TurnedHalfWay(), {}, {"PaperSize=A5"}},
    // The turn of landscape pages only turns a landscape page.
    {"LandscapeTurnedHalfWay",
     {"Orientation=Landscape", "ImageRotation=Landscape"},
     TurnedHalfWay(),
     {},
     {"Orientation=Landscape"}},
    // The stapler is the device's: the job asks for it.
    {"OneStaple", {"StapleInMenu=Staple1"}, Request("%%BeginFeature: *StapleLocation Single\r\n")},
    // The job types that hold the job on the device ask for the hold; a
    // secure or sample print needs the user's ID (and a passcode), a sample
    // print more than one copy.
    {"SecurePrintIsHeld",
     {"JobType=SecurePrint"},
     Request("@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n"),
     {{"set-value", "SecurePrintUserID", "1234", "--kind", "2"},
      {"set-value", "SecurePrintPasscode", "1234", "--kind", "2"}}},
    {"SamplePrintIsHeldForProof",
     {"Copies=2", "JobType=SamplePrint"},
     Request("@PJL SET HOLD=PROOF\r\n"),
     {{"set-value", "SecurePrintUserID", "1234", "--kind", "2"}}},
    {"SaveToMailboxIsHeldInTheBox", {"JobType=SaveToMailBox"}, Request("@PJL SET HOLD=BOXSTORE\r\n")},
};

INSTANTIATE_TEST_SUITE_P(Rows, PreferencesEffectTest, ::testing::ValuesIn(kPreferencesEffects),
                         [](const ::testing::TestParamInfo<PreferencesEffectCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
