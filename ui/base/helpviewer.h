// Shows HTML help on a worker thread with a COM apartment of its own, so
// that the viewer is not tied to the caller's apartment; the caller waits at
// most 10 seconds.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

// The help path is a help file, optionally followed by "::" and a topic.
// The viewer's window, or null when it did not answer in time. The request
// is shared by the caller and the worker and lives until both are done
// with it, so a late viewer never writes into a finished caller.
HWND ShowHtmlHelpOnThread(HWND caller, const std::u16string& helpPath, UINT command, DWORD_PTR data);

}  // namespace Kvpf
