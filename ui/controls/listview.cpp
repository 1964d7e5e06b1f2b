/*
 * Reloads the display info before asking for its state, reporting each change as its own bit.
 */
#include "controls/listview.h"

#include "controls/dspinfo.h"

namespace Kvpf {

int CListView::GetDisplayState()
{
    int bits = 0;
    if (ReloadDspInfo()) bits |= kDisplayBinding;
    if (dspInfo_ != nullptr && dspInfo_->UpdateState()) bits |= kDisplayState;
    return bits;
}

}  // namespace Kvpf
