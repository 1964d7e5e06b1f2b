// Printer contexts: CreateDCW(u"WINSPOOL", ...) with a printer handle of its
// own and the device its registered driver makes; the document calls that
// go to the spooler and to that device; the escapes; and the journal every
// context keeps.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "api_call.h"
#include "gdi_objects.h"
#include "win/docevent.h"
#include "win/scoped.h"
#include "win/spooler.h"

using namespace platform::gdi;

namespace platform::gdi {

struct PrinterContext {
    enum class Stage { Idle, Document, Page };
    // The handle outlives the device, which may use it until it goes.
    win::ScopedPrinter handle;
    std::unique_ptr<machine::PrinterDevice> device;
    // The driver whose user interface hears the context's document events,
    // and the events it asked for (all when it listed none).
    std::shared_ptr<machine::PrinterDriver> driver;
    std::array<bool, DOCUMENTEVENT_LAST> wanted{};
    // Events being handled now: escapes the driver sends from inside one
    // are its own, not the application's.
    int inEvent = 0;
    bool information = false;
    machine::PrinterSurface surface;
    std::vector<machine::PrinterDeviceFont> deviceFonts;
    Stage stage = Stage::Idle;
    DWORD jobId = 0;
    // One call at a time reaches the device; the driver's user interface may
    // call GDI on the context from inside an event of that call.
    std::recursive_mutex calls;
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
    // Another process may store a larger devmode between the size and the
    // read: the read is made again at the new size.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (needed < sizeof(PRINTER_INFO_2W)) return {};
        std::vector<std::uint64_t> buffer((needed + 7) / 8);
        const DWORD size = needed;
        if (GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), size, &needed)) return buffer;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= size) return {};
    }
    return {};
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

// One document event to the driver's user interface, when the context asked
// for it; DOCUMENTEVENT_UNSUPPORTED otherwise.
int RaiseEvent(PrinterContext& printer, HDC hdc, int event, ULONG inputSize, void* input, ULONG outputSize = 0,
               void* output = nullptr)
{
    if (!printer.driver || event < DOCUMENTEVENT_FIRST || event >= DOCUMENTEVENT_LAST || !printer.wanted[event])
        return DOCUMENTEVENT_UNSUPPORTED;
    ++printer.inEvent;
    const int answer = printer.driver->DocumentEvent(printer.handle.get(), hdc, event, inputSize, input, outputSize,
                                                     output);
    --printer.inEvent;
    return answer;
}

// DOCUMENTEVENT_QUERYFILTER: the events the context raises.
void QueryEventFilter(PrinterContext& printer)
{
    constexpr UINT kEntries = DOCUMENTEVENT_LAST - DOCUMENTEVENT_FIRST;
    std::array<DWORD, 4 + kEntries> buffer{};
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
    filter->cbSize = static_cast<UINT>(sizeof buffer);
    filter->cElementsAllocated = kEntries;
    printer.wanted.fill(true);
    const int answer = printer.driver->DocumentEvent(printer.handle.get(), nullptr, DOCUMENTEVENT_QUERYFILTER, 0,
                                                     nullptr, sizeof buffer, filter);
    if (answer != DOCUMENTEVENT_SUCCESS) return;
    printer.wanted.fill(false);
    const UINT listed = std::min(filter->cElementsReturned, kEntries);
    for (UINT i = 0; i < listed; ++i) {
        const DWORD event = buffer[4 + i];
        if (event >= DOCUMENTEVENT_FIRST && event < DOCUMENTEVENT_LAST) printer.wanted[event] = true;
    }
}

// The document-event failure of a GDI call: the driver's own error, else
// ERROR_CANCELLED.
int EventRefused()
{
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
    return SP_ERROR;
}

}  // namespace

