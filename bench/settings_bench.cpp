// Settings read and changed through the data manager over the large
// generated description: every second feature is mapped to the PostScript
// core (read from the generated data file), the others live in the private
// devmode. A change is first resolved by the constraint engine over the
// 1,500 arrays, as a page does before it commits.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_description.h"
#include "bench_datamgr.h"
#include "bench_devmode.h"
#include "devicemodelmgr.h"
#include "machine/printcore.h"
#include "printerdriversettings.h"
#include "privatedevmode.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/scoped.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string here, not an error, since the stream's
// iterator is then at its end at once.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds the one printer that both benchmarks measure. data_ is built from p_ and declared after
// it, so it is destroyed first; keep that order.
class SettingsBenchMachine {
public:
    SettingsBenchMachine()
    {
        const fs::path folder = p_.root.DriveCFolder("bench");
        benchsupport::GenerateDescription(folder);
        testsupport::InstallDriver(u"Bench PS", {{u"bench.dxd", ReadFile(folder / "bench.dxd")},
                                                 {u"bench_common.dxd", ReadFile(folder / "bench_common.dxd")}});
        p_.printer = testsupport::AddPrinter(u"Bench-1", u"Bench PS");
        // The description is compiled from the generated folder, not from the copy installed with
        // the driver above.
        p_.description = testsupport::CompileDescription(u"C:\\bench\\bench.dxd");
        p_.core.reset(machine::CreatePostScriptCore(u"C:\\bench\\bench.ppd"));
        if (!p_.core || !p_.description) throw std::runtime_error("the bench printer cannot be built");

        if (!p_.Start())
            throw std::runtime_error("the bench manager does not start");
        std::vector<std::string> keywords;
        p_.manager.EnumFeaturesToVector(keywords);
        // Gives the plug-in's features their default options before data_ is made. The loop takes
        // the first GetPlugInKeywordCount() names, so it relies on the enumeration putting the
        // plug-in's keywords first and returning at least that many.
        for (std::size_t i = 0; i < p_.manager.GetPlugInKeywordCount(); ++i)
            p_.manager.SetToDefaultOption(keywords[i].c_str());
        data_ = std::make_unique<benchsupport::BenchDataMgr>(p_);
    }

    Kvpf::CDataMgr& Data() { return data_->Data(); }

private:
    benchsupport::BenchPrinter p_;
    std::unique_ptr<benchsupport::BenchDataMgr> data_;
};

SettingsBenchMachine& Machine()
{
    // Built on the first call and kept for the process. Both benchmarks call this before their
    // loops, so the set-up is not timed, and options set by one run are still in place for the
    // next.
    static SettingsBenchMachine machine;
    return machine;
}

// Feature000 is mapped to the core, Feature001 lives in the private devmode.
constexpr const char* kFeatures[] = {"Feature000", "Feature001"};
// Row i holds two options of kFeatures[i]; the benchmark argument indexes both arrays, so their
// order must match.
constexpr const char* kOptions[2][2] = {{"Opt000_00", "Opt000_01"}, {"Opt001_00", "Opt001_01"}};

void BM_GetOptionA(benchmark::State& state)
{
    Kvpf::CDataMgr& data = Machine().Data();
    const std::string feature = kFeatures[state.range(0)];
    std::string option;
    for (auto _ : state) {
        if (data.GetOptionA(feature, option) != S_OK) state.SkipWithError("the option cannot be read");
        benchmark::DoNotOptimize(option.data());
    }
    state.SetLabel(state.range(0) == 0 ? "core" : "private devmode");
}
BENCHMARK(BM_GetOptionA)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

void BM_SetOptionAAfterTheSelectionCheck(benchmark::State& state)
{
    Kvpf::CDataMgr& data = Machine().Data();
    const std::string feature = kFeatures[state.range(0)];
    std::size_t turn = 0;
    for (auto _ : state) {
        // Alternates the two options so that successive passes ask for a real change: for argument
        // 0, turn 0 picks Opt000_00, turn 1 Opt000_01, turn 2 Opt000_00 again.
        const std::string option = kOptions[state.range(0)][turn++ % 2];
        Kvpf::CFinalSolutionsInfo solutions;
        // The option is set only if the check returns true; a refusal by either call ends the run
        // with an error.
        if (!data.CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions) ||
            data.SetOptionA(feature, option) != S_OK)
            state.SkipWithError("the change was refused");
        benchmark::DoNotOptimize(solutions.GetItems().data());
    }
    state.SetLabel(state.range(0) == 0 ? "core" : "private devmode");
}
BENCHMARK(BM_SetOptionAAfterTheSelectionCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
