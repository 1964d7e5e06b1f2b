/*
 * Reads and writes typed values under the printer's driver data key, with an optional subkey. Each
 * public function builds the key path with KeyName and goes through a few small wrappers around
 * the spooler's Ex calls, which turn its error codes into a bool or a block. Most readers fetch
 * the whole value first and then check the stored type, so a value of another type reads as a
 * failure. Text is handled as UTF-16 with its closing zeros counted in the stored size.
 */
#include "spooler/printerdata.h"

#include <cstring>

#include "spooler/spoolerblock.h"
#include "win/littleendian.h"
#include "win/registry.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

// An empty subkey gives "PrinterDriverData" itself and "A" gives "PrinterDriverData\A", so no path
// ends in a backslash.
std::u16string KeyName(const std::u16string& subkey)
{
    std::u16string key = u"PrinterDriverData";
    if (!subkey.empty()) {
        key += u'\\';
        key += subkey;
    }
    return key;
}

// The whole stored value and its type, with the spooler's size protocol.
SpoolerBlock ReadWholeValue(HANDLE hPrinter, const std::u16string& key, const std::u16string& name, DWORD& type)
{
    type = 0;
    // The type is written by the same call that fills the buffer, so type and bytes belong
    // together.
    return ReadSpoolerValue([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterDataExW(hPrinter, key.c_str(), name.c_str(), &type, buffer, capacity, needed);
    });
}

