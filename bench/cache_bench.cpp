// The description cache with the large generated description: a new process's
// first request served from the ".dxdc" cache file, and the lookups every
// feature object makes (a feature by keyword, an attribute of it).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_description.h"
#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdaccess.h"
#include "dxd/dxdcachefile.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdsingleton.h"
#include "machine/machine.h"
#include "spooler/printercontext.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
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
        const testsupport::ScopedRoot use(root_);
        const fs::path source = root_.DriveCFolder("benchsource");
        benchsupport::GenerateDescription(source);
        testsupport::InstallDriver(u"Bench PS", {{u"bench.dxd", testsupport::ReadHostFile(source / "bench.dxd")}});
        const win::ScopedPrinter printer = testsupport::AddPrinter(u"Bench", u"Bench PS");
        // The included file is reached through the description's folder.
        testsupport::WriteHostFile(testsupport::HostPath(testsupport::DriverFolder() + u"bench_common.dxd"),
                                   testsupport::ReadHostFile(source / "bench_common.dxd"));
        Kvpf::CDXDSingleton first;
        Kvpf::DxdLoadInfo info;
        if (first.GetDxdWithInfo(printer.get(), info) == nullptr || info.cachePath.empty())
            throw std::runtime_error("the description did not load: " + info.errorText);
        cachePath_ = info.cachePath;
        cacheBytes_ = static_cast<std::int64_t>(fs::file_size(testsupport::HostPath(cachePath_)));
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
        testsupport::ScopedRoot root_;
        win::ScopedPrinter printer_;
    };

    const std::u16string& CachePath() const { return cachePath_; }
    std::int64_t CacheBytes() const { return cacheBytes_; }

private:
    testsupport::MachineRoot root_{"kvpf-bench"};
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

// The yardstick of the load: a plain read of the same cache file (open,
// size, read into a new buffer, close) straight from the host.
void BM_PlainReadOfCacheFile(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    const std::string host = testsupport::HostPath(m.CachePath());
    for (auto _ : state) {
        const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("the cache file cannot be read");
            break;
        }
        const auto size = static_cast<std::size_t>(st.st_size);
        std::unique_ptr<char[]> buffer(new char[size]);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, buffer.get() + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.get());
        if (done != size) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * m.CacheBytes());
}
BENCHMARK(BM_PlainReadOfCacheFile)->Unit(benchmark::kMicrosecond);

// The cache file through the cache's reader: mapped, checksum and
// consistency checked (no spooler queries, no source hash, no description).
void BM_ReadCacheFile(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    const std::uint32_t hash = Kvpf::CDxdImage(m.CachePath()).Header().sourceHash;
    for (auto _ : state) {
        std::unique_ptr<Kvpf::CDxdImage> image = Kvpf::ReadDxdCacheFile(m.CachePath(), hash);
        if (image == nullptr) state.SkipWithError("the cache file was refused");
        benchmark::DoNotOptimize(image.get());
    }
    state.SetBytesProcessed(state.iterations() * m.CacheBytes());
}
BENCHMARK(BM_ReadCacheFile)->Unit(benchmark::kMicrosecond);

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

// A description the process already holds, asked for again with the same
// printer handle: every object that needs the description does this, and
// each such request asks whether a printer changed since (goal: at most
// 1 microsecond a request, the time per iteration against goal_ns).
//
// The question costs one system call, a read of the printer change
// counter's file watch that finds no event, and no cheaper check keeps what
// the counter promises. A shared mapping of the counter file read with an
// atomic load needs no call, but a file cut short (any process of the
// machine may cut it) makes that load fault where a read reports, and a file
// removed or replaced leaves the mapping on the old one: the change the next
// process counts in the new file goes unseen until the name is looked at,
// which is the call again. A thread that waits on the watch and raises a
// flag answers from memory until it has run, so a change another process
// made and then told this one of can be missed.
//
// Measured in the sanitized Debug tree on a machine loaded by other work
// (medians of five runs, interleaved): 2.57 us a request, 1.54 us with the
// watch's read left out, so the call costs about 1 us. A person pays that a
// request: "drvhost sheet PRINTER document" makes 174 requests and a print
// of the sample letter 139, 0.2 ms of the sheet's 340 ms and 0.14 ms of the
// print's 290 ms, inside the spread of either; BM_DocumentSheetWithEveryPage/1
// measured 335 ms with the read and 349 ms without it, and
// BM_BasicPageOptionChangeWithRefresh/1 (under one request a change) 3.17 ms
// and 3.38 ms.
void BM_HeldDescription(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    Kvpf::CDXDSingleton process;
    if (process.GetDxd(use.Printer()) == nullptr) state.SkipWithError("the description did not load");
    for (auto _ : state) benchmark::DoNotOptimize(process.GetDxd(use.Printer()));
    state.SetItemsProcessed(state.iterations());
    state.counters["goal_ns"] = 1000;
}
BENCHMARK(BM_HeldDescription)->Unit(benchmark::kNanosecond);

// The spooler's answer about a printer's driver, as the description layer
// asks for it (one block of the usual size).
void BM_PrinterDriverQuery(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    std::vector<BYTE> block(4096);
    for (auto _ : state) {
        DWORD needed = 0;
        const BOOL ok = GetPrinterDriverW(use.Printer(), nullptr, 3, block.data(),
                                          static_cast<DWORD>(block.size()), &needed);
        if (!ok) state.SkipWithError("the driver query failed");
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrinterDriverQuery)->Unit(benchmark::kMicrosecond);

// Binding a printer whose description the process holds: driver snapshot,
// profile, description, printer identifier, per-user root, password key.
void BM_BindPrinterContext(benchmark::State& state)
{
    CacheBenchMachine& m = Machine();
    CacheBenchMachine::Use use(m);
    Kvpf::CDXDSingleton process;
    if (process.GetDxd(use.Printer()) == nullptr) state.SkipWithError("the description did not load");
    for (auto _ : state) benchmark::DoNotOptimize(Kvpf::CPrinterContext::Bind(use.Printer(), process));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BindPrinterContext)->Unit(benchmark::kMicrosecond);

}  // namespace
