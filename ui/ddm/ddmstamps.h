// The stamp and font-size items: the stamp scale (1856, ten times "wmScale"),
// the default font size (385, "FontSetupNotAppFontSize" in tenths of a
// point, written "%.1f"), the header line height (359, "HFFontSize"), and
// the stamp colour (301) and name list (298), which answer as items 1855 and
// 297 do.
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include "ddm/ddmadapter.h"

namespace Kvpf {

KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_StampScale, 1);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_DefaultFontSize, 1);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_HeaderLFHeight, 1);
KVPF_DDM_INTEGER_ADAPTER(CDdmAdpt_StampColor, 1);
KVPF_DDM_STRING_ADAPTER(CDdmAdpt_StampNameList, 64);

}  // namespace Kvpf
