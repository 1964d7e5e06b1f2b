// The printed watermark end to end: the UI plug-in's generator runs page by
// page over the installed sample printer's settings, its 'FPDo' texts are
// put back together as the rendering plug-in keeps them (a first piece
// replaces the text of its point, a further piece appends), and a
// structured job built around them renders in Ghostscript without an error.
//
// The job's page setup plays the core driver's: the unit is one device pixel
// (1/dmPrintQuality inch), y grows downwards and the origin is the imageable
// area's corner (its left edge and its top), which is where the background
// text finds the coordinate system at the end of the page setup.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/watermark/bmp_builder.h"
#include "host/coredriver/coredriver.h"
#include "print_fixture.h"
#include "watermark/print/wmjobgen.h"

namespace {

using printtest::Settings;

struct PageTexts {
    std::string setup, background, foreground;
};

// What Ghostscript made of a job: its errors, and per page the ink's
// coverage (C+M+Y+K: the area inked, and the amount of ink).
struct WatermarkRendering {
    std::string errors;
    std::vector<double> coverage;   // share of the page inked
    std::vector<double> intensity;  // the ink's amount
};

class WatermarkJob : public printtest::PrintFixture {
protected:
    // The texts of `pages` page starts with these settings over a text
    // watermark, as the rendering plug-in would hold them at each page.
    std::vector<PageTexts> Generate(const Settings& settings, int pages)
    {
        host::SettingsSession session(hosttest::kSamplePrinter, "");
        // The body is measured on a printer context, which the core driver makes.
        if (!core_) core_ = host::coredriver::RegisterCoreDriver(session.Printer());
        Settings all = {{"wmName", "DRAFT"},      {"wmType", "Text"},     {"wmText", "DRAFT"},
                        {"wmColor", "255"},       {"wmAngle", "30"},      {"wmDensity", "100"},
                        {"wmBorder", "Off"},      {"wmPosition", "Center"}, {"wmRepeatOnWholePage", "Off"},
                        {"WatermarkOptions", "Foreground"}};
        for (const auto& s : settings) all.push_back(s);
        host::CommitSettings(session.Manager(), all);
        std::vector<BYTE> devmode = session.Devmode();
        resolution_ = reinterpret_cast<const DEVMODEW*>(devmode.data())->dmPrintQuality;
        std::map<WORD, std::string> kept;
        std::unique_ptr<BYTE[]> buffer;
        Kvpf::WatermarkJobHandler handler;
        handler.manager = &session.Manager();
        handler.devmode = reinterpret_cast<const DEVMODEW*>(devmode.data());
        handler.printer = session.Printer();
        handler.buffer = &buffer;
        handler.send = [&](const BYTE* bytes, std::size_t size) {
            EXPECT_EQ(size, Kvpf::kInjectionBufferSize);
            std::uint32_t more = 0;
            WORD point = 0;
            std::memcpy(&more, bytes, 4);
            std::memcpy(&point, bytes + 8, 2);
            std::string& text = kept[point];
            if (more == 0) text.clear();
            text += reinterpret_cast<const char*>(bytes + 12);
            ++escapes_;
            return 1;
        };
        std::vector<PageTexts> result;
        for (int page = 0; page < pages; ++page) {
            handler.pageIndex = static_cast<std::uint16_t>(page);
            escapes_ = 0;
            EXPECT_TRUE(Kvpf::CWMJobGenerator::Generate(handler)) << "page " << page;
            EXPECT_EQ(escapes_, page == 0 ? 3 : 2) << "page " << page;
            result.push_back({kept[Kvpf::kInjectEndSetup], kept[Kvpf::kInjectEndPageSetup],
                              kept[Kvpf::kInjectShowPage]});
        }
        return result;
    }

