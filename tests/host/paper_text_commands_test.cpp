// The zoom and check-text commands of the host program on the sample
// printer, tried as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace {

using hosttest::ProcessResult;

using hosttest::kSamplePrinter;

// Each test runs a table of command lines through Run on the installed sample printer and checks
// the exit code and a fragment of the text. Exit code 0 is success, 1 a request or text the
// printer refuses, and 2 a command line that cannot be used, such as a missing argument or
// malformed UTF-8.
class PaperTextCommandsTest : public hosttest::SamplePrinterHostTest {};

TEST_F(PaperTextCommandsTest, ZoomReportsTheScaleBetweenTwoPaperSizes)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* output;  // expected in stdout (0) or stderr (else)
    };
    const Case cases[] = {
        {{"zoom", kSamplePrinter, "A4", "A3"}, 0, "A4 -> A3: 143%"},
        {{"zoom", kSamplePrinter, "A3", "A4"}, 0, "A3 -> A4: 70%"},
        {{"zoom", kSamplePrinter, "A4", "NoSuchPaper"}, 1, "no scale from \"A4\" to \"NoSuchPaper\""},
        {{"zoom", kSamplePrinter, "A4"}, 2, "usage"},
    };
    // Both failure codes are looked for on the error output, and only a fragment is compared, so
    // wording around it may change freely.
    for (const Case& c : cases) {
        ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.output << r.err;
        EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.output), std::string::npos) << r.out << r.err;
    }
}

TEST_F(PaperTextCommandsTest, CheckTextPassesOrNamesTheFirstRefusedCharacter)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* output;
    };
    // Characters count from 1 and bytes from 0: in "it's" the apostrophe is character 3, and the
    // two bytes of the é in "caf\xc3\xa9" are together character 4, while the stray byte in
    // "ab\xff" is at offset 2. A fifth argument makes the fourth an option of the feature; with
    // four, the fourth is the text itself.
    const Case cases[] = {
        {{"check-text", kSamplePrinter, "PJLInfo", "Host 1"}, 0, "\"Host 1\" passes"},
        {{"check-text", kSamplePrinter, "PJLInfo", "CNAM", "it's"}, 1, "character 3 ''' (U+0027)"},
        {{"check-text", kSamplePrinter, "PJLInfo", "say \"hi\""}, 1, "(U+0022)"},
        {{"check-text", kSamplePrinter, "PJLInfo", "JOAU", "caf\xc3\xa9"}, 1, "character 4"},
        {{"check-text", kSamplePrinter, "NoSuchFeature", "x"}, 1, "has no feature \"NoSuchFeature\""},
        {{"check-text", kSamplePrinter, "PJLInfo"}, 2, "usage"},
        // Invalid UTF-8 is named by its byte, not by a replacement character.
        {{"check-text", kSamplePrinter, "PJLInfo", "ab\xff"}, 2, "the byte 0xFF at byte offset 2 begins no character"},
        {{"check-text", kSamplePrinter, "PJLInfo", "caf\xc3"}, 2, "at byte offset 3"},
        {{"check-text", kSamplePrinter, "PJLInfo", "NOPE", "x"}, 1, "PJLInfo has no option \"NOPE\" (options: CNAM"},
    };
    for (const Case& c : cases) {
        ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.output << r.err;
        // Refusals of the request go to the error output, a refused text to the report.
        const bool requestRefused = c.exitCode == 2 || c.args[2] == "NoSuchFeature" ||
                                    (c.args.size() > 3 && c.args[3] == "NOPE");
        // Exit code 1 alone cannot choose the stream, since a refused character and an unknown
        // feature or option both give it; a new row with an unknown name must be added to the
        // condition above.
        const std::string& text = requestRefused ? r.err : r.out;
        EXPECT_NE(text.find(c.output), std::string::npos) << r.out << r.err;
    }
}

}  // namespace
