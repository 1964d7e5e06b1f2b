// The load-settings button: see loadsettingbutton.h.
#include "pages/loadsettingbutton.h"

#include <memory>

#include "favoriteregistry.h"
#include "idatamgr.h"
#include "pages/pagesettings.h"

namespace Kvpf {

// The wrapped handler is asked first, and its code stands when there is no printer handle to read
// favorites with. A count of zero replaces that code whatever it was.
std::int32_t CCstHandler_OpenLoadSetting::GetFeatureConstraint(const std::string& feature)
{
    const std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    const HANDLE printer = dataMgr_ != nullptr ? dataMgr_->GetPrinterHandle() : nullptr;
    if (printer == nullptr) return code;
    return CFavoriteRegInfo(printer).GetFavoriteCount() == 0 ? kCstActionDimOut : code;
}

bool CButton_OpenLoadSetting::Initialize(CToolTip* toolTip)
{
    // A repeated call stops here, so the handler is not built and installed a second time.
    if (dspInfo_ != nullptr) return true;
    ICstHandler* wrapped = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
    ApplyNoFinisherOffset(*this, dataMgr_, false);
    return InitializeWithOwnedHandler(*this, dataMgr_, std::make_unique<CCstHandler_OpenLoadSetting>(wrapped, dataMgr_),
                                      toolTip);
}

}  // namespace Kvpf
