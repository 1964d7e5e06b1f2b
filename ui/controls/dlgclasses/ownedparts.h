// Parts a dialog-specific control owns beyond its generic base. Many of
// these controls make a constraint handler for their own feature when they
// initialise; the holder below starts empty, so a control whose
// initialisation failed or never ran releases nothing but its base parts,
// and one that made a handler releases it exactly once, before its base.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "controls/tooltip.h"
#include "controls/dspinfo.h"
#include "icsthandler.h"
#include "idatamgr.h"

namespace Kvpf {

class COwnedCstHandler {
public:
    ICstHandler* GetOwnedCstHandler() const { return cstHandler_.get(); }
    // Replaces (and releases) any handler held before.
    void SetOwnedCstHandler(std::unique_ptr<ICstHandler> handler) { cstHandler_ = std::move(handler); }

protected:
    std::unique_ptr<ICstHandler> cstHandler_;
};

// Gives the control the handler to own and the information of its layout
// feature over that handler (no feature when the layout names none).
template <class Control>
void InstallOwnedHandler(Control& control, IDataMgr* dataMgr, std::unique_ptr<ICstHandler> handler)
{
    std::string feature;
    if (dataMgr == nullptr || !dataMgr->GetLayoutFeature(control.GetName(), feature)) feature.clear();
    ICstHandler* raw = handler.get();
    control.SetOwnedCstHandler(std::move(handler));
    control.SetDspInfo(CDspInfo::CreateDspInfo(dataMgr, feature, raw));
}

// InstallOwnedHandler, then the control's tool tip; a control whose feature
// is not available is hidden and answers false.
template <class Control>
bool InitializeWithOwnedHandler(Control& control, IDataMgr* dataMgr, std::unique_ptr<ICstHandler> handler,
                                CToolTip* toolTip)
{
    InstallOwnedHandler(control, dataMgr, std::move(handler));
    control.AddTips(toolTip);
    if (!control.IsFeatureAvailable()) {
        control.SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return true;
}

}  // namespace Kvpf
