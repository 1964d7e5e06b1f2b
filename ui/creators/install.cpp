#include "creators/install.h"

#include "ddm/glbhandler.h"
#include "favorites/favoritecmd.h"

namespace Kvpf {
namespace {

// Hands the row tables and the hooks to the folders below.
void InstallUiCreators()
{
    InstallControlRowTables();
    InstallDisplayRowTables();
    // The top folders that have hooks; each installs those of the folders it
    // links.
    InstallFavoritesHooks();
    InstallDdmHooks();
}

// Built once at load, before the first call can arrive.
[[maybe_unused]] const bool g_creatorsAtLoad = (InstallUiCreators(), true);

}  // namespace
}  // namespace Kvpf
