// Feeds arbitrary outside bytes to the print-time document events of the UI
// plug-in, through GDI as an application's job raises them: the
// application's devmode at CREATEDCPRE (its stated sizes fit its bytes, as
// GDI guarantees), the rendering device's answers to the private 'FPDm'
// requests (the job devmode of request 4 and the settings block of request
// 5, each of any size), and the input block of an application's escape
// (DOCUMENTEVENT_ESCAPE). Input: four 16-bit little-endian lengths, then the
// four parts in that order; what is missing is empty.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "docevent/docevent.h"
#include "docevent/doceventobject.h"
#include "machine/gdi.h"
#include "fuzz_printer.h"
#include "machine/machine.h"
#include "win/docevent.h"
#include "win/gdi.h"
#include "win/littleendian.h"
#include "win/scoped.h"
#include "win/threads.h"

namespace {

constexpr const char* kDescription = R"dxd(*Feature: JobType
{
    *OEMDataType: OEMDM_MUST
    *DataType: CHAR
    *InputType: PickOne
    *DMOrder: 1
    *DefaultOption: NormalPrint
    *Option: NormalPrint
    *Option: SecurePrint { *Value: 1 }
}
*Feature: Stamp
{
    *OEMDataType: OEMDM
    *DataType: STR(8)
    *DMOrder: 2
    *DefaultOption: none
}
*Feature: DocEventCreateJobType
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *DMOrder: 3
    *DefaultOption: 0
}
)dxd";


// The renderer's answers of the current input.
struct Answers {
    std::vector<BYTE> devmode;
    std::vector<BYTE> settings;
};

Answers& Current()
{
    static Answers answers;
    return answers;
}

DWORD ReadDword(const void* at)
{
    DWORD value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The rendering side: answers 'FPDm' from the input, takes everything else.
class AnsweringDevice : public machine::PrinterDevice {
public:
    machine::PrinterSurface Surface() const override { return {}; }
    bool StartDoc(const std::u16string&, DWORD) override { return true; }
    bool StartPage() override { return true; }
    bool SendPage() override { return true; }
    bool EndDoc(bool) override { return true; }
    int Escape(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize) override
    {
        if (code != Kvpf::kEscapeRenderQuery) return 1;
        if (input == nullptr || inputSize < 8) return -1;
        const DWORD request = ReadDword(input);
        const std::vector<BYTE>* answer = request == 5 ? &Current().settings : &Current().devmode;
        if (request != 4 && request != 5) {
            if (output != nullptr && outputSize >= 8) std::memset(output, 0, 8);
            return 8;
        }
        if (output == nullptr) return static_cast<int>(answer->size());
        const DWORD copied = std::min<DWORD>(outputSize, static_cast<DWORD>(answer->size()));
        if (copied != 0) std::memcpy(output, answer->data(), copied);
        return static_cast<int>(copied);
    }
};

// The driver whose UI half is the plug-in's document-event dispatcher.
class DispatchingDriver : public machine::PrinterDriver {
public:
    explicit DispatchingDriver(IUnknown* core) : core_(core) {}
    int DocumentEvent(HANDLE printer, HDC dc, int event, ULONG inputSize, void* input, ULONG outputSize,
                      void* output) override
    {
        return Kvpf::DispatchDocumentEvent(printer, dc, event, inputSize, input, outputSize, output, core_,
                                           Kvpf::kDocEventPostScript);
    }
    std::unique_ptr<machine::PrinterDevice> Open(HANDLE, const std::u16string&, const DEVMODEW*) override
    {
        return std::make_unique<AnsweringDevice>();
    }

private:
    IUnknown* core_;
};

struct Fixture {
    Fixture()
    {
        base.Install(u"Fuzz Events", u"Events-1", kDescription);
        machine::RegisterPrinterDriver(u"Fuzz Events", std::make_shared<DispatchingDriver>(base.ps.get()));
    }

    fuzzsupport::FuzzPrinter base;
    // While the device-data-model mutex exists the plug-in asks for the
    // application's escapes too.
    win::ScopedKernelHandle mutex{CreateMutexW(nullptr, FALSE, Kvpf::kDdmMutexPostScript)};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (size < 8 || size > 0x10000) return 0;
    std::size_t lengths[4];
    for (int i = 0; i < 4; ++i) lengths[i] = win::LoadLe16({data, size}, 2 * i);
    std::size_t at = 8;
    std::vector<BYTE> parts[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t take = std::min(lengths[i], size - at);
        parts[i].assign(data + at, data + at + take);
        at += take;
    }

    // The application's devmode: its bytes, zeros up to a whole public part;
    // none when its stated sizes overrun them.
    fuzzsupport::PaddedDevmode input(parts[0].data(), parts[0].size());
    DEVMODEW* devmode = input.SizesFit(offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD)) ? input.get() : nullptr;
    Current().devmode = std::move(parts[1]);
    Current().settings = std::move(parts[2]);

    win::ScopedDc dc(CreateDCW(u"WINSPOOL", u"Events-1", nullptr, devmode));
    if (!dc) return 0;
    DOCINFOW document{static_cast<int>(sizeof(DOCINFOW)), u"fuzz", nullptr, nullptr, 0};
    if (StartDocW(dc.get(), &document) > 0) {
        if (StartPage(dc.get()) > 0) {
            // The escape's code is its block's first DWORD, as the data-model
            // escapes carry it.
            const int code = parts[3].size() >= 4 ? static_cast<int>(ReadDword(parts[3].data())) : 0x1000;
            ExtEscape(dc.get(), code, static_cast<int>(parts[3].size()), reinterpret_cast<LPCSTR>(parts[3].data()),
                      0, nullptr);
            EndPage(dc.get());
        }
        EndDoc(dc.get());
    }
    dc.reset();
    return 0;
}
