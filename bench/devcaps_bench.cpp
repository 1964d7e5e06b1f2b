// A DC_PAPERNAMES query of an application (count, then buffer) through the
// user-interface plug-in, each call on a new plug-in object as the core
// driver makes one: answered from the printer's stored copy, and computed
// after binding the settings because the copy is stale. Goal: the cached
// query costs at most a tenth of the computed one, on the sample printer and
// on the sample with 2,000 more features.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "entry/classfactory.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "spooler/printerdata.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/devcaps.h"
#include "win/printoem.h"
#include "win/scoped.h"

namespace {

constexpr int kExtraFeatures = 2000;

// 2,000 plain features the paper answers never read.
std::string ExtraFeatures()
{
    std::string text;
    for (int i = 0; i < kExtraFeatures; ++i)
        text += "*Feature: BenchCaps" + std::to_string(i) +
                "\n{\n    *OEMDataType: TEMPORARY\n    *DataType: CHAR\n    *InputType: PickOne\n"
                "    *DefaultOption: A\n    *Option: A\n    *Option: B\n}\n";
    return text;
}

// A machine with the sample printer (with the extra features when asked),
// initialised as the spooler does after an install.
class CapsBenchMachine {
public:
    explicit CapsBenchMachine(bool large) : root_((setenv("TMPDIR", "/dev/shm", 1), "kvpf-devcaps"))
    {
        const testsupport::ScopedRoot use(root_);
        const std::u16string driver = testsupport::InstallSampleDriver();
        if (large) {
            const std::string main = testsupport::HostPath(testsupport::DriverFolder() + u"kv5500.dxd");
            testsupport::WriteHostFile(main, testsupport::ReadHostFile(main) + "*INCLUDE: bench_caps.dxi\n");
            testsupport::WriteHostFile(testsupport::HostPath(testsupport::DriverFolder() + u"bench_caps.dxi"),
                                       ExtraFeatures());
        }
        testsupport::AddPrinter(name_, driver);
        testsupport::WriteFile(dataFile_, testsupport::ReadHostFile(testsupport::SamplePrinterFolder() + "/kv5500.ppd"));
        // The core driver's helper lives as long as the core; each call
        // makes only a new plug-in object.
        core_ = win::ScopedInterface<IPrintCoreHelperPS>(machine::CreatePostScriptCore(dataFile_));
        auto ui = NewUi();
        ui->PrinterEvent(name_.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
    }

    win::ScopedInterface<IPrintOemUI2> NewUi()
    {
        win::ScopedInterface<IPrintOemUI2> ui;
        auto* factory = new Kvpf::CClassFactory();
        factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui.outVoid());
        factory->Release();
        if (!ui || !core_) throw std::runtime_error("no plug-in object or core");
        ui->PublishDriverInterface(core_.get());
        return ui;
    }

    // One application query: the count, then the names, each on a new object.
    DWORD Query(HANDLE printer)
    {
        DWORD count = 0;
        auto first = NewUi();
        if (first->DeviceCapabilities(nullptr, printer, name_.data(), DC_PAPERNAMES, nullptr, nullptr, nullptr, 0,
                                      &count) != S_DEVCAP_OUTPUT_FULL_REPLACEMENT)
            throw std::runtime_error("the plug-in did not count the papers");
        names_.assign(std::size_t{count} * 64, 0);
        auto second = NewUi();
        DWORD result = 0;
        second->DeviceCapabilities(nullptr, printer, name_.data(), DC_PAPERNAMES, names_.data(), nullptr, nullptr, 0,
                                   &result);
        return result;
    }

    testsupport::MachineRoot& Root() { return root_; }
    std::u16string& Name() { return name_; }

private:
    testsupport::MachineRoot root_;
    std::u16string name_ = u"Caps";
    std::u16string dataFile_ = u"C:\\Drivers\\kv5500.ppd";
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    std::vector<char16_t> names_;
};

CapsBenchMachine& Machine(bool large)
{
    static CapsBenchMachine sample(false);
    static CapsBenchMachine generated(true);
    return large ? generated : sample;
}

void RunPaperNames(benchmark::State& state, bool cached)
{
    CapsBenchMachine& m = Machine(state.range(0) != 0);
    const testsupport::ScopedRoot use(m.Root());
    win::ScopedPrinter printer;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(m.Name().c_str(), printer.out(), &access)) throw std::runtime_error("no printer");
    std::vector<BYTE> formsTime;
    Kvpf::GetPrinterDataBinary(printer.get(), u"DriverSettings\\Capabilities", u"FormDBTime", formsTime);
    // Without the forms time the printer's paper copies are stale: every
    // query binds the settings and computes.
    if (!cached) Kvpf::DeletePrinterDataValue(printer.get(), u"DriverSettings\\Capabilities", u"FormDBTime");
    DWORD papers = 0;
    for (auto _ : state) benchmark::DoNotOptimize(papers = m.Query(printer.get()));
    if (!cached && !formsTime.empty())
        Kvpf::SetPrinterDataBinary(printer.get(), u"DriverSettings\\Capabilities", u"FormDBTime", formsTime);
    state.counters["papers"] = papers;
}

void BM_PaperNamesFromCache(benchmark::State& state)
{
    RunPaperNames(state, true);
}
void BM_PaperNamesComputed(benchmark::State& state)
{
    RunPaperNames(state, false);
}
// Argument 0: the sample printer; 1: with 2,000 more features.
BENCHMARK(BM_PaperNamesFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaperNamesComputed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
