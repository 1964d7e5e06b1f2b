// Parse and compile of a large generated description, and loading of its
// compiled image.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "framework/description/dxdimage.h"
#include "framework/description/dxdtree.h"
#include "win/machine.h"

namespace {

namespace fs = std::filesystem;

// A machine root of its own holding C:\bench\bench.dxd (made by the shared
// generator) and C:\bench\bench.dxdc (its compiled image); removed at exit.
class BenchMachine {
public:
    BenchMachine()
    {
        std::string pattern = (fs::temp_directory_path() / "kvpf-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a machine root");
        root_ = pattern;
        const Use use(*this);
        const fs::path folder = fs::path(root_) / "drive_c" / "bench";
        fs::create_directories(folder);
        const std::string command = "python3 \"" KVPF_SOURCE_DIR "/../shared/bench/gen_description.py\" \"" +
                                    folder.string() + "\" > /dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("description generator failed");
        textBytes_ = fs::file_size(folder / "bench.dxd") + fs::file_size(folder / "bench_common.dxd");

        const Kvpf::CDxdTree tree(TextPath());
        const Kvpf::CDxdImage image(tree);
        std::ofstream out(folder / "bench.dxdc", std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.Data()), image.Size());
        imageBytes_ = image.Size();
    }
    ~BenchMachine()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Makes this machine the process's machine while it lives (the other
    // benchmarks of the program use machines of their own).
    class Use {
    public:
        explicit Use(const BenchMachine& m) : previous_(machine::Root()) { machine::SetRoot(m.root_); }
        ~Use() { machine::SetRoot(previous_); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        std::string previous_;
    };

    static std::u16string TextPath() { return u"C:\\bench\\bench.dxd"; }
    static std::u16string ImagePath() { return u"C:\\bench\\bench.dxdc"; }
    std::int64_t TextBytes() const { return static_cast<std::int64_t>(textBytes_); }
    std::int64_t ImageBytes() const { return static_cast<std::int64_t>(imageBytes_); }

private:
    std::string root_;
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
    const BenchMachine::Use use(machine);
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
    const BenchMachine::Use use(machine);
    for (auto _ : state) {
        const Kvpf::CDxdImage image(BenchMachine::ImagePath());
        if (image.IsEmpty()) state.SkipWithError("the compiled image did not load");
        benchmark::DoNotOptimize(image.NodeCount());
    }
    state.SetBytesProcessed(state.iterations() * machine.ImageBytes());
}
BENCHMARK(BM_LoadCompiledImage)->Unit(benchmark::kMicrosecond);

}  // namespace
