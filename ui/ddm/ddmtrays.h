// The paper in the trays (six items per tray for up to 20 trays: size, feed
// direction, paper type, width, length, colour; trays 1 to 7 have features)
// and the tray module of the printer (item 4357): the position of the
// "TrayComposition" option, or for the older models (CDdmAdpt_TrayModuleSelect_Kisyu)
// 1 for "4Tray" and 2 for "4TrayHC".
//
// Size codes: a "*DdmMap:" number of "OutputPaperSize"; 262-266 and 287-301
// the custom forms 1 to 20; 273 no known paper; 275 a custom size; 0 none.
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include "ddm/ddmadapter.h"

namespace Kvpf {

KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_PaperInDevice, 0);
class CDdmAdpt_TrayModuleSelect : public CDdmPositionAdapter {
public:
    explicit CDdmAdpt_TrayModuleSelect(IDeviceModelMgr* manager) : CDdmPositionAdapter(manager, 4357, "TrayComposition") {}
};
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_TrayModuleSelect_Kisyu, 0);

}  // namespace Kvpf
