// Printer contexts: CreateDCW(u"WINSPOOL", ...) with a printer handle of its
// own and the device its registered driver makes; the document calls that
// go to the spooler and to that device; the escapes; and the journal every
// context keeps.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "api_call.h"
#include "gdi_objects.h"
#include "win/scoped.h"
#include "win/spooler.h"

using namespace platform::gdi;

namespace platform::gdi {

struct PrinterContext {
    enum class Stage { Idle, Document, Page };
    // The handle outlives the device, which may use it until it goes.
    win::ScopedPrinter handle;
    std::unique_ptr<machine::PrinterDevice> device;
    machine::PrinterSurface surface;
    std::vector<std::u16string> deviceFonts;
    Stage stage = Stage::Idle;
    DWORD jobId = 0;
    // One call at a time reaches the device.
    std::mutex calls;
};

}  // namespace platform::gdi

namespace {

std::u16string Lower(std::u16string name)
{
    for (auto& ch : name)
        if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
    return name;
}

struct DriverTable {
    std::mutex lock;
    std::map<std::u16string, std::shared_ptr<machine::PrinterDriver>> drivers;
};

DriverTable& Drivers()
{
    static DriverTable table;
    return table;
}

std::shared_ptr<machine::PrinterDriver> DriverFor(const std::u16string& driverName)
{
    auto& table = Drivers();
    std::lock_guard guard(table.lock);
    auto it = table.drivers.find(Lower(driverName));
    return it == table.drivers.end() ? nullptr : it->second;
}

// The printer's level-2 information in a buffer of its own; empty on failure
// (the spooler's error stays the last error).
std::vector<std::uint64_t> PrinterInfo(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return {};
    std::vector<std::uint64_t> buffer((needed + 7) / 8);
    if (!GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return {};
    return buffer;
}

void Journal(HDC hdc, machine::DcCall entry)
{
    std::lock_guard lock(Lock());
    if (auto dc = FindDc(hdc)) dc->journal.push_back(std::move(entry));
}

// Runs a document call on a printer context: outside the table's lock, one
// at a time per context, journalled with its answer. Other contexts answer
// SP_ERROR with ERROR_INVALID_HANDLE.
template <class Body>
int DocumentCall(HDC hdc, const char* name, Body&& body)
{
    return platform::LastErrorCall(name, SP_ERROR, [&]() -> int {
        std::shared_ptr<PrinterContext> printer;
        {
            std::lock_guard lock(Lock());
            auto dc = FindDc(hdc);
            if (dc) printer = dc->printer;
        }
        if (!printer) {
            SetLastError(ERROR_INVALID_HANDLE);
            return SP_ERROR;
        }
        machine::DcCall entry;
        entry.call = name;
        int result;
        {
            std::lock_guard calls(printer->calls);
            result = body(*printer, entry);
        }
        entry.result = result;
        Journal(hdc, std::move(entry));
        return result;
    });
}

int OutOfOrder()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
}

// The answer of a step that the device and then the spooler ended: the
// spooler's error first, else the device's failure.
int Ended(bool byDevice, BOOL bySpooler)
{
    if (!bySpooler) return SP_ERROR;
    if (!byDevice) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return SP_ERROR;
    }
    return 1;
}

// Ends an open document for good: the driver hears it was aborted.
void AbortOpenDocument(PrinterContext& printer)
{
    if (printer.stage == PrinterContext::Stage::Idle) return;
    printer.device->EndDoc(true);
    AbortPrinter(printer.handle.get());
    printer.stage = PrinterContext::Stage::Idle;
}

}  // namespace

