/*
 * Turns a layout name into a new display. The installed rows are searched first by exact name, and
 * the maker of the matching row builds the display; when that yields nothing, the layout type of
 * the name picks a generic class. The rows sit in one table shared by the creating functions, so
 * they must be installed before a creation that should use them.
 */
#include "display/dspcreator.h"

#include "display/dspdlg.h"
#include "display/dsptab.h"
#include "idatamgr.h"
#include "layout/layoutkinds.h"

namespace Kvpf {
namespace {

// Empty until the creators install their rows.
constinit DisplayRowTables g_rows;

template <typename Base>
Base* MakeByName(std::span<const DisplayRow<Base>> rows, const DisplayArgs& args)
{
    // The first row with the name decides. If its maker returns null, the caller goes on to the
    // generic class.
    for (const DisplayRow<Base>& row : rows)
        if (args.name == row.name) return row.make(args);
    return nullptr;
}

}  // namespace

void InstallDisplayRows(const DisplayRowTables& tables)
{
    // This copies spans, not rows: the arrays behind them must outlive later creations.
    g_rows = tables;
}

CDspBase* CDspCreator::CreateTab(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& name)
{
    const DisplayArgs args{owner, dataMgr, name, canChange};
    if (CDspBase* tree = MakeByName(g_rows.treeTabs, args)) return tree;
    if (CDspTab* tab = MakeByName(g_rows.tabs, args)) return tab;
    if (dataMgr->GetLayoutTypeID(name) == kLayoutTab) return Make<CDspTab>(args);
    return nullptr;
}

CDspDlg* CDspCreator::CreateDlg(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& name)
{
    const DisplayArgs args{owner, dataMgr, name, canChange};
    if (CDspDlg* dialog = MakeByName(g_rows.dialogs, args)) return dialog;
    const int type = dataMgr->GetLayoutTypeID(name);
    if (type == kLayoutPropSheet) {
        CDspPropSheet* sheet = Make<CDspPropSheet>(args);
        // Open passes on the pages already in the sheet's list, so they are made here.
        if (sheet != nullptr) sheet->CreatePages();
        return sheet;
    }
    if (type == kLayoutDialog) return Make<CDspDlg>(args);
    return nullptr;
}

CDspPropPage* CreatePropPageByName(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange,
                                   const std::string& name)
{
    const DisplayArgs args{owner, dataMgr, name, canChange};
    const int type = dataMgr->GetLayoutTypeID(name);
    if (CDspPropPage* page = MakeByName(g_rows.pages, args)) return page;
    return type == kLayoutPropPage ? Make<CDspPropPage>(args) : nullptr;
}

}  // namespace Kvpf
