// Parse and compile of a large generated description, and loading of its
// compiled image.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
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
// generator at the given scale) and C:\bench\bench.dxdc (its compiled image,
// when it can have one); removed at exit.
class BenchMachine {
public:
    explicit BenchMachine(int scale)
    {
        const testsupport::ScopedRoot use(root_);
        const fs::path folder = root_.DriveCFolder("bench");
        textBytes_ = benchsupport::GenerateDescription(folder, scale);
        try {
            const auto image = testsupport::CompileImage(TextPath());
            std::ofstream out(folder / "bench.dxdc", std::ios::binary);
            out.write(reinterpret_cast<const char*>(image->Data()), image->Size());
            imageBytes_ = image->Size();
        } catch (const std::length_error&) {
            // More distinct strings than the image's 16-bit ids can number
            // (the ten times larger description): no image.
        }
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

// The generated description at the scale given as argument 0 of a run (1,
// 2, 4 or 10), made on first use and kept for the process.
BenchMachine& Machine(std::int64_t scale)
{
    static std::map<std::int64_t, std::unique_ptr<BenchMachine>> machines;
    std::unique_ptr<BenchMachine>& machine = machines[scale];
    if (machine == nullptr) machine = std::make_unique<BenchMachine>(static_cast<int>(scale));
    return *machine;
}

void BM_ParseAndCompileDescription(benchmark::State& state)
{
    BenchMachine& machine = Machine(state.range(0));
    const testsupport::ScopedRoot use(machine.Root());
    if (machine.ImageBytes() == 0) {
        state.SkipWithError("more distinct strings than a compiled image can number");
        return;
    }
    for (auto _ : state) {
        const Kvpf::CDxdTree tree(BenchMachine::TextPath());
        const Kvpf::CDxdImage image(tree);
        benchmark::DoNotOptimize(image.Size());
    }
    state.SetBytesProcessed(state.iterations() * machine.TextBytes());
}
// Twice and four times the description show how the cost grows (the ten
// times larger one has more strings than an image can number).
BENCHMARK(BM_ParseAndCompileDescription)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The text files into the tree alone: the share of parsing, and the row that
// also runs on the ten times larger description.
void BM_ParseDescription(benchmark::State& state)
{
    BenchMachine& machine = Machine(state.range(0));
    const testsupport::ScopedRoot use(machine.Root());
    for (auto _ : state) {
        const Kvpf::CDxdTree tree(BenchMachine::TextPath());
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    state.SetBytesProcessed(state.iterations() * machine.TextBytes());
}
BENCHMARK(BM_ParseDescription)->Arg(1)->Arg(2)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_LoadCompiledImage(benchmark::State& state)
{
    BenchMachine& machine = Machine(1);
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
