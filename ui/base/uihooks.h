// What the upper folders do at points a lower folder reaches first. A
// lower folder never includes an upper one: it calls through this table,
// which the folders that own the behaviour fill once while the plug-in
// loads (each with its Install...Hooks, which first runs those of the
// folders it links; the creators run the top ones). A null entry
// means the folder that owns it is not part of the program: the call is
// then not made.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CSystemUIInfo;
class IDataMgr;

struct UiHooks {
    // Opens the dialog an "*Action:" names from a control, with the command
    // its name calls for; 0 when no dialog can be made (display).
    INT_PTR (*runActionDialog)(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& dialog,
                               HWND parent, HWND control) = nullptr;
    // Opens the dialog or sheet a button's "*Action:" names (display).
    void (*runButtonDialog)(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& dialog,
                            const std::string& feature, HWND parent, HWND control) = nullptr;
    // The page settings' checks when a sheet opens (pages).
    void (*checkPagesOnOpen)(IDataMgr* dataMgr, HWND window) = nullptr;
    // Completes the job type's settings on a reload; false when it changed
    // something (pages).
    bool (*completeJobType)(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND page) = nullptr;
    // True when the security marking refuses the page's apply (ddm).
    bool (*markingRefusesApply)(IDataMgr* dataMgr, HWND page) = nullptr;
    // Empties the special-pages list and stores it (sppages).
    void (*resetSpecialPages)(IDataMgr* dataMgr) = nullptr;
    // Lets the chosen favorite follow the settings just applied (favorites).
    void (*currentFavoriteFollows)(IDataMgr* dataMgr) = nullptr;
};

const UiHooks& CurrentUiHooks();
// Only for the installers, while the plug-in loads.
UiHooks& UiHooksToFill();

}  // namespace Kvpf
