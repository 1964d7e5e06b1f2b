// Closing kernel handles. Every kernel handle kind of the platform (files,
// threads, events, mutexes, semaphores, processes) is closed through the one
// CloseHandle; a directory search is no kernel object and is refused with
// ERROR_INVALID_HANDLE (FindClose ends it), as on the real system.
#pragma once

#include "win/types.h"

extern "C" {
PLATFORM_API BOOL WINAPI CloseHandle(HANDLE hObject);
}
