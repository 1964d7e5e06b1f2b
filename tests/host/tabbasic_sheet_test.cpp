// drvhost sheet over the Basic tab (pages/tabbasic.h): a job type that
// lacks a value holds the page back with one message and opens its dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "currentuserregaccess.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/driver_install.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class TabBasicSheetTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string File(const char* name) const { return io_ + "/" + name; }
    // A devmode with the settings, then the document sheet over it driven
    // by the script.
    ProcessResult Sheet(const std::vector<std::pair<std::string, std::string>>& settings, const std::string& script)
    {
        for (const auto& [feature, option] : settings)
            EXPECT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", File("job.dm")}).exitCode, 0)
                << feature;
        return SamplePrinterHostTest::Sheet(script, {.devmode = File("job.dm")});
    }
};

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(TabBasicSheetTest, MailboxZeroHoldsTheApplyWithOneMessageAndTheMailboxDialog)
{
    // The page opens with the check too; its dialog takes the manual
    // retrieval without a name, then Apply finds both values missing. The
    // mailbox number 0 shows as an empty box.
    const ProcessResult r = Sheet({{"JobType", "SaveToMailBox"}},
                                  "select CMB_D005_RetrieveDocType Manual\nok\n"
                                  "answer ok\napply\ncancel\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("script line 4: Apply stopped"), std::string::npos) << r.err;
    const std::string applied = r.out.substr(r.out.find("page 1 \"Basic\""));
    EXPECT_EQ(Count(applied, "message \""), 1u) << applied;
    EXPECT_NE(applied.find("message \"Entry Required\": Job Type is set to Save to Mailbox"), std::string::npos) << applied;
    EXPECT_NE(applied.find("enter a mailbox number"), std::string::npos) << applied;
    EXPECT_EQ(applied.find("enter a document name"), std::string::npos) << applied;
    EXPECT_NE(applied.find("dialog \"Save to Mailbox\"\n  3420 Edit enabled \"\" EDT_D005_MailboxNumber"),
              std::string::npos)
        << applied;
}

TEST_F(TabBasicSheetTest, SecurePrintWithoutUserIDOpensTheSecurePrintDialogOnTheUserID)
{
    // The opening check finds it too: its dialog is cancelled.
    const ProcessResult r =
        Sheet({{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "1234"}}, "cancel\nanswer ok\napply\ncancel\n");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const std::string applied = r.out.substr(r.out.find("page 1 \"Basic\""));
    EXPECT_EQ(Count(applied, "message \""), 1u) << applied;
    // (A passcode shorter than the printer asks would have made the sheet
    // open on a normal print.)
    EXPECT_NE(applied.find("message \"Setting Not Available\": Job Type cannot be set to Secure Print"),
              std::string::npos)
        << applied;
    EXPECT_NE(applied.find("User ID: enter a value\n -> ok\ndialog \"Secure Print\"\n"), std::string::npos) << applied;
}

TEST_F(TabBasicSheetTest, AJobTypeWithItsValuesApplies)
{
    const ProcessResult r = Sheet({{"JobType", "NormalPrint"}}, "apply\nok\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("message \""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nresult ok\n"), std::string::npos) << r.out;
}

// On a PLW printer whose profile makes secure print the default, the sheet
// opens on the secure print (no return to a normal print is announced) and
// its check asks for the user ID; cancelling the dialog without one returns
// the job to a normal print. Without that default the same cancel only puts
// the settings back. The passcode is long enough, so the sheet keeps the
// secure print when it opens.
TEST_F(TabBasicSheetTest, CancellingTheSecurePrintDialogOfThePLWDefaultReturnsToANormalPrint)
{
    ASSERT_EQ(Run({"set", kSamplePrinter, "PDLKind", "PLW"}).exitCode, 0);
    const std::string profile = Host(testsupport::DriverFolder() + u"kv5500.cfg");
    const std::string original = ReadHostFile(profile);
    const std::string section = "[KVPF_Sample_C5500_PS]\n";
    ASSERT_NE(original.find(section), std::string::npos);
    const struct {
        bool profileDefault;
        const char* jobTypeAfter;
    } cases[] = {{true, "Normal Print"}, {false, "Secure Print"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profileDefault);
        std::string text = original;
        if (c.profileDefault) text.insert(text.find(section) + section.size(), "JobType.default=secure_print\n");
        WriteHostFile(profile, text);
        std::filesystem::remove(File("job.dm"));
        const ProcessResult r = Sheet({{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "1234"}},
                                      "answer ok\ncancel\nlist\ncancel\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        const std::string opened = r.out.substr(0, r.out.find("dialog \"Secure Print\""));
        EXPECT_NE(opened.find("message \"Setting Not Available\": Job Type cannot be set to Secure Print"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(opened.find("Settings Changed") == std::string::npos, c.profileDefault) << opened;
        EXPECT_NE(r.out.find("closed \"Secure Print\" IDCANCEL\n"), std::string::npos) << r.out;
        const std::size_t listed = r.out.rfind("CMB_T013_JobType");
        ASSERT_NE(listed, std::string::npos) << r.out;
        const std::size_t line = r.out.rfind('\n', listed) + 1;
        EXPECT_EQ(r.out.substr(line, listed - line),
                  std::string("  1011 ComboBox enabled \"") + c.jobTypeAfter + "\" ")
            << r.out;
    }
}

// The simulated device reports the address; the status button opens its page
// only for a host name or IP literal.
TEST_F(TabBasicSheetTest, StatusButtonsOpenTheDevicesPageOnlyForAnAddressAndTheMonitorWithItsUpdateOption)
{
    const std::string device = Root() + "/drive_c/ProgramData/KvpfDevice";
    std::filesystem::create_directories(device);
    const char* script = "click BTN_T013_InvokeEWS\npage Paper Output\nclick BTN_T003_InvokeEWS\n"
                         "click BMP_T003_Corporation\n";
    struct Case {
        const char* address;
        const char* page;  // null: nothing opened
    };
    for (const Case& c : {Case{"192.0.2.7", "launch: open http://192.0.2.7/\n"},
                          Case{"[2001:db8::7]:8080", "launch: open http://[2001:db8::7]:8080/\n"},
                          Case{"x\" & calc", nullptr}}) {
        std::ofstream(device + "/device.ini") << "[String]\n_VADAVO_NetworkAddress=" << c.address << "\n";
        const ProcessResult r = Sheet({}, script);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string basic = r.out.substr(0, r.out.find("page 2 "));
        if (c.page != nullptr)
            EXPECT_NE(basic.find(c.page), std::string::npos) << basic;
        else
            EXPECT_EQ(basic.find("launch:"), std::string::npos) << basic;
        const std::string paper = r.out.substr(r.out.find("page 2 \"Paper Output\""));
        // The monitor starts with " -u" and never opens a web page; the
        // maker's picture opens text 8311.
        EXPECT_NE(paper.find("launch: open C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kvbidi.exe "
                             "\"Sample Printer\" -u\nlaunch: open https://www.example.com/printers\n"),
                  std::string::npos)
            << paper;
        EXPECT_EQ(paper.find("launch: open http://"), std::string::npos) << paper;
    }
}

// The link picture polls the status program's "BidiLink" every 5 seconds:
// the first tick shows it only while the value reads 1.
TEST_F(TabBasicSheetTest, TheLinkPictureShowsAtTheNextTickOnlyWhileTheStatusProgramReportsALink)
{
    HANDLE opened = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"Sample Printer", &opened, &access));
    win::ScopedPrinter printer(opened);
    const struct {
        DWORD link;
        const char* state;
    } cases[] = {{0, "hidden"}, {1, "enabled"}, {2, "hidden"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_TRUE(Kvpf::CCurrentUserRegAccess::WritePrinterDword(printer.get(), u"Printer Bidi", u"BidiLink", c.link));
        const ProcessResult r =
            Sheet({{"BiDirectionalCommunication", "On"}}, "page Paper Output\nlist\ntick\nlist\ncancel\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Hidden when the page opens; after the tick the last listing shows
        // the picture in the state the value gives.
        ASSERT_NE(r.out.find("  3433 Static hidden \"\" BMP_T003_BidiLink\n"), std::string::npos) << r.out;
        const std::size_t last = r.out.rfind("  3433 Static ");
        ASSERT_NE(last, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(last, r.out.find('\n', last) + 1 - last),
                  std::string("  3433 Static ") + c.state + " \"\" BMP_T003_BidiLink\n");
    }
}

}  // namespace
