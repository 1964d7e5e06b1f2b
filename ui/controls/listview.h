// The base of the list-view controls of the pages: it refreshes when its
// page becomes active and takes clicks, double clicks and item changes
// (answering 1) for the lists built on it to give them meaning.
#pragma once

#include "controls/ctrlbase.h"

namespace Kvpf {

class CListView : public CCtrlBase {
public:
    using CCtrlBase::CCtrlBase;

    int EndUpdate() override { return Refresh(); }
    LRESULT OnClick(CMsgInfo&) override { return 1; }
    LRESULT OnDblClk(CMsgInfo&) override { return 1; }
    LRESULT OnItemChanged(CMsgInfo&) override { return 1; }
    // The binding and state bits only: a list has no option states of its
    // own to watch.
    int GetDisplayState() override;
};

}  // namespace Kvpf
