// The dialog-specific creators asked for a node that no row names, the
// common case for most nodes of a page: every step is compared and null
// comes back (goal: under 20 microseconds a node).
#include <benchmark/benchmark.h>

#include <string>

#include "controls/factory/ctrcreator.h"

namespace {

void BM_DialogSpecificControlForAnUnknownId(benchmark::State& state)
{
    Kvpf::CCtrCreator creator(nullptr, nullptr);
    const std::string name = "CMB_T013_PaperSize";
    const std::string page = "TAB_T001_Basic";
    for (auto _ : state) {
        Kvpf::CCtrlBase* control = creator.CreateDialogSpecificControl(name, nullptr, page, nullptr);
        benchmark::DoNotOptimize(control);
        if (control != nullptr) state.SkipWithError("an unknown id made a control");
    }
}
BENCHMARK(BM_DialogSpecificControlForAnUnknownId)->Unit(benchmark::kMicrosecond);

}  // namespace
