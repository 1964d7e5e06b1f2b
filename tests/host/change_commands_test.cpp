// change and outputbin tried as a new user would, each case on a fresh
// install of the sample printer (and of its customized build): a setting
// changed as a control changes it, with the message boxes answered from the
// command line, and the output bin a job's start would choose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "support/machine_fixture.h"
#include "sample_host_fixture.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

using hosttest::kSamplePrinter;
using hosttest::kCustomPrinter;

// The message boxes a report shows: its lines that begin with "box ".
std::size_t Boxes(const std::string& report)
{
    // The newline search below cannot see a box on the very first line, so that line is tested
    // here; rfind with position 0 checks only the start of the report.
    std::size_t count = report.rfind("box ", 0) == 0 ? 1 : 0;
    for (std::size_t at = report.find("\nbox "); at != std::string::npos; at = report.find("\nbox ", at + 1)) ++count;
    return count;
}

// Each command a test runs shares one Root() and one io_ folder, so what a command leaves behind
// is seen by the next one in the same test. Cases that need independent settings pass their own
// --devmode file under io_.
class ChangeCommandsTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        io_ = Root() + "/test-io";
        fs::create_directories(io_);
        Install(testsupport::SamplePrinterFolder(), kSamplePrinter);
    }

    // The ASSERT leaves only this helper. A failure during SetUp makes GoogleTest skip the test
    // body, but after a failed call from a test body the test itself runs on.
    void Install(const std::string& folder, const std::string& printer)
    {
        ProcessResult r = Run({"install", folder, printer});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // The customized build is a sibling of the sample printer's folder. parent_path() drops the
    // last component, so the sample path must not end in a separator, or the result would lie
    // inside the sample folder.
    std::string CustomizedFolder() const
    {
        return (fs::path(testsupport::SamplePrinterFolder()).parent_path() / "customized").string();
    }
    ProcessResult Run(const std::vector<std::string>& args) { return hosttest::RunHost(args, Root(), io_); }

    std::string io_;
};

