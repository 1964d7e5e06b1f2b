// The host's core driver with a rendering plug-in that journals its calls in
// the place of the printer's own: the order in which the core drives the
// plug-in, the job it writes around a structured document, and that job run
// by a PostScript interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/coredriver/dscdocument.h"
#include "host/coredriver/pageorder.h"
#include "host/spooler_queries.h"
#include "machine/machine.h"
#include "e2e/print_fixture.h"
#include "support/case_name.h"
#include "win/devmode.h"
#include "win/gdi.h"

namespace {

using namespace printtest;
using host::coredriver::ParseDscDocument;
using host::coredriver::SuppliedResources;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CoreDriverTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // The journalling plug-in takes the place of the printer's own.
        const std::string installed = Host(host::DriverFileFolder(printer_.get()) + u"renderplugin.so");
        // Removed first: the machine's large driver files are links shared
        // with other test machines, and writing through one would change them.
        std::filesystem::remove(installed);
        std::filesystem::copy_file(KVPF_RECORDING_RENDER_PLUGIN, installed,
                                   std::filesystem::copy_options::overwrite_existing);
        journal_ = Root() + "/plugin-calls.txt";
        setenv("KVPF_RECORDING_PLUGIN_LOG", journal_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KVPF_RECORDING_PLUGIN_LOG");
        PrintFixture::TearDown();
    }

    std::vector<std::string> Calls() { return Lines(ReadHostFile(journal_)); }

    std::string journal_;
};

TEST_F(CoreDriverTest, DrivesThePluginInTheCoreDriversOrder)
{
    host::coredriver::PrintRequest request = Request({}, letter_);
    request.beforeStartDoc = [](HDC dc) { EXPECT_EQ(ExtEscape(dc, 0x4650446F, 0, nullptr, 0, nullptr), 0); };
    const Job job = Print(request);
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    EXPECT_TRUE(job.result.notes.empty()) << job.result.notes.front();

    std::vector<std::string> expected = {"GetInfo 1",
                                         "PublishDriverInterface IPrintCoreHelperPS",
                                         "PublishDriverInterface IPrintCorePS2",
                                         "DevMode 1",
                                         "DevMode 2",
                                         "DevMode 4",
                                         "EnableDriver",
                                         "EnablePDEV",
                                         "GetPDEVAdjustment 1",
                                         "DrvEscape 0x4650446F",
                                         // The UI plug-in's start of document:
                                         // 'FPDl', the devmode query ('FPDm').
                                         "DrvEscape 0x4650446C",
                                         "DrvEscape 0x4650446D",
                                         "DrvStartDoc",
                                         // Its start of document post: the
                                         // job-data mode ('FPDm'), the job data
                                         // ('FPDj'); then the first page's
                                         // settings query ('FPDm').
                                         "DrvEscape 0x4650446D",
                                         "DrvEscape 0x4650446A",
                                         "DrvEscape 0x4650446D",
                                         "Command 1",
                                         "Command 12",
                                         "Command 14",
                                         "Command 15",
                                         "Command 16",
                                         "Command 17"};
    // The recording plug-in answers no settings query, so every page asks.
    for (int page = 0; page < 3; ++page) {
        if (page > 0) expected.push_back("DrvEscape 0x4650446D");
        expected.insert(expected.end(), {"Command 101", "Command 102", "Command 105", "DrvSendPage"});
    }
    expected.insert(expected.end(), {"Command 6", "Command 20", "DrvEndDoc 0", "DisablePDEV", "DisableDriver"});
    EXPECT_EQ(Calls(), expected);
}

