// The spooler's information about a printer's driver: its name and its list
// of dependent files, through which the description files, the ".cfg"
// profile, the ".dxdm" default devmode and the help file are found.
#pragma once

#include <memory>
#include <string>

#include "win/spooler.h"
#include "win/types.h"

namespace Kvpf {

// The spooler's DRIVER_INFO block of one level, owned; none when the spooler
// gave nothing.
class CDriverInfo {
public:
    CDriverInfo() = default;
    CDriverInfo(const CDriverInfo&) = delete;
    CDriverInfo& operator=(const CDriverInfo&) = delete;
    virtual ~CDriverInfo();

    // Drops the held block and asks GetPrinterDriverW for the block of the
    // level, again with the reported size when it did not fit. A failed
    // query leaves no block.
    void Load(HANDLE hPrinter, DWORD level);
    // The spooler's error of the last Load; ERROR_SUCCESS when it gave a block.
    DWORD GetError() const { return error_; }

protected:
    const BYTE* Buffer() const { return buffer_.get(); }

private:
    std::unique_ptr<BYTE[]> buffer_;
    DWORD error_ = ERROR_SUCCESS;
};

class CDriverInfo1 : public CDriverInfo {
public:
    explicit CDriverInfo1(HANDLE hPrinter) { Load(hPrinter, 1); }
    ~CDriverInfo1() override = default;
    // The block as DRIVER_INFO_1W, or null.
    virtual const DRIVER_INFO_1W* GetInfo() const;
};

class CDriverInfo3 : public CDriverInfo {
public:
    explicit CDriverInfo3(HANDLE hPrinter) { Load(hPrinter, 3); }
    ~CDriverInfo3() override = default;
    // The block as DRIVER_INFO_3W, or null.
    virtual const DRIVER_INFO_3W* GetInfo() const;
};

// pName of the printer's DRIVER_INFO_1W; empty when the spooler gives nothing.
std::u16string GetDriverName(HANDLE hPrinter);

// True when the name has a '.' and the text from its last '.' to the end
// equals the extension (with its dot), letters A-Z compared as a-z.
bool HasExtension(std::u16string_view fileName, std::u16string_view extension);

// The first dependent file of the printer's driver with the extension, in list
// order; empty when there is none.
std::u16string FindDependentFile(HANDLE hPrinter, std::u16string_view extension);

// Calls fn(entry) for every entry of a zero-separated list that ends with an
// empty string (pDependentFiles); a null list has no entries.
template <typename Fn>
void ForEachMultiSzEntry(const WCHAR* list, Fn&& fn)
{
    if (list == nullptr) return;
    while (*list != 0) {
        std::u16string_view entry(list);
        fn(entry);
        list += entry.size() + 1;
    }
}

}  // namespace Kvpf
