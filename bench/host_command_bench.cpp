// The wall time of one run of each of the commands a user and the host
// tests run most, as a child process over the sample printer: the current
// options, the plug-in's values, the layout, the default devmode, the
// document sheet with a favorite chosen on a second page and OK, and the
// print of the three-page letter with a few settings. Each run starts the
// program, loads the description and the plug-ins and ends, so this is
// what a run costs beyond the work its command asks for.
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_host.h"
#include "support/machine_root.h"

namespace {

constexpr const char* kPrinter = "Bench Printer";

struct HostCommand {
    const char* name;
    std::vector<std::string> (*args)(const std::string& root);
};

const HostCommand kCommands[] = {
    {"options", [](const std::string&) { return std::vector<std::string>{"options", kPrinter}; }},
    {"values", [](const std::string&) { return std::vector<std::string>{"values", kPrinter}; }},
    {"layout", [](const std::string&) { return std::vector<std::string>{"layout", kPrinter}; }},
    {"devmode",
     [](const std::string& root) {
         return std::vector<std::string>{"devmode", kPrinter, "default", root + "/default.dm"};
     }},
    {"sheet",
     [](const std::string& root) {
         return std::vector<std::string>{"sheet",    kPrinter, "document", "--devmode", root + "/sheet.dm",
                                         "--script", root + "/sheet.txt"};
     }},
    {"print",
     [](const std::string& root) {
         return std::vector<std::string>{
             "print", kPrinter, std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", root + "/letter.prn",
             "--set", "Duplex=DuplexLongEdge", "--set", "Collate=On", "--set", "Resolution=1200dpi"};
     }},
};

void BM_HostCommand(benchmark::State& state)
{
    const HostCommand& command = kCommands[state.range(0)];
    state.SetLabel(command.name);
    const testsupport::MachineRoot root("kvpf-host-bench");
    RunHost({"install", testsupport::SamplePrinterFolder(), kPrinter}, root.Path());
    std::ofstream(root.Path() + "/sheet.txt") << "page #2\nselect CMB_T003_SelectFavoriteName #0\npage #1\nok\n";
    const std::vector<std::string> args = command.args(root.Path());
    // A first run leaves what the later ones find (the sheet's devmode file,
    // the stored default block), so it runs before the timing: every timed
    // run then takes the same road.
    RunHost(args, root.Path());
    for (auto _ : state) RunHost(args, root.Path());
}
BENCHMARK(BM_HostCommand)
    ->DenseRange(0, static_cast<int>(std::size(kCommands)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
