// The control factory: the control object for one child node of a tab,
// dialog or popup menu. The dialog-specific creators are asked first; a node
// none of them knows gets the generic class of its layout type code. Every
// object returned belongs to the caller; a node for which no class fits
// gives null and the caller skips it.
#pragma once

#include <string>

#include "layout/layoutkinds.h"
#include "win/types.h"

namespace Kvpf {

class CCtrlBase;
class CMenuEntry;
class CSystemUIInfo;
class IDataMgr;

class CCtrCreator {
public:
    CCtrCreator(CSystemUIInfo* owner, IDataMgr* dataMgr) : owner_(owner), dataMgr_(dataMgr) {}
    CCtrCreator(const CCtrCreator&) = delete;
    CCtrCreator& operator=(const CCtrCreator&) = delete;
    virtual ~CCtrCreator() = default;

    // The dialog-specific control, else the generic one; the creation
    // context goes to the dialog-specific creators only.
    virtual CCtrlBase* CreateControl(const std::string& name, HWND window, const std::string& pageName,
                                     void* creationContext);
    // A popup menu (code 24, command id 1) or one entry of a menu: the named
    // entry, else the generic one, built (its items created) before it is
    // returned.
    virtual CMenuEntry* CreateMenu(HWND window, int typeCode, const std::string& name, WORD commandId);
    virtual CMenuEntry* CreateGenericMenuItem(HWND window, int typeCode, const std::string& name, WORD commandId);
    virtual CMenuEntry* CreateNamedMenuItem(HWND window, int typeCode, const std::string& name, WORD commandId);
    // The class of the node's layout type code; null for codes without one.
    virtual CCtrlBase* CreateGenericControl(const std::string& name, HWND window, const std::string& pageName);

    // The control a dialog or tab builds for one of its own items; null when
    // none recognises the node.
    CCtrlBase* CreateDialogSpecificControl(const std::string& name, HWND window, const std::string& pageName,
                                           void* creationContext);
    // "*InputType:" "Text" an edit box, "Integer" a number edit box; null
    // for anything else.
    CCtrlBase* CreateEditBoxByInputType(const std::string& name, HWND window);

protected:
    CSystemUIInfo* owner_;
    IDataMgr* dataMgr_;
};

}  // namespace Kvpf
