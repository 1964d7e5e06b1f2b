// The named entries of popup menus ("MI_..." and "MN_..."): the entries of
// the paper, special-pages and watermark menus, each a generic menu entry
// (action, option items or nested menu) for one feature.
#pragma once

#include "controls/menu.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

// The popup menu of a special paper in the Add Covers, Add Inserts and Add
// Exceptions dialogs ("MN_CoverSelectPaper" and its kin), opened by the
// paper's select button and summary: a plain menu whose entries (paper
// options, tray papers, the tray-8 inserter, the no-change entry) carry the
// behaviour (sppages/spmenus.h).
class CMenu_SPSelectPaper : public CMenu {
public:
    using CMenu::CMenu;
};

}  // namespace Kvpf
