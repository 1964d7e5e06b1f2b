// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders:
// the displays' and the special pages': "*Action:" dialogs open, and the
// reset commands empty the special-pages list.
#include "display/dialogactions.h"
#include "sppages/spdisplayinfo.h"

namespace {

[[maybe_unused]] const bool g_sppagesHooksAtLoad =
    (Kvpf::InstallDisplayHooks(), Kvpf::InstallSpecialPagesHooks(), true);

}  // namespace
