// The description cache with the large generated description: a new process's
// first request served from the ".dxdc" cache file, and the lookups every
// feature object makes (a feature by keyword, an attribute of it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "framework/description/devicedescriptionbin.h"
#include "framework/description/dxdaccess.h"
#include "framework/description/dxdimage.h"
#include "framework/description/dxdsingleton.h"
#include "machine/machine.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace {

namespace fs = std::filesystem;

// A machine of its own with a printer whose driver's description is the
// generated one, and its cache file written by a first load.
class CacheBenchMachine {
public:
    CacheBenchMachine()
    {
        const benchsupport::ScopedRoot use(root_);
        const fs::path source = root_.DriveCFolder("benchsource");
        benchsupport::GenerateDescription(source);
        InstallPrinter();
        // The included file is reached through the description's folder.
        const std::u16string included = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\bench_common.dxd";
        fs::copy_file(source / "bench_common.dxd", machine::HostPath(included), fs::copy_options::overwrite_existing);
        Kvpf::CDXDSingleton first;
        Kvpf::DxdLoadInfo info;
        if (first.GetDxdWithInfo(printer_.get(), info) == nullptr || info.cachePath.empty())
            throw std::runtime_error("the description did not load: " + info.errorText);
        cachePath_ = info.cachePath;
        cacheBytes_ = static_cast<std::int64_t>(fs::file_size(machine::HostPath(cachePath_)));
        printer_.reset();
    }

    // Makes this machine the process's machine for one benchmark run, with
    // the printer open (handles do not survive a change of machine).
    class Use {
    public:
        explicit Use(const CacheBenchMachine& m) : root_(m.root_)
        {
            std::u16string name = u"Bench";
            if (!OpenPrinterW(name.c_str(), printer_.out(), nullptr)) printer_.release();
        }
        HANDLE Printer() const { return printer_.get(); }

    private:
        benchsupport::ScopedRoot root_;
        win::ScopedPrinter printer_;
    };

    const std::u16string& CachePath() const { return cachePath_; }
    std::int64_t CacheBytes() const { return cacheBytes_; }

private:
    void InstallPrinter()
    {
        std::u16string name = u"Bench PS", environment = u"Windows x64";
        std::u16string dir = u"C:\\benchsource\\";
        std::u16string driverPath = dir + u"bench.ppd", dataFile = dir + u"bench.ppd", configFile = dir + u"bench.ppd";
        std::u16string dependent = dir + u"bench.dxd";
        dependent.push_back(0);
        dependent.push_back(0);
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = name.data();
        driver.pEnvironment = environment.data();
        driver.pDriverPath = driverPath.data();
        driver.pDataFile = dataFile.data();
        driver.pConfigFile = configFile.data();
        driver.pDependentFiles = dependent.data();
        if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), APD_COPY_ALL_FILES))
            throw std::runtime_error("cannot install the benchmark driver");
        std::u16string printerName = u"Bench", port = u"LPT1:", processor = u"WinPrint";
        PRINTER_INFO_2W printer{};
        printer.pPrinterName = printerName.data();
        printer.pPortName = port.data();
        printer.pDriverName = name.data();
        printer.pPrintProcessor = processor.data();
        printer_.reset(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer)));
        if (!printer_) throw std::runtime_error("cannot add the benchmark printer");
    }

    benchsupport::BenchRoot root_;
    win::ScopedPrinter printer_;
    std::u16string cachePath_;
    std::int64_t cacheBytes_ = 0;
};

CacheBenchMachine& Machine()
{
    static CacheBenchMachine machine;
    return machine;
}

// A new process's first request: file list, source hash, cache file read and
// checked, description built over it.
void BM_DescriptionFromCacheFile(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    for (auto _ : state) {
        Kvpf::CDXDSingleton process;
        Kvpf::DxdLoadInfo info;
        Kvpf::CDeviceDescription_PlugIn* dxd = process.GetDxdWithInfo(use.Printer(), info);
        if (dxd == nullptr || info.origin != Kvpf::DxdOrigin::CacheFile)
            state.SkipWithError("not served from the cache");
        benchmark::DoNotOptimize(dxd);
    }
    state.SetBytesProcessed(state.iterations() * m.CacheBytes());
}
BENCHMARK(BM_DescriptionFromCacheFile)->Unit(benchmark::kMicrosecond);

// The cache file alone: image read and checked, description built over it
// (no spooler queries, no source hash).
void BM_DescriptionFromCacheImage(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    for (auto _ : state) {
        Kvpf::CDeviceDescription_PlugIn_bin dxd(std::make_unique<Kvpf::CDxdImage>(m.CachePath()));
        benchmark::DoNotOptimize(dxd.GetFirstChildIndex(nullptr));
    }
    state.SetBytesProcessed(state.iterations() * m.CacheBytes());
}
BENCHMARK(BM_DescriptionFromCacheImage)->Unit(benchmark::kMicrosecond);

// A description loaded once, as the plug-ins hold it, with the keywords of
// its features.
struct LoadedDescription {
    explicit LoadedDescription(const CacheBenchMachine& m)
        : dxd(std::make_unique<Kvpf::CDxdImage>(m.CachePath()))
    {
        Kvpf::CDXDAccess(&dxd).GetValuesToVector(nullptr, "*Feature:", keywords);
    }
    Kvpf::CDeviceDescription_PlugIn_bin dxd;
    std::vector<std::string> keywords;
};

void BM_FeatureLookupByKeyword(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    LoadedDescription loaded(m);
    std::size_t i = 0;
    for (auto _ : state) {
        Kvpf::DxdNodeHandle node;
        const HRESULT hr = loaded.dxd.FindChild(nullptr, &node, "*Feature:", loaded.keywords[i].c_str());
        benchmark::DoNotOptimize(hr);
        benchmark::DoNotOptimize(node.index);
        if (++i == loaded.keywords.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeatureLookupByKeyword)->Unit(benchmark::kNanosecond);

void BM_AttributeQuery(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    LoadedDescription loaded(m);
    std::vector<Kvpf::DxdNodeHandle> features(loaded.keywords.size());
    for (std::size_t k = 0; k < features.size(); ++k)
        loaded.dxd.FindChild(nullptr, &features[k], "*Feature:", loaded.keywords[k].c_str());
    std::size_t i = 0;
    for (auto _ : state) {
        const char* text = nullptr;
        DWORD size = 0;
        const HRESULT hr = loaded.dxd.GetChildValue(&features[i], &text, &size, "*DefaultOption:", 0);
        benchmark::DoNotOptimize(hr);
        benchmark::DoNotOptimize(text);
        if (++i == features.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AttributeQuery)->Unit(benchmark::kNanosecond);

// Feature by keyword, then its default option, through the query layer the
// feature objects use (the value is copied into a string).
void BM_FeatureDefaultThroughAccess(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    LoadedDescription loaded(m);
    Kvpf::CDXDAccess access(&loaded.dxd);
    std::string value;
    std::size_t i = 0;
    for (auto _ : state) {
        Kvpf::DxdNodeHandle node;
        const bool ok = access.FindChild(nullptr, "*Feature:", loaded.keywords[i], &node) &&
                        access.GetChildValue(&node, "*DefaultOption:", 0, value);
        benchmark::DoNotOptimize(ok);
        if (++i == loaded.keywords.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeatureDefaultThroughAccess)->Unit(benchmark::kNanosecond);

}  // namespace
