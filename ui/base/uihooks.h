// What the upper folders do at points a lower folder reaches first. A
// lower folder never includes an upper one: it calls through this table.
//
// Each folder that owns entries fills them in its <folder>/hooks.cpp. One
// installer, InstallUiHooks (creators/install.h), runs each of them exactly
// once (later calls change nothing): the plug-in's entry calls it as its
// library is attached (DllMain), and the host program and the test programs
// that link the folders before they use them (such a program and the
// plug-in it loads each hold a table of their own). A test program that
// holds only some folders installs the entries of those it holds, each
// once.
//
// A null entry means the folder that owns it is not part of the program:
// the call is not made. Where the hook's answer is the caller's result
// (runActionDialog) or guards a refusal (markingRefusesApply), the caller
// does not take the missing hook for an answer: it says which hook is
// missing (ReportMissingHook) and takes its failure path, refusing what
// the hook would have had to allow.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CSystemUIInfo;
class IDataMgr;

struct UiHooks {
    // Opens the dialog an "*Action:" names from a control, with the command
    // its name calls for; 0 when no dialog can be made (display). Missing:
    // the control answers -1, as a dialog that cannot be run does.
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
    // Missing: the page refuses the apply.
    bool (*markingRefusesApply)(IDataMgr* dataMgr, HWND page) = nullptr;
    // Empties the special-pages list and stores it (sppages).
    void (*resetSpecialPages)(IDataMgr* dataMgr) = nullptr;
    // Lets the chosen favorite follow the settings just applied (favorites).
    void (*currentFavoriteFollows)(IDataMgr* dataMgr) = nullptr;
};

const UiHooks& CurrentUiHooks();
// Only for the folders' installers (<folder>/hooks.cpp).
UiHooks& UiHooksToFill();

// Says that a caller found the hook it needs missing: one line
// "<caller>: the <hook> hook is not installed" in the debug output and the
// levelled log, as an error.
void ReportMissingHook(const char* caller, const char* hook) noexcept;

}  // namespace Kvpf
