// drvhost devcaps on the installed sample printer: what an application's
// query prints, who answered it, and the refusals of bad command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class DevcapsCommandTest : public hosttest::SamplePrinterHostTest {};

TEST_F(DevcapsCommandTest, PrintsTheResultWhoAnsweredAndOneLinePerEntry)
{
    // The install stored the paper copies: the plug-in answers before any
    // settings are bound.
    const std::string papers = Output({"devcaps", kSamplePrinter, "DC_PAPERSIZE"});
    EXPECT_EQ(papers.rfind("result 17\nanswered by plug-in cache\n", 0), 0u) << papers;
    // Sizes are rounded to the nearest tenth of a millimetre: A3 and A4
    // measure 296990 micrometres (from points), which is 297.0 mm.
    EXPECT_NE(papers.find("\n  1  2970 x 4200 (0.1 mm)\n"), std::string::npos) << papers;
    EXPECT_NE(papers.find("\n  2  2100 x 2970 (0.1 mm)\n"), std::string::npos) << papers;
    EXPECT_NE(papers.find("\n  17  "), std::string::npos) << papers;

    struct Case {
        std::vector<std::string> extra;
        std::string expected;
    };
    const Case cases[] = {
        {{"18"}, "result 999\nanswered by core driver\n"},          // DC_COPIES: no plug-in class
        // The duplex unit is installed: the install stored the answer.
        {{"DC_DUPLEX"}, "result 1\nanswered by plug-in cache\n"},
        {{"DC_TRUETYPE", "--core", "unidrv"}, "result 7\nanswered by plug-in cache\n"},
        {{"DC_COLLATE"}, "result 1\nanswered by plug-in\n"},        // needs the bound settings
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"devcaps", kSamplePrinter};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Output(args), c.expected) << c.extra.front();
    }
}

TEST_F(DevcapsCommandTest, BadCommandLinesAreUsageErrorsAndAnUnknownPrinterFails)
{
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"devcaps", kSamplePrinter, "DC_NOTHING"}, 2},
        {{"devcaps", kSamplePrinter, "DC_PAPERS", "--core", "pcl"}, 2},
        {{"devcaps", kSamplePrinter}, 2},
        {{"devcaps", "No Such Printer", "DC_PAPERS"}, 1},
    };
    for (const auto& [args, code] : cases) {
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, code) << args.back() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
