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
    // For an effect against the job without the setting (a turn, the pages'
    // places, a shift): that job's print --set values.
    std::vector<std::string> unset = {};
    // The document printed, when not the letter: a text of its own.
    const char* document = nullptr;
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
    // values; the job's bytes. On the installed machine (`installed`) the
    // job and the machine the print leaves (it numbers the jobs) are made
    // once for the build's tests.
    std::string PrintLetter(const std::vector<std::string>& sets, const char* document = nullptr,
                            bool installed = false)
    {
        std::vector<std::string> args = {"print", kSamplePrinter};
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        const std::string job = io_ + "/job.prn";
        std::string input = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
        if (document != nullptr) {
            input = io_ + "/document.ps";
            WriteHostFile(input, document);
        }
        args.insert(args.end(), {input, job});
        std::string printed;
        const ProcessResult r =
            installed ? RunToKeptState("printed", {.args = args, .inputs = {input}, .outputs = {job}}, printed)
                      : Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return ReadHostFile(job);
    }
};

TEST_P(PreferencesEffectTest, TheJobOfThePreferencesDoesWhatWasSetBySetAndByPrintSet)
{
    const PreferencesEffectCase& c = GetParam();
    hosttest::JobDrawings drawings(io_ + "/drawn");
    const hosttest::DrawnJob none;
    const bool againstUnset = hosttest::ComparesWithTheJobBefore(c.effect);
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
    // The job before the settings, on the machine as installed when the
    // row starts from it.
    if (againstUnset) unsetJob = PrintLetter(c.unset, c.document, c.start.empty());
    for (const std::string& set : c.sets) {
        const std::size_t equals = set.find('=');
        const ProcessResult r = Run({"set", kSamplePrinter, set.substr(0, equals), set.substr(equals + 1)});
        ASSERT_EQ(r.exitCode, 0) << set << ": " << r.out << r.err;
    }
    expectEffect(PrintLetter({}, c.document), "by set");

    // A fresh machine: the same settings given to the job alone.
    ASSERT_EQ(hosttest::InstallSamplePrinter(Root(), io_).exitCode, 0);
    start();
    if (HasFatalFailure()) return;
    expectEffect(PrintLetter(c.sets, c.document), "by print --set");
}

using hosttest::ColourInk;
using hosttest::InkMoved;
using hosttest::NoColourInk;
using hosttest::PagesInOrder;
using hosttest::PagesPlaced;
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
    // Also on the paper two of its pages fill: the letter's booklet on
    // Tabloid, each page at its own size beside the other.
    {"BookletOnTabloid",
     {"PageLayout=Booklet", "BookletLayout=On", "BookletOutputPaperSize=Tabloid"},
     PaperOf(792, 1224)},
    {"BookletOnTabloidPlaced",
     {"PageLayout=Booklet", "BookletLayout=On", "BookletOutputPaperSize=Tabloid"},
     PagesPlaced(1, 2, {1, 0, 3, 2})},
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
    // Several pages a sheet: each page whole in its cell, in the order the
    // page order names (across, then down; right to left; down, then
    // across), against the letter's three pages one a sheet.
    {"TwoUpPlaced", {"MultipleUp=2Up"}, PagesPlaced(1, 2, {1, 2, 3})},
    {"FourUpPlaced", {"MultipleUp=4Up"}, PagesPlaced(2, 2, {1, 2, 3})},
    {"FourUpRightToLeft", {"MultipleUp=4Up", "ImageOrder=Converse_Horz"}, PagesPlaced(2, 2, {2, 1, 0, 3})},
    {"FourUpDownThenAcross", {"MultipleUp=4Up", "ImageOrder=Regular_Vert"}, PagesPlaced(2, 2, {1, 3, 2})},
    // Back to front: the last page first, alone or several a sheet.
    {"BackToFront", {"%PageOrder=BackToFront"}, PagesInOrder({3, 2, 1})},
    {"TwoUpBackToFront", {"MultipleUp=2Up", "%PageOrder=BackToFront"}, PagesPlaced(1, 2, {3, 2, 1})},
    // On a smaller paper the pages are drawn smaller to fit their halves.
    // A note whose ink lies within A5 (the letter's heading lies above an A5
    // page, which cuts it).
    {"TwoUpOnA5", {"PaperSize=A5", "MultipleUp=2Up"}, PagesPlaced(1, 2, {1, 2, 3}), {}, {}, hosttest::kNoteWithinA5},
    // Copies repeat each sheet.
    {"TwoUpBackToFrontThreeCopies",
     {"MultipleUp=2Up", "%PageOrder=BackToFront", "Copies=3"},
     PagesPlaced(1, 2, {3, 2, 3, 2, 3, 2, 1, 0, 1, 0, 1, 0})},
    // A binding margin on the left moves the fronts' ink right by its width
    // (10 mm: 28 points) and the backs' left by the back's width, which is
    // none unless set; one at the top moves the ink down.
    {"BindingMarginLeft", {"MarginShiftPosition=Portrait_Left", "MarginShiftSide1=100"}, InkMoved(28, 0, 0, 0)},
    {"BindingMarginLeftAndBack",
     {"MarginShiftPosition=Portrait_Left", "MarginShiftSide1=100", "MarginShiftSide2=50"},
     InkMoved(28, 0, -14, 0)},
    {"BindingMarginTop", {"MarginShiftPosition=Portrait_Top", "MarginShiftSide1=100"}, InkMoved(0, -28, 0, 0)},
    // The print position is the device's own shift: the job asks for it
    // (up 5 mm, right 10 mm).
    {"PrintPositionAdjusted",
     {"PrintPosition=Adjust", "LeftRightShift=100", "UpDownShift=50"},
     Request("%%BeginNonPPDFeature: OEMPluginsetimageshiftmmper10 1 50 2 100\r\n")},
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
    // The offset after every two pages, or every two copies: the count the
    // offset dialogs take goes with the job.
    {"OffsetEveryTwoPages",
     {"OffsetStacking=OffsetPerPage", "PageOffset=2"},
     Request("@PJL SET JOBOFFSET=PAGES\r\n@PJL SET JOBATTR=\"@OCSN=2\"\r\n")},
    {"OffsetEveryTwoCopies",
     {"OffsetStacking=OffsetPerCollate", "CollateOffset=2"},
     Request("@PJL SET JOBOFFSET=COPIES\r\n@PJL SET JOBATTR=\"@OCSN=2\"\r\n")},
    // A PostScript job asks for the bypass tray's paper by the paper type.
    {"BypassTrayPaperType",
     {"InputBin=Bypass", "PaperType=Thick2"},
     Request("%%BeginFeature: *MediaType Thick2\r\n<</MediaType (Thick2)>> setpagedevice")},
};

INSTANTIATE_TEST_SUITE_P(Rows, PreferencesEffectTest, ::testing::ValuesIn(kPreferencesEffects),
                         [](const ::testing::TestParamInfo<PreferencesEffectCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
