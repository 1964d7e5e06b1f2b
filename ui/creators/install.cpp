#include "creators/install.h"

#include "display/dialogactions.h"
#include "sppages/spdisplayinfo.h"

namespace Kvpf {

void InstallUiCreators()
{
    static const bool installed = [] {
        InstallDisplayHooks();
        InstallSpecialPagesHooks();
        return true;
    }();
    (void)installed;
}

namespace {

// Built at load, before the first call can arrive.
[[maybe_unused]] const bool g_creatorsAtLoad = (InstallUiCreators(), true);

}  // namespace
}  // namespace Kvpf
