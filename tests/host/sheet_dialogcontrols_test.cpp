// drvhost sheet on the sample's Secure Print dialog: its three boxes are
// bound by their ids to the job dialogs' own classes, so a document name
// with a character the device refuses shows the document-name message and
// keeps the last accepted name, which the job is held under with the
// document type Manual, the name box dimmed under Auto; the e-mail confirmation's address box
// takes single-byte text only, and its OK stays dimmed, from the dialog's
// opening on, while no address is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetDlgSpecificTest : public hosttest::SamplePrinterHostTest {};

TEST_F(SheetDlgSpecificTest, ARefusedDocumentNameShowsItsMessageAndKeepsTheAcceptedName)
{
    const std::string devmode = io_ + "/secure.dm";
    // Choosing Secure Print opens the dialog; "é" is outside the codes the
    // document name admits (20 to 7E).
    const ProcessResult r = Sheet(
        "select CMB_T013_JobType Secure Print\n"
        "list\n"
        "select CMB_D002_RetrieveDocType Manual\n"
        "type EDT_D002_SecurePrintUserID alice\n"
        "type EDT_D002_SecurePrintPasscode 1234\n"
        "type EDT_D002_RetrieveDocName Report\n"
        "key EDT_D002_RetrieveDocName tab\n"
        "answer ok\n"
        "type EDT_D002_RetrieveDocName Report \xC3\xA9\n"
        "key EDT_D002_RetrieveDocName tab\n"
        "list\n"
        "ok\n"
        "ok\n",
        {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("message \"Text Length\": Document Name must be 0 to 64 characters long."), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  1147 Edit enabled \"Report\" EDT_D002_RetrieveDocName\n  1 Button"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("closed \"Secure Print\" IDOK"), std::string::npos) << r.out;
    // Under Auto, the type the dialog opens with, the job goes by the
    // application's name: the name box is dimmed.
    EXPECT_NE(r.out.find("  1147 Edit disabled \"\" EDT_D002_RetrieveDocName\n"), std::string::npos) << r.out;
    // The job is held under the name kept.
    const ProcessResult printed = Run({"print", kSamplePrinter, "--devmode", devmode,
                                       std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps",
                                       io_ + "/secure.prn"});
    ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
    EXPECT_NE(ReadHostFile(io_ + "/secure.prn").find("@PJL SET JOBNAME=\"Report\"\r\n"), std::string::npos);
}

TEST_F(SheetDlgSpecificTest, TheEmailAddressTakesSingleByteTextOnly)
{
    // The notification tab opens the e-mail job confirmation; its address box
    // refuses "é" with the single-byte length message and keeps the address.
    const ProcessResult r = Sheet(
        "page Notification\n"
        "click BTN_T015_EMailConfirmation\n"
        "type EDT_D027_EMailAddress me@example.com\n"
        "key EDT_D027_EMailAddress tab\n"
        "answer ok\n"
        "type EDT_D027_EMailAddress m\xC3\xA9@example.com\n"
        "key EDT_D027_EMailAddress tab\n"
        "list\n"
        "ok\n"
        "ok\n",
        {.devmode = io_ + "/email.dm"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("dialog \"E-mail Job Confirmation\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("message \"Text Too Long\": E-mail Address must be 0 to 128 single-byte characters long."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  2703 Edit enabled \"me@example.com\" EDT_D027_EMailAddress\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("closed \"E-mail Job Confirmation\" IDOK"), std::string::npos) << r.out;
}

TEST_F(SheetDlgSpecificTest, TheEmailDialogsOkIsDimmedUntilAnAddressIsTyped)
{
    const std::string devmode = io_ + "/address.dm";
    const ProcessResult r = Sheet(
        "page Notification\nclick BTN_T015_EMailConfirmation\nlist\n"
        "type EDT_D027_EMailAddress me@example.com\nlist\n"
        "type EDT_D027_EMailAddress \"\"\nlist\n"
        "type EDT_D027_EMailAddress you@example.com\nok\nok\n",
        {.devmode = devmode});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::vector<std::string> states;
    const std::string key = " BTN_D027_OK\n";
    for (std::size_t at = r.out.find(key); at != std::string::npos; at = r.out.find(key, at + 1)) {
        const std::size_t line = r.out.rfind('\n', at) + 1;
        states.push_back(r.out.substr(line, at - line));
    }
    ASSERT_EQ(states.size(), 4u) << r.out;  // the dialog's own listing, then the three list steps
    for (std::size_t i : {0u, 1u, 3u}) EXPECT_NE(states[i].find(" disabled "), std::string::npos) << i << r.out;
    EXPECT_NE(states[2].find(" enabled "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("closed \"E-mail Job Confirmation\" IDOK"), std::string::npos) << r.out;
}

}  // namespace