namespace platform::gdi {

HDC CreatePrinterDc(LPCWSTR printerName, const DEVMODEW* devmode)
{
    if (printerName == nullptr || *printerName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto printer = std::make_shared<PrinterContext>();
    if (!OpenPrinterW(printerName, printer->handle.out(), nullptr)) return nullptr;
    std::vector<std::uint64_t> buffer = PrinterInfo(printer->handle.get());
    if (buffer.empty()) return nullptr;
    PRINTER_INFO_2W info;
    std::memcpy(&info, buffer.data(), sizeof info);
    auto driver = DriverFor(info.pDriverName != nullptr ? info.pDriverName : u"");
    if (!driver) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    printer->device = driver->Open(printer->handle.get(), printerName, devmode != nullptr ? devmode : info.pDevMode);
    if (!printer->device) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    printer->surface = printer->device->Surface();
    printer->deviceFonts = printer->device->DeviceFonts();

    std::lock_guard lock(Lock());
    auto dc = MakeDc(false);
    // Printer contexts draw nowhere: a one-pixel surface of their own.
    dc->state.bitmap = NewBitmap(1, 1, 32, false);
    dc->printer = std::move(printer);
    return static_cast<HDC>(Add(dc));
}

bool PrinterCaps(const DeviceContext& dc, int index, int& value)
{
    if (!dc.printer) return false;
    const machine::PrinterSurface& s = dc.printer->surface;
    switch (index) {
    case TECHNOLOGY: value = DT_RASPRINTER; break;
    case HORZRES: value = s.printableWidth; break;
    case VERTRES: value = s.printableHeight; break;
    case HORZSIZE: value = s.dpiX > 0 ? MulDiv(s.printableWidth, 254, s.dpiX * 10) : 0; break;
    case VERTSIZE: value = s.dpiY > 0 ? MulDiv(s.printableHeight, 254, s.dpiY * 10) : 0; break;
    case BITSPIXEL: value = s.bitsPerPixel; break;
    case PLANES: value = 1; break;
    case NUMCOLORS: value = s.bitsPerPixel == 1 ? 2 : -1; break;
    case LOGPIXELSX: value = s.dpiX; break;
    case LOGPIXELSY: value = s.dpiY; break;
    case PHYSICALWIDTH: value = s.physicalWidth; break;
    case PHYSICALHEIGHT: value = s.physicalHeight; break;
    case PHYSICALOFFSETX: value = s.offsetX; break;
    case PHYSICALOFFSETY: value = s.offsetY; break;
    default: value = 0; break;
    }
    return true;
}

std::vector<std::u16string> PrinterDeviceFonts(const DeviceContext& dc)
{
    return dc.printer ? dc.printer->deviceFonts : std::vector<std::u16string>();
}

std::shared_ptr<PrinterContext> DetachPrinter(DeviceContext& dc) { return std::move(dc.printer); }

void FinishPrinter(std::shared_ptr<PrinterContext> printer)
{
    {
        std::lock_guard calls(printer->calls);
        AbortOpenDocument(*printer);
    }
    printer.reset();
}

}  // namespace platform::gdi

namespace machine {

void RegisterPrinterDriver(const std::u16string& driverName, std::shared_ptr<PrinterDriver> driver)
{
    auto& table = Drivers();
    std::lock_guard guard(table.lock);
    if (driver) table.drivers[Lower(driverName)] = std::move(driver);
    else table.drivers.erase(Lower(driverName));
}

std::vector<DcCall> DcJournal(HDC dc)
{
    std::lock_guard lock(platform::gdi::Lock());
    auto context = platform::gdi::FindDc(dc);
    return context ? context->journal : std::vector<DcCall>();
}

void ClearDcJournal(HDC dc)
{
    std::lock_guard lock(platform::gdi::Lock());
    if (auto context = platform::gdi::FindDc(dc)) context->journal.clear();
}

}  // namespace machine

extern "C" {

int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi)
{
    return DocumentCall(hdc, "StartDocW", [&](PrinterContext& printer, machine::DcCall& entry) -> int {
        if (lpdi == nullptr || lpdi->cbSize < static_cast<int>(sizeof(DOCINFOW))) return OutOfOrder();
        if (lpdi->lpszDocName != nullptr) entry.text = lpdi->lpszDocName;
        if (printer.stage != PrinterContext::Stage::Idle) return OutOfOrder();
        std::u16string name = entry.text;
        std::u16string datatype = lpdi->lpszDatatype != nullptr ? lpdi->lpszDatatype : u"";
        DOC_INFO_1W doc{name.data(), nullptr, datatype.empty() ? nullptr : datatype.data()};
        DWORD job = StartDocPrinterW(printer.handle.get(), 1, reinterpret_cast<LPBYTE>(&doc));
        if (job == 0) return SP_ERROR;
        if (!printer.device->StartDoc(name, job)) {
            EndDocPrinter(printer.handle.get());
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return SP_ERROR;
        }
        printer.stage = PrinterContext::Stage::Document;
        printer.jobId = job;
        return static_cast<int>(job);
    });
}

int WINAPI StartPage(HDC hdc)
{
    return DocumentCall(hdc, "StartPage", [&](PrinterContext& printer, machine::DcCall&) -> int {
        if (printer.stage != PrinterContext::Stage::Document) return OutOfOrder();
        if (!StartPagePrinter(printer.handle.get())) return SP_ERROR;
        if (!printer.device->StartPage()) {
            EndPagePrinter(printer.handle.get());
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return SP_ERROR;
        }
        printer.stage = PrinterContext::Stage::Page;
        return 1;
    });
}

int WINAPI EndPage(HDC hdc)
{
    return DocumentCall(hdc, "EndPage", [&](PrinterContext& printer, machine::DcCall&) -> int {
        if (printer.stage != PrinterContext::Stage::Page) return OutOfOrder();
        printer.stage = PrinterContext::Stage::Document;
        bool sent = printer.device->SendPage();
        return Ended(sent, EndPagePrinter(printer.handle.get()));
    });
}

int WINAPI EndDoc(HDC hdc)
{
    return DocumentCall(hdc, "EndDoc", [&](PrinterContext& printer, machine::DcCall&) -> int {
        if (printer.stage == PrinterContext::Stage::Idle) return OutOfOrder();
        printer.stage = PrinterContext::Stage::Idle;
        bool ended = printer.device->EndDoc(false);
        return Ended(ended, EndDocPrinter(printer.handle.get()));
    });
}

int WINAPI AbortDoc(HDC hdc)
{
    return DocumentCall(hdc, "AbortDoc", [&](PrinterContext& printer, machine::DcCall&) -> int {
        if (printer.stage == PrinterContext::Stage::Idle) return OutOfOrder();
        AbortOpenDocument(printer);
        return 1;
    });
}

int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData)
{
    {
        // Contexts without a printer support no escapes.
        std::lock_guard lock(Lock());
        auto dc = FindDc(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (!dc->printer) return 0;
    }
    return DocumentCall(hdc, "ExtEscape", [&](PrinterContext& printer, machine::DcCall& entry) -> int {
        entry.flags = static_cast<UINT>(iEscape);
        if (cjInput < 0 || cjOutput < 0 || (cjInput > 0 && lpInData == nullptr) ||
            (cjOutput > 0 && lpOutData == nullptr)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        const auto* in = reinterpret_cast<const BYTE*>(lpInData);
        entry.input.assign(in, in + cjInput);
        return printer.device->Escape(static_cast<DWORD>(iEscape), lpInData, static_cast<DWORD>(cjInput), lpOutData,
                                      static_cast<DWORD>(cjOutput));
    });
}

}  // extern "C"
