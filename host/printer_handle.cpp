/*
 * Vets a printer name and turns it into an open printer handle. OpenPrinterOrThrow runs
 * CheckPrinterName first, so a malformed name ends in UsageError before the spooler is asked,
 * while a refusal by the spooler becomes HostError.
 */
#include "host/printer_handle.h"

#include <algorithm>

#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "win/nls.h"

namespace host {

namespace {

constexpr size_t kMaxPrinterName = 220;

// The name in UTF-16, or nothing when it is not valid UTF-8.
bool DecodeStrict(const std::string& text, std::u16string& wide)
{
    // The API takes an int length, and -1 would mean NUL-terminated text.
    if (text.size() > 0x7FFFFFFF) return false;
    const int size = static_cast<int>(text.size());
    // With no buffer this call only counts units; the flag makes invalid bytes yield 0 instead of
    // replacement characters.
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (needed <= 0) return false;
    wide.assign(static_cast<size_t>(needed), u'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), needed) == needed;
}

}  // namespace

void CheckPrinterName(const std::string& name)
{
    if (name.empty()) throw UsageError("the printer name is empty");
    std::u16string wide;
    if (!DecodeStrict(name, wide)) throw UsageError("the printer name is not valid UTF-8");
    // Counts UTF-16 units, so a character outside the BMP takes two: 111 of them make 222 and are
    // refused.
    if (wide.size() > kMaxPrinterName) throw UsageError("the printer name is longer than 220 characters");
    // This also catches an embedded NUL, at which c_str() would cut the name short.
    if (std::any_of(wide.begin(), wide.end(), [](char16_t c) { return c < 0x20 || c == 0x7f; }))
        throw UsageError("the printer name holds a control character");
    if (name.find_first_of("\\,") != std::string::npos)
        throw UsageError("the printer name " + ShownText(name) + " holds '\\' or ','");
}

void ThrowNoSuchPrinter(const std::string& printerName)
{
    throw HostError("no printer named " + ShownText(printerName) + " is installed");
}

win::ScopedPrinter OpenPrinterOrThrow(const std::string& printerName, ACCESS_MASK access)
{
    CheckPrinterName(printerName);
    std::u16string name = machine::FromUtf8(printerName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    win::ScopedPrinter printer;
    if (OpenPrinterW(name.c_str(), printer.out(), &defaults)) return printer;
    // Read at once, before another API call can overwrite it.
    DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME || error == ERROR_PRINTER_NOT_FOUND)
        ThrowNoSuchPrinter(printerName);
    throw HostError("cannot open the printer " + ShownText(printerName) + ": " + WinErrorText(error));
}

}  // namespace host
