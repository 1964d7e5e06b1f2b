// The page settings' checks as a document sheet opens: a secure print job
// whose passcode is too short, margins entries that reach across their
// paper, and a poster the zoomed page does not fit. The sheet reaches them
// through the hook table (base/uihooks.h).
#pragma once

#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// In this order: a secure print job whose passcode is shorter than the
// printer asks becomes a normal print, unless the pre-configuration forces
// it; outside PostScript, a margins entry whose margins reach across its
// paper (left and right together at least its width, or top and bottom at
// least its height) goes back to its default margins, the other-size entry
// held against every paper no entry names; a poster the zoomed page does
// not fit is reported once, from the settings the sheet opens with.
void CheckPageSettingsOnOpen(IDataMgr* dataMgr, HWND window);

}  // namespace Kvpf