// Size and type of a stored value; false when the value cannot be had.
bool QueryValue(HANDLE hPrinter, const std::u16string& key, const std::u16string& name, DWORD& type, DWORD& size)
{
    type = 0;
    size = 0;
    const DWORD rc = GetPrinterDataExW(hPrinter, key.c_str(), name.c_str(), &type, nullptr, 0, &size);
    // With no buffer offered, ERROR_MORE_DATA is the normal answer for a value that exists, and
    // size then holds its length.
    return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

bool ReadValue(HANDLE hPrinter, const std::u16string& key, const std::u16string& name, void* buffer, DWORD capacity,
               DWORD& type, DWORD& size)
{
    return GetPrinterDataExW(hPrinter, key.c_str(), name.c_str(), &type, static_cast<BYTE*>(buffer), capacity,
                             &size) == ERROR_SUCCESS;
}

bool WriteValue(HANDLE hPrinter, const std::u16string& key, const std::u16string& name, DWORD type,
                const void* data, DWORD size)
{
    return SetPrinterDataExW(hPrinter, key.c_str(), name.c_str(), type,
                             static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// The UTF-16 text of a value's bytes up to its first zero character.
std::u16string TextOf(const BYTE* data, DWORD size)
{
    return win::LoadLe16Text({data, size});
}

}  // namespace

bool GetPrinterDataString(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          std::u16string& value)
{
    DWORD type = 0;
    const SpoolerBlock block = ReadWholeValue(hPrinter, KeyName(subkey), name, type);
    // Only REG_SZ is accepted, and the caller's value stays unchanged on failure.
    if (!block || type != REG_SZ) return false;
    value = TextOf(block.data.get(), block.size);
    return true;
}

bool GetPrinterDataMultiSz(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                           std::vector<std::u16string>& values)
{
    // Unlike the string reader, this one empties the result first, so a failure never leaves old
    // entries behind.
    values.clear();
    DWORD type = 0;
    const SpoolerBlock block = ReadWholeValue(hPrinter, KeyName(subkey), name, type);
    if (!block || type != REG_MULTI_SZ || block.size == 0) return false;
    const BYTE* data = block.data.get();
    const DWORD read = block.size;
    DWORD pos = 0;
    // At least two bytes must remain for another character. The stored text "ab", 0, "c", 0, 0
    // takes 12 bytes: the items start at 0 and 6, and the empty one at 10 ends the loop.
    while (pos + 1 < read) {
        std::u16string item = TextOf(data + pos, read - pos);
        if (item.empty()) break;
        // A last item without its closing zero moves pos past the end, and the loop test then
        // stops before read - pos could wrap.
        pos += static_cast<DWORD>((item.size() + 1) * 2);
        values.push_back(std::move(item));
    }
    return true;
}

bool GetPrinterDataDword(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name, DWORD& value)
{
    BYTE bytes[4] = {0, 0, 0, 0};
    DWORD type = 0, size = 0;
    // The type is not compared here; what counts is that the value fits four bytes. A longer one
    // fails, and a shorter one leaves the upper bytes zero.
    if (!ReadValue(hPrinter, KeyName(subkey), name, bytes, sizeof(bytes), type, size)) return false;
    value = win::LoadLe32(bytes);
    return true;
}

bool GetPrinterDataBinary(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          std::vector<BYTE>& value)
{
    value.clear();
    DWORD type = 0;
    const SpoolerBlock block = ReadWholeValue(hPrinter, KeyName(subkey), name, type);
    if (!block || type != REG_BINARY || block.size == 0) return false;
    value.assign(block.data.get(), block.data.get() + block.size);
    return true;
}

bool GetPrinterDataBuffer(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name, DWORD& size,
                          void* buffer)
{
    const std::u16string key = KeyName(subkey);
    DWORD type = 0, stored = 0;
    // A value that is missing, empty or of another type leaves size untouched, so a changed size
    // tells the caller that only the buffer was too small.
    if (!QueryValue(hPrinter, key, name, type, stored) || type != REG_BINARY || stored == 0) return false;
    // Callers learn the needed size by passing no buffer (or a small size).
    if (size < stored || buffer == nullptr) {
        size = stored;
        return false;
    }
    DWORD read = 0;
    // The capacity passed is the size just queried, not the caller's larger one, so a value that
    // has grown in between fails and does not come back cut short.
    return ReadValue(hPrinter, key, name, buffer, stored, type, read);
}

std::unique_ptr<BYTE[]> GetPrinterDataAlloc(HANDLE hPrinter, const std::u16string& name, DWORD& size)
{
    DWORD type = 0;
    SpoolerBlock block = ReadWholeValue(hPrinter, KeyName({}), name, type);
    // An empty value gives null like a missing one, and size is written only when a block is
    // returned.
    if (!block || block.size == 0) return nullptr;
    size = block.size;
    return std::move(block.data);
}

bool SetPrinterDataString(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          const std::u16string& value)
{
    // The closing zero is part of the stored size: "ab" is written as 6 bytes.
    return WriteValue(hPrinter, KeyName(subkey), name, REG_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

bool SetPrinterDataMultiSz(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                           const std::vector<std::u16string>& values)
{
    std::u16string block;
    // Each entry gets its own zero and the list one more, so "ab" and "c" become 6 characters, or
    // 12 bytes. An empty entry would end the list early when GetPrinterDataMultiSz reads it back.
    for (const std::u16string& v : values) {
        block += v;
        block.push_back(0);
    }
    block.push_back(0);
    // An empty list is a single zero character, not two.
    const std::size_t chars = values.empty() ? 1 : block.size();
    return WriteValue(hPrinter, KeyName(subkey), name, REG_MULTI_SZ, block.data(),
                      static_cast<DWORD>(chars * sizeof(char16_t)));
}

bool SetPrinterDataDword(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name, DWORD value)
{
    BYTE bytes[4];
    // Fixes the byte order to match LoadLe32 in the reader: 0x12345678 is stored as 78 56 34 12.
    win::StoreLe32(bytes, 0, value);
    return WriteValue(hPrinter, KeyName(subkey), name, REG_DWORD, bytes, sizeof(bytes));
}

bool SetPrinterDataBinary(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          std::vector<BYTE> value)
{
    static const BYTE kNothing = 0;
    // data() of an empty vector may be null, so a static byte supplies a valid pointer while the
    // size stays 0. GetPrinterDataBinary reports such an empty value as a failure.
    return WriteValue(hPrinter, KeyName(subkey), name, REG_BINARY, value.empty() ? &kNothing : value.data(),
                      static_cast<DWORD>(value.size()));
}

bool SetPrinterDataRaw(HANDLE hPrinter, const WCHAR* name, const void* data, DWORD size)
{
    // An empty block is refused here, whereas SetPrinterDataBinary passes one on. The name must
    // also be tested before it is turned into a string, which a null pointer does not allow.
    if (name == nullptr || data == nullptr || size == 0) return false;
    return WriteValue(hPrinter, KeyName({}), name, REG_BINARY, data, size);
}

bool SetPrinterDataBuffer(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name,
                          const void* data, DWORD size)
{
    if (name.empty() || data == nullptr || size == 0) return false;
    return WriteValue(hPrinter, KeyName(subkey), name, REG_BINARY, data, size);
}

bool DeletePrinterDataValue(HANDLE hPrinter, const std::u16string& subkey, const std::u16string& name)
{
    // An empty name is refused before the spooler is asked. Deleting a value that does not exist
    // also returns false, since only ERROR_SUCCESS counts.
    if (name.empty()) return false;
    const std::u16string key = KeyName(subkey);
    return DeletePrinterDataExW(hPrinter, key.c_str(), name.c_str()) == ERROR_SUCCESS;
}

}  // namespace Kvpf
