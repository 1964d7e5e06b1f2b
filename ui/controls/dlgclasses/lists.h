// The list boxes, list views and slider of particular tabs and
// dialogs, each bound to one feature.
#pragma once

#include <string>

#include "controls/listbox.h"
#include "controls/listview.h"
#include "controls/slider.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

class CForm;

// The header/footer items in three columns: the item, whether and how it
// is printed ("HF" + item + "ToPrint") and, when printed, where
// ("HF" + item + "Position"). A double-click moves the item's printing on
// to its next selectable choice, wrapping from the last to the first.
class CListBox_HFPrintedItems : public CListBox {
public:
    using CListBox::CListBox;
    int Refresh() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void DrawItemText(const DRAWITEMSTRUCT& item, DWORD option) override;
    virtual bool OnDoubleClick(CMsgInfo& msg);

    // The three column texts of an option of the list's feature.
    void ItemTexts(DWORD option, std::u16string& name, std::u16string& printing, std::u16string& position);
};
// The zoom slider: its scale marks (items 10533 to 10537) show, hide and
// dim with it; it dims while the output paper size sets the zoom, which
// every refresh looks at again, as that setting changes no value of its own.
class CSliderCtrl_AppZoomValue : public CSliderCtrl {
public:
    using CSliderCtrl::CSliderCtrl;
    void Update() override;
    void OnUpdate(int bits, bool valueChanged) override;
};

}  // namespace Kvpf
