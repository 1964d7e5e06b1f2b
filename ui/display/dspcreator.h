// The display for a layout name: the class of its own that a known tab,
// dialog or page name selects, otherwise the generic display of the kind the
// layout gives the name, otherwise none. The new display belongs to the
// caller. The rows that name the classes of their own are installed from
// above (creators/install.h, InstallUiHooks); without them every name gets
// its generic display.
#pragma once

#include <new>
#include <span>
#include <string>

#include "win/types.h"

namespace Kvpf {

class CDspBase;
class CDspDlg;
class CDspPropPage;
class CDspTab;
class CSystemUIInfo;
class IDataMgr;

class CDspCreator {
public:
    virtual ~CDspCreator() = default;

    // A tab: a CDspTab, or one of the tree tabs (initialised already).
    CDspBase* CreateTab(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& name);
    CDspDlg* CreateDlg(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& name);
};

CDspPropPage* CreatePropPageByName(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange,
                                   const std::string& name);

// What every display is made with.
struct DisplayArgs {
    CSystemUIInfo* owner;
    IDataMgr* dataMgr;
    const std::string& name;
    BYTE canChange;
};

template <typename Display>
Display* Make(const DisplayArgs& args)
{
    return new (std::nothrow) Display(args.owner, args.dataMgr, args.name, args.canChange);
}

// A layout name and the maker of its class.
template <typename Base>
struct DisplayRow {
    const char* name;
    Base* (*make)(const DisplayArgs&);
};

// The rows in the order they are tried: tree tabs before tabs.
struct DisplayRowTables {
    std::span<const DisplayRow<CDspBase>> treeTabs;
    std::span<const DisplayRow<CDspTab>> tabs;
    std::span<const DisplayRow<CDspDlg>> dialogs;
    std::span<const DisplayRow<CDspPropPage>> pages;
};

// Installs the rows (creators/displayrows.cpp); installing again changes
// nothing.
void InstallDisplayRows(const DisplayRowTables& tables);

}  // namespace Kvpf
