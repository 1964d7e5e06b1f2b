// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders:
// those of the displays, pages, special pages and favorites: the chosen
// favorite follows the settings a page applies.
#include "display/dialogactions.h"
#include "favorites/favoritecmd.h"
#include "pages/opencheck.h"
#include "sppages/spdisplayinfo.h"

namespace {

[[maybe_unused]] const bool g_favoritesHooksAtLoad =
    (Kvpf::InstallDisplayHooks(), Kvpf::InstallPagesHooks(), Kvpf::InstallSpecialPagesHooks(),
     Kvpf::InstallFavoritesHooks(), true);

}  // namespace
