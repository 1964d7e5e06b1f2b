// The document-property file of an application's document properties: a
// temporary file "kv*.tmp" in the user's temporary folder, recorded in a
// per-user index (HKEY_CURRENT_USER, the driver's user registry path and
// "\TempFile") with the top-level window that owns it, and deleted once that
// window is gone and the file has not been written for about five days.
//
// Index value: named by the file's full path, REG_BINARY, 16 bytes: the
// owner window and its module instance handle, both 64-bit little-endian.
//
// CleanUp deletes only files named "kv*.tmp" directly in the user's
// temporary folder, whatever the index names; other entries only lose their
// index value when their file is gone.
//
// Error style: Booleans and empty paths; every failure is silent.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "win/types.h"

namespace Kvpf {

class CDocPropFile {
public:
    struct Owner {
        std::uint64_t window = 0;
        std::uint64_t instance = 0;
    };

    explicit CDocPropFile(HANDLE printer);
    virtual ~CDocPropFile() = default;

    // The path of a new document-property file owned by the window's
    // top-level ancestor; empty on failure.
    virtual std::u16string& CreateTempFileName(std::u16string& path, HWND window);
    // Deletes stale files and their index values.
    virtual void CleanUp();

    const std::u16string& IndexKeyPath() const { return keyPath_; }

private:
    bool AddEntry(const std::u16string& path, HWND window);
    bool RemoveEntry(const std::u16string& path);
    bool EnumEntries(std::map<std::u16string, Owner>& entries);

    std::u16string keyPath_;
};

// Whether the path names a file "kv*.tmp" directly in the user's temporary
// folder (letters compared without regard to case).
bool IsOwnDocPropFile(const std::u16string& path);

}  // namespace Kvpf
