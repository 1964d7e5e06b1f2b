// drvhost sheet over the Basic tab's hooks: a job type that lacks a value
// holds the page back with one message and opens its dialog.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class TabHooksSheetTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string File(const char* name) const { return io_ + "/" + name; }
    // A devmode with the settings, then the document sheet over it driven
    // by the script.
    ProcessResult Sheet(const std::vector<std::pair<std::string, std::string>>& settings, const std::string& script)
    {
        for (const auto& [feature, option] : settings)
            EXPECT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", File("job.dm")}).exitCode, 0)
                << feature;
        WriteHostFile(File("script.txt"), script);
        return Run({"sheet", kSamplePrinter, "document", "--devmode", File("job.dm"), "--script", File("script.txt")});
    }
};

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(TabHooksSheetTest, MailboxZeroHoldsTheApplyWithOneMessageAndTheMailboxDialog)
{
    // The page opens with the check too; its dialog takes the manual
    // retrieval without a name, then Apply finds both values missing.
    const ProcessResult r = Sheet({{"JobType", "SaveToMailBox"}},
                                  "select CMB_D005_RetrieveDocType Manual\nok\n"
                                  "answer ok\napply\ncancel\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("script line 4: Apply stopped"), std::string::npos) << r.err;
    const std::string applied = r.out.substr(r.out.find("page 1 \"Basic\""));
    EXPECT_EQ(Count(applied, "message \""), 1u) << applied;
    EXPECT_NE(applied.find("message \"Entry Required\": Job Type is set to Hold Print"), std::string::npos) << applied;
    EXPECT_NE(applied.find("enter a mailbox number"), std::string::npos) << applied;
    EXPECT_EQ(applied.find("enter a document name"), std::string::npos) << applied;
    EXPECT_NE(applied.find("dialog \"Save to Mailbox\"\n  3420 Edit enabled \"0\" EDT_D005_MailboxNumber"),
              std::string::npos)
        << applied;
}

TEST_F(TabHooksSheetTest, SecurePrintWithoutUserIDOpensTheSecurePrintDialogOnTheUserID)
{
    // The opening check finds it too: its dialog is cancelled.
    const ProcessResult r =
        Sheet({{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "12"}}, "cancel\nanswer ok\napply\ncancel\n");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const std::string applied = r.out.substr(r.out.find("page 1 \"Basic\""));
    EXPECT_EQ(Count(applied, "message \""), 1u) << applied;
    // The user ID is reported, not the passcode that is short as well.
    EXPECT_NE(applied.find("message \"Setting Not Available\": Job Type cannot be set to Secure Print"),
              std::string::npos)
        << applied;
    EXPECT_NE(applied.find("User ID: enter a value\n -> ok\ndialog \"Secure Print\"\n"), std::string::npos) << applied;
}

TEST_F(TabHooksSheetTest, AJobTypeWithItsValuesApplies)
{
    const ProcessResult r = Sheet({{"JobType", "NormalPrint"}}, "apply\nok\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("message \""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nresult ok\n"), std::string::npos) << r.out;
}

}  // namespace
