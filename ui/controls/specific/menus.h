// The named entries of popup menus ("MI_..." and "MN_..."): the entries of
// the paper, special-pages and watermark menus, each a generic menu entry
// (action, option items or nested menu) for one feature.
#pragma once

#include "controls/menu.h"
#include "controls/specific/specificclass.h"

namespace Kvpf {

KVPF_SPECIFIC_CONTROL(CMenuAction_MixedSizeSettings, CMenuAction);
KVPF_SPECIFIC_CONTROL(CMenuAction_SPNoChange, CMenuAction);
KVPF_SPECIFIC_CONTROL(CMenuAction_SPTray8Inserter, CMenuAction);
KVPF_SPECIFIC_CONTROL(CMenuAction_SeparatorsCovers, CMenuAction);
KVPF_SPECIFIC_CONTROL(CMenuAction_TransparencySeparators, CMenuAction);
KVPF_SPECIFIC_CONTROL(CMenuItems_InputBin, CMenuItems);
KVPF_SPECIFIC_CONTROL(CMenuItems_PaperSize, CMenuItems);
KVPF_SPECIFIC_CONTROL(CMenu_SPSelectPaper, CMenu);

// The paper items of a special page (cover, back cover, insert, exception):
// the entry first binds the display info of the special page's paper, then
// makes its items.
class CMenuItems_SPPaper : public CMenuItems {
public:
    using CMenuItems::CMenuItems;
    void Build() override
    {
        BindSPPaperDspInfo();
        CreateOwnItems();
    }
    // Binds the display info of the special page's paper setting; the
    // special-pages paper handling replaces it (the entry's own binding
    // stays otherwise).
    virtual void BindSPPaperDspInfo() {}
};

}  // namespace Kvpf
