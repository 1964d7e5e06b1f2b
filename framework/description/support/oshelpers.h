// What the plug-ins learn about their surroundings: from which sheet and
// window the user interface was opened, the Windows version, a file's version
// information, the browser's protected mode, and which device-capability
// queries the UI plug-in answers. Every routine answers false or 0 when a
// system call fails.
#pragma once

#include <cstdint>
#include <string>

#include "spooler/spoolerblock.h"
#include "win/types.h"

namespace Kvpf {

// Sheet kinds handed in by the UI host.
enum SheetKind : std::int32_t {
    kSheetPrinterProperties = 0,
    kSheetUserDefaultDocument = 1,  // document properties with DM_USER_DEFAULT
    kSheetDocument = 2,
    kSheetNoParameters = 3,
};

// Results of GetInvocationContext.
enum InvocationContext : std::int32_t {
    kInvokedPrinterProperties = 0,
    kInvokedPrintingDefaults = 1,    // the printer's "Printing Defaults" dialog
    kInvokedPrintingPreferences = 2, // the user's printing preferences
    kInvokedApplication = 3,
    kInvokedWithoutParameters = 4,
    kInvokedSheetKind4 = 5,
    kInvokedUnknown = 9,
};

// Details of the title test of GetInvocationContext.
enum InvocationDetail : std::int32_t {
    kDetailNone = 0,
    kDetailNoMarker = 1,
    kDetailBuiltInMarker = 2,
    kDetailSystemMarker = 3,
};

std::int32_t GetInvocationContext(HWND window, const std::u16string& printerName, std::int32_t kind,
                                  std::int32_t* detail);
bool IsShellOwnedWindow(HWND window);
// The system's title text of the printing-defaults dialog (at most 260
// characters), read from the printer-settings library of Windows.
bool GetSystemDefaultsTitle(std::u16string& title);

bool IsWindowsVersionOrGreater(DWORD major, DWORD minor);
bool IsWindowsVistaOrLater();
// 0 unknown/old, 1 = 5.0, 2 = 5.1, 3 = 5.2, 4 = 6.x, 5 = 10 and later.
std::int32_t GetWindowsVersionClass();
// Forgets the version answers kept for the process (they are otherwise
// computed once); for a machine whose version setting changed.
void ResetWindowsVersionCache();

// A file's version information block (GetFileVersionInfoW), read by the
// size protocol; when it cannot be read the block's error is the system's
// (ERROR_FILE_NOT_FOUND for a file the loader cannot load).
SpoolerBlock ReadFileVersionBlock(const WCHAR* path);

bool IsProtectedModeProcess();
bool IsHandledDeviceCapability(WORD capability, bool postScriptCore);

// Trace points: the text is formatted and discarded; nothing is written.
void DebugTraceFormat(const char16_t* format, ...);

}  // namespace Kvpf
