/*
 * Shows the special pages as a three-column list and keeps the row selection and the marks of the
 * shared element model in step. Clicks and navigation keys don't redraw directly: they record what
 * happened and post an update message, and Refresh then decides whether rows are rebuilt,
 * rewritten or just have their selection synchronized. A double click opens the edit dialog for
 * the kind of the marked elements, with the model told which operation is pending. Row order
 * equals element order throughout, so a row number serves as an element index. The list window is
 * subclassed to supply tooltips, and the destructor takes the subclass off and empties the model.
 */
#include "sppages/spsummarylist.h"

#include <memory>

#include "display/dspcreator.h"
#include "display/dspdlg.h"
#include "controls/dspinfo.h"
#include "display/uicommand.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "sppages/spdisplayinfo.h"
#include "win/commctrl.h"
#include "win/window.h"

namespace Kvpf {

namespace {

// String ids in column order: pages, kind, settings. The first also leads the row tooltip.
constexpr DWORD kColumnHeaders[] = {54432, 54433, 54434};
constexpr int kColumnWidth = 90;
constexpr DWORD kSummaryExStyles = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;

// Papers whose settings text is written again when the model renumbers its sequence.
bool IsTabPaper(const std::string& type)
{
    return type == "Tab1" || type == "Tab2" || type == "Tab1Exception" || type == "Tab2Exception";
}

// Keys that can move the selection in a list; OnKeyDown asks for an update only for these.
bool IsNavigationKey(WORD key)
{
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: return true;
    default: return false;
    }
}

}  // namespace

CSP_ListViewDisplayInfo& SPModel()
{
    return *CSP_ListViewDisplayInfo::GetInstance(0);
}

// Front and back cover share one dialog. Any other kind yields an empty name, which OnDblClk takes
// as nothing to open.
std::string SPEditDialogName(std::int32_t selectionKind)
{
    switch (selectionKind) {
    case kSPFrontCover:
    case kSPBackCover: return "DLG_D035_AddCovers";
    case kSPInsert: return "DLG_D036_AddInserts";
    case kSPException: return "DLG_D037_AddExceptions";
    default: return {};
    }
}

// Answers 0, which differs from IDOK, when the name is empty or no dialog can be created, so
// OpenEditDialog treats both like a cancel. Without an owner the dialog gets no right to change
// anything.
INT_PTR RunSPDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND pageWindow, const std::string& dialogName)
{
    if (dialogName.empty()) return 0;
    const BYTE canChange = owner != nullptr && owner->GetPermission() != 0 ? 1 : 0;
    CDspCreator creator;
    std::unique_ptr<CDspDlg> dialog(creator.CreateDlg(owner, dataMgr, canChange, dialogName));
    if (!dialog) return 0;
    dialog->SetParentWindow(pageWindow);
    return CUICmd_OpenDlg(dialog.get(), dataMgr).Execute();
}

CListView_SP_Summary::CListView_SP_Summary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name)
    : CListView(owner, dataMgr, dialog, name, kTextKindTitle)
{
    if (ctrlWindow_ != nullptr) {
        // The present style is read and extended, so the bits the window was created with survive.
        const LONG_PTR style = GetWindowLongPtrW(ctrlWindow_, GWL_STYLE);
        SetWindowLongPtrW(ctrlWindow_, GWL_STYLE, style | LVS_REPORT);
        SendMessageW(ctrlWindow_, LVM_SETEXTENDEDLISTVIEWSTYLE, kSummaryExStyles, kSummaryExStyles);
    }
    InsertColumns();
}

