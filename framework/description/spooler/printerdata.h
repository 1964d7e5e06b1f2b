// Typed access to the printer data under "PrinterDriverData" (or under
// "PrinterDriverData\<subkey>" when a subkey is given). Every function reports
// only through its result: true when the spooler call succeeded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

// REG_SZ: the text up to its first zero; the out string is untouched on failure.
bool GetPrinterDataString(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          std::u16string& value);
// REG_MULTI_SZ: the list is emptied, then every string up to the first empty one.
bool GetPrinterDataMultiSz(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                           std::vector<std::u16string>& values);
// Any type of at most 4 bytes, read as a little-endian number; missing high
// bytes are zero. The out value is untouched on failure.
bool GetPrinterDataDword(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name, DWORD& value);
// REG_BINARY: the vector is emptied, then receives every byte.
bool GetPrinterDataBinary(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          std::vector<BYTE>& value);
// REG_BINARY into the caller's buffer: a size below the stored size n, or
// no buffer, receives n and fails; otherwise n bytes are read and the size is
// unchanged. A missing, empty or other-typed value fails with the size unchanged.
bool GetPrinterDataBuffer(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name, DWORD& size,
                          void* buffer);
// A value of any type directly under "PrinterDriverData" in a new block with
// its size; null when the value is missing or empty.
std::unique_ptr<BYTE[]> GetPrinterDataAlloc(HANDLE hPrinter, const std::u16string& name, DWORD& size);

bool SetPrinterDataString(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          const std::u16string& value);
bool SetPrinterDataMultiSz(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                           const std::vector<std::u16string>& values);
bool SetPrinterDataDword(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name, DWORD value);
bool SetPrinterDataBinary(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          std::vector<BYTE> value);
// REG_BINARY directly under "PrinterDriverData"; fails without calling the
// spooler for a null name, null data or size 0.
bool SetPrinterDataRaw(HANDLE hPrinter, const WCHAR* name, const void* data, DWORD size);
// REG_BINARY; fails without calling the spooler for an empty name, null data or size 0.
bool SetPrinterDataBuffer(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          const void* data, DWORD size);
// Fails without calling the spooler for an empty name.
bool DeletePrinterDataValue(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name);

}  // namespace Kvpf
