// The user-interface plug-in's module handle: stored by the entry point at
// process attach, read by everything that loads a resource of the plug-in,
// names its file or owns a window class of it.
#pragma once

#include "win/types.h"

namespace Kvpf {

// The module handle stored at process attach (null before).
HINSTANCE UIModuleHandle();
// Stores the handle; called once, at process attach.
void SetUIModuleHandle(HINSTANCE module);

}  // namespace Kvpf
