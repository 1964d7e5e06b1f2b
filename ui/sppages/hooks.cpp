/*
 * Registers the special-pages list's reset function in the hook table.
 */
#include "sppages/hooks.h"

#include "base/uihooks.h"
#include "sppages/spdisplayinfo.h"

namespace Kvpf {

void InstallSpecialPagesHooks()
{
    UiHooksToFill().resetSpecialPages = &ResetSpecialPagesList;
}

}  // namespace Kvpf