// Core data the core cannot read (its signature damaged) is said, and the
// job takes the core's defaults with the public fields the devmode marks
// over them, as the core validates an application's devmode.
TEST_F(CoreDriverTest, ADevmodeWhoseCoreDataCannotBeReadIsSaidAndItsMarkedFieldsPrint)
{
    host::coredriver::PrintRequest request = Request({}, letter_);
    auto* devmode = reinterpret_cast<DEVMODEW*>(request.devmode.data());
    constexpr short kLegalPaper = 5;
    devmode->dmPaperSize = kLegalPaper;
    devmode->dmDuplex = DMDUP_HORIZONTAL;
    devmode->dmFields = (devmode->dmFields | DM_PAPERSIZE | DM_DUPLEX) & ~DM_FORMNAME;
    request.devmode[devmode->dmSize] = 'X';
    const Job job = Print(request);
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    ASSERT_EQ(job.result.notes.size(), 1u);
    EXPECT_NE(job.result.notes.front().find("the devmode's core data cannot be read"), std::string::npos)
        << job.result.notes.front();
    EXPECT_NE(job.spool.find("%%BeginFeature: *PageSize Legal\r\n"), std::string::npos);
    EXPECT_NE(job.spool.find("%%BeginFeature: *Duplex DuplexTumble\r\n"), std::string::npos);
}

TEST_F(CoreDriverTest, WritesTheDocumentInsideItsOwnStructure)
{
    const Job job = Print(Request({}, letter_));
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    const std::string& spool = job.spool;

    EXPECT_EQ(spool.rfind("%!PS-Adobe-3.0\r\n%%Title: Letter to the printer room\r\n", 0), 0u) << spool.substr(0, 80);
    // The core's procedures, then the application's prolog.
    const std::string prolog = Between(spool, "%%BeginProlog", "%%EndProlog");
    const std::size_t own = prolog.find("%%BeginResource: procset KvHostProlog 1.0 0\r\n");
    ASSERT_NE(own, std::string::npos);
    for (const char* name : {"/featurebegin", "/featurecleanup", "/mysetup", "/colspRefresh", "/startpage", "/finalpage",
                             "userdict/pagesave"})
        EXPECT_NE(prolog.find(name), std::string::npos) << name;
    EXPECT_GT(prolog.find("/sampledict 8 dict def\r\n"), own);
    // The page size the devmode holds, selected in the setup before the
    // application's own setup.
    const std::string setup = Between(spool, "%%BeginSetup", "%%EndSetup");
    // The page size's invocation from the data file, in its feature frame.
    // (A new user's paper on a machine that measures in U.S. units.)
    EXPECT_NE(setup.find("%%BeginFeature: *PageSize Letter\r\n<</PageSize [612 792] /ImagingBBox null>> "
                         "setpagedevice\r\n%%EndFeature\r\n}featurecleanup\r\n"),
              std::string::npos)
        << setup;
    EXPECT_LT(setup.find("%%BeginFeature: *PageSize"), setup.find("sampledict begin"));
    // Each page in the core's frame, without the application's showpage.
    for (int page = 1; page <= 3; ++page) {
        const std::string number = std::to_string(page);
        const std::string body = Between(spool, "%%Page: " + number + " " + number, "%%PageTrailer");
        EXPECT_NE(body.find("startpage\r\n%%EndPageSetup\r\n"), std::string::npos) << body;
        EXPECT_NE(body.find("(Page " + number + " of 3.) 72 72 line\r\n"), std::string::npos) << body;
        EXPECT_EQ(Count(body, "showpage"), 1u) << body;
    }
    // The trailer: the application's, then the resources the plug-in adds
    // behind the core's own line.
    EXPECT_NE(spool.find("%%Trailer\r\nend\r\n%%Pages: 3\r\n"
                         "%%DocumentSuppliedResources: procset KvHostProlog 1.0 0\r\n"
                         "%%+ procset Recorded 1.0 0\r\n%%EOF\r\n"),
              std::string::npos);
    EXPECT_EQ(spool.size() - spool.rfind("%%EOF\r\n"), 7u);
}

struct OrderCase {
    const char* name;
    SuppliedResources supplied;
    const char* header;  // the header's resource comment and what follows it
};

