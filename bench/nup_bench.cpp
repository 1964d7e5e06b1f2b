// A long job through the host's core PostScript driver and the sample
// printer's rendering plug-in: the core writes every marked feature and
// composes the N-up sheets, the plug-in sees every byte.
//
// Goal (machine root on tmpfs): a 100-page job at 4 pages per sheet with six
// features set (BM_NupFourSixFeatures) costs at most 1.5 times the same job
// at one page per sheet with none set (BM_OneUpNoFeatures).
//
// Goal: a watermark costs little on every page: the 100-page job with a
// text watermark (BM_OneUpTextWatermark) and with a bitmap watermark
// (BM_OneUpBitmapWatermark) each costs at most 1.3 times the same job without
// one (BM_OneUpNoFeatures).
//
// Goal: a job with a watermark prints in bounded memory: the peak resident
// set of "drvhost print" (a child process, as print_bench measures it) for
// 3,200 pages with a watermark (BM_WatermarkPeakMemory/3200) is at most 1.2
// times that for 800 pages (BM_WatermarkPeakMemory/800).
//
// Goal: the UI plug-in's document events cost little: the 100-page job with
// them (BM_OneUpNoFeatures) costs at most 1.2 times the same job printed by
// a core driver without its user-interface half (BM_OneUpWithoutUiPlugin).
//
// The application keeps an information context of the printer open for the
// whole run, as applications do to measure their text; that context's
// user-interface half holds the UI plug-in, so a job's own context finds it
// loaded, as it does on the real system while any context of the printer
// exists. BM_OneUpUiPluginPerJob prints with no other context open: each job
// loads the plug-in and lets it go again (no goal; it shows that cost).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_host.h"
#include "host/coredriver/printjob.h"
#include "host/settings_session.h"
#include "host/settings_store.h"
#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/gdi.h"
#include "win/modules.h"
#include "win/scoped.h"

