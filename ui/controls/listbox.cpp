/*
 * Fills a list box from the options of its display info and draws the rows itself when the list is
 * owner-drawn. OnUpdate rebuilds the rows and then ShowValue sets the selection; a user's choice
 * goes the other way, from OnSelChange to the display info, followed by a posted update message.
 * Hidden options get no row, so row positions and option indexes can differ and have to be
 * converted between the two. Drawing borrows the device context of the draw message and gives it
 * back with its old colors and background mode.
 */
#include "controls/listbox.h"

#include <algorithm>

#include "controls/dspinfo.h"
#include "cstmessage.h"
#include "win/commctrl.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// The system's warning icon (IDI_WARNING).
const LPCWSTR kListBoxWarningIcon = MAKEINTRESOURCEW(32515);
constexpr DWORD kListBoxOptionWarned = 4;

// A dimmed list draws its rows in grey text, its choice on the dialog's face
// rather than in the highlight, as a dimmed combo box does.
int ItemBackground(const DRAWITEMSTRUCT& item)
{
    // Rows that are not selected keep the window color even in a dimmed list; only the selected
    // row changes its background.
    if ((item.itemState & ODS_SELECTED) == 0) return COLOR_WINDOW;
    return (item.itemState & ODS_DISABLED) != 0 ? COLOR_BTNFACE : COLOR_HIGHLIGHT;
}

int ItemText(const DRAWITEMSTRUCT& item)
{
    if ((item.itemState & ODS_DISABLED) != 0) return COLOR_GRAYTEXT;
    return (item.itemState & ODS_SELECTED) != 0 ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
}

}  // namespace

CListBox::CListBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind)
    : CCtrlBase(owner, dataMgr, dialog, name, textKind)
{
}

// Used both for filling the list and for drawing, so the stored string and the painted text come
// from the same source.
std::u16string CListBox::LineText(DWORD option)
{
    std::u16string text;
    ExtractCtrlText(text, dspInfo_->GetOptionDisplayName(option));
    return text;
}

void CListBox::OnUpdate(int bits, bool valueChanged)
{
    // This comes before the null tests below, so they see the pointers as InitCtrl left them.
    if (bits & kDisplayBinding) InitCtrl(bits, valueChanged);
    if ((bits & (kDisplayBinding | kDisplayOptionStates)) && dspInfo_ != nullptr && ctrlWindow_ != nullptr) {
        // Without the reset, a second update would append the rows again.
        SendMessageW(ctrlWindow_, LB_RESETCONTENT, 0, 0);
        for (DWORD i = 0; i < dspInfo_->GetOptionCount(); ++i) {
            // With options 0 to 3 and option 1 hidden, rows 0, 1 and 2 show options 0, 2 and 3.
            if (dspInfo_->GetOptionState(i) == kCtrlStateHidden) continue;
            const std::u16string text = LineText(i);
            SendMessageW(ctrlWindow_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        if (GetWindowLongPtrW(ctrlWindow_, GWL_STYLE) & LBS_OWNERDRAWFIXED) SetItemHeight();
    }
    // Rebuilding the list drops its selection, so the value has to be shown after the rows are in
    // place.
    if (bits != 0 || valueChanged) ShowValue();
}

void CListBox::ShowValue()
{
    if (dspInfo_ != nullptr && ctrlWindow_ != nullptr)
        SendMessageW(ctrlWindow_, LB_SETCURSEL, dspInfo_->CountEnabledOptions(dspInfo_->GetCurrentIndex()), 0);
    Update();
}

LRESULT CListBox::OnCommand(CMsgInfo& msg)
{
    return HIWORD(msg.wParam) == LBN_SELCHANGE ? OnSelChange(msg) : 0;
}

LRESULT CListBox::OnSelChange(CMsgInfo& msg)
{
    if (dspInfo_ != nullptr && dataMgr_ != nullptr) {
        const LRESULT position = SendMessageW(ctrlWindow_, LB_GETCURSEL, 0, 0);
        // Without a selection the list answers LB_ERR, which is -1; nothing is selected then, but
        // the update message is still posted.
        if (position >= 0) {
            auto messages = CreateCtrlMessageCreator(dataMgr_, dialog_);
            dspInfo_->SelectOption(messages.get(), static_cast<DWORD>(position));
        }
    }
    msg.PostUpdateMessage();
    return 0;
}

LRESULT CListBox::OnDrawItem(CMsgInfo& msg)
{
    if (msg.lParam == 0 || dspInfo_ == nullptr) return 0;
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(msg.lParam);
    // An empty list reports item -1. A change of focus alone is not drawn either.
    if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || static_cast<int>(item.itemID) < 0) return 0;
    COLORREF oldText = 0;
    COLORREF oldBack = 0;
    SetItemTextColor(item, oldText, oldBack);
    // The background goes first, since icon and text are painted over it.
    FillItemBackground(item);
    const DWORD option = dspInfo_->GetEnabledOption(item.itemID);
    // A row without a matching option keeps its plain background, and the old colors are still
    // restored below.
    if (option < dspInfo_->GetOptionCount()) {
        DrawItemIcon(item, option);
        DrawItemText(item, option);
    }
    SetTextColor(item.hDC, oldText);
    SetBkColor(item.hDC, oldBack);
    return TRUE;
}

void CListBox::SetItemTextColor(const DRAWITEMSTRUCT& item, COLORREF& oldText, COLORREF& oldBack)
{
    oldText = SetTextColor(item.hDC, GetSysColor(ItemText(item)));
    oldBack = SetBkColor(item.hDC, GetSysColor(ItemBackground(item)));
}

void CListBox::FillItemBackground(const DRAWITEMSTRUCT& item)
{
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(ItemBackground(item)));
}

