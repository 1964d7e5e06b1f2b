// The job-control header, its trailer and the fax cover sheet as the
// spooler and the core driver receive them on the sample printer.
#include "jclhandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jobdatablock.h"
#include "render_function_fixture.h"
#include "support/case_name.h"

namespace Kvpf::rendertest {
namespace {

// The hex escape ends at the percent sign, which is no hex digit, so this is ESC plus eight
// characters, nine bytes. The tests look for it right behind a ticket, at the start of a header
// without one, and at the start of the trailer.
constexpr const char kUel[] = "\x1b%-12345X";

// A summary with one front cover printed outside on plain white A4 (ids
// of the sample).
std::vector<BYTE> FrontCoverSummary()
{
    return {1, 0, 0, 0,
            1, 14, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
            0};
}

// Special pages are switched on before each test body runs, so a case that wants them off writes
// OFF over that in its own settings.
class JclHandlerTest : public RenderFunctionTest {
protected:
    void SetUp() override
    {
        RenderFunctionTest::SetUp();
        Set("pfsst_QPIF_SpecialPages", "ON");
    }
    // ASSERT_EQ leaves just the function it stands in and needs a void return type, which is why
    // this helper returns nothing.
    void SetSummary(const std::vector<BYTE>& summary)
    {
        ASSERT_EQ(accessor_->SetOptionString("SpecialPagesSummary", summary.data(),
                                             static_cast<DWORD>(summary.size())),
                  S_OK);
    }
};

// One run of the handler: the settings and spooler answer going in, then which of the three pieces
// must come out. The flags are separate because a header can go out without a ticket or without a
// trailer.
struct HeaderCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    bool summary;
    HRESULT spoolAnswer;
    bool ticket;
    bool header;
    bool trailer;
};

class JclHandlerCaseTest : public JclHandlerTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(JclHandlerCaseTest, WritesTicketHeaderAndTrailerAsTheSettingsAsk)
{
    const HeaderCase& c = GetParam();
    for (const auto& [feature, option] : c.settings) Set(feature, option);
    if (c.summary) SetSummary(FrontCoverSummary());
    // Must be set before the header event, which is when the handler meets the spooler's answer.
    system_.spoolAnswer = c.spoolAnswer;

    JclHandler handler;
    // The settings have to be in place by now, because Initialize reads the output settings and
    // fails if it can't.
    ASSERT_EQ(handler.Initialize(&system_), S_OK);
    // A header the spooler refused fails the event, every time it is due:
    // the job must not go out without it.
    const HRESULT expected = FAILED(c.spoolAnswer) ? c.spoolAnswer : S_OK;
    EXPECT_EQ(handler.OnJobHeader(), expected);
    // The header goes once per document.
    EXPECT_EQ(handler.OnJobHeader(), expected);
    // Copied before the end-of-stream event, so that the trailer can't be counted among the
    // header's writes.
    const std::vector<RecordingSystem::Write> atHeader = system_.writes;
    EXPECT_EQ(handler.OnEndStreamLate(), S_OK);

