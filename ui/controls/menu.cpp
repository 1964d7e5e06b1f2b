/*
 * Turns layout nodes into popup menus, tracks them and hands the chosen command to the entry that
 * owns its id. Building an entry takes one id per item from nextId_; a container passes its
 * nextId_ to the next child and reads it back, so sibling ranges follow each other without
 * overlap. InsertIntoMenu then puts the stored items into a Win32 popup, and OnSelect asks the
 * children in turn until one claims the id. The items hold bare pointers to their text, so the
 * strings have to outlive the insertion.
 */
#include "controls/menu.h"

#include <cstring>

#include "controls/factory/ctrcreator.h"
#include "cstmessage.h"
#include "support/accesskeys.h"
#include "support/convert.h"
#include "controls/dspinfo.h"
#include "base/helpviewer.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "win/gdi.h"
#include "win/htmlhelp.h"
#include "win/user.h"

namespace Kvpf {

namespace {


// The layout type of a node; -1 for a name the layout does not know.
int MenuNodeType(IDataMgr* dataMgr, const std::string& node)
{
    try {
        return dataMgr->GetLayoutTypeID(node);
    } catch (const std::invalid_argument&) {
        return -1;
    }
}

std::string MenuNodeFeature(IDataMgr* dataMgr, const std::string& node)
{
    std::string feature;
    if (!dataMgr->GetLayoutFeature(node, feature)) feature.clear();
    return feature;
}

}  // namespace

// --- CMenuEntry

CMenuEntry::CMenuEntry(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, WORD firstId)
    : CCtrlBase(owner, dataMgr, dialog, name, kTextKindNone), firstId_(firstId), nextId_(firstId)
{
    // Virtual calls made during this constructor reach the CMenuEntry level, not a derived entry,
    // so the items have to wait for Build.
    Initialize(nullptr);
    GetDisplayState();
    if (dspInfo_ != nullptr) dspInfo_->UpdateValue();
}

CMenuEntry::~CMenuEntry() = default;

DWORD CMenuEntry::EntryState()
{
    return dspInfo_ != nullptr ? dspInfo_->GetState() : kCtrlStateNormal;
}

void CMenuEntry::InsertIntoMenu(HMENU menu)
{
    // The id doubles as the position. Ids rise in creation order and are not below the number of
    // items already in the popup, so an item lands at the end.
    for (const auto& item : items_) InsertMenuItemW(menu, item->wID, TRUE, item.get());
}

bool CMenuEntry::OnSelect(UINT id)
{
    return OwnsId(id);
}

void CMenuEntry::AddMenuItem(UINT mask, UINT type, UINT state, const char16_t* text)
{
    auto item = std::make_unique<MENUITEMINFOW>();
    std::memset(item.get(), 0, sizeof(MENUITEMINFOW));
    item->cbSize = sizeof(MENUITEMINFOW);
    item->fMask = mask;
    item->fType = type;
    item->fState = state;
    item->dwTypeData = const_cast<LPWSTR>(text);
    item->wID = nextId_;
    items_.push_back(std::move(item));
    // Separators use up an id too: from 100 on, an item, a separator and an item get 100, 101 and
    // 102.
    ++nextId_;
}

UINT CMenuEntry::StateToMenuState(DWORD state)
{
    if (state == kCtrlStateEnabled) return MFS_CHECKED;
    if (state == kCtrlStateDisabled) return MFS_GRAYED;
    return 0;
}

// The result tells ShowAt whether there was a first item to work on, not whether blanks were
// added; false sends it on to the next child.
bool CMenuEntry::PadTextToWidth(HWND window, int width)
{
    static_cast<void>(window);
    if (items_.empty()) return false;
    MENUITEMINFOW& first = *items_.front();
    paddedCaption_ = first.dwTypeData != nullptr ? std::u16string(first.dwTypeData) : std::u16string();
    HDC dc = GetDC(dialog_);
    if (dc == nullptr) return true;
    // Measured in the font menus are drawn with.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    HFONT font = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
                     ? CreateFontIndirectW(&metrics.lfMenuFont)
                     : nullptr;
    HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    RECT space{0, 0, 0, 0};
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, u" ", 1, &space, DT_CALCRECT);
    DrawTextW(dc, paddedCaption_.c_str(), static_cast<int>(paddedCaption_.size()), &text, DT_CALCRECT);
    const int spaceWidth = space.right - space.left;
    const int textWidth = text.right - text.left;
    // Five check-mark widths stay free. With width 200, a mark of 15, text of 60 and a blank of 3,
    // 125 are available and 65 / 3 gives 21 blanks.
    const int available = width - 5 * GetSystemMetrics(SM_CXMENUCHECK);
    if (available >= textWidth && spaceWidth > 0) {
        paddedCaption_.append(static_cast<std::size_t>((available - textWidth) / spaceWidth), u' ');
        first.dwTypeData = paddedCaption_.data();
    }
    if (font != nullptr) {
        // A font still selected into a device context must not be deleted, so the former one goes
        // back first.
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    ReleaseDC(dialog_, dc);
    return true;
}

// --- CMenu

void CMenu::Build()
{
    // A hidden menu takes no ids and creates no children; its empty items_ later makes
    // InsertIntoMenu skip it.
    if (EntryState() == kCtrlStateHidden) return;
    CreateOwnItems();
    CreateItems();
}

void CMenu::CreateOwnItems()
{
    GetCaption(caption_);
    AddMenuItem(kMenuCaptionMask, MFT_STRING, StateToMenuState(EntryState()), caption_.c_str());
}

// A menu bound to a feature shows the feature's display name, another one the layout's Name
// string. If that cannot be loaded the caption stays empty, and ShowAt then pads a child's text.
void CMenu::GetCaption(std::u16string& caption)
{
    caption.clear();
    std::u16string text;
    if (dspInfo_ != nullptr && !GetFeatureName().empty()) {
        ExtractCtrlText(text, dspInfo_->GetDisplayName());
        caption = StripAccessKeys(text);
        return;
    }
    std::u16string library;
    DWORD id = 0;
    std::u16string loaded;
    if (dataMgr_->GetLayoutResource(name_, "Name", library, id) && dataMgr_->LoadString(library, id, loaded)) {
        ExtractCtrlText(text, loaded);
        caption = StripAccessKeys(text);
    }
}

void CMenu::AddChild(CMenuEntry* entry)
{
    children_.emplace_back(entry);
}

void CMenu::CreateItems()
{
    std::list<std::string> nodes;
    if (!dataMgr_->EnumLayout(name_, nodes, true)) return;
    CCtrCreator creator(owner_, dataMgr_);
    bool afterSeparator = true;  // nothing created yet: no leading separator
    for (const std::string& node : nodes) {
        const int type = MenuNodeType(dataMgr_, node);
        if (type < 0) continue;
        // Drops a separator that would come first or follow another one: in separator, item,
        // separator, separator, item the first and fourth nodes go.
        if (type == kLayoutMenuSeparator && afterSeparator) continue;
        CMenuEntry* entry = creator.CreateMenu(dialog_, type, node, nextId_);
        if (entry == nullptr) continue;
        AddChild(entry);
        // An entry that added no items leaves this flag alone, so a hidden menu between two
        // separators does not let both through.
        if (entry->GetNextId() != nextId_) afterSeparator = type == kLayoutMenuSeparator;
        nextId_ = entry->GetNextId();
    }
}

void CMenu::DeleteItems()
{
    children_.clear();
}

void CMenu::InsertIntoMenu(HMENU menu)
{
    if (items_.empty()) return;
    HMENU popup = CreatePopupMenu();
    if (popup == nullptr) return;
    for (const auto& child : children_) child->InsertIntoMenu(popup);
    // The popup handle goes into a copy, because it dies with the parent menu while the stored
    // item lives on.
    MENUITEMINFOW caption = *items_.front();
    caption.hSubMenu = popup;
    // A successful insert makes the popup part of the parent, whose DestroyMenu frees it; after a
    // failure it has to be freed here.
    if (!InsertMenuItemW(menu, caption.wID, TRUE, &caption)) DestroyMenu(popup);
}

bool CMenu::OnSelect(UINT id)
{
    for (const auto& child : children_)
        if (child->OnSelect(id)) return true;
    return false;
}

bool CMenu::TrackMenu(POINT point)
{
    HMENU popup = CreatePopupMenu();
    if (popup == nullptr) return false;
    for (const auto& child : children_) child->InsertIntoMenu(popup);
    // TPM_RETURNCMD returns the chosen id, or 0 when the menu is dismissed, and TPM_NONOTIFY keeps
    // the dialog from being notified as well. An id range must therefore not start at 0.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_NONOTIFY | TPM_RETURNCMD, point.x, point.y, 0, dialog_, nullptr));
    const bool handled = chosen != 0 && OnSelect(chosen);
    DestroyMenu(popup);
    return handled;
}

bool CMenu::ShowAt(HWND anchor)
{
    RECT rect{0, 0, 0, 0};
    GetWindowRect(anchor, &rect);
    if (caption_.empty()) {
        // One padded line widens the whole popup, so the loop ends at the first child that has an
        // item.
        for (const auto& child : children_)
            if (child->PadTextToWidth(anchor, rect.right - rect.left)) break;
    }
    return TrackMenu(POINT{rect.left, rect.bottom});
}

// --- CContextMenu

CContextMenu::CContextMenu(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           WORD firstId, const std::string& helpTopic)
    : CMenu(owner, dataMgr, dialog, name, firstId), helpTopic_(helpTopic)
{
}

void CContextMenu::CreateItems()
{
    std::list<std::string> nodes;
    if (!dataMgr_->EnumLayout(name_, nodes, true)) return;
    bool previousSeparator = false;
    for (const std::string& node : nodes) {
        const int type = MenuNodeType(dataMgr_, node);
        CMenuEntry* entry = nullptr;
        if (type == kLayoutMenuItem) {
            const std::string feature = MenuNodeFeature(dataMgr_, node);
            if (feature == "Help" || feature == "ContextHelp")
                entry = new CMenuActionHelp(owner_, dataMgr_, dialog_, node, nextId_, helpTopic_);
            else if (feature == "OpenVersions")
                entry = new CMenuAction_OpenVersions(owner_, dataMgr_, dialog_, node, nextId_);
            else
                entry = new CMenuAction(owner_, dataMgr_, dialog_, node, nextId_);
            previousSeparator = false;
        } else if (type == kLayoutMenuSeparator && !previousSeparator) {
            entry = new CMenuSeparator(owner_, dataMgr_, dialog_, node, nextId_);
            previousSeparator = true;
        }
        if (entry == nullptr) continue;
        // Build hands out the ids, so it has to run before GetNextId is read; otherwise the next
        // entry would start on the same id.
        entry->Build();
        AddChild(entry);
        nextId_ = entry->GetNextId();
    }
}

// --- CMenuItems

void CMenuItems::GetItemText(std::u16string& text, DWORD option)
{
    ExtractCtrlText(text, dspInfo_->GetOptionDisplayName(option));
}

void CMenuItems::CreateOwnItems()
{
    if (dspInfo_ == nullptr) return;
    const bool mayChange = owner_ != nullptr && owner_->GetPermission() != 0;
    const bool featureDisabled = dspInfo_->GetState() == kCtrlStateDisabled;
    const DWORD current = dspInfo_->GetCurrentIndex();
    for (DWORD option = 0; option < dspInfo_->GetOptionCount(); ++option) {
        const DWORD optionState = dspInfo_->GetOptionState(option);
        if (optionState == kCtrlStateHidden) continue;
        // The current option is checked whatever its own state; the others keep theirs when
        // changes are permitted and are grayed when not.
        const DWORD state = option == current ? kCtrlStateEnabled : mayChange ? optionState : kCtrlStateDisabled;
        UINT menuState = StateToMenuState(state);
        // Added to the check mark, not in place of it, so a disabled feature still shows its
        // current option.
        if (featureDisabled) menuState |= MFS_GRAYED;
        std::u16string text;
        GetItemText(text, option);
        // A std::list keeps its strings in place as it grows; in a vector the pointers given to
        // AddMenuItem could dangle.
        texts_.push_back(std::move(text));
        AddMenuItem(kMenuItemMask, MFT_STRING, menuState, texts_.back().c_str());
        if (HasSeparatorAfter(option)) AddMenuItem(kMenuItemMask, MFT_SEPARATOR, 0, nullptr);
    }
}

bool CMenuItems::OnSelect(UINT id)
{
    if (!OwnsId(id) || dspInfo_ == nullptr) return false;
    // Hidden options took no id, so the offset counts listed lines: with option 1 of 0 to 3
    // hidden, option 2 has offset 1. A class that adds separators must take their ids out in
    // IdToIndex.
    const DWORD position = IdToIndex(id - firstId_);
    CCstMessageCreator messages(*dataMgr_, StringLibraryOf(dataMgr_), dialog_);
    dspInfo_->SelectOption(&messages, position);
    const DWORD option = dspInfo_->GetEnabledOption(position);
    // The current index shows whether the selection took effect; the option's action runs in that
    // case alone.
    if (dspInfo_->GetCurrentIndex() == option) RunOptionAction(option);
    return true;
}

// --- CMenuAction

void CMenuAction::GetCaption(std::u16string& caption)
{
    caption = GetValueText();
}

UINT CMenuAction::GetMenuState()
{
    return StateToMenuState(EntryState());
}

void CMenuAction::CreateOwnItems()
{
    if (HasOpenAction()) SetTextKind(kTextKindButton);
    GetCaption(caption_);
    AddMenuItem(kMenuItemMask, MFT_STRING, GetMenuState(), caption_.c_str());
}

bool CMenuAction::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    std::vector<std::string> action;
    // The list needs the verb and the dialog's name. With anything else no dialog opens, yet the
    // id still counts as handled.
    if (SUCCEEDED(dataMgr_->GetFeatureAttributeList(GetFeatureName(), "*Action:", action)) && action.size() >= 2 &&
        action[0] == "OpenDialog")
        OpenActionDialog(action[1]);
    return true;
}

CMenuActionHelp::CMenuActionHelp(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 WORD firstId, const std::string& helpTopic)
    : CMenuAction(owner, dataMgr, dialog, name, firstId), helpTopic_(helpTopic)
{
}

bool CMenuActionHelp::OnSelect(UINT id)
{
    if (!OwnsId(id)) return false;
    std::u16string path;
    // HTML Help addresses a topic as file::topic. Without a topic or a help file nothing opens,
    // but the click is still consumed.
    if (!helpTopic_.empty() && owner_ != nullptr && owner_->GetHelpFile(path)) {
        path += u"::";
        path += Utf8ToWide(helpTopic_);
        ShowHtmlHelpOnThread(GetDesktopWindow(), path, HH_DISPLAY_TOPIC, 0);
    }
    return true;
}

const std::u16string& CMenuAction_OpenVersions::GetValueText()
{
    // Replaces the button kind that CreateOwnItems may have set just before reading the caption.
    SetTextKind(kTextKindNone);
    return CMenuAction::GetValueText();
}

// --- CMenuSeparator

void CMenuSeparator::CreateOwnItems()
{
    AddMenuItem(kMenuItemMask, MFT_SEPARATOR, 0, nullptr);
}

}  // namespace Kvpf