class SuppliedResourcesOrderTest : public CoreDriverTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SuppliedResourcesOrderTest, TheResourceListStandsWhereAskedAndTheJobRuns)
{
    const Job job = Print(Request({{"Duplex", "DuplexLongEdge"}}, letter_, GetParam().supplied));
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    const std::string header = Between(job.spool, "%!PS-Adobe-3.0", "%%EndComments");
    EXPECT_NE(header.find(GetParam().header), std::string::npos) << header;
    EXPECT_EQ(Count(job.spool, "%%+ procset Recorded 1.0 0\r\n"), 1u);
    EXPECT_EQ(RunGhostscript(job.spool), "");
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SuppliedResourcesOrderTest,
    ::testing::Values(OrderCase{"AtEnd", SuppliedResources::AtEnd, "%%DocumentSuppliedResources: (atend)\r\n"},
                      OrderCase{"InHeader", SuppliedResources::InHeader,
                                "%%DocumentSuppliedResources: procset KvHostProlog 1.0 0\r\n"
                                "%%+ procset Recorded 1.0 0\r\n"}),
    testsupport::CaseName());

TEST_F(CoreDriverTest, ADocumentWithoutPagesIsStillAWholeJob)
{
    const std::string document = letter_.substr(0, letter_.find("%%Page: 1 1")) + "%%Trailer\nend\n%%EOF\n";
    const Job job = Print(Request({}, document));
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    EXPECT_EQ(job.result.pages, 0);
    EXPECT_EQ(Count(job.spool, "%%Page:"), 0u);
    EXPECT_NE(job.spool.find("%%Pages: 0\r\n"), std::string::npos);
    EXPECT_EQ(RunGhostscript(job.spool), "");
}

// The copy is what the job wrote, and once it is written the spooler drops
// the job and its spool file, unless the printer keeps printed jobs: then
// the job stays in the queue and the print names its spool file. A spool
// file that cannot be removed keeps its job in the queue, and the print says
// so.
TEST_F(CoreDriverTest, ThePrintCommandCopiesTheSpoolFileAndSaysWhatItWrote)
{
    // A second printer of the sample's driver that keeps printed jobs.
    std::u16string driver, port;
    for (const host::PrinterEntry& p : host::ListPrinters())
        if (p.name == kSamplePrinter) driver = machine::FromUtf8(p.driver), port = machine::FromUtf8(p.port);
    ASSERT_FALSE(driver.empty());
    PRINTER_INFO_2W keeping{};
    std::u16string keepingName = u"Keeping Printer", processor = u"WinPrint";
    keeping.pPrinterName = keepingName.data();
    keeping.pPortName = port.data();
    keeping.pDriverName = driver.data();
    keeping.pPrintProcessor = processor.data();
    keeping.Attributes = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    win::ScopedPrinter added(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&keeping)));
    ASSERT_TRUE(added) << GetLastError();
    added.reset();

    const std::string io = Root() + "/test-io", output = Root() + "/out.prn";
    const std::string input = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const struct {
        const char* printer;
        bool kept;
        const char* fault;  // of the platform, for the spool file's removal
    } cases[] = {{kSamplePrinter, false, nullptr},
                 {"Keeping Printer", true, nullptr},
                 {kSamplePrinter, true, "RemoveSpoolFile=5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + (c.fault != nullptr ? " failing its removal" : ""));
        const hosttest::ProcessResult r = hosttest::RunHost(
            {"print", c.printer, "--set", "Duplex=DuplexLongEdge", input, output}, Root(), io,
            c.fault == nullptr ? hosttest::HostOptions{"", {"KVPF_RECORDING_PLUGIN_LOG=" + journal_}}
                               : hosttest::HostOptions{KVPF_HOST_TESTPOINTS_BINARY,
                                                       {"KVPF_RECORDING_PLUGIN_LOG=" + journal_,
                                                        std::string("KVPF_HOST_FAULTS=") + c.fault}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::size_t at = r.out.find(" pages) on \"" + std::string(c.printer) + "\" as job ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string job = r.out.substr(at + std::strlen(" pages) on \"\" as job ") + std::strlen(c.printer));
        const std::string spoolFile = Root() + "/spool/" + job.substr(0, job.find(';')) + ".spl";
        EXPECT_NE(r.out.find("; its spool file ("), std::string::npos) << r.out;
        const std::string copy = ReadHostFile(output);
        EXPECT_EQ(copy.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
        EXPECT_EQ(Count(copy, "%%Page: "), 3u);
        EXPECT_EQ(Calls().back(), "DisableDriver");
        const std::string jobId = job.substr(0, job.find(';'));
        if (c.fault != nullptr) {
            // Said as it is, and the job keeps its record while its file
            // stays: the queue still lists it.
            EXPECT_NE(r.out.find("is copied to \"" + output + "\"; the job stays in the queue (ERROR_ACCESS_DENIED (5)"),
                      std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find("the spool file " + spoolFile + " cannot be removed"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("keeps printed jobs"), std::string::npos) << r.out;
            EXPECT_EQ(ReadHostFile(spoolFile), copy);
            win::ScopedPrinter queue;
            const std::u16string name = machine::FromUtf8(c.printer);
            ASSERT_TRUE(OpenPrinterW(name.c_str(), queue.out(), nullptr));
            const DWORD id = static_cast<DWORD>(std::stoul(jobId));
            DWORD needed = 0;
            EXPECT_FALSE(GetJobW(queue.get(), id, 1, nullptr, 0, &needed));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << "the job is still queued";
        } else if (c.kept) {
            EXPECT_NE(r.out.find("is copied to \"" + output +
                                 "\"; the printer keeps printed jobs: the job stays in its queue, its spool file at \"" +
                                 spoolFile + "\"\n"),
                      std::string::npos)
                << r.out;
            EXPECT_EQ(ReadHostFile(spoolFile), copy);
        } else {
            EXPECT_NE(r.out.find("is copied to \"" + output + "\" and removed from the spool folder\n"), std::string::npos)
                << r.out;
            EXPECT_FALSE(std::filesystem::exists(spoolFile));
        }
    }
    // Only the kept job's spool file and the one that could not be removed
    // are left in the spool folder.
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Root() + "/spool")) {
        ++left;
        EXPECT_EQ(entry.path().extension(), ".spl");
    }
    EXPECT_EQ(left, 2u);
}

