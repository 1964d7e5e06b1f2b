// The program's tests run with the hooks the plug-in installs while it
// loads (base/uihooks.h), as far as this program holds their folders: the
// security marking's installer brings those of the folders ddm links (the
// displays'): a page's apply asks the marking product.
#include "ddm/glbhandler.h"

namespace {

[[maybe_unused]] const bool g_ddmHooksAtLoad = (Kvpf::InstallDdmHooks(), true);

}  // namespace
