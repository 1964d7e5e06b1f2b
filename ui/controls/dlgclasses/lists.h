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

KVPF_SPECIFIC_CONTROL(CListBox_HFPrintedItems, CListBox);
// The zoom slider: its scale marks (items 10533 to 10537) show, hide and
// dim with it.
class CSliderCtrl_AppZoomValue : public CSliderCtrl {
public:
    using CSliderCtrl::CSliderCtrl;
    void Update() override;
};

}  // namespace Kvpf
