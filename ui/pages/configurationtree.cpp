// The Device Options tab's tree: see configurationtree.h.
#include "pages/configurationtree.h"

#include "controls/msginfo.h"
#include "controls/tooltip.h"
#include "idatamgr.h"
#include "win/commctrl.h"

namespace Kvpf {

bool CTreeView_Configuration::Initialize(CToolTip* toolTip)
{
    // The base class gets no tooltip, so the tree is registered once, by the line below.
    const bool shown = CTreeView::Initialize(nullptr);
    if (shown && toolTip != nullptr && IsToolTipEnabled()) toolTip->AddTool(ctrlWindow_);
    return shown;
}

LRESULT CTreeView_Configuration::OnToolTipText(CMsgInfo& msg)
{
    if (msg.lParam == 0) return 0;
    auto* record = reinterpret_cast<NMTTDISPINFOW*>(msg.lParam);
    // Loaded at the first request and kept in the member: the record points into this text after
    // the method has returned.
    if (tip_.empty() && (dataMgr_ == nullptr || !dataMgr_->LoadDescriptionString(kIdsConfigurationTreeTip, tip_)))
        tip_.clear();
    // The record's own buffer, made empty, is the fallback, and an empty text shows no tip.
    record->szText[0] = u'\0';
    record->lpszText = tip_.empty() ? record->szText : tip_.data();
    return 0;
}

}  // namespace Kvpf
