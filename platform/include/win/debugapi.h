// Debug output: OutputDebugStringW hands a line to a debugger. Here the
// machine keeps every string in order (machine::DebugStrings in
// machine/machine.h) instead of showing it anywhere; a null string is
// ignored.
#pragma once

#include "win/types.h"

extern "C" {
PLATFORM_API void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
}