struct RefusedPrint {
    const char* name;
    // After "print"; IN stands for a document without structure comments,
    // LETTER for the sample letter, OUT for the output file, FOLDER for a
    // folder.
    std::vector<std::string> args;
    const char* message;
};

class RefusedPrintTest : public CoreDriverTest, public ::testing::WithParamInterface<RefusedPrint> {};

TEST_P(RefusedPrintTest, FailsWithAClearMessageAndWritesNothing)
{
    const std::string io = Root() + "/test-io", output = Root() + "/out.prn", input = Root() + "/in.ps";
    WriteHostFile(input, "%!PS\n/Helvetica findfont 12 scalefont setfont 72 72 moveto (no comments) show showpage\n");
    std::vector<std::string> args{"print"};
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    for (const std::string& a : GetParam().args)
        args.push_back(a == "IN" ? input : a == "OUT" ? output : a == "LETTER" ? letter : a == "FOLDER" ? Root() : a);
    const hosttest::ProcessResult r = hosttest::RunHost(args, Root(), io);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(journal_));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedPrintTest,
    ::testing::Values(RefusedPrint{"DocumentWithoutStructure", {kSamplePrinter, "IN", "OUT"}, "is no PostScript document"},
                      RefusedPrint{"MissingDocument", {kSamplePrinter, "/no/such/file.ps", "OUT"}, "cannot read"},
                      RefusedPrint{"UnknownPrinter", {"No Such Printer", "LETTER", "OUT"}, "no printer named"},
                      RefusedPrint{"UnknownFeature", {kSamplePrinter, "--set", "Sparkle=On", "LETTER", "OUT"},
                                   "has no feature \"Sparkle\""},
                      RefusedPrint{"DocumentIsAFolder", {kSamplePrinter, "FOLDER", "OUT"}, "is a folder, not a regular file"},
                      RefusedPrint{"OptionTheFeatureLacks", {kSamplePrinter, "--set", "Duplex=Long", "LETTER", "OUT"},
                                   "Duplex has no option \"Long\" now (options: None DuplexLongEdge DuplexShortEdge)"}),
    testsupport::CaseName());

