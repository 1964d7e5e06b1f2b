// print --core unidrv: the document events of the UI plug-in under the
// Unidrv core, with the renderer's stand-in in place of our rendering
// plug-in. The renderer asks, at the end of each page (pass 0) and of the
// document (pass 1), for the watermark and the header/footer; the plug-in
// draws them on the application's context, on the current page or on an
// overlay page of its own. The job the stand-in writes lists what it
// received: the escapes in order and the job data's records by tag and size.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../ui/watermark/bmp_builder.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"

namespace {

using hosttest::ProcessResult;

// The watermark and a header/footer item, in the job's devmode.
const std::vector<std::string> kUnidrvWatermark = {"wmName=DRAFT", "wmText=DRAFT"};
const std::vector<std::string> kUnidrvHeaderFooter = {"HFUserNameToPrint=On", "HFUserNamePosition=LeftTop"};

class PrintUnidrvTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Print(const std::vector<std::string>& sets, const std::vector<std::string>& options,
                        const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> args{"print", hosttest::kSamplePrinter, "--core", "unidrv", "--set", "PDLKind=PCL"};
        for (const std::string& set : sets) {
            args.push_back("--set");
            args.push_back(set);
        }
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps");
        args.push_back(io_ + "/job.prn");
        return hosttest::RunHost(args, Root(), io_, hosttest::HostOptions{KVPF_HOST_TESTPOINTS_BINARY, environment});
    }
    std::string Job() { return testsupport::ReadHostFile(io_ + "/job.prn"); }
};

// The listing of what was drawn on the application's context, as steps: the
// pages, the overlay request of a pass ("ask 0"), the brackets of an overlay
// page, a watermark and a header/footer, the watermark's text ("DRAFT") and
// any other text; the renderer's other escapes left out, repeats folded.
std::vector<std::string> DrawnRoad(const std::string& out)
{
    std::vector<std::string> steps;
    std::istringstream lines(out.substr(out.find("Drawn on the application's context:")));
    std::string line;
    std::getline(lines, line);
    const std::pair<const char*, const char*> named[] = {
        {"  0x5001 {", "ask "},          {"  0x5044 {", "overlay page "}, {"  0x5003 {", "watermark "},
        {"  0x5008 {", "header/footer "},
    };
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        std::string step;
        if (line == "  StartPage" || line == "  EndPage") step = line.substr(2);
        if (line.rfind("  text ", 0) == 0) step = line.rfind("  text \"DRAFT\" in ", 0) == 0 ? "DRAFT" : "text";
        for (const auto& [start, name] : named)
            if (line.rfind(start, 0) == 0) step = name + line.substr(std::string(start).size(), 1);
        if (!step.empty() && (steps.empty() || steps.back() != step)) steps.push_back(step);
    }
    return steps;
}

std::size_t UnidrvOccurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::vector<std::string> RepeatedSteps(const std::vector<std::string>& steps, int times, std::vector<std::string> tail)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), steps.begin(), steps.end());
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

