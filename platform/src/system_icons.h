// The system's own icons (system_icons.cpp) for the image loader.
#pragma once

#include "win/types.h"

namespace platform::images {

// True for a null module and one of the IDI_ ids.
bool IsSystemIconName(HINSTANCE module, LPCWSTR name);
// The icon drawn at `size` (0: 32); a shared one is the same 32-pixel
// handle for every load.
HANDLE LoadSystemIcon(LPCWSTR name, int size, bool shared);

}  // namespace platform::images
