// The stapling and punching items: the edge codes of stapling (326) and
// punching (344), mixed-size stapling (342) and punching (343), the number
// of punch holes (445) and coil punching with tab paper (1360). An edge code
// stands for a combination of "StapleInMenu", "1Staple" and "2Staple"; its
// two bytes are equal for the edge positions.
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include "ddm/ddmadapter.h"

namespace Kvpf {

KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_StapleEdge, 0);
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_PunchEdge, 0);
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_MixStaple, 0);
// Values other than 1 turn mixed-size punching off through "PunchHoleInMenu"
// "None" when the feature offers it; "EnableMixSizePrint" only ever holds
// "True" or "False".
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_MixPunch, 0);
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_PunchHoleSetting, 0);
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_UseTabCoatPaper, 1);

}  // namespace Kvpf