    // A letter-sized job: each page an optional opaque grey rectangle over
    // the imageable area between the two page texts.
    std::string Job(const std::vector<PageTexts>& pages, bool opaque) const
    {
        const double unit = 72.0 / resolution_;
        std::ostringstream job;
        job << "%!PS-Adobe-3.0\r\n%%Pages: " << pages.size() << "\r\n%%EndComments\r\n%%BeginSetup\r\n"
            << "<</PageSize [595 842]>> setpagedevice\r\n"
            << (pages.empty() ? "" : pages[0].setup) << "%%EndSetup\r\n";
        for (std::size_t i = 0; i < pages.size(); ++i) {
            job << "%%Page: " << i + 1 << " " << i + 1 << "\r\n/pagesave save def\r\n"
                << "12 830 translate " << unit << " " << -unit << " scale\r\n"
                << pages[i].background;
            if (opaque) job << "0.5 setgray 0 0 4800 6800 rectfill 0 setgray\r\n";
            job << pages[i].foreground << "pagesave restore\r\nshowpage\r\n";
        }
        job << "%%EOF\r\n";
        return job.str();
    }

    WatermarkRendering Render(const std::string& job)
    {
        WatermarkRendering r;
        if (std::system("gs --version > /dev/null 2>&1") != 0) {
            r.errors = "no Ghostscript";
            return r;
        }
        const std::string file = Root() + "/wm-job.ps", log = Root() + "/wm-gs.log";
        WriteHostFile(file, job);
        if (std::getenv("WM_DUMP")) WriteHostFile(std::getenv("WM_DUMP"), job);
        const std::string gs = "gs -q -dBATCH -dNOPAUSE -dSAFER -r150 ";
        const std::string command = gs + "-sDEVICE=png16m -sOutputFile=" + Root() + "/wm-%d.png " + file + " > " +
                                    log + " 2>&1; " + gs + "-sDEVICE=inkcov -o - " + file + " >> " + log +
                                    " 2>&1; " + gs + "-sDEVICE=ink_cov -o - " + file + " >> " + log + " 2>&1";
        std::system(command.c_str());
        std::istringstream lines(ReadHostFile(log));
        std::vector<double> sums;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Error") != std::string::npos) r.errors += line + "\n";
            if (line.find("CMYK OK") == std::string::npos) continue;
            double c = 0, m = 0, y = 0, k = 0;
            std::istringstream(line) >> c >> m >> y >> k;
            sums.push_back(c + m + y + k);
        }
        const std::size_t half = sums.size() / 2;
        r.coverage.assign(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(half));
        r.intensity.assign(sums.begin() + static_cast<std::ptrdiff_t>(half), sums.end());
        return r;
    }

    std::shared_ptr<host::coredriver::PostScriptCoreDriver> core_;
    int resolution_ = 600;
    int escapes_ = 0;
};

// Each row renders without an error, with ink on the pages it names.
TEST_F(WatermarkJob, EveryLayoutRendersItsWatermark)
{
    const std::string bitmap = watermarktest::BuildBmp({16, 16, 24}, [](int x, int y) {
        return (x / 4 + y / 4) % 2 == 0 ? 0x000000u : 0xFFFFFFu;
    });
    WriteHostFile(Root() + "/drive_c/wm.bmp", bitmap);
    struct Row {
        const char* name;
        Settings settings;
        int pages;
        std::vector<bool> inked;
    } rows[] = {
        {"single-up foreground", {}, 2, {true, true}},
        {"single-up background", {{"WatermarkOptions", "Background"}}, 2, {true, true}},
        {"first page only", {{"WatermarkFirstPageOnly", "On"}}, 3, {true, false, false}},
        {"4-up, repeat on", {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}}, 4, {true, true, true, true}},
        {"4-up, repeat off", {{"MultipleUp", "4Up"}}, 4, {true, true, true, true}},
        {"2-up", {{"MultipleUp", "2Up"}}, 2, {true, true}},
        {"image rotation", {{"ImageRotation", "All"}}, 1, {true}},
        {"mirrored", {{"MirroringImage", "True"}}, 1, {true}},
        {"booklet", {{"PageLayout", "Booklet"}, {"BookletLayout", "On"}}, 2, {true, true}},
        {"fit to new page", {{"FitToNewPage", "On"}, {"OutputPaperSize", "A3"}}, 1, {true}},
        {"mixed sizes", {{"EnableMixSizePrint", "True"}}, 2, {true, true}},
        {"bitmap", {{"wmType", "Bitmap"}, {"wmBitmap", "C:\\wm.bmp"}}, 2, {true, true}},
        {"time stamp", {{"wmType", "TimeStamp"}}, 1, {true}},
    };
    for (const Row& row : rows) {
        const std::vector<PageTexts> pages = Generate(row.settings, row.pages);
        const WatermarkRendering r = Render(Job(pages, false));
        if (r.errors == "no Ghostscript") GTEST_SKIP() << r.errors;
        EXPECT_EQ(r.errors, "") << row.name << "\n" << Job(pages, false).substr(0, 3000);
        ASSERT_EQ(r.coverage.size(), static_cast<std::size_t>(row.pages)) << row.name;
        for (int page = 0; page < row.pages; ++page)
            EXPECT_EQ(r.coverage[static_cast<std::size_t>(page)] > 0, row.inked[static_cast<std::size_t>(page)])
                << row.name << " page " << page + 1;
    }
}

