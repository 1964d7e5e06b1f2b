// The security marking's entry of the hook table (base/uihooks.h): a
// document sheet's page asks it on apply whether the settings may be
// applied.
#pragma once

namespace Kvpf {

// Fills markingRefusesApply (ddm/glbhandler.h). Installing again writes the
// same entry.
void InstallDdmHooks();

}  // namespace Kvpf