// ----- Reading the application's document -----------------------------------

// A document of one page of 200,000 lines "nnnnnn" with lone CR ends (and
// that page as the core writes it).
const std::string& LongDocument()
{
    static const std::string text = [] {
        std::string t = "%!PS-Adobe-3.0\r%%Page: 1 1\r";
        for (int i = 0; i < 200000; ++i) t += std::to_string(100000 + i) + "\r";
        return t + "showpage\r%%EOF\r";
    }();
    return text;
}
const std::string& LongPage()
{
    static const std::string page = [] {
        std::string p;
        for (int i = 0; i < 200000; ++i) p += std::to_string(100000 + i) + "\r\n";
        return p;
    }();
    return page;
}

struct ParseCase {
    const char* name;
    const char* text;
    const char* prolog;
    const char* setup;
    std::vector<std::string> pages;
    const char* trailer;
};

class DscDocumentTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DscDocumentTest, SplitsTheDocumentIntoItsParts)
{
    const ParseCase& c = GetParam();
    const host::coredriver::DscDocument document = ParseDscDocument(c.text);
    EXPECT_EQ(document.prolog, c.prolog);
    EXPECT_EQ(document.setup, c.setup);
    EXPECT_EQ(document.pages, c.pages);
    EXPECT_EQ(document.trailer, c.trailer);
}

TEST_P(DscDocumentTest, ReadFromAFileKeepsThePagesThereAndGivesTheSameBodies)
{
    const ParseCase& c = GetParam();
    const std::string path = ::testing::TempDir() + "/dsc-" + c.name + ".ps";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    const host::coredriver::DscDocument document = host::coredriver::ReadDscDocument(path);
    EXPECT_TRUE(document.pages.empty()) << "no page body is held";
    EXPECT_EQ(document.prolog, c.prolog);
    EXPECT_EQ(document.setup, c.setup);
    EXPECT_EQ(document.trailer, c.trailer);
    ASSERT_EQ(document.PageCount(), c.pages.size());
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
        std::string body;
        std::size_t largest = 0;
        std::string error;
        EXPECT_TRUE(document.WritePage(
            i,
            [&](std::string_view piece) {
                body.append(piece);
                largest = std::max(largest, piece.size());
                return true;
            },
            error))
            << error;
        EXPECT_EQ(body, c.pages[i]) << "page " << i + 1;
        EXPECT_LE(largest, 128u * 1024) << "a page is handed on in pieces";
    }
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DscDocumentTest,
    ::testing::Values(
        ParseCase{"AllParts",
                  "%!PS-Adobe-3.0\n%%Title: T\n%%EndComments\n%%BeginProlog\n/a 1 def\n%%EndProlog\n%%BeginSetup\n"
                  "a pop\n%%EndSetup\n%%Page: 1 1\n1 pop\nshowpage\n%%Page: 2 2\n2 pop\nshowpage\n%%Trailer\n"
                  "3 pop\n%%EOF\n",
                  "/a 1 def\r\n", "a pop\r\n", {"1 pop\r\n", "2 pop\r\n"}, "3 pop\r\n"},
        ParseCase{"PageSetupCommentsAndCrLfLineEnds",
                  "%!PS-Adobe-3.0\r\n%%Page: 1 1\r\n%%BeginPageSetup\r\nsetup\r\n%%EndPageSetup\r\nbody\r\n"
                  "%%PageTrailer\r\n%%EOF\r\n",
                  "", "", {"setup\r\nbody\r\n"}, ""},
        ParseCase{"OnlyTheLastShowpageOfAPageGoes",
                  "%!PS-Adobe-3.0\n%%Page: 1 1\nshowpage\nbody\n  showpage  \n\n%%EOF\n", "", "",
                  {"showpage\r\nbody\r\n"}, ""},
        ParseCase{"NoPages", "%!PS-Adobe-3.0\n%%BeginProlog\np\n%%EndProlog\n", "p\r\n", "", {}, ""},
        ParseCase{"BlankPageAndOneWithoutALineEndAtTheEnd",
                  "%!PS-Adobe-3.0\r%%Page: 1 1\r\r  \r%%Page: 2 2\rlast", "", "", {"", "last\r\n"}, ""},
        // A page of many pieces whose lone CR line ends fall on the pieces'
        // edges.
        ParseCase{"PageLongerThanAReadPiece", LongDocument().c_str(), "", "", {LongPage()}, ""}),
    testsupport::CaseName());

