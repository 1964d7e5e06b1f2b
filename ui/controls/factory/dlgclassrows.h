// The rows of the dialog-specific creators: which control ids of the
// layout get a class of their own, and what each class receives beyond the
// common arguments (owner, data manager, dialog window, node name). The
// steps are tried in order and the first row whose id equals the node name
// (whole text, case-sensitive) decides.
//
// The row types and their walk live here, in the control factory
// (ctrcreator.cpp); the rows themselves name classes of the folders above,
// so they are written in creators/controlrows.cpp and handed down with
// InstallControlRows when the plug-in's hooks are installed. Every row
// there has a maker; a row without one would yield null and leave the node
// to the generic class of its layout type code. Until the rows are
// installed both lists are empty and every node gets its generic class.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "win/types.h"

namespace Kvpf {

class CCtrlBase;
class CMenuEntry;
class CSystemUIInfo;
class IDataMgr;

struct SpecificMakeArgs {
    CSystemUIInfo* owner;
    IDataMgr* dataMgr;
    HWND window;
    const std::string& name;
    const std::string& pageName;
    void* context;
};

struct SpecificRow;
using SpecificMaker = CCtrlBase* (*)(const SpecificMakeArgs& args, const SpecificRow& row);

struct SpecificRow {
    std::string_view id;
    SpecificMaker make = nullptr;
    // The text kind, fraction digits, scale or direction the class takes.
    int number = 0;
    // A fixed page name, in place of the asking page's.
    std::string_view page = {};
    // The anchor node of a menu-opening button, or an orientation text.
    std::string_view text = {};
};

struct SpecificStep {
    std::span<const SpecificRow> rows;
    // The step makes nothing without a creation context.
    bool needsContext = false;
};

// The steps in the order they are tried.
std::span<const SpecificStep> DialogSpecificSteps();

// The named entries of popup menus: a menu ("MN_...", type code 24) or a
// menu item ("MI_...", type code 25) whose layout name selects its class.
struct NamedMenuRow {
    std::string_view name;
    int typeCode;
    CMenuEntry* (*make)(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND window, const std::string& name,
                        WORD commandId) = nullptr;
};

std::span<const NamedMenuRow> NamedMenuRows();

// Installs both lists (creators/controlrows.cpp); installing again changes
// nothing.
void InstallControlRows(std::span<const SpecificStep> steps, std::span<const NamedMenuRow> menus);

}  // namespace Kvpf
