// Peak memory of "drvhost print" for a 200 MB document: the program runs as
// a child process on a machine of its own and the kernel's record of its
// largest resident set is read when it ends.
//
// The job is held back only up to its first page (the special-pages ticket,
// the job-control header and a fax cover go in front of it), so the document's
// prolog, setup and first page are held; the pages after it stream through.
// Goal (Release build): peak_MB at most 64 + held_MB for the 200 MB document.
// The Debug build with the sanitizers measures their shadow memory too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_host.h"
#include "support/machine_root.h"

namespace {

constexpr std::size_t kDocumentBytes = 200u * 1000 * 1000;
constexpr const char* kPrinter = "Bench Printer";

// A structured document of about `bytes` bytes: a short prolog and setup,
// then pages of text lines. Returns the size of what precedes the second
// page (the part the job holds back).
std::size_t WriteDocument(const std::string& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string head = "%!PS-Adobe-3.0\n%%Title: big\n%%EndComments\n%%BeginProlog\n/L { moveto show } bind def\n"
                       "%%EndProlog\n%%BeginSetup\n/Courier findfont 8 scalefont setfont\n%%EndSetup\n";
    out << head;
    std::size_t written = head.size();
    std::size_t held = 0;
    const std::string line = "(" + std::string(100, 'x') + ") 36 700 L\n";
    const std::size_t linesPerPage = 10000;  // about 1 MB a page
    for (int page = 1; written < bytes; ++page) {
        if (page == 2) held = written;
        const std::string comment = "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
        out << comment;
        written += comment.size();
        for (std::size_t i = 0; i < linesPerPage && written < bytes; ++i) {
            out << line;
            written += line.size();
        }
        out << "showpage\n";
        written += 9;
    }
    out << "%%Trailer\n%%EOF\n";
    if (!out.flush()) throw std::runtime_error("the document cannot be written");
    return held;
}

void BM_PrintPeakMemory(benchmark::State& state)
{
    const testsupport::MachineRoot root("kvpf-print-bench");
    const std::string document = root.Path() + "/big.ps";
    const std::string output = root.Path() + "/big.prn";
    const std::size_t held = WriteDocument(document, kDocumentBytes);
    RunHost({"install", testsupport::SamplePrinterFolder(), kPrinter}, root.Path());
    long peak = 0;
    for (auto _ : state) peak = RunHost({"print", kPrinter, document, output}, root.Path());
    state.counters["document_MB"] = static_cast<double>(kDocumentBytes) / 1e6;
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
    state.counters["goal_MB"] = 64 + static_cast<double>(held) / 1e6;
}
BENCHMARK(BM_PrintPeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
