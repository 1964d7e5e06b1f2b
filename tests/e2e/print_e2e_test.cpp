// The whole road of a print job on the sample printer: an application prints a
// three-page document through a printer context; the host's core driver loads
// the printer's rendering plug-in and places the document in its job; the
// application talks to the plug-in by its private escapes. What the spooler
// received is checked piece by piece, and its PostScript part is run by
// Ghostscript with the printer's resident procedures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jobdatablock.h"
#include "print_fixture.h"
#include "support/case_name.h"
#include "win/gdi.h"
#include "win/littleendian.h"

namespace {

using host::coredriver::JobContent;
using host::coredriver::PrintRequest;
using host::coredriver::PrintResult;
using host::coredriver::SuppliedResources;
constexpr DWORD kEscapeJobData = 0x4650446A;        // 'FPDj'
constexpr DWORD kEscapeInjectionText = 0x4650446F;  // 'FPDo'

const std::string kJobStart = "\x1B%-12345X";
const std::string kJobEnd = "\x1B%-12345X@PJL EOJ\r\n";
const std::string kInsertBegin = "%-OEMPluginInsertBegin\r\n";
const std::string kInsertEnd = "%-OEMPluginInsertEnd\r\n";
const std::string kCoverSheet = "%% fax cover sheet\r\n/Helvetica findfont 14 scalefont setfont\r\n"
                                "72 720 moveto (Fax to the printer room) show showpage\r\n";
const std::string kWatermark = "gsave 0.8 setgray /Helvetica findfont 48 scalefont setfont 150 400 moveto "
                               "(SAMPLE) show grestore\r\n";

// One 'FPDo' chunk as the sender always sends it: header and 65,536 bytes of
// zero-filled room.
std::string InjectionChunk(std::uint16_t index, const std::string& text)
{
    std::string chunk;
    win::AppendLe32(chunk, 0);
    win::AppendLe32(chunk, 0x10000);
    win::AppendLe16(chunk, index);
    chunk.append(2, '\0');
    chunk += text;
    chunk.resize(12 + 65536, '\0');
    return chunk;
}

// The special pages of the job as the special-pages list keeps them, in
// hexadecimal: the count, a front cover (printed outside, plain white A4), an
// insert of one sheet after page 1 and one after page 2 on the same paper, an
// exception page 3 printed on one side, and the end byte.
const std::string kSpecialPages = "04000000"
                                  "010e000100000001000000000000"
                                  "0311000100000000000100010000000000"
                                  "0311000100000000000100020000000000"
                                  "04100100000000000300030000000000"
                                  "00";

// The OEM data record's data: setting and value pairs, each text ended by a
// NUL, the list by an empty name.
std::string OemData(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string data;
    for (const auto& [name, value] : pairs) data.append(name).append(1, '\0').append(value).append(1, '\0');
    data.append(1, '\0');
    return data;
}

// The job-data block as the UI plug-in sends it: the OEM data, then the fax
// cover sheet.
std::vector<BYTE> JobDataBlock(const std::string& oemData, const std::string& coverSheet)
{
    Kvpf::JobDataBlockWriter writer;
    writer.AddRecord(Kvpf::kJobDataTagOemData, oemData);
    const std::vector<BYTE> cover = Kvpf::MakeCoverSheetRecord(coverSheet);
    writer.AddRecord(Kvpf::kJobDataTagCoverSheet, cover.data(), static_cast<std::uint32_t>(cover.size()));
    return writer.Finish();
}

using namespace printtest;

class PrintRoadTest : public PrintFixture {
protected:
    // Prints the document with the settings; the application sends the
    // watermark texts before the document and, after its start, the job data:
    // the special pages (which no devmode carries) and the fax cover sheet.
    Job Print(const Settings& settings, const std::string& document,
              SuppliedResources supplied = SuppliedResources::AtEnd)
    {
        PrintRequest request = Request(settings, document, supplied);
        request.beforeStartDoc = [](HDC dc) {
            for (std::uint16_t index : {std::uint16_t{17}, std::uint16_t{102}, std::uint16_t{105}}) {
                const std::string chunk = InjectionChunk(index, index == 102 ? kWatermark : "");
                EXPECT_EQ(ExtEscape(dc, static_cast<int>(kEscapeInjectionText), static_cast<int>(chunk.size()),
                                    chunk.data(), 0, nullptr),
                          1)
                    << "FPDo " << index;
            }
        };
        request.afterStartDoc = [](HDC dc) {
            const std::vector<BYTE> block = JobDataBlock(OemData({{"SpecialPagesSummary", kSpecialPages}}), kCoverSheet);
            EXPECT_EQ(ExtEscape(dc, static_cast<int>(kEscapeJobData), static_cast<int>(block.size()),
                                reinterpret_cast<const char*>(block.data()), 0, nullptr),
                      1);
        };
        return PrintFixture::Print(request);
    }

