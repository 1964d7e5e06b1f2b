#include "creators/install.h"

#include "ddm/glbhandler.h"
#include "favorites/favoritecmd.h"

namespace Kvpf {

void InstallUiCreators()
{
    static const bool installed = [] {
        InstallControlRowTables();
        InstallDisplayRowTables();
        // The top folders that have hooks; each installs those of the
        // folders it links.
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
