// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders:
// the displays' own: a control's "*Action:" dialog opens as in the plug-in.
#include "display/dialogactions.h"

namespace {

[[maybe_unused]] const bool g_displayHooksAtLoad = (Kvpf::InstallDisplayHooks(), true);

}  // namespace