    if (c.header) {
        // Ticket and header leave in one write, straight to the spooler.
        ASSERT_EQ(atHeader.size(), 1u);
        EXPECT_TRUE(atHeader[0].spool);
        const std::string& text = atHeader[0].bytes;
        // The end tag is searched for in both branches: npos proves that no ticket was written.
        const std::size_t ticketEnd = text.find("</qpif>");
        if (c.ticket) {
            EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
            // Must stop the test here: npos + 7 would wrap round to 6, and the comparison below
            // would look at an unrelated place. The 7 is the length of the end tag.
            ASSERT_NE(ticketEnd, std::string::npos);
            EXPECT_NE(text.find("<cover-front syntax=\"collection\">"), std::string::npos);
            // The header's escape follows the ticket without a byte between.
            EXPECT_EQ(text.compare(ticketEnd + 7, std::strlen(kUel), kUel), 0);
        } else {
            EXPECT_EQ(ticketEnd, std::string::npos);
            EXPECT_EQ(text.rfind(kUel, 0), 0u);
        }
        EXPECT_NE(text.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n"), std::string::npos);
    } else {
        // Reached by the EPS and archive cases, which write no header, and by the case whose
        // spooler refuses it.
        EXPECT_EQ(system_.Spooled(), "");
    }
    if (c.trailer) {
        // Unlike the header, the trailer travels through the driver, so it is checked in the other
        // stream.
        EXPECT_EQ(system_.ThroughDriver(), std::string(kUel) + "@PJL EOJ\r\n");
    } else {
        EXPECT_EQ(system_.ThroughDriver(), "");
    }
}

// After the settings come summary, spooler answer, ticket, header and trailer. A ticket needs both
// special pages ON and a summary; lacking either, the header still goes out alone. The Ctrl-D
// setting drops just the trailer, while a refused header takes the trailer with it.
INSTANTIATE_TEST_SUITE_P(
    Settings, JclHandlerCaseTest,
    ::testing::Values(
        HeaderCase{"special pages with a cover", {}, true, S_OK, true, true, true},
        HeaderCase{"special pages without a page", {}, false, S_OK, false, true, true},
        HeaderCase{"special pages off", {{"pfsst_QPIF_SpecialPages", "OFF"}}, true, S_OK, false, true, true},
        HeaderCase{"eps output", {{"%OutputFormat", "EPS"}}, true, S_OK, false, false, false},
        HeaderCase{"archive output", {{"%OutputFormat", "Archive"}}, true, S_OK, false, false, false},
        HeaderCase{"ctrl d after the job", {{"%CtrlDAfter", "True"}}, false, S_OK, false, true, false},
        HeaderCase{"spooler refuses the header", {}, false, E_FAIL, false, false, false}),
    testsupport::CaseName());

TEST_F(JclHandlerTest, FailsItsStartWhenAnOutputSettingCannotBeRead)
{
    for (const char* feature : {"%OutputFormat", "%CtrlDAfter"}) {
        // Assigning replaces the list, so in the second round %OutputFormat is readable again and
        // the failure comes from %CtrlDAfter alone.
        accessor_->unreadable = {feature};
        JclHandler handler;
        EXPECT_EQ(handler.Initialize(&system_), E_FAIL) << feature;
    }
}

TEST_F(JclHandlerTest, WritesNoHeaderWithoutAJobToWriteItFor)
{
    JclHandler handler;
    ASSERT_EQ(handler.Initialize(&system_), S_OK);
    // Taken away after Initialize has succeeded, so the handler has to look for the job when the
    // event arrives.
    system_.job = nullptr;
    EXPECT_EQ(handler.OnJobHeader(), E_FAIL);
    EXPECT_TRUE(system_.writes.empty());
}

// A fax cover-sheet block as the job data carries it; without its
// terminator, the block ends with the text.
std::vector<BYTE> CoverSheetBlock(const std::string& text, bool terminated = true)
{
    std::vector<BYTE> block = MakeCoverSheetRecord(text);
    // Cuts off whatever follows the text: for "cover", the head and five bytes remain.
    if (!terminated) block.resize(kCoverSheetHeaderSize + text.size());
    return block;
}

struct CoverSheetCase {
    const char* name;
    std::vector<BYTE> block;
    std::string spooled;
};

class FaxCoverSheetTest : public RenderFunctionTest, public ::testing::WithParamInterface<CoverSheetCase> {};

// The sheet is used up by the first header event, so the second finds an empty block and writes
// nothing. The block ends up empty even when it was too short to yield any text.
TEST_P(FaxCoverSheetTest, WritesTheCoverSheetOnceToTheSpooler)
{
    job_.faxCoverSheet = GetParam().block;
    CDFaxCoverSheet sheet;
    ASSERT_EQ(sheet.Initialize(&system_), S_OK);
    EXPECT_EQ(sheet.OnJobHeader(), S_OK);
    EXPECT_EQ(sheet.OnJobHeader(), S_OK);
    EXPECT_EQ(system_.Spooled(), GetParam().spooled);
    EXPECT_EQ(system_.ThroughDriver(), "");
    EXPECT_TRUE(job_.faxCoverSheet.empty());
}

// The explicit length 10 keeps the zero inside "cover\0rest" (5 + 1 + 4 bytes); without it the
// string would end at "cover" and the case would test nothing new.
INSTANTIATE_TEST_SUITE_P(
    Blocks, FaxCoverSheetTest,
    ::testing::Values(
        CoverSheetCase{"text", CoverSheetBlock("%!PS cover\r\nshowpage\r\n"), "%!PS cover\r\nshowpage\r\n"},
        CoverSheetCase{"text ends at its terminator", CoverSheetBlock(std::string("cover\0rest", 10)), "cover"},
        CoverSheetCase{"no block", {}, ""},
        CoverSheetCase{"empty text", CoverSheetBlock(""), ""},
        CoverSheetCase{"block shorter than its head", {1, 0, 0, 0}, ""},
        CoverSheetCase{"text without terminator stays inside the block", CoverSheetBlock("cover", false),
                       "cover"}),
    testsupport::CaseName());

}  // namespace
}  // namespace Kvpf::rendertest
