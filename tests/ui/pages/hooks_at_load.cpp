// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders:
// the displays' and the pages': "*Action:" dialogs open, and a sheet that
// opens or reloads runs the page settings' checks.
#include "display/dialogactions.h"
#include "pages/opencheck.h"

namespace {

[[maybe_unused]] const bool g_pagesHooksAtLoad =
    (Kvpf::InstallDisplayHooks(), Kvpf::InstallPagesHooks(), true);

}  // namespace
