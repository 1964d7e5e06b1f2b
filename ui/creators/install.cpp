#include "creators/install.h"

#include "ddm/glbhandler.h"
#include "display/dialogactions.h"
#include "favorites/favoritecmd.h"
#include "pages/opencheck.h"
#include "sppages/spdisplayinfo.h"

namespace Kvpf {

void InstallUiCreators()
{
    static const bool installed = [] {
        InstallControlRowTables();
        InstallDisplayRowTables();
        InstallDisplayHooks();
        InstallPagesHooks();
        InstallSpecialPagesHooks();
        InstallFavoritesHooks();
        InstallDdmHooks();
        return true;
    }();
    (void)installed;
}

namespace {

// Built at load, before the first call can arrive.
[[maybe_unused]] const bool g_creatorsAtLoad = (InstallUiCreators(), true);

}  // namespace
}  // namespace Kvpf
