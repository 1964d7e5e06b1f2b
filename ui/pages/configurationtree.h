// The Device Options tab's tree: how the printer is set up (its installable
// options and device settings), shown as it is. Nothing is changed in it:
// its tip says so and names where the options are changed.
#pragma once

#include <string>

#include "controls/treeview.h"

namespace Kvpf {

// The tip of the tree, a text of the description's string library.
inline constexpr DWORD kIdsConfigurationTreeTip = 20104;

class CTreeView_Configuration : public CTreeView {
public:
    using CTreeView::CTreeView;

    // As the tree view, and the tree takes its tip whether or not it names
    // a feature.
    bool Initialize(CToolTip* toolTip) override;
    // The tip text: the tree only shows the printer's configuration, and
    // where it is changed.
    LRESULT OnToolTipText(CMsgInfo& msg) override;

private:
    std::u16string tip_;
};

}  // namespace Kvpf