TEST(DscDocumentRefusal, TextsThatAreNoStructuredDocumentAreRefused)
{
    for (const char* text : {"", "%!PS\nshowpage\n", "%!PS-Adobe-3.0\n%%BeginProlog\n/a 1 def\n",
                             "%!PS-Adobe-3.0\n%%BeginSetup\n1 pop\n%%Page: 1 1\n"})
        EXPECT_THROW(ParseDscDocument(text), std::runtime_error) << text;
}

// The cells (left to right, then down, as the sheet is read) that the
// pages of a job fill, sheet after sheet, in each order of the pages on a
// sheet; back to front, the last page goes out first.
struct SheetOrderCase {
    const char* name;
    int columns, rows;
    host::coredriver::SheetOrder order;
    bool backToFront;
    std::vector<int> cells;          // of the played pages, in turn
    std::vector<std::size_t> pages;  // the document's page each plays
};

TEST(PageOrderPlan, EachOrderFillsTheSheetsCellsInItsOwnWay)
{
    using host::coredriver::SheetOrder;
    const SheetOrderCase cases[] = {
        {"FourRightThenDown", 2, 2, SheetOrder::RightThenDown, false, {0, 1, 2, 3, 0}, {0, 1, 2, 3, 4}},
        {"FourLeftThenDown", 2, 2, SheetOrder::LeftThenDown, false, {1, 0, 3, 2, 1}, {0, 1, 2, 3, 4}},
        {"FourDownThenRight", 2, 2, SheetOrder::DownThenRight, false, {0, 2, 1, 3, 0}, {0, 1, 2, 3, 4}},
        {"FourDownThenLeft", 2, 2, SheetOrder::DownThenLeft, false, {1, 3, 0, 2, 1}, {0, 1, 2, 3, 4}},
        // Six pages three across, two down.
        {"SixLeftThenDown", 3, 2, SheetOrder::LeftThenDown, false, {2, 1, 0, 5, 4, 3}, {0, 1, 2, 3, 4, 5}},
        {"SixDownThenRight", 3, 2, SheetOrder::DownThenRight, false, {0, 3, 1, 4, 2, 5}, {0, 1, 2, 3, 4, 5}},
        // Two side by side: down the one row is to the next column.
        {"TwoDownThenLeft", 2, 1, SheetOrder::DownThenLeft, false, {1, 0, 1}, {0, 1, 2}},
        {"FourLeftThenDownBackToFront", 2, 2, SheetOrder::LeftThenDown, true, {1, 0, 3}, {2, 1, 0}},
    };
    for (const SheetOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const host::coredriver::PageOrder plan =
            host::coredriver::PlanPageOrder(c.pages.size(), c.columns, c.rows, c.order, c.backToFront);
        EXPECT_EQ(plan.cells, c.cells);
        EXPECT_EQ(plan.pages, c.pages);
    }
}

TEST(PageOrderPlan, TheCoresKeywordsNameTheOrders)
{
    using host::coredriver::SheetOrder;
    using host::coredriver::SheetOrderNamed;
    EXPECT_EQ(SheetOrderNamed("LeftThenDown"), SheetOrder::LeftThenDown);
    EXPECT_EQ(SheetOrderNamed("DownThenRight"), SheetOrder::DownThenRight);
    EXPECT_EQ(SheetOrderNamed("DownThenLeft"), SheetOrder::DownThenLeft);
    for (const char* other : {"RightThenDown", "", "leftthendown"})
        EXPECT_EQ(SheetOrderNamed(other), SheetOrder::RightThenDown) << other;
    EXPECT_EQ(SheetOrderNamed(nullptr), SheetOrder::RightThenDown);
}

}  // namespace
