// One full job-control header of the sample printer, PostScript and PCL XL:
// the maker over the printer's settings and a collected job-information
// record, as the rendering plug-in writes it in front of every job. Goal: at
// most 50 microseconds a header.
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
        p_.printer = testsupport::AddPrinter(u"Office-1", driver);
        const std::u16string folder = testsupport::DriverFolder();
        p_.description = testsupport::CompileDescription(folder + u"kv5500.dxd");
        const std::filesystem::path ppd = p_.root.DriveCFolder("bench") / "kv5500.ppd";
        std::filesystem::copy_file(std::filesystem::path(testsupport::SamplePrinterFolder()) / "kv5500.ppd", ppd);
        p_.core.reset(machine::CreatePostScriptCore(u"C:\\bench\\kv5500.ppd"));
        if (!p_.printer || !p_.description || !p_.core) throw std::runtime_error("the sample printer cannot be built");

        if (!p_.Start())
            throw std::runtime_error("the sample's settings do not start");
        p_.manager.SetOptionA("JobID", "1234");
        p_.manager.SetOptionA("OffsetStacking", "OffsetPerPage");
        p_.manager.SetOptionA("PageOffset", "5");

        std::u16string document = u"Report.text";
        DOC_INFO_1W info{};
        info.pDocName = document.data();
        const DWORD job = StartDocPrinterW(p_.printer.get(), 1, reinterpret_cast<LPBYTE>(&info));
        EndDocPrinter(p_.printer.get());
        Kvpf::SetPlugInModule(nullptr, folder);
        Kvpf::JobInfoCreate(record_);
        record_.manager = &p_.manager;
        Kvpf::JobInfoSetDoubleWord(record_, Kvpf::kJobInfoJobId, job);
        Kvpf::JobInfoCollect(record_, p_.printer.get());
    }

    Kvpf::CDeviceModelMgr& Manager() { return p_.manager; }
    Kvpf::JobInfoRecord& Record() { return record_; }

private:
    benchsupport::BenchPrinter p_;
    Kvpf::JobInfoRecord record_;
};

SamplePrinterJob& Job()
{
    static SamplePrinterJob job;
    return job;
}

// Headers of the sample's job in the page-description language given.
void WriteHeaders(benchmark::State& state, Kvpf::PdlKind kind)
{
    SamplePrinterJob& job = Job();
    std::string header;
    for (auto _ : state) {
        header.clear();
        Kvpf::CPJLMaker maker(job.Manager(), job.Record());
        maker.pdlKind = kind;
        maker.WriteAttributes(header);
        benchmark::DoNotOptimize(header.data());
    }
    state.SetLabel(std::to_string(header.size()) + " bytes");
}

void BM_PostScriptHeader(benchmark::State& state)
{
    WriteHeaders(state, Kvpf::kPdlPostScript);
}
BENCHMARK(BM_PostScriptHeader)->Unit(benchmark::kMicrosecond);

// The PCL XL header runs the longer attribute list with its engine tables.
void BM_PclXlHeader(benchmark::State& state)
{
    WriteHeaders(state, Kvpf::kPdlPclXl);
}
BENCHMARK(BM_PclXlHeader)->Unit(benchmark::kMicrosecond);

}  // namespace
