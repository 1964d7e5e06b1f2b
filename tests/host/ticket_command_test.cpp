// drvhost ticket on the sample printer: the special-pages ticket of a list
// given in hexadecimal, and the answers when there is none to write.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sample_host_fixture.h"
#include "support/case_name.h"

namespace {

using hosttest::kSamplePrinter;

// Count, then a front cover (print outside, plain white A4) and an insert
// of two sheets after page 3 on the same paper, then the end byte.
const std::string kCoverAndInsert =
    "02000000"
    "010e000100000001000000000000"
    "0311000100000000000200030000000000"
    "00";

struct TicketCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> out;  // texts the standard output holds
    std::string err;               // a text the error output holds; none: it is empty
};

class TicketCommandTest : public hosttest::SamplePrinterHostTest, public ::testing::WithParamInterface<TicketCase> {};

TEST_P(TicketCommandTest, AnswersWithTheTicketOrWhyThereIsNone)
{
    const TicketCase& c = GetParam();
    std::vector<std::string> args = {"ticket", kSamplePrinter, "--set", "pfsst_QPIF_SpecialPages=ON"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const hosttest::ProcessResult r = Run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    for (const std::string& text : c.out) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    if (c.err.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TicketCommandTest,
    ::testing::Values(
        TicketCase{"cover and insert",
                   {"--summary", kCoverAndInsert},
                   0,
                   {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qpif ",
                    "\t\t<cover-front syntax=\"collection\">\r\n\t\t\t<cover-type syntax=\"keyword\">print-front<",
                    "<insert-after-page-number syntax=\"integer\">3<",
                    "<insert-count syntax=\"integer\">2<",
                    "<x-dimension syntax=\"integer\">21000<", "</qpif>"},
                   ""},
        TicketCase{"no special pages", {}, 0, {"is empty: no ticket"}, ""},
        TicketCase{"special pages off",
                   {"--set", "pfsst_QPIF_SpecialPages=OFF", "--summary", kCoverAndInsert},
                   0,
                   {"Special pages are off"},
                   ""},
        TicketCase{"a paper size the description does not know",
                   {"--summary", "01000000010e006300010102000000000000" "00"},
                   1,
                   {},
                   "cannot be made"},
        TicketCase{"a list that is no hexadecimal", {"--summary", "zz"}, 2, {}, "hexadecimal"}),
    testsupport::CaseName());

TEST_F(TicketCommandTest, WritesTheTicketToAFileAndSaysWhatItWrote)
{
    const std::string file = io_ + "/ticket.xml";
    const std::string out = Output({"ticket", kSamplePrinter, "--set", "pfsst_QPIF_SpecialPages=ON", "--summary",
                                     kCoverAndInsert, "--out", file});
    EXPECT_NE(out.find("Wrote the special-pages ticket of \"Sample Printer\" (2 special pages, "), std::string::npos)
        << out;
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.rfind("<?xml ", 0), 0u);
    EXPECT_EQ(written.substr(written.size() - 7), "</qpif>");
}

}  // namespace
