// Writers of one printer's stored settings in parallel processes: each
// set-value changes one printer-data feature, and no change is lost to a
// writer that read the package before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// Each round starts one set-value process per table row at the same time, waits for their results,
// then reads all values back in a single listing. The writers share one printer's stored settings
// but never a feature, so a value missing from the listing can only have been overwritten by
// another writer's older copy.
struct PrinterDataFeature {
    const char* feature;
    const char* values[2];  // alternate rounds
};

// Printer-data features of the sample, each with two values that differ.
constexpr PrinterDataFeature kFeatures[] = {
    {"Finisher", {"BFinisher", "None"}},
    {"HolePunchingSettings", {"2_Holes", "3_Holes"}},
    {"MailboxUnit", {"Mailbox4", "None"}},
    {"HardDisk", {"True", "False"}},
    {"pfsst_DisplayUserSize", {"On", "Off"}},
    {"MinDigitPasscode", {"6", "8"}},
    {"AccountingSystem", {"Standard", "None"}},
    {"JobOwnerName_Admin", {"alice", "bob"}},
};

class ParallelWritersTest : public hosttest::SamplePrinterHostTest {
protected:
    std::vector<ProcessResult> RunTogether(const std::vector<std::vector<std::string>>& commands)
    {
        return hosttest::RunHostsTogether(commands, Root(), io_);
    }

    // The leading newline and two spaces keep a feature's name from matching inside another line;
    // skipping those three characters returns the line from the name on. A missing feature gives a
    // text that fails the check and explains itself.
    static std::string Line(const std::string& out, const std::string& feature)
    {
        const std::size_t at = out.find("\n  " + feature + ": ");
        if (at == std::string::npos) return "(no line for " + feature + ")";
        return out.substr(at + 3, out.find('\n', at + 1) - at - 3);
    }
};

TEST_F(ParallelWritersTest, EightWritersOfDifferentFeaturesLoseNoValueInTenRounds)
{
    // Even rounds write the first value and odd rounds the second, so from the second round on a
    // lost write shows as the previous round's value: Finisher would still read BFinisher in round
    // 1 instead of None.
    for (int round = 0; round < 10; ++round) {
        std::vector<std::vector<std::string>> commands;
        for (const PrinterDataFeature& f : kFeatures)
            commands.push_back({"set-value", kSamplePrinter, f.feature, f.values[round % 2]});
        const std::vector<ProcessResult> results = RunTogether(commands);
        // Results are matched to features by position, so the commands must stay in table order.
        for (std::size_t i = 0; i < results.size(); ++i)
            ASSERT_EQ(results[i].exitCode, 0) << "round " << round << ", " << kFeatures[i].feature << ": "
                                              << results[i].err;

        const std::string values = Output({"values", kSamplePrinter});
        for (const PrinterDataFeature& f : kFeatures)
            EXPECT_NE(Line(values, f.feature).find(std::string("value \"") + f.values[round % 2] + "\""),
                      std::string::npos)
                << "round " << round << ": " << Line(values, f.feature);
        // The checks above report every value lost in the round before the test stops.
        if (HasFailure()) break;
    }
}

}  // namespace
