// The special-pages check that runs when the user leaves the special-pages
// tab: a full list (two covers, 250 inserts, 250 exception pages) checked
// against the sample printer's paper lists and flags, the lists evaluated
// once per run. Goal: under 50 ms a run in Release.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bench_datamgr.h"
#include "machine/printcore.h"
#include "sppages/checker/spchecker.h"
#include "sppages/spdisplayinfo.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_root.h"

namespace {

// Times a constraint check over a full special-pages list on a complete sample machine. The
// fixture class sets up printer, description, core driver and settings, then lends out its data
// manager. The benchmark fills the display model obtained from GetInstance(0), and each iteration
// runs a fresh checker that is handed just the data manager. A flag read back afterwards confirms
// that the list took part, and the model is emptied again.
class CheckerBenchMachine {
public:
    CheckerBenchMachine()
    {
        const std::u16string driver = testsupport::InstallSampleDriver();
        p_.printer = testsupport::AddPrinter(u"Checker-1", driver);
        p_.description = testsupport::CompileDescription(testsupport::DriverFolder() + u"kv5500.dxd");
        const std::filesystem::path ppd = p_.root.DriveCFolder("bench") / "kv5500.ppd";
        std::filesystem::copy_file(std::filesystem::path(testsupport::SamplePrinterFolder()) / "kv5500.ppd", ppd);
        // Opens by its C: path the file just copied into DriveCFolder("bench"), so the copy has to
        // come first.
        p_.core.reset(machine::CreatePostScriptCore(u"C:\\bench\\kv5500.ppd"));
        if (!p_.core) throw std::runtime_error("the sample's core driver does not start");
        if (!p_.description) throw std::runtime_error("the sample's description does not compile");
        if (!p_.Start()) throw std::runtime_error("the sample's settings do not start");
        data_ = std::make_unique<benchsupport::BenchDataMgr>(p_);
    }

    Kvpf::CDataMgr& Data() { return data_->Data(); }

private:
    benchsupport::BenchPrinter p_;
    // Built from p_ and declared after it, so it is destroyed before p_.
    std::unique_ptr<benchsupport::BenchDataMgr> data_;
};

void FillFullList(Kvpf::CSP_ListViewDisplayInfo& model)
{
    model.Reset();
    auto& elements = model.Elements();
    elements.push_back(std::make_unique<Kvpf::CSP_CoverElement>("Both", "SRA3", "Yellow", "Coated", "Printed", "On",
                                                                "Millimeter", 0, 0, Kvpf::kSPFrontCover, 0));
    for (int i = 0; i < 250; ++i) {
        // Inserts get the odd numbers and exceptions the even ones: i = 0 gives 1 and 2, i = 249
        // gives 499 and 500, so no number is used twice.
        elements.push_back(std::make_unique<Kvpf::CSP_InsertElement>("After", "A4", "White", "Thin", "Off",
                                                                     "Millimeter", 1, 2 * i + 1, 0, 0, 0));
        elements.push_back(std::make_unique<Kvpf::CSP_ExceptionElement>(
            "DuplexLongEdge", "SpecifySize", "White", "Plain", "Millimeter", 2970, 2100, 2 * i + 2, 2 * i + 2, 0));
    }
    elements.push_back(std::make_unique<Kvpf::CSP_CoverElement>("Both", "A4", "White", "Plain", "Blank", "Off",
                                                                "Millimeter", 0, 0, Kvpf::kSPBackCover, 0));
}

void BM_CheckSPConstraintsOverAFullList(benchmark::State& state)
{
    // Static, because the library may call this function several times while choosing an iteration
    // count, and the setup need not be repeated.
    static CheckerBenchMachine machine;
    Kvpf::CSP_ListViewDisplayInfo& model = *Kvpf::CSP_ListViewDisplayInfo::GetInstance(0);
    FillFullList(model);
    for (auto _ : state) {
        Kvpf::SPConstraintChecker checker(&machine.Data());
        checker.CheckSPConstraints();
        benchmark::DoNotOptimize(&checker);
    }
    // Read after the loop, so the lookup is not timed.
    std::string flag;
    machine.Data().GetOptionA("SP_CNST_7031", flag);
    if (flag != "True") state.SkipWithError("the checker did not see the list");
    // Also reached after SkipWithError, which does not return from the function.
    model.Reset();
}
BENCHMARK(BM_CheckSPConstraintsOverAFullList)->Unit(benchmark::kMillisecond);

}  // namespace