TEST_F(PrintUnidrvTest, TheRenderersRequestsDecideWhereTheWatermarkAndHeaderFooterAreDrawn)
{
    const std::vector<std::string> plainPage = {"StartPage", "ask 0", "EndPage"};
    const std::vector<std::string> drawnPage = {"StartPage",       "ask 0", "watermark 1",     "DRAFT", "watermark 0",
                                                "header/footer 1", "text",  "header/footer 0", "EndPage"};
    const std::vector<std::string> headerFooterPage = {"StartPage",       "ask 0", "header/footer 1",
                                                       "text",            "header/footer 0", "EndPage"};
    struct Case {
        const char* name;
        std::vector<std::string> sets;
        std::vector<std::string> overlay;  // --overlay values
        std::vector<std::string> refused;  // the renderer's refused escapes
        std::vector<std::string> road;
        const char* events = "; ENDPAGE 1 x";  // every end of page (an overlay page's too) succeeded
    };
    const std::vector<std::string> both = {kUnidrvWatermark[0], kUnidrvWatermark[1], kUnidrvHeaderFooter[0], kUnidrvHeaderFooter[1]};
    const Case cases[] = {
        {"pass 0 {1,0,1}: both on every page, no page of their own", both, {"0=1,0,1"}, {},
         RepeatedSteps(drawnPage, 3, {"ask 1"})},
        // The overlay page's own end of page asks again; an open overlay page
        // asks for nothing.
        {"pass 1 {1,0,1}: one overlay page holds both", both, {"1=1,0,1"}, {},
         RepeatedSteps(plainPage, 3,
                  {"ask 1", "StartPage", "overlay page 1", "watermark 1", "DRAFT", "watermark 0", "header/footer 1",
                   "text", "header/footer 0", "ask 0", "EndPage", "overlay page 0"})},
        {"pass 1 {0,0,1}: an overlay page with the header/footer alone", both, {"1=0,0,1"}, {},
         RepeatedSteps(plainPage, 3,
                  {"ask 1", "StartPage", "overlay page 1", "header/footer 1", "text", "header/footer 0", "ask 0",
                   "EndPage", "overlay page 0"})},
        {"no watermark chosen: its values are ignored", kUnidrvHeaderFooter, {"0=1,1,1"}, {},
         RepeatedSteps(headerFooterPage, 3, {"ask 1"})},
        {"pass 0 {0,1,0}: the watermark at once on the current page", both, {"0=0,1,0"}, {},
         RepeatedSteps({"StartPage", "ask 0", "watermark 1", "DRAFT", "watermark 0", "EndPage"}, 3, {"ask 1"})},
        {"the renderer refuses the request: nothing drawn", both, {"0=1,1,1", "1=1,1,1"}, {"0x5001"},
         RepeatedSteps(plainPage, 3, {"ask 1"})},
        // A watermark the renderer does not open is not drawn, yet closed;
        // the page's event answers the failure (the last painter's answer).
        {"the renderer refuses the watermark's bracket", kUnidrvWatermark, {"0=1,0,0"}, {"0x5003"},
         RepeatedSteps({"StartPage", "ask 0", "watermark 1", "watermark 0", "EndPage"}, 3, {"ask 1"}), "; ENDPAGE 255 x3;"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options;
        for (const std::string& value : c.overlay) options.insert(options.end(), {"--overlay", value});
        std::string refused;
        for (const std::string& code : c.refused) refused += (refused.empty() ? "" : ",") + code;
        const ProcessResult r =
            Print(c.sets, options, refused.empty() ? std::vector<std::string>{} : std::vector<std::string>{
                                                                                      "KVPF_HOST_REFUSED_ESCAPES=" +
                                                                                      refused});
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(DrawnRoad(r.out), c.road) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.events), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find("; ENDDOC 1; DELETEDC 1"), std::string::npos) << c.name << "\n" << r.out;
    }
}

