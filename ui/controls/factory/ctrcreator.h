// The control factory: the control object for one child entry of a tab or
// dialog, by the entry's layout kind and name.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CCtrlBase;
class CSystemUIInfo;
class IDataMgr;

class CCtrCreator {
public:
    CCtrCreator(CSystemUIInfo* owner, IDataMgr* dataMgr) : owner_(owner), dataMgr_(dataMgr) {}
    virtual ~CCtrCreator() = default;

    // A new control owned by the caller, or null when the entry makes none.
    // No kind makes a control yet.
    virtual CCtrlBase* CreateControl(const std::string& name, HWND window, const std::string& displayName,
                                     void* creationContext);

private:
    CSystemUIInfo* owner_;
    IDataMgr* dataMgr_;
};

}  // namespace Kvpf