namespace {

constexpr int kPages = 100;
constexpr char kPrinter[] = "Bench Printer";
constexpr char16_t kPicture[] = u"C:\\Users\\Public\\bench_watermark.bmp";

// A 96 x 64 picture of 24 bits, a red band across a white field.
std::string Picture()
{
    constexpr int width = 96, height = 64, stride = width * 3;
    std::string bmp = "BM";
    const auto put = [&bmp](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(54 + stride * height, 4);
    put(0, 4);
    put(54, 4);
    for (const std::uint32_t field : {40u, std::uint32_t{width}, std::uint32_t{height}}) put(field, 4);
    put(1, 2);
    put(24, 2);
    for (const std::uint32_t field : {0u, std::uint32_t{stride * height}, 2835u, 2835u, 0u, 0u}) put(field, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool band = y > height / 3 && y < 2 * height / 3;
            bmp += band ? std::string("\x00\x00\xFF", 3) : std::string("\xFF\xFF\xFF", 3);
        }
    return bmp;
}

void WriteHostFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

testsupport::MachineRoot& MemoryRoot()
{
    static testsupport::MachineRoot root((setenv("TMPDIR", "/dev/shm", 1), "kvpf-print-bench"));
    return root;
}

// A structured document of 100 pages of text and a frame each.
std::string Document()
{
    std::string text = "%!PS-Adobe-3.0\n%%Pages: 100\n%%EndComments\n%%BeginProlog\n"
                        "/line { /Helvetica findfont 11 scalefont setfont moveto show } bind def\n%%EndProlog\n";
    for (int page = 1; page <= kPages; ++page) {
        const std::string number = std::to_string(page);
        text += "%%Page: " + number + " " + number + "\n0.5 setlinewidth 54 54 504 684 rectstroke\n";
        for (int y = 700; y > 80; y -= 40) text += "(Line of page " + number + ") 72 " + std::to_string(y) + " line\n";
        text += "showpage\n";
    }
    return text + "%%EOF\n";
}

class PrintBench {
public:
    static PrintBench& Instance()
    {
        static PrintBench bench;
        return bench;
    }

    host::coredriver::PrintRequest Request(const std::vector<std::pair<std::string, std::string>>& settings)
    {
        host::coredriver::PrintRequest request;
        request.printerName = kPrinter;
        request.documentName = u"bench.ps";
        request.content.document = document_;
        host::SettingsSession session(kPrinter, "");
        host::CommitSettings(session.Manager(), settings);
        request.devmode = session.Devmode();
        return request;
    }

private:
    PrintBench() : use_(MemoryRoot())
    {
        const std::u16string driver = testsupport::InstallSampleDriver();
        // The core driver reads the printer's real data file.
        std::filesystem::copy_file(std::filesystem::path(testsupport::SamplePrinterFolder()) / "kv5500.ppd",
                                   machine::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\model.ppd"),
                                   std::filesystem::copy_options::overwrite_existing);
        printer_ = testsupport::AddPrinter(u"Bench Printer", driver);
        if (!printer_) throw std::runtime_error("no printer");
        document_ = host::coredriver::ParseDscDocument(Document());
        WriteHostFile(machine::HostPath(kPicture), Picture());
        OpenContext();
    }

public:
    // The application's information context of the printer.
    void OpenContext()
    {
        const auto driver = host::coredriver::RegisterCoreDriver(printer_.get(), nullptr);
        host::SettingsSession session(kPrinter, "");
        const std::vector<BYTE> devmode = session.Devmode();
        context_.reset(CreateICW(u"WINSPOOL", u"Bench Printer", nullptr, devmode.data()));
        if (!context_) {
            std::string why = "no information context of the printer: error " + std::to_string(GetLastError());
            for (const std::string& note : driver->Log()) why += "; " + note;
            throw std::runtime_error(why);
        }
        if (GetModuleHandleW(u"uiplugin.dll") == nullptr)
            throw std::runtime_error("the information context did not load the UI plug-in");
        // A plug-in loaded after this object was made has its statics
        // destroyed before this object at exit, so the context that holds it
        // is closed by a handler registered after the load.
        std::atexit([] { Instance().CloseContext(); });
    }
    void CloseContext() { context_.reset(); }

private:
    testsupport::ScopedRoot use_;
    win::ScopedPrinter printer_;
    host::coredriver::DscDocument document_;
    win::ScopedDc context_;
};

void RunJobs(benchmark::State& state, const std::vector<std::pair<std::string, std::string>>& settings,
             bool userInterface = true, bool otherContext = true)
{
    host::coredriver::PrintRequest request = PrintBench::Instance().Request(settings);
    request.content.userInterface = userInterface;
    if (!otherContext) PrintBench::Instance().CloseContext();
    for (auto _ : state) {
        const host::coredriver::PrintResult result = host::coredriver::PrintDocument(request);
        if (!result.failure.empty() || result.pages != kPages) state.SkipWithError(result.failure.c_str());
        benchmark::DoNotOptimize(result.jobId);
    }
    if (!otherContext) PrintBench::Instance().OpenContext();
    state.SetItemsProcessed(state.iterations() * kPages);
}

void BM_OneUpNoFeatures(benchmark::State& state) { RunJobs(state, {}); }
BENCHMARK(BM_OneUpNoFeatures)->Unit(benchmark::kMillisecond);

void BM_OneUpWithoutUiPlugin(benchmark::State& state) { RunJobs(state, {}, false); }
BENCHMARK(BM_OneUpWithoutUiPlugin)->Unit(benchmark::kMillisecond);

void BM_OneUpUiPluginPerJob(benchmark::State& state) { RunJobs(state, {}, true, false); }
BENCHMARK(BM_OneUpUiPluginPerJob)->Unit(benchmark::kMillisecond);

void BM_NupFourSixFeatures(benchmark::State& state)
{
    RunJobs(state, {{"%PagePerSheet", "4"},
                    {"Duplex", "DuplexLongEdge"},
                    {"OutputColor", "Gray"},
                    {"Resolution", "1200dpi"},
                    {"PaperSize", "A3"},
                    {"OutputBin", "CenterTrayALT"},
                    {"InputBin", "Tray1"}});
}
BENCHMARK(BM_NupFourSixFeatures)->Unit(benchmark::kMillisecond);

void BM_OneUpTextWatermark(benchmark::State& state)
{
    RunJobs(state, {{"wmName", "DRAFT"},       {"wmType", "Text"},        {"wmText", "DRAFT"},
                    {"wmAngle", "45"},         {"wmDensity", "60"},       {"wmBorder", "Square"},
                    {"wmPosition", "Center"}, {"wmRepeatOnWholePage", "Off"}, {"Resolution", "600dpi"},
                    {"WatermarkOptions", "Transparency"}});
}
BENCHMARK(BM_OneUpTextWatermark)->Unit(benchmark::kMillisecond);

void BM_OneUpBitmapWatermark(benchmark::State& state)
{
    RunJobs(state, {{"wmName", "Picture"},     {"wmType", "Bitmap"},     {"wmBitmap", machine::ToUtf8(kPicture)},
                    {"wmScale", "100"},        {"wmDensity", "60"},      {"wmPosition", "Center"},
                    {"wmRepeatOnWholePage", "Off"}, {"Resolution", "600dpi"}, {"WatermarkOptions", "Transparency"}});
}
BENCHMARK(BM_OneUpBitmapWatermark)->Unit(benchmark::kMillisecond);

// The peak memory of "drvhost print" for a document of state.range(0) pages
// with a watermark (these settings) on every page, on a machine root of its
// own; the picture of a bitmap watermark is C:\bench_watermark.bmp there.
void PrintPeakMemory(benchmark::State& state, const std::vector<std::string>& watermark)
{
    const int pages = static_cast<int>(state.range(0));
    const testsupport::MachineRoot root("kvpf-watermark-bench");
    const std::string document = root.Path() + "/pages.ps", output = root.Path() + "/pages.prn";
    std::string text = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages) + "\n%%EndComments\n";
    for (int page = 1; page <= pages; ++page)
        text += "%%Page: " + std::to_string(page) + " " + std::to_string(page) +
                "\n/Helvetica findfont 11 scalefont setfont 72 700 moveto (Page) show\nshowpage\n";
    WriteHostFile(document, text + "%%EOF\n");
    WriteHostFile(root.Path() + "/drive_c/bench_watermark.bmp", Picture());
    RunHost({"install", testsupport::SamplePrinterFolder(), kPrinter}, root.Path());
    std::vector<std::string> args{"print", kPrinter};
    for (const std::string& set : watermark) args.insert(args.end(), {"--set", set});
    args.insert(args.end(), {document, output});
    long peak = 0;
    for (auto _ : state) peak = RunHost(args, root.Path());
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
}

void BM_WatermarkPeakMemory(benchmark::State& state)
{
    PrintPeakMemory(state, {"wmName=DRAFT", "wmType=Text", "wmText=DRAFT", "WatermarkOptions=Background"});
}
BENCHMARK(BM_WatermarkPeakMemory)->Arg(800)->Arg(3200)->Unit(benchmark::kSecond)->Iterations(1);

// The same with a picture (no goal of its own; it shows that a picture's
// data is held once a job).
void BM_BitmapWatermarkPeakMemory(benchmark::State& state)
{
    PrintPeakMemory(state, {"wmName=DRAFT", "wmType=Bitmap", "wmBitmap=C:\\bench_watermark.bmp",
                            "WatermarkOptions=Background"});
}
BENCHMARK(BM_BitmapWatermarkPeakMemory)->Arg(800)->Arg(3200)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
