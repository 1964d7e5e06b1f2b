/*
 * Runs the row table and hook installers in a fixed order, once per process.
 */
#include "creators/install.h"

#include <mutex>

#include "ddm/hooks.h"
#include "display/hooks.h"
#include "favorites/hooks.h"
#include "pages/hooks.h"
#include "sppages/hooks.h"

namespace Kvpf {

void InstallUiHooks()
{
    static std::once_flag installed;
    // If an installer throws, the flag stays unset and the next call runs the whole list again.
    std::call_once(installed, [] {
        InstallControlRowTables();
        InstallDisplayRowTables();
        InstallDisplayHooks();
        InstallPagesHooks();
        InstallSpecialPagesHooks();
        InstallFavoritesHooks();
        InstallDdmHooks();
    });
}

}  // namespace Kvpf
