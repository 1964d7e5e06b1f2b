// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders. The
// document events have no hooks of their own: these are the installers of
// the folders docevent links, each bringing those of the folders below it
// (pages and security marking, both with the displays').
#include "ddm/glbhandler.h"
#include "pages/opencheck.h"

namespace {

[[maybe_unused]] const bool g_doceventHooksAtLoad = (Kvpf::InstallPagesHooks(), Kvpf::InstallDdmHooks(), true);

}  // namespace
