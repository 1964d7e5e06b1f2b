// The folding (448 kind, 450 inside/outside) and offset-stacking (331, 474)
// items are two-item tables with rules of their own for a set
// (ddmadapters.h); here are the margin edge (325, a view of the binding
// code item 267), the page composition (321: normal, poster, booklet) and
// the page arrangement (264: pages per sheet and their order).
//
// Error style: S_OK or E_FAIL (ddmadapter.h).
#pragma once

#include "ddm/ddmadapter.h"

namespace Kvpf {

KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_MarginEdge, 0);
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_PageComposeType, 0);
// Listed for every language but PostScript, and for PostScript on
// "OSType" "WindowsVista". 0 switches the arrangement off; 1 to 6 choose the
// order of the pages.
KVPF_DDM_LISTED_ADAPTER(CDdmAdpt_NupType, 0);

}  // namespace Kvpf
