/*
 * Points the hook table's page-check and job-type entries at the functions that do that work.
 */
#include "pages/hooks.h"

#include "base/uihooks.h"
#include "pages/jobtypecheck.h"
#include "pages/opencheck.h"

namespace Kvpf {

void InstallPagesHooks()
{
    UiHooks& hooks = UiHooksToFill();
    hooks.checkPagesOnOpen = &CheckPageSettingsOnOpen;
    hooks.completeJobType = &ValidateJobTypeSettings;
}

}  // namespace Kvpf
