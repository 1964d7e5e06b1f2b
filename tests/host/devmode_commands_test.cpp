// drvhost devmode and show-devmode: the devmode requests as a new user of
// the sample printer makes them, each run a new process on the test's
// machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using hosttest::ProcessResult;

using hosttest::kSamplePrinter;

// Each test drives the host program through Run and judges it by exit code and by searching its
// output for exact text. What one request leaves for the next lives outside the processes: devmode
// files in the io folder, the printer's stored default and the installed profile. The order of the
// requests therefore matters, since a file has to be written by one of them, or by the test,
// before another can read it.
class DevmodeCommandsTest : public hosttest::SamplePrinterHostTest {
protected:
    // Only joins the path and creates nothing.
    std::string File(const char* name) const { return io_ + "/" + name; }
};

TEST_F(DevmodeCommandsTest, AValueSetInTheDefaultDevmodeSurvivesTheMergeWithNothingPending)
{
    ProcessResult made = Run({"devmode", kSamplePrinter, "default", File("a.dm")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("a new default from the description"), std::string::npos) << made.out;
    // Asking twice tells creation from lookup: the first process makes the default and stores it,
    // and the second has to find it there. The reply's wording is what separates the two cases.
    ProcessResult again = Run({"devmode", kSamplePrinter, "default", File("a2.dm")});
    EXPECT_NE(again.out.find("the stored default"), std::string::npos) << again.out;

    // The value goes into a.dm in place, and the merge then writes b.dm. As the listing below
    // reads b.dm, HighQuality can show up there only by passing through the merge.
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "ImageQuality", "HighQuality", "--devmode", File("a.dm")}).exitCode, 0);
    ProcessResult merged = Run({"devmode", kSamplePrinter, "merge", File("a.dm"), File("b.dm")});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_NE(merged.out.find("OEMDM_MERGE: S_OK"), std::string::npos) << merged.out;

    ProcessResult shown = Run({"show-devmode", kSamplePrinter, File("b.dm")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // Names are padded to 25 columns, so ImageQuality with its 12 letters takes 13 spaces before
    // the equals sign. The newline at both ends pins the whole line, so a longer name or value
    // cannot match.
    EXPECT_NE(shown.out.find("\nImageQuality             =  HighQuality\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\ninitialDefaultsPending   =  0\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\nSecurePrintPasscode      =  ****\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("<PublicDevmode>\n"), std::string::npos) << shown.out;
}

TEST_F(DevmodeCommandsTest, TheDefaultFirstMadeForAJobHoldsTheDescriptionsDefaults)
{
    // The core driver asks for the default with the application's devmode,
    // which already carries a block of the plug-in.
    ProcessResult printed = Run({"print", kSamplePrinter, std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps",
                                 File("job.prn")});
    ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
    // No default was requested before the print, so the reply "the stored default" shows that the
    // print run made and stored it.
    ProcessResult stored = Run({"devmode", kSamplePrinter, "default", File("d.dm")});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_NE(stored.out.find("the stored default"), std::string::npos) << stored.out;
    ProcessResult shown = Run({"show-devmode", kSamplePrinter, File("d.dm")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    for (const char* line : {"\nOutputPaperSize          =  SameAsPaperSize\n", "\nFaxResolution            =  Fine\n",
                             "\nDrawOutlines             =  Off\n", "\nCustomPageWidth          =  2100\n"})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
    // The listed lines cover four features; this covers the rest, as no feature may be shown
    // without a value.
    EXPECT_EQ(shown.out.find("(no value)"), std::string::npos) << shown.out;
}

TEST_F(DevmodeCommandsTest, AConvertUnderTheProfilesLogMaskWritesTheInputToTheDebugLog)
{
    // The installed profile is edited before the first request, so both processes below run under
    // the new mask.
    const std::string profile = Host(testsupport::DriverFolder() + u"kv5500.cfg");
    std::string text = ReadHostFile(profile);
    const std::size_t at = text.find("\nLog=0");
    // Has to stop the test here, because replacing at npos would throw.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "\nLog=0x2000005");
    WriteHostFile(profile, text);

    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", File("a.dm")}).exitCode, 0);
    ProcessResult converted = Run({"devmode", kSamplePrinter, "convert", File("a.dm"), File("c.dm")});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const std::string log = ReadHostFile(Host(testsupport::UserDebugLogPath()));
    // rfind with position 0 matches only at the very start, so the log has to open with the
    // convert's input. Nothing from the default request before it may stand in front.
    EXPECT_EQ(log.rfind("<IOemUI::DevMode OEMDM_CONVERT> in\n<PublicDevmode>\n", 0), 0u) << log;
    EXPECT_NE(log.find("\ndmSize                   =  220\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n<PrivateDevmode>\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("<dmFields>"), std::string::npos) << log;
}

TEST_F(DevmodeCommandsTest, BadRequestsAreUsageErrorsAndMissingFilesFailures)
{
    const std::string folder = File("folder.dm");
    std::filesystem::create_directories(folder);
    // Exit code 2 stands for a malformed command line, such as a merge without its output file,
    // and 1 for a well-formed request that cannot be carried out, such as one for an unknown
    // printer.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;  // a text of the error output; empty: not checked
    } cases[] = {
        {{"devmode", kSamplePrinter}, 2, ""},
        {{"devmode", kSamplePrinter, "bogus"}, 2, ""},
        {{"devmode", kSamplePrinter, "merge", "only-in.dm"}, 2, ""},
        {{"devmode", kSamplePrinter, "convert", "missing.dm", "out.dm"}, 1,
         "cannot read the devmode file \"missing.dm\": No such file or directory"},
        {{"devmode", "No Such Printer", "size"}, 1, ""},
        {{"show-devmode", kSamplePrinter}, 2, ""},
        {{"show-devmode", kSamplePrinter, "missing.dm"}, 1, ""},
        // A folder named as the devmode: the file and what it is.
        {{"values", kSamplePrinter, "--devmode", folder}, 1,
         "the devmode file \"" + folder + "\" is a folder, not a regular file"},
        {{"set", kSamplePrinter, "Duplex", "DuplexLongEdge", "--devmode", folder}, 1,
         "the devmode file \"" + folder + "\" is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        if (!c.message.empty()) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    // The counterpart of the "No Such Printer" row: the same request succeeds for an installed
    // printer, so that row fails because of the name.
    ProcessResult size = Run({"devmode", kSamplePrinter, "size"});
    ASSERT_EQ(size.exitCode, 0) << size.err;
    EXPECT_NE(size.out.find("OEMDM_SIZE: "), std::string::npos);
}

}  // namespace
