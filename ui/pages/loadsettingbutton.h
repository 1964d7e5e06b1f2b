// The Paper/Output tab's button that opens the dialog for loading saved
// settings ("BTN_T003_LoadSetting"): a push button shown dimmed while the
// printer has no saved favorites, through a constraint handler that answers
// "dimmed" (8) for its feature then; it moves with the tab's no-finisher
// layout.
//
// Error style: Booleans and action codes; nothing is reported.
#pragma once

#include "controls/button.h"
#include "controls/dlgclasses/ownedparts.h"
#include "csthandler_override.h"

namespace Kvpf {

class CCstHandler_OpenLoadSetting : public CCstHandler_Override {
public:
    CCstHandler_OpenLoadSetting(ICstHandler* wrapped, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    // The wrapped handler's code; 8 when the printer of the data manager
    // has no favorite. The favorites are read at every call.
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
};

class CButton_OpenLoadSetting : public CButton, public COwnedCstHandler {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Kvpf
