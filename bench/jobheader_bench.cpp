// One full PostScript job-control header of the sample printer: the maker
// over the printer's settings and a collected job-information record, as
// the rendering plug-in writes it in front of every job. Goal: at most
// 50 microseconds a header.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_devmode.h"
#include "devicemodelmgr.h"
#include "dhdllproxy.h"
#include "jobinforecord.h"
#include "machine/printcore.h"
#include "pjlmaker.h"
#include "privatedevmode.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace {

class SamplePrinterJob {
public:
    SamplePrinterJob()
    {
        const std::u16string driver = testsupport::InstallSampleDriver();
        printer_ = testsupport::AddPrinter(u"Office-1", driver);
        const std::u16string folder = testsupport::DriverFolder();
        description_ = testsupport::CompileDescription(folder + u"kv5500.dxd");
        const std::filesystem::path ppd = root_.DriveCFolder("bench") / "kv5500.ppd";
        std::filesystem::copy_file(std::filesystem::path(testsupport::SamplePrinterFolder()) / "kv5500.ppd", ppd);
        core_.reset(machine::CreatePostScriptCore(u"C:\\bench\\kv5500.ppd"));
        if (!printer_ || !description_ || !core_) throw std::runtime_error("the sample printer cannot be built");

        Kvpf::CoreDriverKind = Kvpf::kCorePostScript;
        devmode_ = benchsupport::BuildPluginDevmode(description_.get(), printer_.get(), core_.get());
        auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());

        manager_.SetCoreHelperPS(core_.get());
        manager_.SetPublicDevmode(devmode);
        manager_.SetPrinterHandle(printer_.get());
        manager_.SetOemDevmode(Kvpf::GetOemPrivateDevmode(devmode, Kvpf::kCorePostScript));
        manager_.SetDeviceDescription(description_.get());
        if (manager_.Initialize(1) != S_OK) throw std::runtime_error("the sample's settings do not start");
        manager_.SetOptionA("JobID", "1234");
        manager_.SetOptionA("OffsetStacking", "OffsetPerPage");
        manager_.SetOptionA("PageOffset", "5");

        std::u16string document = u"Report.text";
        DOC_INFO_1W info{};
        info.pDocName = document.data();
        const DWORD job = StartDocPrinterW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&info));
        EndDocPrinter(printer_.get());
        Kvpf::SetPlugInModule(nullptr, folder);
        Kvpf::JobInfoCreate(record_);
        record_.manager = &manager_;
        Kvpf::JobInfoSetDoubleWord(record_, Kvpf::kJobInfoJobId, job);
        Kvpf::JobInfoCollect(record_, printer_.get());
    }

    Kvpf::CDeviceModelMgr& Manager() { return manager_; }
    Kvpf::JobInfoRecord& Record() { return record_; }

private:
    testsupport::MachineRoot root_{"kvpf-bench"};
    testsupport::ScopedRoot use_{root_};
    win::ScopedPrinter printer_;
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description_;
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    std::vector<BYTE> devmode_;
    Kvpf::CDeviceModelMgr manager_;
    Kvpf::JobInfoRecord record_;
};

SamplePrinterJob& Job()
{
    static SamplePrinterJob job;
    return job;
}

void BM_PostScriptHeader(benchmark::State& state)
{
    SamplePrinterJob& job = Job();
    std::string header;
    for (auto _ : state) {
        header.clear();
        Kvpf::CPJLMaker maker(job.Manager(), job.Record());
        maker.WriteAttributes(header);
        benchmark::DoNotOptimize(header.data());
    }
    state.SetLabel(std::to_string(header.size()) + " bytes");
}
BENCHMARK(BM_PostScriptHeader)->Unit(benchmark::kMicrosecond);

}  // namespace
