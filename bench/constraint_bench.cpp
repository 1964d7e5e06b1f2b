// The constraint engine over the large generated description (1,500 arrays
// of two lines each) and a map-backed settings model: one selection checked
// against every array, and a resolution that sets off three cascading
// CHANGE lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_description.h"
#include "csthandler.h"
#include "dxd/dxdaccess.h"
#include "support/description_compile.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"

namespace {

namespace fs = std::filesystem;

// The generated description plus three arrays whose CHANGE lines set each
// other off: Feature000 -> Feature001 -> Feature002 -> Feature003.
constexpr const char* kCascade = R"dxd(*INCLUDE: bench.dxd
*ConstraintsArray: Cascade1
{
    *Constraint: (Feature000.Opt000_01,CHANGE,LIST(Feature001.Opt001_01),W)
}
*ConstraintsArray: Cascade2
{
    *Constraint: (Feature001.Opt001_01,CHANGE,LIST(Feature002.Opt002_01),W)
}
*ConstraintsArray: Cascade3
{
    *Constraint: (Feature002.Opt002_01,CHANGE,LIST(Feature003.Opt003_01),W)
}
)dxd";

// Holds everything both benchmarks work on: the compiled description, a settings model with the
// features at their defaults, and the handler created over the two. The handler is declared after
// the description and the model it was given pointers to, so it is destroyed before them.
class ConstraintBenchMachine {
public:
    ConstraintBenchMachine()
    {
        // The root is the process's machine only while the constructor runs; the earlier one is
        // back before a benchmark loop starts.
        const testsupport::ScopedRoot use(root_);
        const fs::path folder = root_.DriveCFolder("bench");
        benchsupport::GenerateDescription(folder);
        // The temporary stream is flushed and closed at the end of this statement, so the compiler
        // below reads a complete file. It lies beside bench.dxd, which it includes by bare name.
        std::ofstream(folder / "cascade.dxd", std::ios::binary) << kCascade;
        description_ = testsupport::CompileDescription(u"C:\\bench\\cascade.dxd");
        // Every feature at its default option.
        Kvpf::CDXDAccess access(description_.get());
        // A feature that cannot be found, or that has no default option, gets no entry in the
        // model.
        std::vector<std::string> features;
        access.GetValuesToVector(nullptr, "*Feature:", features);
        for (const std::string& feature : features) {
            Kvpf::DxdNodeHandle node;
            std::string option;
            if (access.FindChild(nullptr, "*Feature:", feature, &node) &&
                access.GetChildValue(&node, "*DefaultOption:", 0, option))
                manager_.options[feature] = option;
        }
        handler_ = Kvpf::CCstHandler::Create(description_.get(), &manager_);
        // The selection checked: the blocked line of the first generated array.
        const auto& line = handler_->GetArrays(false).front()->GetLines().back();
        // Feature and option are taken from the generated data and kept as strings, so the
        // benchmark does not depend on the generator's naming.
        selectedFeature_ = line->GetFeature();
        selectedOption_ = line->GetTarget()->GetText();
    }

    Kvpf::CCstHandler& Handler() { return *handler_; }
    testsupport::MapDeviceModelMgr& Manager() { return manager_; }
    const std::string& SelectedFeature() const { return selectedFeature_; }
    const std::string& SelectedOption() const { return selectedOption_; }

private:
    testsupport::MachineRoot root_{"kvpf-bench"};
    testsupport::MapDeviceModelMgr manager_;
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description_;
    std::unique_ptr<Kvpf::CCstHandler> handler_;
    std::string selectedFeature_;
    std::string selectedOption_;
};

// Built on the first call and then shared, so the costly generation and compilation happen once,
// outside the timed loops, however often the library calls a benchmark function.
ConstraintBenchMachine& Machine()
{
    static ConstraintBenchMachine machine;
    return machine;
}

// Each iteration starts with a fresh result object, so nothing found by an earlier check is
// carried into the next.
void BM_CheckSelectionAgainstAllArrays(benchmark::State& state)
{
    ConstraintBenchMachine& machine = Machine();
    for (auto _ : state) {
        Kvpf::CWhyCstInfo why;
        machine.Handler().CheckSelectionFlagged(machine.SelectedFeature(), machine.SelectedOption(), why);
        benchmark::DoNotOptimize(why.GetAction());
    }
}
BENCHMARK(BM_CheckSelectionAgainstAllArrays)->Unit(benchmark::kMicrosecond);

void BM_ApplySolutionsThroughThreeCascadingChanges(benchmark::State& state)
{
    ConstraintBenchMachine& machine = Machine();
    for (auto _ : state) {
        Kvpf::CFinalSolutionsInfo solutions;
        // Four items are expected: the selection Feature000.Opt000_01 itself, then
        // Feature001.Opt001_01, Feature002.Opt002_01 and Feature003.Opt003_01 from the three
        // CHANGE lines. The size is looked at only when the call has succeeded.
        if (!machine.Handler().ApplySolutions("Feature000", "Opt000_01", solutions) ||
            solutions.GetItems().size() != 4)
            state.SkipWithError("the cascade did not resolve into four changes");
        benchmark::DoNotOptimize(solutions.GetItems().data());
    }
}
BENCHMARK(BM_ApplySolutionsThroughThreeCascadingChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
