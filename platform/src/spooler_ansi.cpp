// The narrow forms of GetPrinter (level 2) and GetPrinterDriver (level 3):
// the wide record read first, its texts made narrow in the ANSI code page and
// packed after the record with the wide forms' size protocol.
#include <vector>

#include "spooler_internal.h"
#include "widetext.h"
#include "win/nls.h"

namespace platform::spooler {
namespace {

// The wide record of a GetPrinterW-like call, in a buffer of its own.
template <class Call>
bool ReadWide(Call&& call, std::vector<BYTE>& buffer)
{
    // The size is asked for with no buffer first. The expected answer is a failure with
    // ERROR_INSUFFICIENT_BUFFER; another error ends the read and stays as the last error for the
    // narrow caller to report.
    DWORD needed = 0;
    if (call(nullptr, 0, &needed)) return true;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    // The record's text pointers lead into this same buffer, so it must stay alive and unresized
    // until the narrow record has been packed.
    buffer.assign(needed, 0);
    return call(buffer.data(), needed, &needed) != FALSE;
}

// Converts a counted text and adds no terminator; zeros inside the count are converted like other
// characters, which PackMultiText relies on. An empty result stands for an empty text as well as
// for a failed conversion.
std::vector<BYTE> Narrow(const WCHAR* text, size_t length)
{
    std::vector<BYTE> out;
    // WideCharToMultiByte treats a length of 0 as an error, so an empty text has to be answered
    // before the call.
    if (length == 0) return out;
    // The first call only measures: in a multi-byte code page one character may take more than one
    // byte, so the count of wide characters cannot serve as the size.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return out;
    out.resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), reinterpret_cast<char*>(out.data()), size,
                        nullptr, nullptr);
    return out;
}

// A zero-terminated text, or null for null.
LPSTR PackText(Packer& p, const WCHAR* text)
{
    if (!text) return nullptr;
    std::vector<BYTE> bytes = Narrow(text, platform::WideLength(text));
    // Narrow was given the length without the terminator, so the zero is added here. An empty text
    // thus becomes one zero byte and stays distinct from null.
    bytes.push_back(0);
    return p.Text(bytes);
}

// A multi-string: texts each with its zero, and an empty text at the end.
LPSTR PackMultiText(Packer& p, const WCHAR* texts)
{
    if (!texts) return nullptr;
    // Adds up the texts with their zeros until an empty one is met. For "a", "bc" the length goes
    // 0, 2, 5, and the zero at 5 stops the loop; 5 characters are converted and the push below
    // makes the closing zero, 6 bytes in a single-byte code page.
    size_t length = 0;
    while (texts[length] != 0) length += platform::WideLength(texts + length) + 1;
    std::vector<BYTE> bytes = Narrow(texts, length);
    bytes.push_back(0);
    // An empty list has no text whose own zero would come before the closing one, so it gets a
    // second zero and still ends in two.
    if (length == 0) bytes.push_back(0);
    return p.Text(bytes);
}

// The one level a narrow call serves, and a place for the size.
bool AcceptsCall(DWORD level, DWORD served, LPDWORD needed)
{
    // The level is judged before the size pointer, so a call wrong in both reports
    // ERROR_INVALID_LEVEL.
    if (level != served) {
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
    if (!needed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" {

BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!AcceptsCall(Level, 2, pcbNeeded)) return FALSE;
    std::vector<BYTE> wide;
    if (!ReadWide([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(hPrinter, 2, b, s, n); }, wide)) return FALSE;
    // A view into the wide buffer, not a copy: PackText reads through these pointers while the
    // lambda runs.
    const auto& w = *reinterpret_cast<const PRINTER_INFO_2W*>(wide.data());
    const DWORD code = Pack(
        sizeof(PRINTER_INFO_2A),
        [&](Packer& p) {
            PRINTER_INFO_2A a{};
            a.pServerName = PackText(p, w.pServerName);
            a.pPrinterName = PackText(p, w.pPrinterName);
            a.pShareName = PackText(p, w.pShareName);
            a.pPortName = PackText(p, w.pPortName);
            a.pDriverName = PackText(p, w.pDriverName);
            a.pComment = PackText(p, w.pComment);
            a.pLocation = PackText(p, w.pLocation);
            a.pSepFile = PackText(p, w.pSepFile);
            a.pPrintProcessor = PackText(p, w.pPrintProcessor);
            a.pDatatype = PackText(p, w.pDatatype);
            a.pParameters = PackText(p, w.pParameters);
            a.Attributes = w.Attributes;
            a.Priority = w.Priority;
            a.DefaultPriority = w.DefaultPriority;
            a.StartTime = w.StartTime;
            a.UntilTime = w.UntilTime;
            a.Status = w.Status;
            a.cJobs = w.cJobs;
            a.AveragePPM = w.AveragePPM;
            // The record goes in at offset 0 last, once the PackText calls above have supplied the
            // pointers it holds.
            p.Put(0, a);
        },
        pPrinter, cbBuf, pcbNeeded);
    return PackResult(code);
}

BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded)
{
    if (!AcceptsCall(Level, 3, pcbNeeded)) return FALSE;
    const std::u16string environment = pEnvironment ? platform::AnsiToWide(pEnvironment) : std::u16string();
    // Keeps null apart from an empty name, and points into the local string above, which must
    // therefore outlive both wide calls.
    const WCHAR* wideEnvironment = pEnvironment ? environment.c_str() : nullptr;
    std::vector<BYTE> wide;
    if (!ReadWide([&](BYTE* b, DWORD s,
                      DWORD* n) { return GetPrinterDriverW(hPrinter, wideEnvironment, 3, b, s, n); },
                  wide))
        return FALSE;
    const auto& w = *reinterpret_cast<const DRIVER_INFO_3W*>(wide.data());
    const DWORD code = Pack(
        sizeof(DRIVER_INFO_3A),
        [&](Packer& p) {
            DRIVER_INFO_3A a{};
            a.cVersion = w.cVersion;
            a.pName = PackText(p, w.pName);
            a.pEnvironment = PackText(p, w.pEnvironment);
            a.pDriverPath = PackText(p, w.pDriverPath);
            a.pDataFile = PackText(p, w.pDataFile);
            a.pConfigFile = PackText(p, w.pConfigFile);
            a.pHelpFile = PackText(p, w.pHelpFile);
            // This field is a list: PackText would stop at the first zero and keep only the first
            // file name.
            a.pDependentFiles = PackMultiText(p, w.pDependentFiles);
            a.pMonitorName = PackText(p, w.pMonitorName);
            a.pDefaultDataType = PackText(p, w.pDefaultDataType);
            p.Put(0, a);
        },
        pDriverInfo, cbBuf, pcbNeeded);
    return PackResult(code);
}

}  // extern "C"