TEST_F(PrintUnidrvTest, TheJobShowsTheEscapesAndTheJobDataRecordsTheRendererReceived)
{
    const ProcessResult r = Print({kUnidrvHeaderFooter[0], kUnidrvHeaderFooter[1]}, {"--overlay", "1=0,0,1"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Job data: by 'FPDj' on the application's context"), std::string::npos) << r.out;
    const std::string job = Job();
    // The job begins with its language, then what came before the job.
    EXPECT_EQ(job.rfind("PDL PCL\r\ndocument \"letter.ps\" job ", 0), 0u) << job;
    const std::vector<std::string> inOrder = {
        "escape 'FPDl' {1, 0}, 8 bytes -> 1",
        "escape 0x5028, 0 bytes -> 1",
        "escape 0x502E {0}, 2 bytes -> 1",
        "escape 0x502E {1}, 2 bytes -> 1",
        "escape 'FPDj' ",
        "  record 0x1002 ",
        "  record 0x2004 768 bytes\r\n",
        "  record 0x2008 12 bytes\r\n",
        "page 1\r\n",
        "escape 0x5001 {0}, 4 bytes -> 0\r\n",
        "end of page 3\r\n",
        "escape 0x5001 {1}, 4 bytes -> 1 {0,0,1}\r\n",
        "page 4\r\n",
        "escape 0x5044 {1}, 4 bytes -> 1\r\n",
        "escape 0x5008 {1}, 4 bytes -> 1\r\n",
        "escape 0x5044 {0}, 4 bytes -> 1\r\n",
        "end of document\r\n",
    };
    std::size_t at = 0;
    for (const std::string& expected : inOrder) {
        const std::size_t found = job.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "\"" << expected << "\" after offset " << at << "\n" << job;
        at = found + expected.size();
    }
}

// What one bracket of a watermark (0x5003 {1} ... {0}) holds in a listing of
// drawn calls: the pictures and the offsets (0x5004) before them.
struct DrawnWatermark {
    std::size_t pictures = 0, offsets = 0;
};

// The watermark brackets of each page of a listing, in order: a line that
// begins with `pageStart` starts a page.
std::vector<DrawnWatermark> WatermarksOfPages(const std::string& text, const std::string& pageStart)
{
    std::vector<DrawnWatermark> pages;
    std::istringstream lines(text);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind(pageStart, 0) == 0) pages.emplace_back();
        if (pages.empty()) continue;
        if (line.find("0x5003 {1}") != std::string::npos) inside = true;
        if (line.find("0x5003 {0}") != std::string::npos) inside = false;
        if (!inside) continue;
        if (line.find("picture (StretchDIBits)") != std::string::npos) ++pages.back().pictures;
        if (line.find("0x5004 ") != std::string::npos) ++pages.back().offsets;
    }
    return pages;
}

