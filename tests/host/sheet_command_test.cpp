// drvhost sheet: the printing-preferences and printer-properties sheets of
// the sample printer opened as the core driver opens them, driven by a
// script; OK keeps the sheet's devmode in the file, Cancel leaves it; `leave`
// cancels what a step opened over the sheet and leaves the sheet open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetCommandTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string File(const char* name) const { return io_ + "/" + name; }
    std::string Script(const char* name, const std::string& text)
    {
        WriteHostFile(File(name), text);
        return File(name);
    }
};

TEST_F(SheetCommandTest, OkWritesTheDevmodeThatShowDevmodeReads)
{
    const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("a.dm"), "--script",
                                 Script("ok.txt", "# accept the defaults\nlist\nok\n"), "--png", File("png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("page 1 \"", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nresult ok\n"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::is_empty(File("png")));
    const ProcessResult shown = Run({"show-devmode", kSamplePrinter, File("a.dm")});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("<PublicDevmode>"), std::string::npos);
}

TEST_F(SheetCommandTest, CancelLeavesTheFilesBytes)
{
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "PaperType", "Thick1", "--devmode", File("b.dm")}).exitCode, 0);
    const std::string before = ReadHostFile(File("b.dm"));
    const ProcessResult r = Run({"sheet", kSamplePrinter, "device", "--devmode", File("b.dm"), "--script",
                                 Script("cancel.txt", "cancel\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nresult cancel\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadHostFile(File("b.dm")), before);
    // No ok or cancel at all is Cancel too.
    const ProcessResult none = Run({"sheet", kSamplePrinter, "document", "--devmode", File("b.dm")});
    EXPECT_NE(none.out.find("\nresult cancel\n"), std::string::npos) << none.out;
    EXPECT_EQ(ReadHostFile(File("b.dm")), before);
}

TEST_F(SheetCommandTest, LeaveCancelsTheDialogOpenAndDoesNothingOnTheSheetItself)
{
    // The paper changed on the sheet, the shift changed in the dialog; the
    // first `leave` cancels the dialog, the second finds only the sheet open.
    const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", File("c.dm"), "--script",
                                 Script("leave.txt", "page #1\nselect CMB_T013_PaperSize A3\npage #2\n"
                                                     "click BTN_T003_TabMarginShift\n"
                                                     "select CMB_D046_TabMarginShift #1\nleave\nleave\nok\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nclosed \"Tab Margin Shift\" IDCANCEL\nresult ok\n"), std::string::npos) << r.out;
    EXPECT_EQ(DevmodeValue(File("c.dm"), "TabMarginShift"), "NoShift") << "the dialog's change went with Cancel";
    const std::string options = Output({"options", kSamplePrinter, "--devmode", File("c.dm")});
    EXPECT_NE(options.find("\n  PaperSize \"Paper Size\" (list): A3 "), std::string::npos) << options;
}

TEST_F(SheetCommandTest, RefusedStepsNameTheirLineAndBadCommandLinesAreUsageErrors)
{
    const ProcessResult refused = Run({"sheet", kSamplePrinter, "document", "--script",
                                       Script("bad.txt", "list\n\nclick 65000\nok\n")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("script line 3"), std::string::npos) << refused.err;

    const std::vector<std::vector<std::string>> usage = {
        {"sheet", kSamplePrinter},
        {"sheet", kSamplePrinter, "printer"},
        {"sheet", kSamplePrinter, "document", "--script"},
        {"sheet", kSamplePrinter, "document", "--bogus", "x"},
    };
    for (const auto& args : usage) EXPECT_EQ(Run(args).exitCode, 2) << args.back();
    EXPECT_EQ(Run({"sheet", "No Such Printer", "document"}).exitCode, 1);
}

}  // namespace
