/*
 * Shows a feature's options in a combo box and stores the one the user picks. The list holds only
 * options that are not hidden, so a row's position and an option's index are different numbers,
 * converted through the display info at each crossing. OnUpdate refills the list when needed,
 * selects the current row and renews the tip; OnSelChange goes the other way and stores the
 * choice. Owner-drawn rows go through OnDrawItem, whose steps are virtual, so that the iconic
 * variant can change the height, the offsets and the pictures.
 */
#include "controls/combobox.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "controls/tooltip.h"
#include "csthandler_outputbin.h"
#include "cstmessage.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "support/accesskeys.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/user.h"
#include "win/version.h"

namespace Kvpf {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kIconicItemHeight = 26;
constexpr int kIconicIconOffsetY = 6;
constexpr int kIconicPictureX = 16;
constexpr int kIconicPictureY = 1;
constexpr int kIconicTextX = 20 + 27;
constexpr DWORD kOptionInfoLow = 2;
constexpr DWORD kOptionInfoHigh = 3;
constexpr DWORD kOptionWarning = 4;

// The running Windows version is at least major.minor (read once).
bool ComboWindowsAtLeast(DWORD major, DWORD minor)
{
    static const std::pair<DWORD, DWORD> version = [] {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        // A failed query counts as version 0.0, so the tests made here take the path for older
        // systems.
        if (!GetVersionExW(&info)) return std::make_pair(DWORD{0}, DWORD{0});
        return std::make_pair(info.dwMajorVersion, info.dwMinorVersion);
    }();
    // Version 6.0 passes a test for 5.1 by its major number alone; 5.0 fails it by its minor one.
    return version.first > major || (version.first == major && version.second >= minor);
}

// A length in pixels at 96 dots per inch, at the screen's resolution.
int ComboScaled(int pixels, int index)
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, index) : kScreenDpi;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    // MulDiv rounds to the nearest pixel: 26 at 144 dots per inch gives 39, and 1 gives 2.
    return MulDiv(pixels, dpi > 0 ? dpi : kScreenDpi, kScreenDpi);
}

}  // namespace

// Each child overwrites the one before and TRUE keeps the enumeration going, so the last child
// remains. Without children the caller's variable is left untouched, so it should start as null.
BOOL CALLBACK EnumLastChildProc(HWND window, LPARAM lParam)
{
    *reinterpret_cast<HWND*>(lParam) = window;
    return TRUE;
}

// --- CComboBox

CComboBox::CComboBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(owner, dataMgr, dialog, name, kTextKindTitle)
{
}

CComboBox::~CComboBox()
{
    if (warningIcon_ != nullptr) DestroyIcon(warningIcon_);
    if (infoIcon_ != nullptr) DestroyIcon(infoIcon_);
}

bool CComboBox::Initialize(CToolTip* toolTip)
{
    // A control that already has its display info is not initialised again, and keeps the tool tip
    // it has.
    if (dspInfo_ != nullptr) return true;
    // The base call gets no tool tip; it is set afterwards, and the box's own tip is added once
    // OnUpdate sees a new binding.
    const bool known = CCtrlBase::Initialize(nullptr);
    SetToolTip(toolTip);
    return known;
}

bool CComboBox::IsCtrlWindow(HWND window)
{
    // The edit field of a combo box is a child window of its own, so a message or focus there must
    // count as this control's.
    return CCtrlBase::IsCtrlWindow(window) || (ctrlWindow_ != nullptr && window != nullptr && IsChild(ctrlWindow_, window));
}

std::u16string CComboBox::OptionText(DWORD option)
{
    std::u16string text;
    ExtractCtrlText(text, dspInfo_->GetOptionDisplayName(option));
    return text;
}

void CComboBox::OnUpdate(int bits, bool valueChanged)
{
    // Filling comes before selecting, because CB_RESETCONTENT also drops the selection.
    if (dspInfo_ != nullptr && ((bits & (kDisplayBinding | kDisplayOptionStates)) != 0 || !ListTextsCurrent()))
        FillOptionList();
    if (dspInfo_ != nullptr)
        SendMessageW(ctrlWindow_, CB_SETCURSEL, dspInfo_->CountEnabledOptions(dspInfo_->GetCurrentIndex()), 0);
    CCtrlBase::OnUpdate(bits, valueChanged);
    // The rule that overrides the list's choices follows other settings.
    if ((bits & kDisplayBinding) != 0)
        AddToolTip();
    else
        UpdateToolTip();
}

