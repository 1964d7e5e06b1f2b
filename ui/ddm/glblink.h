// The binding to the security-marking product's driver-interface library,
// installed apart from the driver and found through HKEY_LOCAL_MACHINE
// "SOFTWARE\Brenmark\Glimsure Basic": "DRVIFInstallPath" names the library,
// and the values of its "PRINTERS" sub-key register the drivers the product
// serves.
//
// The library is loaded only from the path the key names and only when that
// file opens for reading, once for each product handle (GlbProduct), and
// freed once when the handle is released; every entry point is looked up by
// name on each call, and a missing one makes that call answer its failure
// value. The loader functions are taken from KERNEL32 once per process; they
// and the last module loaded change under one lock.
//
// Error style: the entry points' own answers (null, 0 or -1 on failure);
// nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

// One driver setting as the product sees it (12 bytes, little-endian).
struct GlbDriverSetting {
    std::int32_t size = 12;
    std::int32_t value = 0;
    std::uint16_t itemId = 0;  // the product's (public) item ID
    std::uint16_t unused = 0;
};
static_assert(sizeof(GlbDriverSetting) == 12);

// The message shown when the product's dialog or conflict check fails, from
// the description's string library.
struct GlbFailureMessage {
    std::u16string caption;
    std::u16string text;
};

// An open product handle with the library load it holds.
struct GlbProduct {
    HMODULE module = nullptr;
    void* handle = nullptr;
    explicit operator bool() const { return handle != nullptr; }
};

inline constexpr char kGlbProductKey[] = "SOFTWARE\\Brenmark\\Glimsure Basic";

// CreateFileA for reading (shared reading, existing file), closed at once; a
// null path is false.
bool IsFileReadable(const char* path);
// The name occurs in the data enclosed in double quotes: every occurrence is
// looked at, so a longer quoted name that begins with the name does not hide
// a later exact one.
bool IsQuotedNameInValue(const std::string& name, const std::string& data);
// "DRVIFInstallPath" of the product's key (at most 255 bytes); false without.
bool ReadGlbLibraryPath(std::string& path);
// The key opens, its library path reads and the file opens for reading.
bool IsGlbProductInstalled();
// A value of the "PRINTERS" sub-key whose name holds "TYPE_" and has a
// decimal digit as its sixth character lists the driver name in quotes.
bool IsGlbPrinterRegistered(const std::string& driverName);
// Takes "LoadLibraryExA", "FreeLibrary" and "GetProcAddress" from KERNEL32
// once per process; false (and all cleared) when one is missing.
bool BindKernel32Loader();

// The entry points. A missing KVGLB_CreateHandle or a null handle frees the
// library and gives an empty product.
GlbProduct GlbLibCreateHandle(const std::string& printer, const std::string& driver, const std::string& pdl,
                              std::int32_t model);
// Calls KVGLB_ReleaseHandle when present, then frees the library once.
std::int32_t GlbLibReleaseHandle(GlbProduct& product);
std::int32_t GlbLibGetNumOfIDs(const GlbProduct& product);
std::int32_t GlbLibGetIDList(const GlbProduct& product, GlbDriverSetting* records);
std::int32_t GlbLibSetDriverSettings(const GlbProduct& product, GlbDriverSetting* records);
std::int32_t GlbLibSetGlbSettings(const GlbProduct& product, BYTE* settings, std::int32_t size, BYTE* second,
                                  std::int32_t secondSize);
std::int32_t GlbLibGetSizeOfSettings(const GlbProduct& product);
// -1 after the failure message (shown with an owner window only) when the
// entry point is missing or answers -1.
std::int32_t GlbLibDisplayUI(const GlbProduct& product, HWND owner, BYTE* buffer, std::int32_t size,
                             std::int32_t* enabled, const GlbFailureMessage& failure);
std::int32_t GlbLibCheckConflict(const GlbProduct& product, GlbDriverSetting* records, BYTE* settings,
                                 std::int32_t size, HWND owner, const GlbFailureMessage& failure);
std::int32_t GlbLibGetNumOfOutputs(const GlbProduct& product);

}  // namespace Kvpf
