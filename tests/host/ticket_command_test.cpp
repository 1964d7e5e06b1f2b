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

// An empty out checks nothing of the standard output, while an empty err demands that the error
// output be empty, so a row without an error text also proves that the run gave no warning.
struct TicketCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> out;  // texts the standard output holds
    std::string err;               // a text the error output holds; none: it is empty
};

// The table runs through TEST_P and the file test further down uses TEST_F on the same fixture.
// GoogleTest allows this as long as the TEST_F body does not call GetParam(), which has a value in
// a parameterized test only.
class TicketCommandTest : public hosttest::SamplePrinterHostTest, public ::testing::WithParamInterface<TicketCase> {};

TEST_P(TicketCommandTest, AnswersWithTheTicketOrWhyThereIsNone)
{
    const TicketCase& c = GetParam();
    // Special pages are switched on before the row's own arguments. The row "special pages off"
    // adds a second --set of the same feature and expects OFF to win, so the row's arguments must
    // stay behind these.
    std::vector<std::string> args = {"ticket", kSamplePrinter, "--set", "pfsst_QPIF_SpecialPages=ON"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const hosttest::ProcessResult r = Run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Each text is searched from the start of the output, so a row pins which texts appear but not
    // their order.
    for (const std::string& text : c.out) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    if (c.err.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
}

// Exit code 2 goes with text that cannot be read as bytes, 1 with bytes that make no valid list.
// Offsets count bytes, not digits: in "00-1" the pair "-1" is byte 1. The four count bytes put the
// first record at offset 4 and its length at 5. A record of length 0e, 14 bytes, ends at 4 + 14 =
// 18, where the missing end byte is reported. In the exception record the page range stands 8
// bytes in, at offset 12, and f401 is 0x01f4, 500, low byte first.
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
        TicketCase{"a list that is no hexadecimal", {"--summary", "zz"}, 2, {}, "hexadecimal"},
        // Only exact pairs of hexadecimal digits are bytes.
        TicketCase{"a digit and a letter", {"--summary", "1z000000"}, 2, {}, "\"1z\" at byte offset 0 is no byte"},
        TicketCase{"a hexadecimal prefix", {"--summary", "0x000000"}, 2, {}, "\"0x\" at byte offset 0 is no byte"},
        TicketCase{"a sign", {"--summary", "00-1"}, 2, {}, "\"-1\" at byte offset 1 is no byte"},
        TicketCase{"a space", {"--summary", "00 1"}, 2, {}, "\" 1\" at byte offset 1 is no byte"},
        TicketCase{"an odd number of digits", {"--summary", "000"}, 2, {}, "odd number of digits"},
        // A list that does not add up is refused, naming where.
        TicketCase{"a count over no records", {"--summary", "0200000000"}, 1, {},
                   "refused at byte offset 0: the count says 2 records, the list holds 0"},
        TicketCase{"a cut record", {"--summary", "01000000010e0001"}, 1, {},
                   "refused at byte offset 4: a record of kind 1 is cut short"},
        TicketCase{"a record of an unknown kind", {"--summary", "01000000090e000100000001000000000000" "00"}, 1, {},
                   "refused at byte offset 4: record kind 9 is none of"},
        TicketCase{"a record of length 0", {"--summary", "0100000001000001000000010000000000000000"}, 1, {},
                   "refused at byte offset 5: a record of kind 1 has the length 0"},
        TicketCase{"no end byte", {"--summary", "01000000010e000100000001000000000000"}, 1, {},
                   "refused at byte offset 18: the list ends without its end byte"},
        TicketCase{"exception pages from 500 to 2",
                   {"--summary", "01000000" "0410000000000000f401020000000000" "00"}, 1, {},
                   "refused at byte offset 12: the exception pages run from 500 to 2"}),
    testsupport::CaseName());

TEST_F(TicketCommandTest, WritesTheTicketToAFileAndSaysWhatItWrote)
{
    // The path lies in the test's own folder and is read back directly below, so the command must
    // have finished writing it when Output returns.
    const std::string file = io_ + "/ticket.xml";
    const std::string out = Output({"ticket", kSamplePrinter, "--set", "pfsst_QPIF_SpecialPages=ON", "--summary",
                                     kCoverAndInsert, "--out", file});
    // The 2 is the count at the head of kCoverAndInsert, so changing that list means changing this
    // text too.
    EXPECT_NE(out.find("Wrote the special-pages ticket of \"Sample Printer\" (2 special pages, "), std::string::npos)
        << out;
    // Binary mode keeps the bytes as written; a text-mode read on Windows would turn each CR LF
    // into a single LF.
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match at the very start only, so this is a prefix test: nothing
    // may stand before the XML declaration.
    EXPECT_EQ(written.rfind("<?xml ", 0), 0u);
    // "</qpif>" is 7 characters long, so the last 7 bytes must be the closing tag, with no line
    // end behind it.
    EXPECT_EQ(written.substr(written.size() - 7), "</qpif>");
}

}  // namespace
