// The control factory: the control object for one child entry of a tab or
// dialog, by the entry's layout kind and name.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CCtrlBase;
class CMenuEntry;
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
    // A built menu entry owned by the caller (the named creator first, then
    // the generic one), or null.
    virtual CMenuEntry* CreateMenu(HWND window, int layoutType, const std::string& name, WORD id);
    virtual CMenuEntry* CreateGenericMenuItem(HWND window, int layoutType, const std::string& name, WORD id);
    virtual CMenuEntry* CreateNamedMenuItem(HWND window, int layoutType, const std::string& name, WORD id);

private:
    // The menu-entry node's feature is hidden by a constraint now.
    bool IsMenuFeatureHidden(const std::string& name);

    CSystemUIInfo* owner_;
    IDataMgr* dataMgr_;
};

}  // namespace Kvpf
