// drvhost devcaps on the installed sample printer: what an application's
// query prints, who answered it, and the refusals of bad command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sheet_change_check.h"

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

// The answers follow every change of an installed option, whichever road
// makes it: each option the answers are computed from is removed, then
// installed again, by `set`, by `change` and by the Configuration list of
// the printer's properties (its row double-clicked until it shows the
// option, then OK); after each change the answer is asked twice (the first
// may be computed, the second is the cache's) and is the answer of the
// options installed now, never one the cache kept from before.
TEST_F(DevcapsCommandTest, EveryAnswerFollowsEachChangeOfAnInstalledOptionOnEveryRoad)
{
    struct Row {
        const char* capability;
        const char* feature;
        const char* rowName;  // its row in the Configuration list
        const char* removed;
        std::string installed;
    };
    const std::string finisher =
        hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, "Finisher"})).at("Finisher").current;
    ASSERT_NE(finisher, "None") << "the sample is installed with a finisher";
    const Row rows[] = {
        {"DC_DUPLEX", "DuplexOption", "Duplex Unit", "False", "True"},
        {"DC_STAPLE", "Finisher", "Finisher", "None", finisher},
    };
    enum class Road { Set, Change, Sheet };
    const std::pair<Road, const char*> roads[] = {{Road::Set, "set"}, {Road::Change, "change"},
                                                  {Road::Sheet, "the printer's properties"}};
    // The option set by the road, and read back as kept.
    const auto change = [&](Road road, const Row& row, const std::string& option) {
        if (road == Road::Set || road == Road::Change) {
            Output({road == Road::Set ? "set" : "change", kSamplePrinter, row.feature, option});
        } else {
            // A double-click steps the row to the next option the feature
            // offers, after the last to the first.
            const std::vector<std::string> offered =
                hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, row.feature})).at(row.feature).offered;
            const std::string now =
                hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, row.feature})).at(row.feature).current;
            const auto at = [&](const std::string& o) { return std::find(offered.begin(), offered.end(), o) - offered.begin(); };
            const std::ptrdiff_t steps = (at(option) - at(now) + static_cast<std::ptrdiff_t>(offered.size())) %
                                         static_cast<std::ptrdiff_t>(offered.size());
            std::string script = "page Configuration\n";
            for (std::ptrdiff_t i = 0; i < steps; ++i)
                script += "answer ok\ndblclick LST_D032_InstallableOptionList " + std::string(row.rowName) + "\n";
            const ProcessResult r = Sheet(script + "ok\n", {.kind = "device"});
            ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        }
        ASSERT_EQ(hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, row.feature})).at(row.feature).current,
                  option);
    };
    for (const auto& [road, roadName] : roads) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.capability) + " by " + roadName);
            const auto answers = [&](const char* expected, const char* when) {
                for (int asked = 0; asked < 2; ++asked)
                    EXPECT_EQ(Output({"devcaps", kSamplePrinter, row.capability}).substr(0, 9),
                              std::string("result ") + expected + "\n")
                        << when << ", asked " << (asked + 1) << " times";
            };
            answers("1", "installed");
            change(road, row, row.removed);
            answers("0", "removed");
            change(road, row, row.installed);
            answers("1", "installed again");
        }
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
