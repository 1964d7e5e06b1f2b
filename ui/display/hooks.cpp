/*
 * Writes the addresses of the two dialog runners into the shared hook table.
 */
#include "display/hooks.h"

#include "base/uihooks.h"
#include "display/dialogactions.h"

namespace Kvpf {

void InstallDisplayHooks()
{
    UiHooks& hooks = UiHooksToFill();
    hooks.runActionDialog = &RunActionDialog;
    hooks.runButtonDialog = &RunButtonDialog;
}

}  // namespace Kvpf
