// The process-wide settings a plug-in reads when its module is attached to a
// process: the levelled log's threshold ("DebugLevel") and file name part
// (the module's own file name), and the size limit of the rendering
// plug-in's private heap ("MaxHeapSize").
//
// The values live under HKEY_LOCAL_MACHINE, in the key whose path is the
// module's string resource 1; a module without that string uses the
// system's own key kStartupSettingsKey. Every failure reads as 0, so a
// machine without the key runs with the log off and a growable heap.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

namespace Kvps {

inline constexpr const char16_t* kStartupSettingsKey = u"SOFTWARE\\Kvps\\Print Driver Settings";

struct StartupSettings {
    // The module's file name with its extension (no folder).
    std::u16string moduleFileName;
    // "DebugLevel" when it is 1 to 5, else 0 (log off).
    std::int32_t debugLevel = 0;
    // "MaxHeapSize"; 0 makes the heap growable.
    DWORD maxHeapSize = 0;
};

// The key that holds the settings: string resource 1 of the module, else
// kStartupSettingsKey.
std::u16string StartupSettingsKeyPath(HMODULE module);

// A REG_DWORD value of that key; 0 when the key or the value is missing or
// the value is of another type.
DWORD ReadStartupDword(HMODULE module, const char16_t* valueName);

// Reads every setting; false when the module's own path cannot be had.
bool ReadStartupSettings(HMODULE module, StartupSettings& settings);

// What a plug-in's process attach calls: reads the settings and sets the
// levelled log's threshold and file name part from them. False (nothing
// set) when the module's own path cannot be had; the caller then refuses
// the attach. The settings read are returned for the caller's own use.
bool InitializeStartupSettings(HMODULE module, StartupSettings* settings = nullptr);

}  // namespace Kvps
