// The binding of the device-communication library: the outside library named
// by the description's "*DriverADCDLL:" in the driver folder, through which
// the device's configuration is read. Its exports are found by name; the
// loader's own three functions are taken from the "KERNEL32" module, as the
// library must be loaded with its own folder searched for its dependencies
// (LOAD_WITH_ALTERED_SEARCH_PATH).
//
// The library is loaded by AdcOpenDevice and stays loaded until
// AdcCloseDevice of the handle it gave: a device handle never outlives the
// code that made it. Every other forwarder uses the library of its handle; a
// handle this binding did not open is refused with code 1.
//
// Error style: the library's codes (0 success, 8 a warning every caller
// treats as success, anything else failure); 1 when the binding itself
// fails (no path, no library, a missing export, an unknown handle).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "win/littleendian.h"
#include "win/types.h"

namespace Kvpf {

using AdcHandle = void*;

inline constexpr std::int32_t kAdcSuccess = 0;
inline constexpr std::int32_t kAdcWarning = 8;
inline constexpr std::int32_t kAdcFailure = 1;

// 0 and 8 both count as success.
inline bool AdcSucceeded(std::int32_t code) { return code == kAdcSuccess || code == kAdcWarning; }

// The tray record the library fills: 560 bytes, read at fixed offsets.
struct TrayInfoRecord {
    static constexpr std::size_t kSize = 560;
    static constexpr std::size_t kWidthOffset = 8;
    static constexpr std::size_t kLengthOffset = 12;
    static constexpr std::size_t kMediaOffset = 424;
    static constexpr std::size_t kMediaField = 64;
    static constexpr std::size_t kColorOffset = 488;
    static constexpr std::size_t kColorField = 72;

    BYTE bytes[kSize] = {};

    std::int32_t Width() const { return ReadInt(kWidthOffset); }
    std::int32_t Length() const { return ReadInt(kLengthOffset); }
    // The names end at their first NUL or at the end of their field.
    std::string MediaName() const { return ReadText(kMediaOffset, kMediaField); }
    std::string ColorName() const { return ReadText(kColorOffset, kColorField); }

private:
    std::int32_t ReadInt(std::size_t offset) const { return static_cast<std::int32_t>(win::LoadLe32(bytes, offset)); }
    std::string ReadText(std::size_t offset, std::size_t field) const
    {
        const char* text = reinterpret_cast<const char*>(bytes + offset);
        return std::string(text, strnlen(text, field));
    }
};
static_assert(sizeof(TrayInfoRecord) == 560);
static_assert(TrayInfoRecord::kMediaOffset + TrayInfoRecord::kMediaField == TrayInfoRecord::kColorOffset);
static_assert(TrayInfoRecord::kColorOffset + TrayInfoRecord::kColorField == TrayInfoRecord::kSize);

// The lengths of the string answers: the caller's buffers (no length is
// passed to the library).
inline constexpr std::size_t kAdcAddressBuffer = 256;
inline constexpr std::size_t kAdcCommunityBuffer = 32;

// Names the library for the process. The first path is kept (any length);
// later calls succeed only with the same path (compared case-sensitively).
// A null or empty path fails.
bool AdcSetLibraryPath(const char* path);
// The loader's functions from the "KERNEL32" module, once; a missing one
// leaves none bound, for the next call to retry.
bool AdcBindKernelFunctions();

AdcHandle AdcOpenDevice(const char* addResoDll, const char* deviceDll, std::int32_t reserved);
std::int32_t AdcCloseDevice(AdcHandle device);
std::int32_t AdcSelectDevice(AdcHandle device, HWND owner, const char* portName, const char* driverName,
                             const char* sysObjectId);
// A 16-bit value ("_VADAVO_LangId", "_VADAVO_Mode").
std::int32_t AdcSetAttribute(AdcHandle device, const char* name, const std::uint16_t* value);
// A string ("_VADAVO_EWSTryAddress", "_VADAVO_CommunityName").
std::int32_t AdcSetAttribute(AdcHandle device, const char* name, const char* value);
std::int32_t AdcGetValueBoolean(AdcHandle device, const char* name, std::uint16_t index, std::uint16_t* flag);
std::int32_t AdcGetValueInteger(AdcHandle device, const char* name, std::uint16_t index, std::int32_t* value);
// Reads into a buffer of `size` bytes (kAdcAddressBuffer or
// kAdcCommunityBuffer) and terminates it after the call, whatever the
// library wrote; `text` gets the answer up to its first NUL.
std::int32_t AdcGetValueString(AdcHandle device, const char* name, std::uint16_t index, std::size_t size,
                               std::string& text);
std::int32_t AdcGetNumberOfInputTrayInfo(AdcHandle device, std::int16_t* count);
std::int32_t AdcGetInputTrayInfo(AdcHandle device, std::uint16_t index, TrayInfoRecord* record);

// The name a description may give: a plain file name, without a path
// separator, a drive or "..".
bool IsPlainLibraryName(const std::string& name);

}  // namespace Kvpf
