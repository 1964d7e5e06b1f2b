/*
 * Answers what the UI code asks about a printer and about how its sheet was opened, mostly from
 * the spooler. Each spooler query runs twice, first to learn the buffer size and then to fill the
 * buffer. The invocation context is worked out on request and then kept in the object.
 */
#include "host/systemuiinfo.h"

#include <vector>

#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/spooler.h"

namespace Kvpf {

CSystemUIInfo::CSystemUIInfo(HANDLE sheet, OEMUIPSPARAM* parameters, PFNCOMPROPSHEET callback, std::int32_t mode)
    : mode_(mode), sheet_(sheet), parameters_(parameters), callback_(callback),
      hasParameters_(parameters != nullptr ? 1 : 0)
{
}

bool CSystemUIInfo::GetHelpFile(std::u16string& path)
{
    if (printer_ == nullptr) return false;
    DWORD needed = 0;
    GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer_, nullptr, 3, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    // The dependent files are null-terminated names one after another, closed by an empty name.
    // The first one whose text from its last dot equals ".chm" in either case wins, so
    // "guide.v2.CHM" matches.
    for (const WCHAR* file = info->pDependentFiles; file != nullptr && *file != 0;) {
        const std::u16string name(file);
        const std::size_t dot = name.rfind(u'.');
        if (dot != std::u16string::npos && EqualNoCase(std::u16string_view(name).substr(dot), u".chm")) {
            path = name;
            return true;
        }
        file += name.size() + 1;
    }
    return false;
}

std::int32_t CSystemUIInfo::GetInvocationContext(HWND window, std::int32_t* detail)
{
    // The window matters only until a call has produced something other than kInvokedUnknown;
    // later calls return the stored pair.
    if (invocationContext_ == kInvokedUnknown) {
        std::int32_t kind = kSheetNoParameters;
        if (HasParameters()) kind = mode_ == 2 ? kSheetPrinterProperties : kSheetDocument;
        invocationContext_ = Kvpf::GetInvocationContext(window, printerName_, kind, &contextDetail_);
    }
    if (detail != nullptr) *detail = contextDetail_;
    return invocationContext_;
}

CPrintingUIInfo::CPrintingUIInfo(HANDLE printer) : CSystemUIInfo(nullptr, nullptr, nullptr, 1)
{
    // With a null printer the object keeps the base class's state, and permission_ is not set
    // here.
    if (printer == nullptr) return;
    printer_ = printer;
    DWORD needed = 0;
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    if (needed != 0) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(printer, 4, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
            if (info->pPrinterName != nullptr) printerName_ = info->pPrinterName;
        }
    }
    permission_ = 1;
}

}  // namespace Kvpf