void CListBox::DrawItemIcon(const DRAWITEMSTRUCT& item, DWORD option)
{
    if (dspInfo_->GetOptionState(option) != kListBoxOptionWarned) return;
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    // Loaded at the first warned row and kept for later ones. A shared icon belongs to the system
    // and must not be destroyed here. After a failed load the row goes without an icon, and the
    // next draw tries again.
    if (warningIcon_ == nullptr)
        warningIcon_ = static_cast<HICON>(LoadImageW(nullptr, kListBoxWarningIcon, IMAGE_ICON, width, height, LR_SHARED));
    if (warningIcon_ == nullptr) return;
    DrawIconEx(item.hDC, item.rcItem.left + 1, item.rcItem.top, warningIcon_, width, height, 0, nullptr, DI_NORMAL);
}

void CListBox::DrawItemText(const DRAWITEMSTRUCT& item, DWORD option)
{
    const std::u16string text = LineText(option);
    RECT box = item.rcItem;
    // The indent applies with or without an icon, so the texts line up. With a 16-pixel icon drawn
    // from left + 1, the text starts at left + 17, just past it.
    box.left += GetSystemMetrics(SM_CXSMICON) + 1;
    // Transparent mode keeps the text from painting its own box over the filled row.
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    SetBkMode(item.hDC, oldMode);
}

void CListBox::SetItemHeight()
{
    HDC dc = GetDC(ctrlWindow_);
    if (dc == nullptr) return;
    // A fresh device context does not carry the control's font, so it is selected before
    // measuring. A null answer means the system font, which the context already has.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(ctrlWindow_, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    // At 96 dots per inch, a text height of 20 gives 17 by the formula, and with a 16-pixel icon
    // the row becomes 20 high. At 192, a text height of 40 gives 37 * 2 = 74, which then wins.
    const bool measured = GetTextMetricsW(dc, &metrics) != FALSE;
    // The description's height is the text's less 3 pixels, which would cut
    // both the line and the row's 16-pixel icon: a row is at least as high
    // as each of them.
    const int height = measured ? std::max({MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96),
                                            static_cast<int>(metrics.tmHeight), GetSystemMetrics(SM_CYSMICON)})
                                : 0;
    // The control's font must be out of the context before the context is released.
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(ctrlWindow_, dc);
    if (!measured) return;
    SendMessageW(ctrlWindow_, LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    // In a list with fixed owner-drawn rows, index 0 sets the height of all rows.
    SendMessageW(ctrlWindow_, LB_SETITEMHEIGHT, 0, height);
}

}  // namespace Kvpf
