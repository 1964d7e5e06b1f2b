// drvhost ddm on the installed sample printer: an application of the device
// data model sets the paper, commits, and a later run reads it; without the
// mutex there is no session; bad command lines are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class DdmCommandTest : public hosttest::SamplePrinterHostTest {};

TEST_F(DdmCommandTest, SetPaperCommitAndReadItBackInANewSession)
{
    const ProcessResult set = Run({"ddm", kSamplePrinter, "set", "8=8", "--commit"});
    ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
    EXPECT_NE(set.out.find("open -> 1\ncreate -> 1\nset items -> 1\n"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("commit -> 1\n"), std::string::npos) << set.out;

    const ProcessResult get = Run({"ddm", kSamplePrinter, "get", "8", "5", "margins"});
    ASSERT_EQ(get.exitCode, 0) << get.out << get.err;
    EXPECT_NE(get.out.find("get items -> 1\n  5 integer 1\n  8 integer 8\n"), std::string::npos) << get.out;
    EXPECT_NE(get.out.find("  margins \"0\"\n"), std::string::npos) << get.out;
}

TEST_F(DdmCommandTest, RefusalsAndTheirExitCodes)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    };
    const Case cases[] = {
        {{"ddm", kSamplePrinter, "--no-mutex"}, 1, "no session opened"},
        {{"ddm", kSamplePrinter, "set", "8"}, 2, "is no ID=VALUE"},
        {{"ddm", kSamplePrinter, "get", "x"}, 2, "is no item ID"},
        {{"ddm", kSamplePrinter, "frobnicate"}, 2, "unknown word"},
        {{"ddm"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back() << ": " << result.out << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
}

}  // namespace
