// The fax cover sheet generated at the start of a fax job: a PostScript
// page for three recipients, the sender block and a 2,000-character
// message, laid out and drawn as filled text outlines over the sample
// printer. Goal: under 50 ms a page in Release.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_devmode.h"
#include "docevent/faxcoversheet.h"
#include "docevent/jobchecks.h"
#include "machine/gdi.h"
#include "machine/printcore.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_root.h"

namespace {

// The printer's device: an A4 page at 600 dpi, as the core driver's device
// gives it; the cover sheet only measures on a context compatible with it.
class CoverDevice : public machine::PrinterDevice {
public:
    machine::PrinterSurface Surface() const override { return {600, 600, 4961, 7016, 0, 0, 4961, 7016, 1}; }
    bool StartDoc(const std::u16string&, DWORD) override { return true; }
    bool StartPage() override { return true; }
    bool SendPage() override { return true; }
    bool EndDoc(bool) override { return true; }
};

class CoverDriver : public machine::PrinterDriver {
public:
    std::unique_ptr<machine::PrinterDevice> Open(HANDLE, const std::u16string&, const DEVMODEW*) override
    {
        return std::make_unique<CoverDevice>();
    }
};

class CoverBenchMachine {
public:
    CoverBenchMachine()
    {
        const std::u16string driver = testsupport::InstallSampleDriver();
        p_.printer = testsupport::AddPrinter(u"Cover-1", driver);
        machine::RegisterPrinterDriver(driver, std::make_shared<CoverDriver>());
        p_.description = testsupport::CompileDescription(testsupport::DriverFolder() + u"kv5500.dxd");
        const std::filesystem::path ppd = p_.root.DriveCFolder("bench") / "kv5500.ppd";
        std::filesystem::copy_file(std::filesystem::path(testsupport::SamplePrinterFolder()) / "kv5500.ppd", ppd);
        p_.core.reset(machine::CreatePostScriptCore(u"C:\\bench\\kv5500.ppd"));
        if (!p_.core || !p_.description || !p_.Start()) throw std::runtime_error("the sample printer does not start");
        context_ = std::make_unique<Kvpf::CJobCheckContext>(p_.description.get(), p_.manager);
        // The printer data of a printer the spooler never initialised holds
        // no page-description language yet.
        std::string pdl;
        if (context_->Data().GetOptionA("PDLKind", pdl) != S_OK) context_->Data().SetOptionA("PDLKind", "PS");

        std::u16string message;
        while (message.size() < 2000) message += u"Please find the quarterly order and the delivery schedule. ";
        message.resize(2000);
        Kvpf::FaxCoverRecord record{};
        record.wanted = 1;
        record.paper = 0;
        record.recipientForm = 1;
        record.senderWanted = 1;
        const std::u16string recipients(u"Ann Baker\0Carl Dunn\0Eve Fox\0", 28);
        record.recipients = recipients.c_str();
        record.message = message.c_str();
        record.senderLine1 = u"Quill Office Supplies";
        record.senderLine2 = u"12 Harbour Road";
        record.senderLine3 = u"Springfield";
        record.senderValue22550 = u"+1 555 0100";
        record.senderValue22551 = u"+1 555 0101";
        const std::size_t size = Kvpf::CDFaxHandlerProxy::GetFaxRecordSize(&record);
        holder_.copy.reset(new BYTE[size]());
        Kvpf::CDFaxHandlerProxy::CopyFaxRecord(record, holder_.copy.get(), size);
    }

    std::size_t Generate()
    {
        std::unique_ptr<Kvpf::CharBuffer> page;
        Kvpf::CFaxCoverSheetJobGenerator().Generate(page, &context_->Data(), p_.printer.get(), holder_,
                                                    reinterpret_cast<const DEVMODEW*>(p_.devmode.data()));
        return page ? page->used : 0;
    }

private:
    benchsupport::BenchPrinter p_;
    std::unique_ptr<Kvpf::CJobCheckContext> context_;
    Kvpf::FaxCoverSheetHolder holder_;
};

void BM_FaxCoverSheetThreeRecipientsLongMessage(benchmark::State& state)
{
    static CoverBenchMachine machine;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = machine.Generate();
        benchmark::DoNotOptimize(bytes);
    }
    if (bytes == 0) state.SkipWithError("no cover-sheet page was made");
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FaxCoverSheetThreeRecipientsLongMessage)->Unit(benchmark::kMillisecond);

}  // namespace
