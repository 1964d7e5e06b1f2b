// The rendering plug-in's output path. Every byte the core driver writes goes
// through the plug-in's WritePrinter; once the job's header is out it passes
// straight to the spooler, before that it is held back in the document
// buffer.
//
// Goals (machine root on tmpfs):
// - 200 MB in 64 KiB calls through IPrintOemPS2::WritePrinter in pass-through
//   run at 1 GB/s or more, within 5% of the same calls made straight to the
//   spooler (BM_PassThrough against BM_SpoolerDirect).
// - Holding back the output before the first page (100 KB, 4 MB) costs at
//   most two copies of those bytes more than passing them through
//   (BM_FirstPageBuffered - BM_FirstPagePassThrough <= BM_TwoCopies).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/memory.h"
#include "ddihook.h"
#include "documentinfo.h"
#include "pluginrenderingsystem.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/memory.h"
#include "win/printoem.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace {

constexpr DWORD kCallSize = 64 * 1024;
constexpr std::size_t kStreamBytes = 200u * 1000 * 1000;

// The machine lives in memory so that the file system does not set the pace.
testsupport::MachineRoot& MemoryRoot()
{
    static testsupport::MachineRoot root((setenv("TMPDIR", "/dev/shm", 1), "kvpf-writeprinter"));
    return root;
}

// One printer with a device of the plug-in enabled on its handle.
class OutputPath {
public:
    OutputPath() : use_(MemoryRoot())
    {
        Kvpf::SetPrivateHeap(HeapCreate(0, 0x10000, 0));
        static const std::u16string driver = testsupport::InstallSampleDriver();
        printer_ = testsupport::AddPrinter(u"Bench-" + std::u16string(1, char16_t(u'A' + count_++)), driver);
        if (!printer_) throw std::runtime_error("no printer");

        system_ = new Kvpf::PluginRenderingSystem();
        void* view = nullptr;
        system_->QueryInterface(IID_IPrintOemPS2, &view);
        plugin_ = static_cast<IPrintOemPS2*>(view);
        system_->Release();

        DRVENABLEDATA core{PRINTER_OEMINTF_VERSION, 0, nullptr};
        devobj_.dwSize = sizeof devobj_;
        devobj_.hPrinter = printer_.get();
        PDEVOEM pdev = nullptr;
        if (plugin_->EnablePDEV(&devobj_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &pdev) != S_OK)
            throw std::runtime_error("no device");
        devobj_.pdevOEM = pdev;
        chunk_.assign(kCallSize, 'x');
    }

    ~OutputPath()
    {
        plugin_->DisablePDEV(&devobj_);
        plugin_->Release();
        printer_.reset();
        HANDLE heap = Kvpf::GetPrivateHeap();
        Kvpf::SetPrivateHeap(nullptr);
        HeapDestroy(heap);
    }

    // A new document: held back (or straight through when passThrough),
    // its job settings already there.
    void StartDocument(bool passThrough)
    {
        std::u16string name = u"bench";
        DOC_INFO_1W info{};
        info.pDocName = name.data();
        if (StartDocPrinterW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&info)) == 0)
            throw std::runtime_error("no job");
        auto document = std::make_unique<Kvpf::DocumentInfoPS>();
        document->hasJobSettings = true;
        document->passThrough = passThrough;
        Kvpf::PdevOf(&devobj_)->documentInfo_ = std::move(document);
    }

    // The job and its spool file go again (tmpfs holds one at a time).
    void DropJob() { AbortPrinter(printer_.get()); }

    void WriteThroughPlugin(std::size_t bytes)
    {
        for (std::size_t done = 0; done < bytes; done += kCallSize) {
            DWORD written = 0;
            const DWORD size = static_cast<DWORD>(std::min<std::size_t>(kCallSize, bytes - done));
            if (plugin_->WritePrinter(&devobj_, chunk_.data(), size, &written) != S_OK || written != size)
                throw std::runtime_error("plug-in write failed");
        }
    }

    void WriteToSpooler(std::size_t bytes)
    {
        for (std::size_t done = 0; done < bytes; done += kCallSize) {
            DWORD written = 0;
            const DWORD size = static_cast<DWORD>(std::min<std::size_t>(kCallSize, bytes - done));
            if (!::WritePrinter(printer_.get(), chunk_.data(), size, &written) || written != size)
                throw std::runtime_error("spooler write failed");
        }
    }

    void FirstPage()
    {
        if (!system_->FlushDocumentBuffer(&devobj_)) throw std::runtime_error("flush failed");
    }

private:
    static inline int count_ = 0;
    testsupport::ScopedRoot use_;
    win::ScopedPrinter printer_;
    Kvpf::PluginRenderingSystem* system_ = nullptr;
    IPrintOemPS2* plugin_ = nullptr;
    DEVOBJ devobj_{};
    std::vector<char> chunk_;
};

// One job per iteration, `bytes` of it written by `body`; starting and
// dropping the job are not timed.
template <class Body>
void TimeJobs(benchmark::State& state, bool passThrough, std::size_t bytes, Body body)
{
    OutputPath path;
    for (auto _ : state) {
        state.PauseTiming();
        path.StartDocument(passThrough);
        state.ResumeTiming();
        body(path, bytes);
        state.PauseTiming();
        path.DropJob();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_SpoolerDirect(benchmark::State& state)
{
    TimeJobs(state, true, kStreamBytes, [](OutputPath& path, std::size_t bytes) { path.WriteToSpooler(bytes); });
}
BENCHMARK(BM_SpoolerDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PassThrough(benchmark::State& state)
{
    TimeJobs(state, true, kStreamBytes, [](OutputPath& path, std::size_t bytes) { path.WriteThroughPlugin(bytes); });
}
BENCHMARK(BM_PassThrough)->Unit(benchmark::kMillisecond)->UseRealTime();

// The output before the first page, then the page.
void WriteFirstPage(OutputPath& path, std::size_t bytes)
{
    path.WriteThroughPlugin(bytes);
    path.FirstPage();
}

// Held back and written in one piece at the page.
void BM_FirstPageBuffered(benchmark::State& state)
{
    TimeJobs(state, false, static_cast<std::size_t>(state.range(0)), WriteFirstPage);
}
BENCHMARK(BM_FirstPageBuffered)->Arg(100 * 1000)->Arg(4 * 1000 * 1000)->UseRealTime();

// The same bytes passed straight through.
void BM_FirstPagePassThrough(benchmark::State& state)
{
    TimeJobs(state, true, static_cast<std::size_t>(state.range(0)), WriteFirstPage);
}
BENCHMARK(BM_FirstPagePassThrough)->Arg(100 * 1000)->Arg(4 * 1000 * 1000)->UseRealTime();

// The allowance: two copies of the bytes held back.
void BM_TwoCopies(benchmark::State& state)
{
    const auto bytes = static_cast<std::size_t>(state.range(0));
    std::vector<char> from(bytes, 'x');
    std::vector<char> middle(bytes);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(middle.data(), from.data(), bytes);
        std::memcpy(to.data(), middle.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TwoCopies)->Arg(100 * 1000)->Arg(4 * 1000 * 1000)->UseRealTime();

}  // namespace