// A bitmap watermark and a header/footer on the Unidrv road: the picture is
// drawn inside the watermark's bracket and the header/footer text inside its
// own on every page, and the job data carries the header/footer record. The
// picture's size comes from the application's resolution, so the public
// settings must reach the Unidrv core's devmode (without them it had no
// size and nothing was drawn, the page still reported as done). DRAFT is
// chosen by its name with its own values and made over into a picture:
// once a page, or repeated over the whole page (DRAFT's own), each copy after
// the offset that places it. A picture so small that the page would hold more
// copies than are drawn is spaced out, still over the whole page (it drew
// nothing at all).
TEST_F(PrintUnidrvTest, ABitmapWatermarkAndAHeaderFooterAreDrawnOnEveryPage)
{
    const auto checker = [](int x, int y) { return (x / 4 + y / 4) % 2 == 0 ? 0x000000u : 0xFFFFFFu; };
    // 16 pixels of 2.6 mm: a tile of about 1000 device pixels at 600 dpi.
    testsupport::WriteHostFile(Root() + "/drive_c/large.bmp", watermarktest::BuildBmp({16, 16, 24, 40, 378}, checker));
    // 16 pixels of 0.26 mm: at half its size, about 50 device pixels.
    testsupport::WriteHostFile(Root() + "/drive_c/small.bmp", watermarktest::BuildBmp({16, 16, 24, 40, 3780}, checker));
    const struct {
        const char* name;
        std::vector<std::string> picture;
        bool repeated;
    } rows[] = {
        {"once a page", {"wmBitmap=C:\\large.bmp", "wmScale=100", "wmRepeatOnWholePage=Off"}, false},
        {"over the whole page", {"wmBitmap=C:\\large.bmp", "wmScale=100"}, true},
        {"a small picture over the whole page", {"wmBitmap=C:\\small.bmp", "wmScale=50"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> sets = {"wmName=DRAFT", "wmType=Bitmap"};
        sets.insert(sets.end(), row.picture.begin(), row.picture.end());
        sets.insert(sets.end(), {kUnidrvHeaderFooter[0], kUnidrvHeaderFooter[1]});
        const ProcessResult r = Print(sets, {"--overlay", "0=1,0,1"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("ENDPAGE 1 x3;"), std::string::npos) << r.out;
        // The renderer's own record of each page: every page started, its
        // watermark placed as often as the others'.
        const std::string job = Job();
        for (int page = 1; page <= 3; ++page) {
            EXPECT_NE(job.find("\r\npage " + std::to_string(page) + "\r\n"), std::string::npos) << page;
            EXPECT_NE(job.find("end of page " + std::to_string(page) + "\r\n"), std::string::npos) << page;
        }
        const std::vector<DrawnWatermark> placed = WatermarksOfPages(job, "page ");
        ASSERT_EQ(placed.size(), 3u) << job;
        for (const DrawnWatermark& page : placed) EXPECT_EQ(page.offsets, placed.front().offsets);
        if (row.repeated) {
            EXPECT_GT(placed.front().offsets, 4u);
            EXPECT_LE(placed.front().offsets, 4096u);
        } else {
            EXPECT_EQ(placed.front().offsets, 0u);
        }
        // What was drawn on the application's context: the listing keeps
        // the latest calls, so the document's last page is whole in it.
        const std::string drawn = r.out.substr(r.out.find("Drawn on the application's context:"));
        const std::vector<DrawnWatermark> pages = WatermarksOfPages(drawn, "  StartPage");
        ASSERT_FALSE(pages.empty()) << drawn;
        const DrawnWatermark& last = pages.back();
        EXPECT_EQ(last.pictures, row.repeated ? placed.back().offsets : 1u);
        EXPECT_EQ(last.offsets, placed.back().offsets);
        if (placed.front().offsets * 2 * 3 < 10000) {
            // Small enough to be listed whole: every page started and drawn.
            EXPECT_EQ(pages.size(), 3u) << drawn;
            for (const DrawnWatermark& page : pages) EXPECT_EQ(page.pictures, last.pictures);
            EXPECT_EQ(UnidrvOccurrences(drawn, "  0x5008 {1}\n  text \""), 3u) << drawn;
            EXPECT_EQ(UnidrvOccurrences(drawn, "  0x5008 {0}\n"), 3u) << drawn;
        }
        EXPECT_EQ(drawn.find("text \"DRAFT\" in "), std::string::npos) << drawn;
        EXPECT_NE(job.find("  record 0x2004 768 bytes\r\n"), std::string::npos) << job;
    }
}

// A reset after the document started sends the renderer the header/footer
// record again (0x5007, its first int32 the record's "valid" flag); a
// renderer refusing it fails the reset's event, and print names it.
TEST_F(PrintUnidrvTest, AResetAfterTheStartSendsTheHeaderFooterRecordAgain)
{
    ASSERT_EQ(Run({"set-value", hosttest::kSamplePrinter, "HFUserNameToPrint", "On", "--devmode", io_ + "/reset.dm"})
                  .exitCode,
              0);
    const std::vector<std::string> reset = {"--reset-devmode", io_ + "/reset.dm"};
    ProcessResult r = Print({kUnidrvHeaderFooter[0]}, reset);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("STARTDOCPOST 1; RESETDCPOST 1;"), std::string::npos) << r.out;
    EXPECT_NE(Job().find("escape 0x5007 {1}, 768 bytes -> 1\r\n"), std::string::npos) << Job();

    r = Print({kUnidrvHeaderFooter[0]}, reset, {"KVPF_HOST_REFUSED_ESCAPES=0x5007"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("RESETDCPOST -1;"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("failed the document at RESETDCPOST"), std::string::npos) << r.err;
}

TEST_F(PrintUnidrvTest, RequestsTheUnidrvCoreCannotPrintAreRefused)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* said;
    };
    const std::string input = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const std::string output = io_ + "/job.prn";
    const Case cases[] = {
        {"the printer's language is PostScript",
         {"print", hosttest::kSamplePrinter, "--core", "unidrv", input, output},
         1,
         "the Unidrv core prints PCL or PLW, and \"PDLKind\" of \"Sample Printer\" is \"PS\""},
        {"an unknown core", {"print", hosttest::kSamplePrinter, "--core", "pcl", input, output}, 2, "--core: pcl not in {ps,unidrv}"},
        {"a pass other than 0 or 1",
         {"print", hosttest::kSamplePrinter, "--core", "unidrv", "--overlay", "2=1,0,1", input, output},
         2,
         "--overlay is PASS=W,N,H"},
        {"a request without its three values",
         {"print", hosttest::kSamplePrinter, "--core", "unidrv", "--overlay", "0=1,0", input, output},
         2,
         "--overlay is PASS=W,N,H"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << "\n" << r.err;
    }
}

}  // namespace
