/*
 * Reads a module's start-up values from the registry and applies them to the levelled log.
 * InitializeStartupSettings drives the sequence: the module's path comes first and is the one step
 * whose failure stops it, then each value is read through its own opening of the key. The log is
 * changed only after the whole read has succeeded.
 */
#include "support/startupsettings.h"

#include "support/levellog.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/scoped.h"

namespace Kvps {

namespace {

constexpr DWORD kMaxModulePath = 260;
constexpr int kMaxKeyPath = 260;
constexpr UINT kSettingsKeyStringId = 1;

}  // namespace

std::u16string StartupSettingsKeyPath(HMODULE module)
{
    WCHAR buffer[kMaxKeyPath + 1] = {};
    const int length = LoadStringW(module, kSettingsKeyStringId, buffer, kMaxKeyPath + 1);
    if (length <= 0) return kStartupSettingsKey;
    return std::u16string(buffer, static_cast<std::size_t>(length));
}

DWORD ReadStartupDword(HMODULE module, const char16_t* valueName)
{
    const std::u16string path = StartupSettingsKeyPath(module);
    win::ScopedKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS) return 0;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value larger than four bytes makes the call itself fail; the type and size tests turn away
    // other types and shorter data that would fit.
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0;
    return value;
}

bool ReadStartupSettings(HMODULE module, StartupSettings& settings)
{
    WCHAR path[kMaxModulePath] = {};
    const DWORD length = GetModuleFileNameW(module, path, kMaxModulePath);
    // A path that does not fit is cut and the buffer size returned, so 260 means truncated and 259
    // characters is the longest path accepted.
    if (length == 0 || length >= kMaxModulePath) return false;
    const std::u16string full(path, length);
    const std::size_t slash = full.find_last_of(u"\\/:");
    settings.moduleFileName = slash == std::u16string::npos ? full : full.substr(slash + 1);
    const DWORD level = ReadStartupDword(module, u"DebugLevel");
    settings.debugLevel = level >= kLogInfo && level <= kLogAssert ? static_cast<std::int32_t>(level) : 0;
    settings.maxHeapSize = ReadStartupDword(module, u"MaxHeapSize");
    return true;
}

bool InitializeStartupSettings(HMODULE module, StartupSettings* settings)
{
    // Read into a local, so the log is set up even when the caller passes no structure.
    StartupSettings read;
    if (!ReadStartupSettings(module, read)) return false;
    SetDebugLogThreshold(read.debugLevel);
    SetDebugLogFileName(read.moduleFileName);
    if (settings != nullptr) *settings = read;
    return true;
}

}  // namespace Kvps
