// A job whose header the spooler refuses: the write or page that flushed it
// fails, the job fails, and nothing of the job reaches the spooler without
// its header.
#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "print_fixture.h"

namespace {

using namespace printtest;

class PrintRefusalTest : public PrintFixture {};

TEST_F(PrintRefusalTest, ARefusedHeaderFailsTheJobAndSendsNothingOfIt)
{
    const host::coredriver::PrintRequest request = Request({}, letter_);
    // The plug-in's first write to the spooler is the job's header.
    machine::SetFault("WritePrinter", ERROR_DISK_FULL, 1);
    const Job job = Print(request);
    machine::ClearFaults();
    EXPECT_FALSE(job.result.failure.empty()) << "the job printed " << job.result.pages << " pages";
    EXPECT_EQ(job.spool.find("%!PS"), std::string::npos) << job.spool.substr(0, 300);

    // The next job on the printer goes out whole.
    const Job next = Print(Request({}, letter_));
    EXPECT_TRUE(next.result.failure.empty()) << next.result.failure;
    EXPECT_NE(next.spool.find("%!PS-Adobe-3.0"), std::string::npos);
}

TEST_F(PrintRefusalTest, APrintedJobNamesItsHostAsTheJobHeaderCommandDoes)
{
    // The job-owner helper beside the plug-in gives the host line; the
    // plug-in finds it in its own folder.
    const Job job = Print(Request({}, letter_));
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    EXPECT_NE(job.spool.find("@PJL SET JOBATTR=\"@HOST="), std::string::npos) << job.spool.substr(0, 2000);
}

}  // namespace