// Rows must stay in option order for positions to convert back, so the box cannot be a sorted one
// (CBS_SORT). Each text is freed at the end of its turn, so an owner-drawn box needs
// CBS_HASSTRINGS to keep a copy.
void CComboBox::FillOptionList()
{
    SendMessageW(ctrlWindow_, CB_RESETCONTENT, 0, 0);
    for (DWORD option = 0; option < dspInfo_->GetOptionCount(); ++option) {
        if (dspInfo_->GetOptionState(option) == kCtrlStateHidden) continue;
        const std::u16string text = OptionText(option);
        SendMessageW(ctrlWindow_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

bool CComboBox::ListTextsCurrent()
{
    // An option's text may follow another setting (the page orders' 2-up
    // texts): the list is filled again as soon as one differs.
    LRESULT position = 0;
    const LRESULT count = SendMessageW(ctrlWindow_, CB_GETCOUNT, 0, 0);
    for (DWORD option = 0; option < dspInfo_->GetOptionCount(); ++option) {
        if (dspInfo_->GetOptionState(option) == kCtrlStateHidden) continue;
        if (position >= count) return false;
        // The length leaves out the closing null that CB_GETLBTEXT writes, hence one character
        // more in the buffer and the cut afterwards.
        const LRESULT length = SendMessageW(ctrlWindow_, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
        if (length < 0) return false;
        std::u16string shown(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessageW(ctrlWindow_, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(shown.data()));
        shown.resize(static_cast<std::size_t>(length));
        if (shown != OptionText(option)) return false;
        ++position;
    }
    // Rows left over at the end mean that an option has since been hidden.
    return position == count;
}

int CComboBox::EndUpdate()
{
    SetItemHeights();
    return Refresh();
}

void CComboBox::SetItemHeights()
{
    if ((GetWindowLongPtrW(ctrlWindow_, GWL_STYLE) & CBS_OWNERDRAWFIXED) != 0) {
        // Never lower than the selection field the window made: the text's
        // height less two would leave the owner-drawn box lower than the
        // lists beside it. The rows take the field's height, as they do.
        const auto field = static_cast<int>(SendMessageW(ctrlWindow_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        const int height = std::max(GetListItemHeight(), field);
        // Index -1 is the selection field and 0 stands for all the rows, which share one height in
        // a CBS_OWNERDRAWFIXED box. A computed 14 against a field of 18 gives 18 for both.
        SendMessageW(ctrlWindow_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
        SendMessageW(ctrlWindow_, CB_SETITEMHEIGHT, 0, height);
    }
    if (ComboWindowsAtLeast(5, 1)) SendMessageW(ctrlWindow_, CB_SETMINVISIBLE, 10, 0);
}

int CComboBox::GetItemHeight(HDC dc)
{
    if (dc == nullptr) return 0;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return MulDiv(metrics.tmHeight - 2, GetDeviceCaps(dc, LOGPIXELSY), kScreenDpi);
}

int CComboBox::GetListItemHeight()
{
    HDC dc = GetDC(ctrlWindow_);
    if (dc == nullptr) return 0;
    // A fresh device context carries the system font, so the box's own font is selected for the
    // measuring and taken out again before the release.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(ctrlWindow_, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    const int height = GetItemHeight(dc);
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(ctrlWindow_, dc);
    return height;
}

LRESULT CComboBox::OnCommand(CMsgInfo& msg)
{
    switch (HIWORD(msg.wParam)) {
    case CBN_CLOSEUP:
        // Closing the list shows the stored value again, so a row merely passed over does not stay
        // in the field.
        Refresh();
        break;
    case CBN_SELENDOK:
        OnSelChange(msg);
        break;
    default:
        break;
    }
    return 0;
}

void CComboBox::OnSelChange(CMsgInfo& msg)
{
    const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    if (dspInfo_ != nullptr && position >= 0) {
        // The option is looked up before the selection, which may change what is hidden and so
        // what this position means.
        const DWORD option = dspInfo_->GetEnabledOption(static_cast<DWORD>(position));
        CCstMessageCreator messages(*dataMgr_, StringLibraryOf(dataMgr_), dialog_);
        const bool changed = dspInfo_->SelectOption(&messages, static_cast<DWORD>(position));
        // Picking the option that is already current runs its action too; only a choice that did
        // not take effect skips it.
        if (changed || dspInfo_->GetCurrentIndex() == option) RunOptionAction(option);
    }
    msg.PostUpdateMessage();
    UpdateToolTip();
}

std::u16string CComboBox::TipText()
{
    const std::u16string caption = StripAccessKeys(GetValueText());
    if (dataMgr_ == nullptr) return caption;
    // When a rule overrides the choices, its reason replaces the caption in the tip.
    const std::u16string why = OverruledChoicesReason(*dataMgr_, GetFeatureName(), caption, ctrlWindow_);
    return why.empty() ? caption : why;
}

void CComboBox::AddToolTip()
{
    if (toolTip_ == nullptr) return;
    toolTip_->AddToolText(ctrlWindow_, TipText());
    // While the box is dimmed its tip, the settings that dim it, comes from
    // the dialog's area over it.
    toolTip_->AddToolArea(ctrlWindow_);
}

void CComboBox::UpdateToolTip()
{
    if (toolTip_ != nullptr) toolTip_->UpdateToolText(ctrlWindow_, TipText());
}

bool CComboBox::ItemOption(UINT itemId, DWORD& option)
{
    // Windows sends item -1 for a field with nothing selected; such a row is not drawn.
    if (dspInfo_ == nullptr || static_cast<int>(itemId) < 0) return false;
    option = dspInfo_->GetEnabledOption(itemId);
    return option < dspInfo_->GetOptionCount();
}

LRESULT CComboBox::OnDrawItem(CMsgInfo& msg)
{
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(msg.lParam);
    if (item == nullptr || (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 0;
    DWORD option = 0;
    if (!ItemOption(item->itemID, option)) return 0;
    // An option's own state is added to the item's flags before any drawing, because the text
    // colour and the background are both chosen from those flags.
    if (dspInfo_->GetOptionState(option) == kCtrlStateDisabled) item->itemState |= ODS_DISABLED;
    savedText_ = GetTextColor(item->hDC);
    savedBack_ = GetBkColor(item->hDC);
    SetItemTextColor(*item);
    FillItemBackground(*item);
    DrawItemIcons(*item, option);
    DrawItemText(*item, option);
    // The device context belongs to the sender of the message, so its colours are put back as they
    // were.
    SetTextColor(item->hDC, savedText_);
    SetBkColor(item->hDC, savedBack_);
    return TRUE;
}

void CComboBox::SetItemTextColor(DRAWITEMSTRUCT& item)
{
    // Disabled is tested before selected: a disabled row under the selection gets grey text, on
    // the button face that FillItemBackground picks for it.
    if ((item.itemState & ODS_DISABLED) != 0)
        SetTextColor(item.hDC, GetSysColor(COLOR_GRAYTEXT));
    else if ((item.itemState & ODS_SELECTED) != 0)
        SetTextColor(item.hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
}

void CComboBox::FillItemBackground(DRAWITEMSTRUCT& item)
{
    COLORREF colour = GetBkColor(item.hDC);
    if ((item.itemState & ODS_SELECTED) != 0)
        colour = GetSysColor((item.itemState & ODS_DISABLED) != 0 ? COLOR_BTNFACE : COLOR_HIGHLIGHT);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
    SetBkColor(item.hDC, colour);
}

void CComboBox::DrawItemIcons(DRAWITEMSTRUCT& item, DWORD option)
{
    DrawItemIcon(item, option);
}

int CComboBox::AdjustIconSize(int size, int itemHeight)
{
    // From Windows Vista on one pixel of the row stays free: a 16-pixel icon in a 16-pixel row
    // becomes 15, in a 20-pixel row it stays 16.
    const int limit = ComboWindowsAtLeast(6, 0) ? itemHeight - 1 : itemHeight;
    return std::min(size, limit);
}

HICON CComboBox::LoadItemIcon(bool warning, int size)
{
    // One icon of each kind is loaded when a row first needs it and then kept; a failed load
    // leaves null and is tried again at the next draw.
    HICON& icon = warning ? warningIcon_ : infoIcon_;
    if (icon != nullptr) return icon;
    LPCWSTR name = warning ? IDI_WARNING : IDI_INFORMATION;
    if (ComboWindowsAtLeast(6, 0)) {
        if (FAILED(LoadIconWithScaleDown(nullptr, name, size, size, &icon))) icon = nullptr;
    } else {
        icon = static_cast<HICON>(LoadImageW(nullptr, name, IMAGE_ICON, size, size, LR_SHARED));
    }
    return icon;
}

void CComboBox::DrawItemIcon(DRAWITEMSTRUCT& item, DWORD option)
{
    const DWORD state = dspInfo_->GetOptionState(option);
    // States 2 and 3 show the information icon, 4 the warning; an option in any other state has no
    // icon.
    const bool info = state == kOptionInfoLow || state == kOptionInfoHigh;
    if (!info && state != kOptionWarning) return;
    const int itemHeight = item.rcItem.bottom - item.rcItem.top;
    const int size = AdjustIconSize(std::min(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)), itemHeight);
    HICON icon = LoadItemIcon(!info, size);
    if (icon == nullptr) return;
    // Only the left and top edges are used for drawing, so AdjustConstraintIconRect can move the
    // icon but not resize it.
    RECT rect{item.rcItem.left + 1, item.rcItem.top, item.rcItem.left + 1 + size, item.rcItem.top + size};
    AdjustConstraintIconRect(rect);
    DrawIconEx(item.hDC, rect.left, rect.top, icon, size, size, 0, nullptr, DI_NORMAL);
}

void CComboBox::AdjustTextRect(RECT& rect)
{
    // The room is kept on rows without an icon too, so that all texts line up: 16 + 4 = 20 pixels
    // with a 16-pixel small icon.
    rect.left += GetSystemMetrics(SM_CXSMICON) + 4;
}

void CComboBox::DrawItemText(DRAWITEMSTRUCT& item, DWORD option)
{
    std::u16string text = OptionText(option);
    RECT rect = item.rcItem;
    AdjustTextRect(rect);
    const int previous = SetBkMode(item.hDC, TRANSPARENT);
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
    SetBkMode(item.hDC, previous);
}

// --- CIconicComboBox

void CIconicComboBox::OnUpdate(int bits, bool valueChanged)
{
    CComboBox::OnUpdate(bits, valueChanged);
    // A picture can change while the texts stay the same, in which case the base does not refill
    // the list, so the whole box is marked for painting.
    RedrawWindow(ctrlWindow_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

int CIconicComboBox::GetListItemHeight()
{
    // This replaces the height measured from the font; SetItemHeights still raises it to the
    // field's height if that is larger.
    return ComboScaled(kIconicItemHeight, LOGPIXELSY);
}

void CIconicComboBox::DrawItemIcons(DRAWITEMSTRUCT& item, DWORD option)
{
    // The option's picture comes second and so lies on top wherever the two meet.
    DrawItemIcon(item, option);
    DrawOptionIcon(item, option);
}

void CIconicComboBox::AdjustConstraintIconRect(RECT& rect)
{
    OffsetRect(&rect, 0, ComboScaled(kIconicIconOffsetY, LOGPIXELSY));
}

void CIconicComboBox::AdjustOptionIconRect(RECT& rect)
{
    OffsetRect(&rect, ComboScaled(kIconicPictureX, LOGPIXELSX), ComboScaled(kIconicPictureY, LOGPIXELSY));
}

void CIconicComboBox::AdjustTextRect(RECT& rect)
{
    // At 96 dots per inch the text starts at 47 and the picture at 16, which leaves 31 pixels for
    // the picture.
    rect.left += ComboScaled(kIconicTextX, LOGPIXELSX);
}

void CIconicComboBox::DrawOptionIcon(DRAWITEMSTRUCT& item, DWORD option)
{
    std::vector<std::string> values;
    // The second value is the icon's number. If it is missing, zero or no number, or if the icon
    // cannot be loaded, the row simply shows its text.
    if (FAILED(dataMgr_->GetOptionAttributeList(GetFeatureName(), dspInfo_->GetOption(option), "*Icon:", values)) ||
        values.size() < 2)
        return;
    std::uint32_t id = 0;
    std::u16string libraries;
    if (!ParseWholeNumber(values[1], id) || id == 0 || !dataMgr_->LoadStringResource("Layout", libraries)) return;
    HMODULE module = dataMgr_->LoadResource(libraries, id, RT_GROUP_ICON);
    if (module == nullptr) return;
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
    if (icon == nullptr) return;
    // An empty rectangle serves as the drawing point: a row at (0, 20) puts the picture at (16,
    // 21) at 96 dots per inch.
    RECT rect{item.rcItem.left, item.rcItem.top, item.rcItem.left, item.rcItem.top};
    AdjustOptionIconRect(rect);
    DrawIcon(item.hDC, rect.left, rect.top, icon);
    // Loaded without LR_SHARED at each draw, the icon is this method's to free; otherwise every
    // repaint would leave one behind.
    DestroyIcon(icon);
}

}  // namespace Kvpf
