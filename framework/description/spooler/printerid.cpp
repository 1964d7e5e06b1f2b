/*
 * Stores a printer's identifier as one string value in the spooler and makes one on first need, so
 * that later calls keep returning the same text.
 */
#include "spooler/printerid.h"

#include "spooler/driverinfo.h"
#include "spooler/printerdata.h"
#include "win/scoped.h"
#include "win/sysinfo.h"

namespace Kvpf {

bool WritePrinterId(HANDLE hPrinter, const std::u16string& id)
{
    return SetPrinterDataString(hPrinter, std::u16string(), u"PRNID", id);
}

bool EnsurePrinterId(HANDLE hPrinter, std::u16string* id)
{
    std::u16string stored;
    if (GetPrinterDataString(hPrinter, std::u16string(), u"PRNID", stored)) {
        if (id != nullptr) *id = stored;
        return true;
    }
    UUID uuid{};
    if (UuidCreate(&uuid) != RPC_S_OK) return false;
    win::ScopedRpcString text;
    if (UuidToStringW(&uuid, text.out()) != RPC_S_OK || text.get() == nullptr) return false;
    const std::u16string made = GetDriverName(hPrinter) + u":" + reinterpret_cast<const char16_t*>(text.get());
    // The new text reaches the caller only after it is stored, so a failed write leaves id
    // untouched.
    if (!WritePrinterId(hPrinter, made)) return false;
    if (id != nullptr) *id = made;
    return true;
}

}  // namespace Kvpf
