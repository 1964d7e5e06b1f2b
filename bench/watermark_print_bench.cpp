// A picture or text watermark repeated over every page, printed by
// "drvhost print" as a child process on a machine of its own: what each
// further page adds to the job, and the program's peak memory.
//
// The picture, or the text's outline, is written once for the job and every
// copy on the page is a call of it, so a repeated watermark costs a page what
// a single one does (ratio at most 1.3 for texts too).
// Goals: for a 64 x 64 picture at 25 % (thousands of copies a page),
// ratio = repeated_bytes_per_page / single_bytes_per_page at most 1.3; for a
// picture 1 pixel wide and 2,000,000 high, repeated, peak_MB within 64 of
// the single picture's peak (the picture is kept no larger than the page's
// device pixels on either side).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_host.h"
#include "support/machine_root.h"

namespace {

constexpr const char* kPrinter = "Bench Printer";

void PutLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit picture of the given sides, a gradient.
void WritePicture(const std::string& path, std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    std::string head = "BM";
    PutLe(head, 54 + stride * height, 4);
    PutLe(head, 0, 4);
    PutLe(head, 54, 4);
    for (const std::uint32_t v : {40u, width, height}) PutLe(head, v, 4);
    PutLe(head, 1, 2);
    PutLe(head, 24, 2);
    for (const std::uint32_t v : {0u, stride * height, 3780u, 3780u, 0u, 0u}) PutLe(head, v, 4);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    std::string row(stride, '\0');
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            row[x * 3] = static_cast<char>(x * 4);
            row[x * 3 + 1] = static_cast<char>(y * 4);
            row[x * 3 + 2] = static_cast<char>(y >> 8);
        }
        out << row;
    }
    if (!out.flush()) throw std::runtime_error("the picture cannot be written");
}

void WriteDocument(const std::string& path, int pages)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n";
    for (int page = 1; page <= pages; ++page)
        out << "%%Page: " << page << " " << page << "\n/Courier findfont 12 scalefont setfont 72 700 moveto (page "
            << page << ") show\nshowpage\n";
    out << "%%EOF\n";
    if (!out.flush()) throw std::runtime_error("the document cannot be written");
}

struct Printed {
    std::uintmax_t bytes = 0;
    long peakKb = 0;
};

// The document printed with the watermark settings, repeated or not.
Printed PrintWith(const std::string& root, const std::string& document, const std::vector<std::string>& sets,
                  bool repeated)
{
    const std::string output = root + "/job.prn";
    std::vector<std::string> args{"print", kPrinter};
    for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
    args.insert(args.end(),
                {"--set", std::string("wmRepeatOnWholePage=") + (repeated ? "On" : "Off"), document, output});
    Printed printed;
    printed.peakKb = RunHost(args, root);
    printed.bytes = std::filesystem::file_size(output);
    return printed;
}

Printed Print(const std::string& root, const std::string& document, const std::string& scale, bool repeated)
{
    // A name chooses a stored watermark with its values; the values after it
    // make it over into the picture measured.
    return PrintWith(root, document,
                     {"wmName=DRAFT", "wmType=Bitmap", "wmBitmap=C:\\picture.bmp", "wmScale=" + scale}, repeated);
}

// What each page after the first adds to a job with the watermark
// settings, single and repeated, on a machine the sample printer is
// installed on (`prepare` puts what the settings name on it).
void MeasureBytesPerPage(benchmark::State& state, const std::vector<std::string>& sets,
                         const std::function<void(const std::string& root)>& prepare)
{
    const testsupport::MachineRoot root("kvpf-watermark-bench");
    RunHost({"install", testsupport::SamplePrinterFolder(), kPrinter}, root.Path());
    prepare(root.Path());
    constexpr int kPages = 21;
    WriteDocument(root.Path() + "/one.ps", 1);
    WriteDocument(root.Path() + "/many.ps", kPages);
    double perPage[2] = {};
    for (auto _ : state) {
        for (const bool repeated : {false, true}) {
            const Printed one = PrintWith(root.Path(), root.Path() + "/one.ps", sets, repeated);
            const Printed many = PrintWith(root.Path(), root.Path() + "/many.ps", sets, repeated);
            perPage[repeated] = static_cast<double>(many.bytes - one.bytes) / (kPages - 1);
        }
    }
    state.counters["single_bytes_per_page"] = perPage[0];
    state.counters["repeated_bytes_per_page"] = perPage[1];
    state.counters["ratio"] = perPage[1] / perPage[0];
    state.counters["goal_ratio"] = 1.3;
}

// A 64 x 64 picture at 25 %: thousands of copies a page.
void BM_RepeatedPictureBytesPerPage(benchmark::State& state)
{
    MeasureBytesPerPage(state, {"wmName=DRAFT", "wmType=Bitmap", "wmBitmap=C:\\picture.bmp", "wmScale=25"},
                        [](const std::string& root) { WritePicture(root + "/drive_c/picture.bmp", 64, 64); });
}
BENCHMARK(BM_RepeatedPictureBytesPerPage)->Unit(benchmark::kSecond)->Iterations(1);

// A text: "DRAFT" at the default size (a dozen tiles a page) and "W" at a
// height of 1 point (thousands of tiles a page).
void BM_RepeatedTextBytesPerPage(benchmark::State& state)
{
    const bool tiny = state.range(0) != 0;
    std::vector<std::string> sets = {"wmName=DRAFT", "wmType=Text", "wmText=DRAFT", "wmColor=255"};
    if (tiny) sets = {"wmName=DRAFT", "wmType=Text", "wmText=W", "wmLogfont=01" + std::string(2 * 92 - 2, '0')};
    state.SetLabel(tiny ? "W at height 1" : "DRAFT at the default size");
    MeasureBytesPerPage(state, sets, [](const std::string&) {});
}
BENCHMARK(BM_RepeatedTextBytesPerPage)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// Peak memory of a job with a picture 1 pixel wide and 2,000,000 high.
void BM_RepeatedTallPicturePeakMemory(benchmark::State& state)
{
    const testsupport::MachineRoot root("kvpf-watermark-bench");
    RunHost({"install", testsupport::SamplePrinterFolder(), kPrinter}, root.Path());
    WritePicture(root.Path() + "/drive_c/picture.bmp", 1, 2000000);
    WriteDocument(root.Path() + "/doc.ps", 3);
    Printed single, repeated;
    for (auto _ : state) {
        single = Print(root.Path(), root.Path() + "/doc.ps", "100", false);
        repeated = Print(root.Path(), root.Path() + "/doc.ps", "100", true);
    }
    state.counters["single_peak_MB"] = static_cast<double>(single.peakKb) / 1024;
    state.counters["peak_MB"] = static_cast<double>(repeated.peakKb) / 1024;
    state.counters["goal_MB"] = static_cast<double>(single.peakKb) / 1024 + 64;
    state.counters["repeated_job_MB"] = static_cast<double>(repeated.bytes) / 1e6;
}
BENCHMARK(BM_RepeatedTallPicturePeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