    // The settings of the job this road is about: special pages, two pages a
    // sheet fitted to A4, duplex, and the image shifted to the left edge.
    static Settings FullJob()
    {
        return {{"pfsst_QPIF_SpecialPages", "ON"}, {"%PagePerSheet", "2"},         {"FitToNewPage", "On"},
                {"OutputPaperSize", "A4"},         {"Duplex", "DuplexLongEdge"},   {"MarginShiftPosition", "Portrait_Left"},
                {"MarginShiftSide1", "15"},        {"MarginShiftSide2", "20"}};
    }
};

TEST_F(PrintRoadTest, TheSpoolerReceivesHeaderCoverSheetPostScriptAndTrailerInThatOrder)
{
    const Job job = Print(FullJob(), letter_);
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    EXPECT_EQ(job.result.pages, 3);
    const std::string& spool = job.spool;

    // The job-control header follows the special-pages ticket directly.
    EXPECT_EQ(spool.rfind("<?xml", 0), 0u) << spool.substr(0, 200);
    const std::size_t ticketEnd = spool.find("</qpif>");
    ASSERT_NE(ticketEnd, std::string::npos);
    EXPECT_EQ(spool.compare(ticketEnd + 7, kJobStart.size(), kJobStart), 0);
    // The ticket holds the job's special pages: the cover, both inserts in
    // one element, the exception page.
    const std::string ticket = spool.substr(0, ticketEnd);
    EXPECT_EQ(Count(ticket, "<cover-front syntax=\"collection\">"), 1u) << ticket;
    EXPECT_EQ(Count(ticket, "<insert-sheet syntax=\"1setOf\">"), 1u);
    EXPECT_EQ(Count(ticket, "<insert-after-page-number syntax=\"integer\">"), 2u);
    EXPECT_EQ(Count(ticket, "<page-overrides syntax=\"1setOf\">"), 1u);
    // Then the cover sheet, then the core driver's PostScript.
    const std::size_t cover = spool.find(kCoverSheet);
    const std::size_t postScript = spool.find("%!PS-Adobe-3.0");
    ASSERT_NE(cover, std::string::npos);
    ASSERT_NE(postScript, std::string::npos);
    EXPECT_LT(spool.find(kJobStart), cover);
    EXPECT_LT(cover, postScript);
    // The trailer goes behind the core driver's last byte.
    const std::size_t eof = spool.rfind("%%EOF\r\n");
    ASSERT_NE(eof, std::string::npos);
    EXPECT_EQ(spool.substr(eof + 7), kJobEnd);
}

TEST_F(PrintRoadTest, TheInjectedPostScriptStandsWhereTheJobNeedsIt)
{
    const Job job = Print(FullJob(), letter_);
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    const std::string postScript = job.spool.substr(std::min(job.spool.find("%!PS"), job.spool.size()));

    // Every frame is closed, and none is written around nothing.
    EXPECT_EQ(Count(postScript, kInsertBegin), Count(postScript, kInsertEnd));
    EXPECT_GT(Count(postScript, kInsertBegin), 0u);
    EXPECT_EQ(Count(postScript, kInsertBegin + kInsertEnd), 0u);
    for (std::size_t at = postScript.find(kInsertBegin); at != std::string::npos;
         at = postScript.find(kInsertBegin, at + 1)) {
        const std::size_t end = postScript.find(kInsertEnd, at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(postScript.find(kInsertBegin, at + 1) == std::string::npos || postScript.find(kInsertBegin, at + 1) > end,
                  true)
            << "a frame opens inside another at " << at;
    }

    // The prolog defines the plug-in's dictionary with the fit-to-page procedures.
    const std::string prolog = Between(postScript, "%%BeginProlog", "%%EndProlog");
    EXPECT_NE(prolog.find("userdict /OEMPluginDict 100 dict dup begin put\r\n"), std::string::npos);
    EXPECT_NE(prolog.find("%%BeginResource: file OEMFitToPage 2.2 0\r\n"), std::string::npos);

    // The setup selects duplex printing and shifts the image. Two pages a
    // sheet lie across the paper: the pages' long edge is the paper's short
    // edge, which the sheet turns over.
    const std::string setup = Between(postScript, "%%BeginSetup", "%%EndSetup");
    EXPECT_NE(setup.find("%%BeginFeature: *Duplex DuplexTumble\r\n"), std::string::npos) << setup;
    EXPECT_EQ(setup.find("DuplexNoTumble"), std::string::npos) << setup;
    EXPECT_NE(setup.find("3 1.500 4 2.000/Custom/ProcSet findresource/setimageshift get exec"), std::string::npos);
    EXPECT_NE(setup.find("%%BeginNonPPDFeature: OEMPluginImageShift"), std::string::npos);

    // Two pages a sheet: the third page begins the second sheet and gets the
    // final-page patch; every page setup ends with the watermark.
    for (int page = 1; page <= 3; ++page) {
        const std::string number = std::to_string(page);
        const std::string pageSetup = Between(postScript, "%%Page: " + number + " " + number, "%%EndPageSetup");
        ASSERT_FALSE(pageSetup.empty()) << "page " << page;
        EXPECT_EQ(pageSetup.find("/finalpage where\n") != std::string::npos, page == 3) << "page " << page;
        EXPECT_NE(pageSetup.find(kWatermark), std::string::npos) << "page " << page;
    }

    // The supplied resources are listed in the trailer, after the host's own.
    const std::string trailer = Between(postScript, "%%Trailer", "%%EOF");
    const std::size_t own = trailer.find("%%DocumentSuppliedResources: procset KvHostProlog 1.0 0\r\n");
    ASSERT_NE(own, std::string::npos);
    EXPECT_GT(trailer.find("%%+ procset OEMFitToPage 2.2 0\r\n"), own);
}

TEST_F(PrintRoadTest, ANewUserPrintsTheLetterFromTheCommandLine)
{
    const std::string output = Root() + "/out.prn";
    const hosttest::ProcessResult r =
        hosttest::RunHost({"print", kSamplePrinter, "--set", "Duplex=DuplexLongEdge",
                           std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", output},
                          Root(), Root() + "/test-io");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("Core driver:"), std::string::npos) << r.out;
    const std::string spool = ReadHostFile(output);
    EXPECT_EQ(spool.rfind(kJobStart, 0), 0u);
    EXPECT_NE(spool.find("%%BeginFeature: *Duplex DuplexNoTumble\r\n"), std::string::npos);
    EXPECT_EQ(RunGhostscript(spool), "");
}

struct SuppliedCase {
    const char* name;
    SuppliedResources supplied;
};

class SuppliedResourcesTest : public PrintRoadTest, public ::testing::WithParamInterface<SuppliedCase> {};

// The job runs on a PostScript interpreter that has the printer's resident
// procedures, wherever the job lists its supplied resources.
TEST_P(SuppliedResourcesTest, TheJobRunsWithoutErrorOnAnInterpreter)
{
    const Job job = Print(FullJob(), letter_, GetParam().supplied);
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    const std::string header = Between(job.spool, "%!PS-Adobe-3.0", "%%EndComments");
    const bool atEnd = header.find("%%DocumentSuppliedResources: (atend)\r\n") != std::string::npos;
    EXPECT_EQ(atEnd, GetParam().supplied == SuppliedResources::AtEnd) << header;
    EXPECT_EQ(RunGhostscript(job.spool), "");
}

INSTANTIATE_TEST_SUITE_P(Orders, SuppliedResourcesTest,
                         ::testing::Values(SuppliedCase{"AtEnd", SuppliedResources::AtEnd},
                                           SuppliedCase{"InHeader", SuppliedResources::InHeader}),
                         testsupport::CaseName());

// Variants of the job: what the spooler holds then.
struct VariantCase {
    const char* name;
    Settings settings;
    DWORD disablePsFeatures;  // printer data "OEMDisablePSFeatures"
    bool withoutPages;
    bool empty;               // nothing reaches the spooler
    bool ticket;              // "<?xml" first
    bool header;              // the job-control header
    bool pjlTrailer;          // the job-control trailer at the end
    bool ctrlD;               // the job ends with Ctrl-D
};

class PrintVariantTest : public PrintRoadTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(PrintVariantTest, TheSpoolerHoldsWhatTheSettingsAskFor)
{
    const VariantCase& c = GetParam();
    Settings settings = FullJob();
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    if (c.disablePsFeatures != 0) SetPrinterNumber(u"OEMDisablePSFeatures", c.disablePsFeatures);
    std::string document = letter_;
    if (c.withoutPages) document = document.substr(0, document.find("%%Page: 1 1")) + "%%Trailer\nend\n%%EOF\n";

    const Job job = Print(settings, document);
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    const std::string& spool = job.spool;
    if (c.empty) {
        EXPECT_EQ(spool, "");
        return;
    }
    EXPECT_EQ(spool.rfind("<?xml", 0) == 0, c.ticket);
    EXPECT_EQ(spool.find(kJobStart) != std::string::npos, c.header);
    if (c.header && !c.ticket) {
        EXPECT_EQ(spool.rfind(kJobStart, 0), 0u);
    }
    // The trailer, when there is one, is the job's end (only a Ctrl-D may
    // follow it, which the core sends when asked).
    const bool endsWithTrailer = spool.size() >= kJobEnd.size() &&
                                 spool.compare(spool.size() - kJobEnd.size(), kJobEnd.size(), kJobEnd) == 0;
    EXPECT_EQ(endsWithTrailer, c.pjlTrailer);
    EXPECT_EQ(spool.find("@PJL EOJ") != std::string::npos, c.pjlTrailer);
    EXPECT_EQ(!spool.empty() && spool.back() == '\x04', c.ctrlD);
    // The PostScript is whole in every variant: header, trailer, and the
    // pages the document has.
    EXPECT_NE(spool.find("%!PS-Adobe-3.0"), std::string::npos);
    EXPECT_NE(spool.find("%%EOF\r\n"), std::string::npos);
    EXPECT_EQ(Count(spool, "%%Page: "), c.withoutPages ? 0u : 3u);
    EXPECT_NE(spool.find(kCoverSheet), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, PrintVariantTest,
    ::testing::Values(
        VariantCase{"SpecialPagesOff", {{"pfsst_QPIF_SpecialPages", "OFF"}}, 0, false, false, false, true, true, false},
        VariantCase{"Eps", {{"%OutputFormat", "EPS"}}, 0, false, false, false, false, false, false},
        VariantCase{"CtrlDAfter", {{"%CtrlDAfter", "True"}}, 0, false, false, true, true, false, true},
        VariantCase{"Unbuffered", {}, 1, false, false, true, true, true, false},
        VariantCase{"CreatedByTheUserInterface", {{"DocEventCreateJobType", "1"}}, 0, false, true, false, false, false,
                    false},
        VariantCase{"NoPageAtAll", {}, 0, true, false, true, true, true, false}),
    testsupport::CaseName());

}  // namespace
