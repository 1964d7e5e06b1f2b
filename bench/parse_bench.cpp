// Parse and compile of a large generated description, and loading of its
// compiled image.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_description.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "machine/machine.h"
#include "support/description_compile.h"
#include "support/machine_root.h"

namespace {

namespace fs = std::filesystem;

// A machine root of its own holding C:\bench\bench.dxd (made by the shared
// generator) and C:\bench\bench.dxdc (its compiled image); removed at exit.
class BenchMachine {
public:
    BenchMachine()
    {
        const testsupport::ScopedRoot use(root_);
        const fs::path folder = root_.DriveCFolder("bench");
        textBytes_ = benchsupport::GenerateDescription(folder);
        const auto image = testsupport::CompileImage(TextPath());
        std::ofstream out(folder / "bench.dxdc", std::ios::binary);
        out.write(reinterpret_cast<const char*>(image->Data()), image->Size());
        imageBytes_ = image->Size();
    }

    const testsupport::MachineRoot& Root() const { return root_; }
    static std::u16string TextPath() { return u"C:\\bench\\bench.dxd"; }
    static std::u16string ImagePath() { return u"C:\\bench\\bench.dxdc"; }
    std::int64_t TextBytes() const { return static_cast<std::int64_t>(textBytes_); }
    std::int64_t ImageBytes() const { return static_cast<std::int64_t>(imageBytes_); }

private:
    testsupport::MachineRoot root_{"kvpf-bench"};
    std::uintmax_t textBytes_ = 0;
    std::uintmax_t imageBytes_ = 0;
};

BenchMachine& Machine()
{
    static BenchMachine machine;
    return machine;
}

void BM_ParseAndCompileDescription(benchmark::State& state)
{
    BenchMachine& machine = Machine();
    const testsupport::ScopedRoot use(machine.Root());
    for (auto _ : state) {
        const Kvpf::CDxdTree tree(BenchMachine::TextPath());
        const Kvpf::CDxdImage image(tree);
        benchmark::DoNotOptimize(image.Size());
    }
    state.SetBytesProcessed(state.iterations() * machine.TextBytes());
}
BENCHMARK(BM_ParseAndCompileDescription)->Unit(benchmark::kMillisecond);

void BM_LoadCompiledImage(benchmark::State& state)
{
    BenchMachine& machine = Machine();
    const testsupport::ScopedRoot use(machine.Root());
    for (auto _ : state) {
        const Kvpf::CDxdImage image(BenchMachine::ImagePath());
        if (image.IsEmpty()) state.SkipWithError("the compiled image did not load");
        benchmark::DoNotOptimize(image.NodeCount());
    }
    state.SetBytesProcessed(state.iterations() * machine.ImageBytes());
}
BENCHMARK(BM_LoadCompiledImage)->Unit(benchmark::kMicrosecond);

}  // namespace
