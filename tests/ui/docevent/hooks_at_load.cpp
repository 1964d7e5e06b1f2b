// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders:
// those of the displays, pages and security marking.
#include "ddm/glbhandler.h"
#include "display/dialogactions.h"
#include "pages/opencheck.h"

namespace {

[[maybe_unused]] const bool g_doceventHooksAtLoad =
    (Kvpf::InstallDisplayHooks(), Kvpf::InstallPagesHooks(), Kvpf::InstallDdmHooks(), true);

}  // namespace
