// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders: the
// special pages' installer brings those of the folders sppages links (the
// displays'): "*Action:" dialogs open, and the reset commands empty the
// special-pages list.
#include "sppages/spdisplayinfo.h"

namespace {

[[maybe_unused]] const bool g_sppagesHooksAtLoad = (Kvpf::InstallSpecialPagesHooks(), true);

}  // namespace
