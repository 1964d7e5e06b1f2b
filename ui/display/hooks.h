// The displays' entries of the hook table (base/uihooks.h): the controls
// open the dialog an "*Action:" names through them.
#pragma once

namespace Kvpf {

// Fills runActionDialog and runButtonDialog (display/dialogactions.h).
// Installing again writes the same entries.
void InstallDisplayHooks();

}  // namespace Kvpf
