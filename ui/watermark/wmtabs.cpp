/*
 * Passes the data manager through two watermark helpers before the base tab handles activation.
 */
#include "watermark/wmclasses.h"
#include "watermark/wmcontrols.h"

namespace Kvpf {

LRESULT CTabLayoutWatermark::OnSetActive(CMsgInfo& msg)
{
    CheckCurrentWatermark(dataMgr_, msg.window);
    ResetWatermarkPreviewSettings(dataMgr_);
    return CDspTab::OnSetActive(msg);
}

}  // namespace Kvpf
