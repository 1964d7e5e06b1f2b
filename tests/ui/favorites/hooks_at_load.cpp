// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders: the
// favorites' installer brings those of the folders favorites links (pages,
// special pages, displays): the chosen favorite follows the settings a page
// applies.
#include "favorites/favoritecmd.h"

namespace {

[[maybe_unused]] const bool g_favoritesHooksAtLoad = (Kvpf::InstallFavoritesHooks(), true);

}  // namespace
