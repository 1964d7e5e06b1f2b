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
KVPF_SPECIFIC_CONTROL(CSliderCtrl_AppZoomValue, CSliderCtrl);

}  // namespace Kvpf
