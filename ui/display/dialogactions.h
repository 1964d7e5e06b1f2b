// Opening the dialog a control's "*Action:" names: the display made for the
// dialog's layout name, run by the command its name calls for (the job-type
// dialogs put the job type back on cancel, the paper dialogs the paper). The
// controls reach these through the hook table (base/uihooks.h).
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CSystemUIInfo;
class IDataMgr;

// The dialog a control opens; 0 when no dialog can be made.
INT_PTR RunActionDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& dialogName,
                        HWND parent, HWND control);
// The dialog or sheet a button opens; a sheet opens at the page the
// feature's three-value "*Action:" names.
void RunButtonDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& dialogName,
                     const std::string& feature, HWND parent, HWND control);

}  // namespace Kvpf