TEST_F(ChangeCommandsTest, ChangeInformsAboutTheOtherSettingsItCommits)
{
    // Each change in a devmode of its own: without one it would be the
    // user's default, which the first change already changed.
    ProcessResult shown = Run({"change", kSamplePrinter, "StapleInMenu", "Staple2", "--devmode", io_ + "/shown.dm"});
    ASSERT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    EXPECT_EQ(Boxes(shown.out), 1u) << shown.out;
    EXPECT_NE(shown.out.find("box 1: style 48, caption \""), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("no check box"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(", answer 1 (ok)"), std::string::npos) << "an OK box closed answers OK\n" << shown.out;
    EXPECT_NE(shown.out.find("  | Output Tray: Finisher Tray\n"), std::string::npos) << shown.out;
    // The whole output is searched, so the pair the user asked for must not appear in the caption
    // or any other line either.
    EXPECT_EQ(shown.out.find("Staple: 2 Staples"), std::string::npos) << "the changed pair is not listed\n"
                                                                      << shown.out;
    // Both lines are matched as one string, which fixes their order and adjacency: the bin that
    // followed comes first, then the staple that was asked for.
    EXPECT_NE(shown.out.find("committed OutputBin=FinisherTray\ncommitted StapleInMenu=Staple2\n"), std::string::npos)
        << shown.out;
    // The finishing summary follows the staple but keeps nothing: it is not
    // named as committed.
    EXPECT_EQ(shown.out.find("committed FunctionSettings="), std::string::npos) << shown.out;

    ProcessResult quiet = Run({"change", kSamplePrinter, "StapleInMenu", "Staple2", "--set", "WarningDisplaying=NotShow",
                               "--devmode", io_ + "/quiet.dm"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.out << quiet.err;
    EXPECT_NE(quiet.out.find("no message box\n"), std::string::npos) << quiet.out;
    // Turning the warning off removes only the box; the output bin still follows the staple
    // exactly as in the first run.
    EXPECT_NE(quiet.out.find("committed OutputBin=FinisherTray\ncommitted StapleInMenu=Staple2\n"), std::string::npos)
        << quiet.out;
}

// The order of the runs matters: declining without a tick must leave the question active, the
// ticked yes silences it, and the third run shows the silence. Every run on the first printer has
// its own devmode file, so the remembered tick cannot have come from there.
TEST_F(ChangeCommandsTest, SelectionChangeAsksWithACheckBoxKeptPerPrinter)
{
    // --set prepares the state before the change: labels are already chosen when short-edge duplex
    // is asked for, and the accepted resolution moves PaperType from Label to Plain.
    const std::vector<std::string> change = {"change", kSamplePrinter, "Duplex", "DuplexShortEdge", "--set",
                                             "PaperType=Label"};
    // args is taken by value, so the shared base command stays unchanged for the next run.
    auto with = [&](std::vector<std::string> args, const std::vector<std::string>& extra) {
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };

    ProcessResult declined = Run(with(change, {"--answer", "no", "--devmode", io_ + "/declined.dm"}));
    EXPECT_EQ(declined.exitCode, 1) << declined.out << declined.err;
    EXPECT_EQ(Boxes(declined.out), 1u) << declined.out;
    EXPECT_NE(declined.out.find("box 1: style 68, caption \""), std::string::npos) << declined.out;
    EXPECT_NE(declined.out.find("check box \""), std::string::npos) << declined.out;
    EXPECT_NE(declined.out.find("answer 7 (no)"), std::string::npos) << declined.out;
    EXPECT_NE(declined.out.find("2-Sided, Flip on Short Edge"), std::string::npos) << declined.out;
    const std::size_t cause = declined.out.find("  | Paper Type: Labels\n");
    const std::size_t solution = declined.out.find("  | Paper Type: Plain\n");
    // Both positions are checked before they are compared: npos is the largest size_t, so a
    // missing solution line would still satisfy the less-than test.
    EXPECT_NE(cause, std::string::npos) << declined.out;
    EXPECT_NE(solution, std::string::npos) << declined.out;
    EXPECT_LT(cause, solution) << "the causes come before the changes";
    EXPECT_EQ(declined.out.find("committed"), std::string::npos) << declined.out;
    EXPECT_NE(declined.out.find("refused\n"), std::string::npos) << declined.out;

    ProcessResult ticked = Run(with(change, {"--answer", "yes,tick", "--devmode", io_ + "/ticked.dm"}));
    ASSERT_EQ(ticked.exitCode, 0) << ticked.out << ticked.err;
    EXPECT_NE(ticked.out.find("answer 6 (yes), ticked"), std::string::npos) << ticked.out;
    EXPECT_NE(ticked.out.find("committed Duplex=DuplexShortEdge\ncommitted PaperType=Plain\n"), std::string::npos)
        << ticked.out;

    // No answer is given here, yet the change must still go through: a silenced question counts as
    // agreement, not as a refusal.
    ProcessResult again = Run(with(change, {"--devmode", io_ + "/again.dm"}));
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("no message box\n"), std::string::npos) << "suppressed for this printer\n" << again.out;
    EXPECT_NE(again.out.find("committed Duplex=DuplexShortEdge\n"), std::string::npos) << again.out;

    Install(testsupport::SamplePrinterFolder(), "Second Printer");
    std::vector<std::string> second = change;
    // Index 0 is the command word and index 1 the printer name; only the copy is altered.
    second[1] = "Second Printer";
    // Without --devmode this works on the user's default for the second printer, which no earlier
    // run has touched.
    ProcessResult other = Run(with(second, {"--answer", "yes"}));
    ASSERT_EQ(other.exitCode, 0) << other.out << other.err;
    EXPECT_EQ(Boxes(other.out), 1u) << "another printer asks again\n" << other.out;
}

// Here the box only informs and offers no choice: the change is refused with exit code 1 and
// nothing is committed, in contrast to the yes/no question that can be accepted.
TEST_F(ChangeCommandsTest, CustomizedBuildRefusesAResolutionThatMovesALockedFeature)
{
    Install(CustomizedFolder(), kCustomPrinter);
    ProcessResult locked = Run({"change", kCustomPrinter, "FoldingType", "BiFoldSingleInside", "--set",
                                "Finisher=CFinisherBooklet"});
    EXPECT_EQ(locked.exitCode, 1) << locked.out << locked.err;
    EXPECT_EQ(Boxes(locked.out), 1u) << locked.out;
    EXPECT_NE(locked.out.find("box 1: style 48"), std::string::npos) << locked.out;
    EXPECT_EQ(locked.out.find("committed"), std::string::npos) << locked.out;
    EXPECT_NE(locked.out.find("refused\n"), std::string::npos) << locked.out;

    // The same build with the staple among the installable options warns
    // with the other text.
    const fs::path folder = fs::path(io_) / "installable";
    // The package is edited in a copy under io_, so the folder other tests install from stays as
    // it is.
    fs::copy(CustomizedFolder(), folder, fs::copy_options::recursive);
    const fs::path options = folder / "kv5500_options.dxi";
    std::ifstream in(options, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Windows does not normally let a file be removed while a stream holds it open, so the reader
    // is closed before the remove below.
    in.close();
    std::string dxi = text.str();
    const std::size_t end = dxi.rfind('}');
    // Inserting at npos would throw std::out_of_range, so the test stops here if the file has no
    // closing brace.
    ASSERT_NE(end, std::string::npos);
    // The entry goes in just before the last brace, which keeps it inside the block that brace
    // closes. Binary mode on both streams preserves the CRLF line ends as written.
    dxi.insert(end, "    *Option: StapleInMenu\r\n    {\r\n        *Name: Staple\r\n    }\r\n");
    fs::remove(options);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the install reads it.
    std::ofstream(options, std::ios::binary) << dxi;
    Install(folder.string(), "Installable Printer");
    ProcessResult installable = Run({"change", "Installable Printer", "FoldingType", "BiFoldSingleInside", "--set",
                                     "Finisher=CFinisherBooklet"});
    EXPECT_EQ(installable.exitCode, 1) << installable.out << installable.err;
    EXPECT_EQ(Boxes(installable.out), 1u) << installable.out;
    // Cuts out the box text, from the first "  | " line up to the "refused" line. If no "refused"
    // line follows, the length wraps to a huge value and substr stops at the end of the output.
    const auto body = [](const std::string& out) {
        const std::size_t at = out.find("\n  | ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find("\nrefused") - at);
    };
    // Two missing texts would compare as equal and one missing text as different, so the locked
    // text must first be shown to exist.
    EXPECT_FALSE(body(locked.out).empty()) << locked.out;
    EXPECT_NE(body(installable.out), body(locked.out)) << installable.out << locked.out;
}

TEST_F(ChangeCommandsTest, OutputBinFollowsTheFinishingSettings)
{
    struct Case {
        std::vector<std::string> sets;
        const char* expected;
    };
    // A staple pulls the job to the finisher tray, and without one CenterTray gives way to
    // CenterTrayALT. The third case also needs the second case's staple not to carry over, or
    // FinisherTray would be proposed.
    const Case cases[] = {
        {{}, "unchanged (OutputBin=CenterTrayALT)\n"},
        {{"--set", "StapleInMenu=Staple1"}, "proposed OutputBin=FinisherTray (now CenterTrayALT)\n"},
        {{"--set", "OutputBin=CenterTray"}, "proposed OutputBin=CenterTrayALT (now CenterTray)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"outputbin", kSamplePrinter};
        args.insert(args.end(), c.sets.begin(), c.sets.end());
        ProcessResult r = Run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    }
}

TEST_F(ChangeCommandsTest, NewUserFindsTheCommandsAndBadAnswersAreUsageErrors)
{
    ProcessResult help = Run({"help"});
    ASSERT_EQ(help.exitCode, 0);
    // The leading newline and the trailing space match a command at the start of its own list
    // line, not the word inside a sentence or a longer name.
    EXPECT_NE(help.out.find("\n  change "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\n  outputbin "), std::string::npos) << help.out;
    ProcessResult own = Run({"change", "--help"});
    ASSERT_EQ(own.exitCode, 0);
    EXPECT_NE(own.out.find("Usage: drvhost change PRINTER_NAME FEATURE OPTION"), std::string::npos) << own.out;
    EXPECT_NE(own.out.find("  --answer ok|cancel|yes|no[,tick]\n"), std::string::npos) << own.out;

    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    // The cases cover an unknown answer, a wrong word after the comma, a missing value, a missing
    // OPTION argument, and an option that belongs to change but not to outputbin.
    const Case cases[] = {
        {{"change", kSamplePrinter, "Duplex", "DuplexShortEdge", "--answer", "maybe"}, "not \"maybe\""},
        {{"change", kSamplePrinter, "Duplex", "DuplexShortEdge", "--answer", "yes,later"}, "not \"yes,later\""},
        {{"change", kSamplePrinter, "Duplex", "DuplexShortEdge", "--answer"}, "--answer: 1 required ok|cancel|yes|no[,tick] missing"},
        {{"change", kSamplePrinter, "Duplex"}, "usage: drvhost change"},
        {{"outputbin", kSamplePrinter, "--answer", "yes"}, "unknown option \"--answer\""},
    };
    for (const Case& c : cases) {
        ProcessResult r = Run(c.args);
        // Exit code 2 marks a malformed command line, with the reason on the error stream. EXPECT
        // rather than ASSERT lets the remaining cases run after a failure.
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    // This command line is well formed and fails only on looking up the feature, so it ends with
    // 1, the same code as a refused change.
    ProcessResult unknown = Run({"change", kSamplePrinter, "NoSuchFeature", "On"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("no feature \"NoSuchFeature\""), std::string::npos) << unknown.err;
}

}  // namespace