namespace platform::gdi {

HDC CreatePrinterDc(LPCWSTR printerName, const DEVMODEW* devmode, bool information)
{
    if (printerName == nullptr || *printerName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto printer = std::make_shared<PrinterContext>();
    printer->information = information;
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
    printer->driver = driver;
    const DEVMODEW* given = devmode != nullptr ? devmode : info.pDevMode;
    std::lock_guard calls(printer->calls);
    QueryEventFilter(*printer);
    std::u16string driverName = info.pDriverName, deviceName = printerName;
    DOCEVENT_CREATEDCPRE pre{driverName.data(), deviceName.data(), const_cast<DEVMODEW*>(given),
                             information ? TRUE : FALSE};
    SetLastError(ERROR_SUCCESS);
    if (RaiseEvent(*printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre) == DOCUMENTEVENT_FAILURE) {
        EventRefused();
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    printer->device = driver->Open(printer->handle.get(), printerName, given);
    if (!printer->device) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
        // The user interface lets go of the context it heard of.
        RaiseEvent(*printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr);
        return nullptr;
    }
    printer->surface = printer->device->Surface();
    printer->deviceFonts = printer->device->DeviceFonts();

    HDC made = nullptr;
    {
        std::lock_guard lock(Lock());
        // Printer contexts draw nowhere: a one-pixel surface of their own
        // (a job never makes the screen's).
        auto dc = MakeDc(false, NewBitmap(1, 1, 32, false));
        dc->printer = printer;
        made = static_cast<HDC>(Add(dc));
    }
    PDEVMODEW used = const_cast<DEVMODEW*>(given);
    RaiseEvent(*printer, made, DOCUMENTEVENT_CREATEDCPOST, sizeof used, &used);
    return made;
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

std::vector<machine::PrinterDeviceFont> PrinterDeviceFonts(const DeviceContext& dc)
{
    return dc.printer ? dc.printer->deviceFonts : std::vector<machine::PrinterDeviceFont>();
}

std::shared_ptr<PrinterContext> DetachPrinter(DeviceContext& dc) { return std::move(dc.printer); }

void NotifyPrinterDelete(HDC hdc)
{
    std::shared_ptr<PrinterContext> printer;
    {
        std::lock_guard lock(Lock());
        auto dc = FindDc(hdc);
        if (dc) printer = dc->printer;
    }
    if (!printer) return;
    std::lock_guard calls(printer->calls);
    RaiseEvent(*printer, hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr);
}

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
    return context ? context->journal.Entries() : std::vector<DcCall>();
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
        if (printer.stage != PrinterContext::Stage::Idle || printer.information) return OutOfOrder();
        const DOCINFOW* document = lpdi;
        SetLastError(ERROR_SUCCESS);
        if (RaiseEvent(printer, hdc, DOCUMENTEVENT_STARTDOC, sizeof document, &document) == DOCUMENTEVENT_FAILURE)
            return EventRefused();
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
        SetLastError(ERROR_SUCCESS);
        if (RaiseEvent(printer, hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job) == DOCUMENTEVENT_FAILURE) {
            // The job must not print: it goes with its spool file.
            const DWORD error = GetLastError();
            AbortOpenDocument(printer);
            SetLastError(error);
            return EventRefused();
        }
        return static_cast<int>(job);
    });
}

int WINAPI StartPage(HDC hdc)
{
    return DocumentCall(hdc, "StartPage", [&](PrinterContext& printer, machine::DcCall&) -> int {
        if (printer.stage != PrinterContext::Stage::Document) return OutOfOrder();
        SetLastError(ERROR_SUCCESS);
        if (RaiseEvent(printer, hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr) == DOCUMENTEVENT_FAILURE)
            return EventRefused();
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
        RaiseEvent(printer, hdc, DOCUMENTEVENT_ENDPAGE, 0, nullptr);
        printer.stage = PrinterContext::Stage::Document;
        bool sent = printer.device->SendPage();
        return Ended(sent, EndPagePrinter(printer.handle.get()));
    });
}

int WINAPI EndDoc(HDC hdc)
{
    return DocumentCall(hdc, "EndDoc", [&](PrinterContext& printer, machine::DcCall&) -> int {
        if (printer.stage == PrinterContext::Stage::Idle) return OutOfOrder();
        RaiseEvent(printer, hdc, DOCUMENTEVENT_ENDDOC, 0, nullptr);
        printer.stage = PrinterContext::Stage::Idle;
        bool ended = printer.device->EndDoc(false);
        const int answer = Ended(ended, EndDocPrinter(printer.handle.get()));
        RaiseEvent(printer, hdc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
        return answer;
    });
}

int WINAPI AbortDoc(HDC hdc)
{
    return DocumentCall(hdc, "AbortDoc", [&](PrinterContext& printer, machine::DcCall&) -> int {
        if (printer.stage == PrinterContext::Stage::Idle) return OutOfOrder();
        RaiseEvent(printer, hdc, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
        AbortOpenDocument(printer);
        return 1;
    });
}

HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm)
{
    const int answer = DocumentCall(hdc, "ResetDCW", [&](PrinterContext& printer, machine::DcCall&) -> int {
        // A context is reset between pages, never inside one.
        if (printer.stage == PrinterContext::Stage::Page) return OutOfOrder();
        PDEVMODEW devmode = const_cast<DEVMODEW*>(lpdm);
        RaiseEvent(printer, hdc, DOCUMENTEVENT_RESETDCPRE, sizeof devmode, &devmode);
        // The device takes the new devmode; its surface may change with it.
        if (devmode != nullptr) {
            SetLastError(ERROR_SUCCESS);
            if (!printer.device->Reset(devmode)) {
                if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
                return SP_ERROR;
            }
            printer.surface = printer.device->Surface();
        }
        RaiseEvent(printer, hdc, DOCUMENTEVENT_RESETDCPOST, sizeof devmode, &devmode);
        return 1;
    });
    return answer == 1 ? hdc : nullptr;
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
        if (printer.inEvent == 0) {
            DOCEVENT_ESCAPE escape{iEscape, cjInput, const_cast<char*>(lpInData)};
            RaiseEvent(printer, hdc, DOCUMENTEVENT_ESCAPE, sizeof escape, &escape);
        }
        return printer.device->Escape(static_cast<DWORD>(iEscape), lpInData, static_cast<DWORD>(cjInput), lpOutData,
                                      static_cast<DWORD>(cjOutput));
    });
}

}  // extern "C"
