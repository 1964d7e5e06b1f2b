// The special-pages controls by layout name: the summary list, its buttons
// and pictures on the tab ("T010") and in the dialog ("D045"), and the
// separator-locations box. Null for any other name.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CCtrlBase;
class CSystemUIInfo;
class IDataMgr;

CCtrlBase* CreateSpecialPagesControl(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, HWND window,
                                     const std::string& pageName);

}  // namespace Kvpf
