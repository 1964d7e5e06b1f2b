// The special-pages summary list: a three-column report list (page, kind,
// settings) with one row per element of the special-pages model of key 0,
// in list order. Row selection and element marks follow each other; a
// double click opens the Add dialog of the selected kind for editing, and
// the list's tool tip spells out the row under the cursor.
#pragma once

#include <cstdint>
#include <string>

#include "controls/button.h"
#include "controls/listview.h"

namespace Kvpf {

class CSP_ListViewDisplayInfo;
class CSPElement;

// Opens a special-pages dialog by layout name with a settings backup (put
// back on Cancel): 1 OK, 2 Cancel, 0 when the dialog cannot be made.
INT_PTR RunSPDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND pageWindow, const std::string& dialogName);

// The dialog that edits the marked elements of the given selection kind;
// empty for none or a mixed selection.
std::string SPEditDialogName(std::int32_t selectionKind);

// The special-pages model of the printing preferences (key 0).
CSP_ListViewDisplayInfo& SPModel();

class CListView_SP_Summary : public CListView, public CCtrlSubclassTarget {
public:
    CListView_SP_Summary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CListView_SP_Summary() override;

    int Refresh() override;
    LRESULT OnClick(CMsgInfo& msg) override;
    LRESULT OnDblClk(CMsgInfo& msg) override;
    LRESULT OnKeyDown(CMsgInfo& msg) override;
    LRESULT WindowProc(CMsgInfo& msg) override { return OnSubclassMessage(msg); }

    virtual LRESULT OnSubclassMessage(CMsgInfo& msg);
    virtual void SubclassWindow();
    // E_FAIL when the window was never subclassed.
    virtual LRESULT CallPreviousWindowProc(CMsgInfo& msg);

    void InsertColumns();
    // The settings column sized to its texts within the list's width.
    void FitSettingsColumn();
    // Header 54432, the page, kind and settings texts of the row's element.
    std::u16string GetRowToolTipText(int row);
    LRESULT OnRowToolTip(CMsgInfo& msg);

private:
    void RebuildRows();
    void RewriteRows();
    void UpdateTabPaperRows();
    void SetRow(int row, const CSPElement& element, bool insert);
    void SetRowSelected(int row, bool selected);
    bool IsRowSelected(int row);
    int RowCount();
    LRESULT OpenEditDialog(const std::string& dialogName);

    DWORD previousState_ = 0;
    WNDPROC previousProc_ = nullptr;
    std::u16string toolTipText_;
    bool keyboardSelection_ = false;
};

}  // namespace Kvpf
