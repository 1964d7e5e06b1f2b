// ShellExecuteW and HtmlHelpW: answered as the shell and the viewer would,
// recorded, nothing run.
#include "machine/ui.h"
#include "support/machine_fixture.h"
#include "win/htmlhelp.h"
#include "win/shell.h"

namespace {

using LaunchTest = testsupport::MachineTest;

// One call to ShellExecuteW and its expected answer. A null verb asks for the default action, and
// a null directory gives none to look in.
struct ShellCase {
    const char* name;
    const WCHAR* verb;
    const WCHAR* file;
    const WCHAR* directory;
    INT_PTR result;  // 42 for success
};

class ShellExecuteTest : public LaunchTest, public ::testing::WithParamInterface<ShellCase> {};

// Makes one call per case and checks both the answer and the single record it leaves, for refused
// calls too.
TEST_P(ShellExecuteTest, AnswersAsTheShellAndRecordsTheCall)
{
    const ShellCase& c = GetParam();
    // Written for each case; "missing" fails because it names another file in the same folder.
    WriteHostFile(Host(u"C:\\Program Files\\Vendor\\status.exe"), "MZ");
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, c.verb, c.file, u"\"Printer\" -u", c.directory, 5));
    // ShellExecuteW promises only a value above 32 on success, so such answers are folded into 42.
    // Error codes are 32 or less and are compared unchanged.
    EXPECT_EQ(result > 32 ? 42 : result, c.result);
    const std::vector<machine::ui::ShellLaunch> launches = machine::ui::ShellLaunches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].file, c.file ? c.file : u"");
    EXPECT_EQ(launches[0].parameters, u"\"Printer\" -u");
    EXPECT_EQ(launches[0].result, result);
}

// "relative" needs two things at once: the name is looked up in the given directory, and
// STATUS.EXE matches status.exe whatever the case. The names become part of the test names, so
// they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellExecuteTest,
    ::testing::Values(ShellCase{"address", u"open", u"http://192.0.2.7/", nullptr, 42},
                      ShellCase{"program", nullptr, u"C:\\Program Files\\Vendor\\status.exe", nullptr, 42},
                      ShellCase{"relative", nullptr, u"STATUS.EXE", u"C:\\Program Files\\Vendor", 42},
                      ShellCase{"missing", nullptr, u"C:\\Program Files\\Vendor\\gone.exe", nullptr, SE_ERR_FNF},
                      ShellCase{"noFile", u"open", nullptr, nullptr, SE_ERR_FNF},
                      ShellCase{"unknownVerb", u"frobnicate", u"http://192.0.2.7/", nullptr, SE_ERR_NOASSOC}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchTest, HelpOpensAViewerForAnExistingFileAndSplitsTheTopic)
{
    WriteHostFile(Host(u"C:\\Help\\driver.chm"), "ITSF");
    HWND viewer = HtmlHelpW(nullptr, u"C:\\Help\\driver.chm::/layout.htm", HH_DISPLAY_TOPIC, 0);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(HtmlHelpW(nullptr, u"C:\\Help\\missing.chm::/x.htm", HH_DISPLAY_TOPIC, 0), nullptr);
    // Null is the normal answer to HH_CLOSE_ALL, so the check on the viewer below is what shows
    // that it worked.
    EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
    EXPECT_FALSE(IsWindow(viewer)) << "closing all closes the viewer";

    const std::vector<machine::ui::HelpRequest> requests = machine::ui::HelpRequests();
    // The request for the missing file is recorded as well, with a null window.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].file, u"C:\\Help\\driver.chm");
    EXPECT_EQ(requests[0].topic, u"/layout.htm");
    EXPECT_EQ(requests[0].window, viewer);
    EXPECT_EQ(requests[1].window, nullptr);
    EXPECT_EQ(requests[2].command, HH_CLOSE_ALL);
}

}  // namespace
