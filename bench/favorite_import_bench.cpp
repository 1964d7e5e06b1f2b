// "drvhost favorites import" of a favorite file with 4,000 and with 8,000
// feature sections (an 8,000-section file is about 180 KB): the importer
// reads the section list once and then every section by name. Goal: the
// 8,000-section import takes at most 2.5 times the 4,000-section one (the
// time grows linearly with the file).
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "bench_host.h"
#include "support/machine_root.h"

namespace {

constexpr const char* kPrinter = "Bench Printer";

// The exported favorite followed by `sections` sections of features this
// driver does not have (read and dropped, as every section of a file is).
void WriteFavoriteFile(const std::string& exported, const std::string& path, long sections)
{
    std::ifstream in(exported, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) throw std::runtime_error("the favorite was not exported");
    for (long i = 0; i < sections; ++i)
        text += "[BenchFeature" + std::to_string(i) + "]\r\nKeyword=Value" + std::to_string(i) + "\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("the favorite file cannot be written");
}

void BM_FavoriteImportSections(benchmark::State& state)
{
    const testsupport::MachineRoot root("kvpf-import-bench");
    RunHost({"install", testsupport::SamplePrinterFolder(), kPrinter}, root.Path());
    RunHost({"favorites", kPrinter, "save", "Base"}, root.Path());
    RunHost({"favorites", kPrinter, "export", "Base", "C:\\base.kvj"}, root.Path());
    const std::string file = root.Path() + "/drive_c/sections.kvj";
    WriteFavoriteFile(root.Path() + "/drive_c/base.kvj", file, state.range(0));
    for (auto _ : state) {
        RunHost({"favorites", kPrinter, "import", "C:\\sections.kvj", "--as", "Imported"}, root.Path());
        state.PauseTiming();
        RunHost({"favorites", kPrinter, "delete", "Imported"}, root.Path());
        state.ResumeTiming();
    }
    state.counters["sections"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FavoriteImportSections)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
