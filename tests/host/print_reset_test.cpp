// print --reset-devmode: the application's context is reset with another
// devmode before its document starts, and the job is made with that one.
#include <gtest/gtest.h>

#include <string>

#include "sample_host_fixture.h"

namespace {

using hosttest::ProcessResult;

class PrintResetTest : public hosttest::SamplePrinterHostTest {};

TEST_F(PrintResetTest, TheJobIsMadeWithTheResetDevmodeAndAMissingOneIsRefused)
{
    const std::string devmode = io_ + "/reset.dm", job = io_ + "/job.prn";
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    // None differs from the printer's own default, DuplexNoTumble, so the spooled job can show
    // which of the two devmodes it was made with.
    ASSERT_EQ(Run({"set", hosttest::kSamplePrinter, "Duplex", "None", "--devmode", devmode}).exitCode, 0);

    const ProcessResult reset = Run({"print", hosttest::kSamplePrinter, "--reset-devmode", devmode, letter, job});
    ASSERT_EQ(reset.exitCode, 0) << reset.out << reset.err;
    // Matched as one string: the reset must directly follow the context's creation and come before
    // STARTDOC, with no other event between them.
    EXPECT_NE(reset.out.find("CREATEDCPRE 1; RESETDCPOST 1; STARTDOC 1;"), std::string::npos) << reset.out;
    const std::string spool = ReadHostFile(job);
    // Finding None is not enough, as a job could carry both settings; the next check rules out the
    // default.
    EXPECT_NE(spool.find("%%BeginFeature: *Duplex None"), std::string::npos);
    EXPECT_EQ(spool.find("%%BeginFeature: *Duplex DuplexNoTumble"), std::string::npos)
        << "the printer's own duplex default is gone";

    // The first print's job file still exists at this path, so only the exit code and the error
    // text show the refusal.
    const ProcessResult missing =
        Run({"print", hosttest::kSamplePrinter, "--reset-devmode", io_ + "/none.dm", letter, job});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read the devmode file"), std::string::npos) << missing.err;
}

}  // namespace
