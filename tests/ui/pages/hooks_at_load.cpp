// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders: the
// pages' installer brings those of the folders pages links (the displays'):
// "*Action:" dialogs open, and a sheet that opens or reloads runs the page
// settings' checks.
#include "pages/opencheck.h"

namespace {

[[maybe_unused]] const bool g_pagesHooksAtLoad = (Kvpf::InstallPagesHooks(), true);

}  // namespace
