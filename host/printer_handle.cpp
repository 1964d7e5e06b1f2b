#include "host/printer_handle.h"

#include "host/host_error.h"
#include "machine/machine.h"

namespace host {

HANDLE OpenPrinterOrThrow(const std::string& printerName, ACCESS_MASK access)
{
    std::u16string name = machine::FromUtf8(printerName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    if (OpenPrinterW(name.c_str(), &h, &defaults)) return h;
    DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME || error == ERROR_PRINTER_NOT_FOUND)
        throw HostError("no printer named \"" + printerName + "\" is installed");
    throw HostError("cannot open the printer \"" + printerName + "\": " + WinErrorText(error));
}

}  // namespace host
