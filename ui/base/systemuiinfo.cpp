/*
 * Gathers what a sheet's controls ask about their printer, the user's permission and the way the
 * sheet was opened. A sheet fills it from OEMUIPSPARAM; a print-time dialog has no such block, so
 * CPrintingUIInfo starts from the empty state and fills it from the printer handle. The invocation
 * context waits for the first request, since it needs a window, and is then kept.
 */
#include "base/systemuiinfo.h"

#include <vector>

#include "spooler/driverinfo.h"
#include "spooler/spoolerblock.h"
#include "support/oshelpers.h"
#include "win/printoem.h"
#include "win/spooler.h"

namespace Kvpf {

CSystemUIInfo::CSystemUIInfo(HANDLE sheet, OEMUIPSPARAM* parameters, PFNCOMPROPSHEET callback, std::int32_t mode)
    : mode_(mode), sheet_(sheet), parameters_(parameters), callback_(callback), hasParameters_(parameters ? 1 : 0)
{
    if (parameters == nullptr) return;
    printer_ = parameters->hPrinter;
    if (parameters->pPrinterName != nullptr) printerName_ = parameters->pPrinterName;
    // Each mode has its own no-permission bit in dwFlags; a set bit leaves permission_ at 0.
    const DWORD noPermission = mode == kModeDocumentProperties ? DM_NOPERMISSION : DPS_NOPERMISSION;
    permission_ = (parameters->dwFlags & noPermission) ? 0 : 1;
}

bool CSystemUIInfo::GetHelpFile(std::u16string& path)
{
    path = FindDependentFile(printer_, u".chm");
    return !path.empty();
}

std::int32_t CSystemUIInfo::GetInvocationContext(HWND window, std::int32_t* detail)
{
    if (invocationContext_ == kInvokedUnknown) {
        std::int32_t kind = kSheetNoParameters;
        if (parameters_ != nullptr) {
            if (mode_ == kModePrinterProperties)
                kind = kSheetPrinterProperties;
            else
                kind = (parameters_->dwFlags & DM_USER_DEFAULT) ? kSheetUserDefaultDocument : kSheetDocument;
        }
        // The Kvpf:: prefix reaches the free function, which the member of the same name hides.
        invocationContext_ = Kvpf::GetInvocationContext(window, GetDriverName(printer_), kind, &contextDetail_);
    }
    if (detail != nullptr) *detail = contextDetail_;
    return invocationContext_;
}

CPrintingUIInfo::CPrintingUIInfo(HANDLE printer) : CSystemUIInfo(nullptr, nullptr, nullptr, kModeDocumentProperties)
{
    if (printer == nullptr) return;
    printer_ = printer;
    const SpoolerBlock block = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(printer, 4, buffer, capacity, needed); });
    const auto* info = block.As<PRINTER_INFO_4W>();
    // The name lies inside block, so it is copied before block goes.
    if (info != nullptr && info->pPrinterName != nullptr) printerName_ = info->pPrinterName;
    permission_ = 1;
}

}  // namespace Kvpf
