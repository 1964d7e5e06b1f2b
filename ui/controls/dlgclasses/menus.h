// The named entries of popup menus ("MI_..." and "MN_..."): the entries of
// the paper, special-pages and watermark menus, each a generic menu entry
// (action, option items or nested menu) for one feature.
#pragma once

#include "controls/menu.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

KVPF_SPECIFIC_CONTROL(CMenu_SPSelectPaper, CMenu);

}  // namespace Kvpf
