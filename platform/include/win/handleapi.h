// Closing kernel handles. Every handle kind of the platform (files, directory
// searches, threads, events) is closed through the one CloseHandle.
#pragma once

#include "win/types.h"

extern "C" {
PLATFORM_API BOOL WINAPI CloseHandle(HANDLE hObject);
}
