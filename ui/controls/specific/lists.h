// The list boxes, list views, tree and slider of particular tabs and
// dialogs, each bound to one feature.
#pragma once

#include <string>

#include "controls/listbox.h"
#include "controls/listview.h"
#include "controls/slider.h"
#include "controls/specific/specificclass.h"
#include "controls/treeview.h"

namespace Kvpf {

class CFavoriteDataCache;
class CForm;

KVPF_SPECIFIC_CONTROL(CListBox_HFPrintedItems, CListBox);
KVPF_SPECIFIC_CONTROL(CSliderCtrl_AppZoomValue, CSliderCtrl);

// The favorites of the favorites editing dialog, from its data cache.
class CListBox_FavoriteList : public CListBox {
public:
    CListBox_FavoriteList(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          int textKind, CFavoriteDataCache* cache)
        : CListBox(owner, dataMgr, dialog, name, textKind), cache_(cache)
    {
    }
    CFavoriteDataCache* GetDataCache() const { return cache_; }

private:
    CFavoriteDataCache* cache_;
};

// The tree of the favorites editing dialog: its data cache and the text it
// keeps.
class CTreeView_Favorite : public CTreeView {
public:
    CTreeView_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind,
                       CFavoriteDataCache* cache)
        : CTreeView(owner, dataMgr, dialog, name, textKind), cache_(cache)
    {
    }
    CFavoriteDataCache* GetDataCache() const { return cache_; }
    std::u16string& KeptText() { return keptText_; }

private:
    CFavoriteDataCache* cache_;
    std::u16string keptText_;
};

}  // namespace Kvpf