CListView_SP_Summary::~CListView_SP_Summary()
{
    // The window may already be gone by now, so it is touched only if it still exists. The old
    // procedure goes back before the pointer to this object is cleared.
    if (previousProc_ != nullptr && IsWindow(ctrlWindow_)) {
        SetWindowLongPtrW(ctrlWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
        SetWindowLongPtrW(ctrlWindow_, GWLP_USERDATA, 0);
    }
    // Loaded again from the setting when the page is shown again.
    SPModel().Reset();
}

void CListView_SP_Summary::InsertColumns()
{
    if (ctrlWindow_ == nullptr) return;
    for (int column = 0; column < 3; ++column) {
        std::u16string header;
        // A header that cannot be loaded stays empty, but the column is still inserted, so the
        // column numbers used elsewhere hold.
        if (dataMgr_ == nullptr || !dataMgr_->LoadDescriptionString(kColumnHeaders[column], header)) header.clear();
        LVCOLUMNW info{};
        info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        info.fmt = LVCFMT_LEFT;
        info.cx = kColumnWidth;
        info.pszText = header.data();
        info.iSubItem = column;
        SendMessageW(ctrlWindow_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    }
    // For the last column this width value makes the list view fill the remaining room.
    SendMessageW(ctrlWindow_, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
}

void CListView_SP_Summary::FitSettingsColumn()
{
    // As wide as its longest settings, but no wider than the room the other
    // columns leave: a longer text then ends in an ellipsis inside the list
    // rather than running on past its edge, cut mid-letter.
    SendMessageW(ctrlWindow_, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    RECT client{};
    GetClientRect(ctrlWindow_, &client);
    const LRESULT others = SendMessageW(ctrlWindow_, LVM_GETCOLUMNWIDTH, 0, 0) +
                           SendMessageW(ctrlWindow_, LVM_GETCOLUMNWIDTH, 1, 0);
    // In a list 300 wide with two columns of 90, the room is 120: a settings column of 200 shrinks
    // to 120, one of 100 stays. With no room left the automatic width is kept.
    const LRESULT room = client.right - client.left - others;
    if (room > 0 && SendMessageW(ctrlWindow_, LVM_GETCOLUMNWIDTH, 2, 0) > room)
        SendMessageW(ctrlWindow_, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(static_cast<int>(room), 0));
}

int CListView_SP_Summary::RowCount()
{
    return static_cast<int>(SendMessageW(ctrlWindow_, LVM_GETITEMCOUNT, 0, 0));
}

void CListView_SP_Summary::SetRowSelected(int row, bool selected)
{
    LVITEMW item{};
    // The mask limits the change to the selection bit; focus and other item states stay as they
    // are.
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(ctrlWindow_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool CListView_SP_Summary::IsRowSelected(int row)
{
    return (SendMessageW(ctrlWindow_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) !=
           0;
}

// The list view creates a row only through its first column, so in insert mode column 0 inserts
// the item and the other two are set as its subitem texts. The selection comes last, since the row
// must exist before it can take the element's mark.
void CListView_SP_Summary::SetRow(int row, const CSPElement& element, bool insert)
{
    std::u16string texts[3] = {element.GetPageText(dataMgr_), element.GetKindText(dataMgr_),
                               element.GetSettingsText(dataMgr_)};
    for (int column = 0; column < 3; ++column) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.iSubItem = column;
        item.pszText = texts[column].data();
        if (insert && column == 0)
            SendMessageW(ctrlWindow_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        else
            SendMessageW(ctrlWindow_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    SetRowSelected(row, element.GetMark() == kSPMarked);
}

void CListView_SP_Summary::RebuildRows()
{
    SendMessageW(ctrlWindow_, LVM_DELETEALLITEMS, 0, 0);
    const SPElementList& elements = SPModel().Elements();
    for (std::size_t i = 0; i < elements.size(); ++i) SetRow(static_cast<int>(i), *elements[i], true);
}

// Changes texts and selection in place without emptying the list. This fits a move, which changes
// the order but not the number of elements; if the counts differ, nothing is written.
void CListView_SP_Summary::RewriteRows()
{
    const SPElementList& elements = SPModel().Elements();
    if (static_cast<std::size_t>(RowCount()) != elements.size()) return;
    for (std::size_t i = 0; i < elements.size(); ++i) SetRow(static_cast<int>(i), *elements[i], false);
}

// Rewrites only the settings column, and only for tab papers. As in RewriteRows, a row count that
// differs from the model's leaves the list untouched, because rows and elements could not be
// matched.
void CListView_SP_Summary::UpdateTabPaperRows()
{
    const SPElementList& elements = SPModel().Elements();
    if (static_cast<std::size_t>(RowCount()) != elements.size()) return;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!IsTabPaper(elements[i]->GetPaperType())) continue;
        std::u16string text = elements[i]->GetSettingsText(dataMgr_);
        LVITEMW item{};
        item.iSubItem = 2;
        item.pszText = text.data();
        SendMessageW(ctrlWindow_, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
        SetRowSelected(static_cast<int>(i), elements[i]->GetMark() == kSPMarked);
    }
}

// The display state is read first, since it decides everything after it. The subclass is installed
// from here, and repeated calls do no harm because SubclassWindow acts once.
int CListView_SP_Summary::Refresh()
{
    const int bits = GetDisplayState();
    InitCtrl(bits, false);
    const DWORD state = GetCtrlState();
    SubclassWindow();
    CSP_ListViewDisplayInfo& model = SPModel();
    // A disabled list is emptied while the model keeps its elements. Recording the state lets the
    // next normal Refresh rebuild the rows even if the model has not changed since.
    if (state == kCtrlStateDisabled) {
        SendMessageW(ctrlWindow_, LVM_DELETEALLITEMS, 0, 0);
        SetCtrlState(kCtrlStateDisabled, nullptr);
        previousState_ = state;
        return bits;
    }
    if (model.IsChanged() || (previousState_ == kCtrlStateDisabled && state == kCtrlStateNormal)) {
        // Clearing the changed flag afterwards keeps the next Refresh from redoing this work and
        // lets it synchronize the selection instead.
        if (model.IsChanged() && model.GetLastOperation() == kSPOpMove)
            RewriteRows();
        else
            RebuildRows();
        model.SetChanged(false);
    } else {
        const SPElementList& elements = model.Elements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            // The direction depends on who moved last. After a navigation key the rows hold the
            // newer selection and the marks follow; otherwise the marks lead and the rows are set
            // from them.
            if (keyboardSelection_)
                elements[i]->SetMark(IsRowSelected(static_cast<int>(i)) ? kSPMarked : 0);
            else
                SetRowSelected(static_cast<int>(i), elements[i]->GetMark() == kSPMarked);
        }
        keyboardSelection_ = false;
        if (model.UpdateNumberInSequence(dataMgr_)) UpdateTabPaperRows();
    }
    if (model.HasElements()) FitSettingsColumn();
    Update();
    previousState_ = state;
    return bits;
}

// Takes the marks from the rows first, then lets the model pair the cover marks. The posted update
// carries any mark changed by the pairing back to the rows, as Refresh selects rows by mark.
LRESULT CListView_SP_Summary::OnClick(CMsgInfo& msg)
{
    CSP_ListViewDisplayInfo& model = SPModel();
    const SPElementList& elements = model.Elements();
    const int rows = RowCount();
    for (int row = 0; row < rows && static_cast<std::size_t>(row) < elements.size(); ++row)
        elements[static_cast<std::size_t>(row)]->SetMark(IsRowSelected(row) ? kSPMarked : 0);
    model.PairCoverMarks();
    msg.PostUpdateMessage();
    return 1;
}

LRESULT CListView_SP_Summary::OnKeyDown(CMsgInfo& msg)
{
    if (!SPModel().HasElements()) return 1;
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(msg.lParam);
    if (key != nullptr && IsNavigationKey(key->wVKey)) {
        // The list view sends this notification before it moves the selection, so reading the rows
        // here would give the old one. The flag defers that to the posted Refresh.
        keyboardSelection_ = true;
        msg.PostUpdateMessage();
    }
    return 1;
}

LRESULT CListView_SP_Summary::OnDblClk(CMsgInfo&)
{
    std::int32_t count = 0;
    const std::string dialog = SPEditDialogName(SPModel().GetSelectionKind(&count));
    if (dialog.empty()) return 1;
    return OpenEditDialog(dialog);
}

// The edit is pending only while the dialog runs and is cleared however it ends. OK makes it the
// last operation; anything else restores the remembered one, so a cancelled dialog leaves no trace
// in what Refresh consults.
LRESULT CListView_SP_Summary::OpenEditDialog(const std::string& dialogName)
{
    CSP_ListViewDisplayInfo& model = SPModel();
    const std::int32_t remembered = model.GetLastOperation();
    const std::int32_t edit = kSPOpEdit, none = kSPOpNone;
    model.SetPendingOperation(&edit);
    if (RunSPDialog(owner_, dataMgr_, dialog_, dialogName) == IDOK)
        model.SetLastOperation(&edit);
    else
        model.SetLastOperation(&remembered);
    model.SetPendingOperation(&none);
    return 1;
}

void CListView_SP_Summary::SubclassWindow()
{
    // A second installation would store CtrlSubclassProc as its own predecessor and calls would
    // loop, hence the early return.
    if (previousProc_ != nullptr || ctrlWindow_ == nullptr) return;
    // The target must be in place before the new procedure is, because messages can arrive as soon
    // as the procedure is swapped. The cast fixes the pointer to the base class type before it
    // becomes an integer.
    SetWindowLongPtrW(ctrlWindow_, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(static_cast<CCtrlSubclassTarget*>(this)));
    previousProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(ctrlWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CtrlSubclassProc)));
}

// Only the tooltip's request for text is answered here; other messages go on to the list's own
// procedure.
LRESULT CListView_SP_Summary::OnSubclassMessage(CMsgInfo& msg)
{
    if (msg.message == WM_NOTIFY && msg.lParam != 0 &&
        reinterpret_cast<const NMHDR*>(msg.lParam)->code == static_cast<UINT>(TTN_GETDISPINFOW))
        return OnRowToolTip(msg);
    return CallPreviousWindowProc(msg);
}

LRESULT CListView_SP_Summary::CallPreviousWindowProc(CMsgInfo& msg)
{
    if (previousProc_ == nullptr) return E_FAIL;
    return CallWindowProcW(previousProc_, ctrlWindow_, msg.message, msg.wParam, msg.lParam);
}

LRESULT CListView_SP_Summary::OnRowToolTip(CMsgInfo& msg)
{
    // The cursor in the list's client coordinates, where the rows are.
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    ScreenToClient(ctrlWindow_, &cursor);
    LVHITTESTINFO hit{};
    hit.pt = cursor;
    const auto row = static_cast<int>(SendMessageW(ctrlWindow_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // The hit test answers -1 when the cursor is over no row, and the tooltip text is then left as
    // it was.
    if (row < 0) return 1;
    // The tooltip reads the text after this call returns, so it is kept in a member rather than a
    // local string.
    toolTipText_ = GetRowToolTipText(row);
    reinterpret_cast<NMTTDISPINFOW*>(msg.lParam)->lpszText = toolTipText_.data();
    return 0;
}

// Gives the page header, page text, kind and settings in one line, such as "Pages 3-5;  Insert;
// A4" for a header "Pages". A row outside the model gives an empty text.
std::u16string CListView_SP_Summary::GetRowToolTipText(int row)
{
    const SPElementList& elements = SPModel().Elements();
    if (row < 0 || static_cast<std::size_t>(row) >= elements.size()) return {};
    const CSPElement& element = *elements[static_cast<std::size_t>(row)];
    std::u16string header;
    if (dataMgr_ == nullptr || !dataMgr_->LoadDescriptionString(kColumnHeaders[0], header)) header.clear();
    return header + u" " + element.GetPageText(dataMgr_) + u";  " + element.GetKindText(dataMgr_) + u";  " +
           element.GetSettingsText(dataMgr_);
}

}  // namespace Kvpf
