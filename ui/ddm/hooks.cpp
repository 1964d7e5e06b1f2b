/*
 * Puts the security marking's apply check into the shared hook table.
 */
#include "ddm/hooks.h"

#include "base/uihooks.h"
#include "ddm/glbhandler.h"

namespace Kvpf {

void InstallDdmHooks()
{
    UiHooksToFill().markingRefusesApply = &MarkingRefusesApply;
}

}  // namespace Kvpf