TEST_F(WatermarkJob, AnOpaquePageHidesTheBackgroundWatermarkButNotTheForegroundOne)
{
    const WatermarkRendering plain = Render(Job({PageTexts{}}, true));
    if (plain.errors == "no Ghostscript") GTEST_SKIP() << plain.errors;
    ASSERT_EQ(plain.coverage.size(), 1u);
    const WatermarkRendering background = Render(Job(Generate({{"WatermarkOptions", "Background"}}, 1), true));
    const WatermarkRendering foreground = Render(Job(Generate({}, 1), true));
    ASSERT_EQ(background.coverage.size(), 1u);
    ASSERT_EQ(foreground.coverage.size(), 1u);
    EXPECT_DOUBLE_EQ(background.coverage[0], plain.coverage[0]);
    EXPECT_GT(foreground.coverage[0], plain.coverage[0]);
}

TEST_F(WatermarkJob, HatchingAndDensityLightenTheInk)
{
    const WatermarkRendering solid = Render(Job(Generate({}, 1), false));
    if (solid.errors == "no Ghostscript") GTEST_SKIP() << solid.errors;
    const WatermarkRendering hatch = Render(Job(Generate({{"WatermarkOptions", "Transparency"}}, 1), false));
    const WatermarkRendering half = Render(Job(Generate({{"wmDensity", "50"}}, 1), false));
    ASSERT_EQ(solid.coverage.size(), 1u);
    ASSERT_EQ(hatch.coverage.size(), 1u);
    ASSERT_EQ(half.coverage.size(), 1u);
    ASSERT_GT(solid.coverage[0], 0);
    EXPECT_NEAR(hatch.coverage[0] / solid.coverage[0], 0.5, 0.15);
    ASSERT_EQ(half.intensity.size(), 1u);
    ASSERT_EQ(solid.intensity.size(), 1u);
    EXPECT_DOUBLE_EQ(half.coverage[0], solid.coverage[0]);
    EXPECT_LT(half.intensity[0], solid.intensity[0] * 0.75);
}

// As a new user: the watermark chosen on the sheet, the letter printed with
// that devmode and the first page only; the watermark is on page 1 alone,
// and the job renders.
TEST_F(WatermarkJob, ANewUsersLetterCarriesTheWatermarkOnItsFirstPageOnly)
{
    const std::string devmode = io_ + "/letter.dm", script = io_ + "/choose.txt", spool = io_ + "/letter.prn";
    WriteHostFile(script, "page Watermark\nselect LST_T014_Watermark DRAFT\nok\n");
    EXPECT_NE(Output({"sheet", hosttest::kSamplePrinter, "document", "--devmode", devmode, "--script", script})
                  .find("result ok"),
              std::string::npos);
    const std::string printed = Output({"print", hosttest::kSamplePrinter, "--devmode", devmode, "--set",
                                        "WatermarkFirstPageOnly=On",
                                        std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", spool});
    EXPECT_EQ(printtest::Count(printed, "private escape 'FPDo'"), 3u + 2u + 2u) << printed;
    const std::string job = ReadHostFile(spool);
    std::vector<std::size_t> starts;
    for (std::size_t at = job.find("%%Page: "); at != std::string::npos; at = job.find("%%Page: ", at + 1))
        starts.push_back(at);
    ASSERT_EQ(starts.size(), 3u);
    starts.push_back(job.size());
    for (std::size_t page = 0; page < 3; ++page) {
        const std::string text = job.substr(starts[page], starts[page + 1] - starts[page]);
        EXPECT_EQ(text.find("DrawWatermark") != std::string::npos, page == 0) << "page " << page + 1;
    }
    EXPECT_EQ(RunGhostscript(job), "");
}

}  // namespace
