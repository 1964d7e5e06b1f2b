/*
 * Edits the list of favorites on a working copy and carries the result into the registry store
 * only when the dialog closes after OK. CFavoriteEditCache holds that copy; the buttons, the list
 * and the name box change it and post an update message, and the controls' display data is
 * refreshed from it. EditSettingDimming derives from the same copy which controls are dimmed and
 * why. OnOK checks the input and sets a flag, and OnDestroy then has WriteChanges apply deletions,
 * renames, new entries with the comments, and last the order. The controls keep pointers into the
 * cache, so it has to outlive them.
 */
#include "favorites/favoriteeditdlg.h"

#include <algorithm>

#include "controls/decimaltext.h"
#include "controls/hotkey.h"
#include "cstmessages.h"
#include "favorites/favcombo.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr char kEditFavoritesName[] = "Favorites";
constexpr char kEditCurrentSelName[] = "FavoriteCurrentSelName";
constexpr char kEditPresetList[] = "FavoriteDefaultList";
// The number of this feature's options, not their values, is what limits the user favorites here.
constexpr char kEditCapacityFeature[] = "SelectFavoriteName";
// The tips of the dialog's controls dimmed for what the list leaves them:
// no favorite chosen, one that comes with the printer, the first or the
// last of the list, a list with no room for an import.
constexpr DWORD kEditNothingChosenTip = 4219;
constexpr DWORD kEditPresetTip = 4220;
constexpr DWORD kEditFirstTip = 4221;
constexpr DWORD kEditLastTip = 4222;
constexpr DWORD kEditListFullTip = 4223;
// These two numbers select the message class in Refuse: 57 shows CCstMessage_57, and another value
// shows CCstMessage_24.
constexpr int kEditMessageInvalidName = 24;
constexpr int kEditMessageNameTaken = 57;
// A prefix no typed name carries: renames pass through it so that two
// favorites may swap names.
constexpr char16_t kRenamePrefix[] = u"\u0001rename-";

}  // namespace

// --- The working copy

CFavoriteEditCache::CFavoriteEditCache(IDataMgr* dataMgr) : CFavoriteDataCache(dataMgr), editDataMgr_(dataMgr)
{
    // What the list holds at this point came from the store. An entry added later is missing from
    // this set, and that is how WriteChanges recognises a new favorite.
    for (const auto& entry : entries) storedEntries_.insert(entry.get());
}

// Gives null for a null cache and for one that is not the edit dialog's, so callers test the
// result before using it.
CFavoriteEditCache* EditCacheOf(CFavoriteDataCache* cache) { return dynamic_cast<CFavoriteEditCache*>(cache); }

// Asks by the stored name, because the current name may already be an unsaved edit. An entry not
// yet stored is never a preset here, whatever its name.
bool CFavoriteEditCache::IsPresetEntry(const CFavoriteEntry* entry)
{
    return entry != nullptr && IsStoredEntry(entry) && Command().IsPresetFavorite(entry->storedName);
}

// Returns the display name of the first "DefaultOption" of the preset list, or an empty string
// when the attribute or its name cannot be read.
std::u16string CFavoriteEditCache::DefaultPresetName()
{
    std::u16string name;
    std::vector<std::string> defaults;
    if (editDataMgr_->GetFeatureAttributeList(kEditPresetList, "DefaultOption", defaults) != S_OK ||
        defaults.empty() || !editDataMgr_->GetOptionDisplayNameW(kEditPresetList, defaults.front(), name))
        name.clear();
    return name;
}

// Changes the working copy only; the favorite stays in the store until WriteChanges. Returns false
// with nothing selected or with a preset selected.
bool CFavoriteEditCache::RemoveSelected()
{
    CFavoriteEntry* entry = Selected();
    if (entry == nullptr || IsPresetEntry(entry)) return false;
    if (IsStoredEntry(entry)) {
        // The stored name is kept, not the current one: a favorite renamed from "A" to "B" and
        // then deleted in the same visit still lies under "A" in the store.
        deleted_.push_back(entry->storedName);
        // The set holds plain pointers, so the entry must leave it before the erase below destroys
        // the object. Otherwise a new entry allocated at the same address would pass for a stored
        // one.
        storedEntries_.erase(entry);
    }
    entries.erase(entries.begin() + selected);
    const std::u16string preset = DefaultPresetName();
    // The old index would now mean the next entry or lie past the end, so the selection goes to
    // the default preset, or to the first entry when that preset is not listed.
    selected = Contains(preset) ? IndexOf(preset) : 0;
    return true;
}

// Collects the values of the selected entry from where they live: a new entry carries them in
// memory, a stored one is read from the store under its stored name, which stays valid while a
// rename is pending. False when nothing is selected or the features cannot be read.
bool CFavoriteEditCache::GetSelectedValues(FavoriteValueMap& values)
{
    const CFavoriteEntry* entry = Selected();
    if (entry == nullptr) return false;
    if (!IsStoredEntry(entry)) {
        values.insert(entry->values.begin(), entry->values.end());
        return true;
    }
    FeatureList features;
    if (!Command().GetFavoriteFeatures(entry->storedName, features)) return false;
    for (const std::string& feature : features) {
        std::u16string value;
        bool isDefault = false;
        if (Command().GetFavoriteValue(entry->storedName, feature, value, isDefault)) values[feature] = value;
    }
    return true;
}

// Looks in three places in turn: the store for a stored entry, the current settings for an
// external feature, then the entry's own values. What none of them gives is answered with the
// feature's default and isDefault true, so with an entry selected the call always succeeds.
bool CFavoriteEditCache::GetSelectedValue(const std::string& feature, std::u16string& value, bool& isDefault)
{
    CFavoriteEntry* entry = Selected();
    if (entry == nullptr) return false;
    if (IsStoredEntry(entry) && Command().GetFavoriteValue(entry->storedName, feature, value, isDefault)) return true;
    if (IsExternalFeature(feature)) {
        if (editDataMgr_->GetOptionW(feature, value) != S_OK) value.clear();
        isDefault = Command().IsDefaultValue(feature, value);
        return true;
    }
    const auto found = entry->values.find(feature);
    // A stored entry reaches this line only when the store gave no value, so its in-memory values
    // are not consulted and the default is used.
    if (IsStoredEntry(entry) || found == entry->values.end()) {
        value = Command().GetDefaultValue(feature);
        isDefault = true;
    } else {
        value = found->second;
        isDefault = Command().IsDefaultValue(feature, value);
    }
    return true;
}

// Compares each pair once and reports the first name held twice. The comparison is exact, so
// "Draft" and "draft" count as different names.
bool CFavoriteEditCache::HasDuplicateName(std::u16string& name) const
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[i]->currentName == entries[j]->currentName) {
                name = entries[i]->currentName;
                return true;
            }
    return false;
}

// Brings the store in line with the working copy. The order of the steps matters: deletions come
// first to free their names, then renames, then new favorites that may take a freed name, and the
// list order last, when the final names are known.
void CFavoriteEditCache::WriteChanges()
{
    CUICmd_Favorite& store = Command();
    std::u16string tabFavorite;
    if (editDataMgr_->GetOptionW(kEditCurrentSelName, tabFavorite) != S_OK) tabFavorite.clear();
    // The tab's selection is followed in a second variable, while the comparisons below keep using
    // the old name. With "A" and "B" swapped and "A" selected, the result is "B"; comparing with
    // the updated name would turn it back into "A".
    std::u16string newTabFavorite = tabFavorite;

    for (const std::u16string& name : deleted_) {
        store.DeleteUserFavorite(name);
        if (!tabFavorite.empty() && name == tabFavorite) newTabFavorite = DefaultPresetName();
    }
    deleted_.clear();

    // Renames go through a temporary name first, so that a favorite may take
    // the name another one gives up in the same visit; each keeps its own
    // values and comment. A rename the store refuses leaves the favorite
    // under its old name.
    std::vector<std::u16string> written(entries.size());
    std::vector<std::size_t> renamed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CFavoriteEntry& entry = *entries[i];
        written[i] = entry.currentName;
        if (!IsStoredEntry(&entry)) continue;
        written[i] = entry.storedName;
        if (entry.currentName == entry.storedName || IsPresetEntry(&entry)) continue;
        // The index makes the temporary names distinct. To swap "A" at 0 and "B" at 1, both first
        // move to the prefix followed by 0 and 1, and the second loop then renames the first to
        // "B" and the second to "A" with both names free.
        const std::u16string temporary = kRenamePrefix + Utf8ToWide(std::to_string(i));
        if (store.RenameUserFavorite(entry.storedName, temporary)) {
            written[i] = temporary;
            renamed.push_back(i);
        }
    }
    // Only entries that reached their temporary name are finished here; one whose first rename
    // failed still has its old name in written.
    for (std::size_t i : renamed) {
        CFavoriteEntry& entry = *entries[i];
        const std::u16string target = store.RenameUserFavorite(written[i], entry.currentName) ? entry.currentName
                                                                                               : entry.storedName;
        // The final rename was refused and the favorite still sits under its temporary name, so it
        // is moved back to the old one.
        if (target == entry.storedName) store.RenameUserFavorite(written[i], target);
        // Must run before storedName is overwritten below, because it compares the name the
        // favorite had when the dialog opened.
        if (!tabFavorite.empty() && entry.storedName == tabFavorite) newTabFavorite = target;
        written[i] = target;
        entry.storedName = target;
    }

    for (std::size_t i = 0; i < entries.size(); ++i) {
        CFavoriteEntry& entry = *entries[i];
        if (!IsStoredEntry(&entry)) {
            // A new favorite never writes into a stored favorite's key.
            if (!store.SetOrderToLast(entry.currentName)) {
                written[i].clear();
                continue;
            }
            for (const auto& [feature, value] : entry.values) store.SetFavoriteValue(entry.currentName, feature, value);
            entry.storedName = entry.currentName;
            // From here on the entry counts as stored, so a further WriteChanges would not try to
            // add it again.
            storedEntries_.insert(&entry);
        }
        // Uses the name in the store, so that a favorite whose rename was refused still gets its
        // edited comment. Presets take their comment from the printer description and are passed
        // over.
        if (!IsPresetEntry(&entry)) store.SetComment(written[i], entry.comment);
    }

    // ReorderUserFavorites wants exactly the stored favorites, so entries that were not stored are
    // left out.
    std::vector<std::u16string> order;
    for (const std::u16string& name : written)
        if (!name.empty()) order.push_back(name);
    store.ReorderUserFavorites(order);
    // The option is touched only when the selected favorite was deleted or renamed.
    if (newTabFavorite != tabFavorite) editDataMgr_->SetOptionW(kEditCurrentSelName, newTabFavorite);
}

// --- The dialog

CDlgEditSetting::CDlgEditSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : CDspDlg(owner, dataMgr, name, canChange), cache_(std::make_unique<CFavoriteEditCache>(dataMgr))
{
    // The context is a borrowed pointer; the dialog keeps ownership of the cache and withdraws the
    // pointer in its destructor.
    SetCreationContext(cache_.get());
}

CDlgEditSetting::~CDlgEditSetting()
{
    // The controls point into the cache: they go first.
    controls_.clear();
    SetCreationContext(nullptr);
    cache_.reset();
}

// Closes the dialog only when the controls validate and the names are distinct. A failed check
// returns with the dialog open and the working copy kept.
LRESULT CDlgEditSetting::OnOK(CMsgInfo& msg)
{
    if (!ValidateAllCtrls(msg)) return 0;
    // Two entries under one name would make one favorite write into the
    // other's key: the user names them apart first.
    std::u16string name;
    if (cache_->HasDuplicateName(name)) {
        CCstMessage_57(*dataMgr_, StringLibraryOf(dataMgr_), window_, kEditFavoritesName, name).Show();
        return 0;
    }
    // Writing is left to OnDestroy. A dialog that closes without this flag leaves the store as it
    // was.
    okPressed_ = true;
    EndDialog(window_, IDOK);
    return 0;
}

LRESULT CDlgEditSetting::OnDestroy(CMsgInfo& msg)
{
    if (okPressed_) {
        // Runs before the base class handles the message. The flag is cleared afterwards so that a
        // repeated call writes nothing more.
        cache_->WriteChanges();
        okPressed_ = false;
    }
    return CDspDlg::OnDestroy(msg);
}

// --- The state rules

std::int32_t CCstHandler_EditSetting::GetFeatureConstraint(const std::string& feature)
{
    return GetFeatureAction(feature);
}

namespace {

// Why the dialog's control of the feature is dimmed by the list; 0 while it
// is not. Its handler (CCstHandler_EditSetting) asks the same.
DWORD EditSettingDimming(IDataMgr* dataMgr, CFavoriteEditCache* cache, const std::string& feature)
{
    // Returns the number of the tip that explains the dimming, so one function serves both the
    // state and its explanation. Without a cache or data manager nothing is dimmed.
    if (cache == nullptr || dataMgr == nullptr) return 0;
    const auto count = static_cast<std::int32_t>(cache->entries.size());
    const std::int32_t selected = cache->selected;
    if (feature == "OpenFavoriteFileRead") {
        std::vector<std::string> options;
        if (dataMgr->EnumOptionsToVector(kEditCapacityFeature, options, 0) != S_OK) options.clear();
        // Entries added in this visit are counted as well, though they are not stored yet. With
        // three options and two user entries the import stays enabled; a third entry dims it.
        const auto users = std::count_if(cache->entries.begin(), cache->entries.end(),
                                         [&](const auto& entry) { return !cache->IsPresetEntry(entry.get()); });
        return !options.empty() && static_cast<std::size_t>(users) < options.size() ? 0 : kEditListFullTip;
    }
    const bool needsSelection = feature == "FavoriteNameEdit" || feature == "FavoriteCommentEdit" ||
                                feature == "FavoriteDelete" || feature == "OpenFavoriteFileSave" ||
                                feature == "FavoriteUp" || feature == "FavoriteDown";
    // Nothing to act on: the controls of the selected entry are dimmed.
    if (needsSelection && cache->Selected() == nullptr) return kEditNothingChosenTip;
    // Presets refuse a new name, a comment, deletion and export. Moving is absent from this test,
    // because presets take part in the order of the list too.
    if (feature == "FavoriteNameEdit" || feature == "FavoriteCommentEdit" || feature == "FavoriteDelete" ||
        feature == "OpenFavoriteFileSave")
        return cache->IsPresetEntry(cache->Selected()) ? kEditPresetTip : 0;
    if (feature == "FavoriteUp") return selected <= 0 ? kEditFirstTip : 0;
    // With four entries, index 3 is the last and dims the button.
    if (feature == "FavoriteDown") return selected >= count - 1 ? kEditLastTip : 0;
    return 0;
}

}  // namespace

// Reduces the tip number to an action: a number other than 0 means dimmed. The handler and the
// control's tip therefore cannot disagree.
std::int32_t CCstHandler_EditSetting::GetFeatureAction(const std::string& feature)
{
    return EditSettingDimming(dataMgr_, EditCacheOf(cache_), feature) != 0 ? kCstActionDimOut : kCstActionNone;
}

// --- The buttons

DWORD CButton_EditSettingBase::OwnDimming() { return EditSettingDimming(dataMgr_, EditCache(), GetFeatureName()); }

// Gives the button a handler of its own around the data manager's, which adds the rules of the
// list. A second call finds dspInfo_ set and does nothing.
bool CButton_EditSettingBase::Initialize(CToolTip* toolTip)
{
    if (dspInfo_ != nullptr) return true;
    ICstHandler* wrapped = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
    return InitializeWithOwnedHandler(
        *this, dataMgr_, std::make_unique<CCstHandler_EditSetting>(wrapped, dataMgr_, GetDataCache()), toolTip);
}

// A window that is disabled while it holds the focus leaves the keyboard without a target. The
// focus therefore moves to the next control before the state is updated, for instance when
// "FavoriteUp" has just brought an entry to the top.
void CButton_FavoriteMove::Update()
{
    if (ctrlWindow_ != nullptr && GetCtrlState() == kCtrlStateDisabled && GetFocus() == ctrlWindow_)
        SendMessageW(dialog_, WM_NEXTDLGCTL, 0, 0);
    UpdateCtrlState(nullptr);
}

// Exchanges the selected entry with its neighbour, step_ places away, and lets the selection
// follow it. From index 2 with a step of -1, entries 2 and 1 change places and selected becomes 1.
LRESULT CButton_FavoriteMove::OnCommand(CMsgInfo& msg)
{
    CFavoriteEditCache* cache = EditCache();
    if (HIWORD(msg.wParam) != BN_CLICKED || cache == nullptr) return CButton::OnCommand(msg);
    CFavoriteEntry* entry = cache->Selected();
    if (entry != nullptr) {
        const std::int32_t at = cache->selected;
        const std::int32_t to = at + step_;
        // IndexOf finds the first entry of that name, so a different index means that an earlier
        // entry carries the same name.
        if (cache->IndexOf(entry->currentName) != at) {
            // An imported entry that still shares an earlier entry's name
            // stays where it is until it is renamed.
            SetFocus(ctrlWindow_);
        } else if (to >= 0 && static_cast<std::size_t>(to) < cache->entries.size()) {
            // Only the owning pointers change places. The entries keep their addresses, which the
            // set of stored entries relies on.
            std::swap(cache->entries[static_cast<std::size_t>(at)], cache->entries[static_cast<std::size_t>(to)]);
            cache->selected = to;
        }
    }
    msg.PostUpdateMessage();
    return 1;
}

// Asks for confirmation with the name as currently edited, then removes the entry from the working
// copy. The update is posted after a refusal as well, but not when nothing is selected.
LRESULT CButton_FavoriteDelete::OnCommand(CMsgInfo& msg)
{
    CFavoriteEditCache* cache = EditCache();
    if (HIWORD(msg.wParam) != BN_CLICKED || cache == nullptr || dataMgr_ == nullptr) return CButton::OnCommand(msg);
    CFavoriteEntry* entry = cache->Selected();
    if (entry == nullptr) return 1;
    const std::string feature = GetFeatureName();
    if (CCstMessage_36(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, feature).ShowValue(entry->currentName) == IDOK)
        cache->RemoveSelected();
    msg.PostUpdateMessage();
    return 1;
}

// --- The list

bool CDspInfo_SelectFavoriteListEdit::Initialize(const std::string& feature)
{
    if (!CDspInfo::Initialize(feature)) return false;
    ClearOptions();
    FillOptions();
    return true;
}

// Adds one option per entry in the same order, so an option's position is also the entry's index.
// The selection and drawing code depend on that.
void CDspInfo_SelectFavoriteListEdit::FillOptions()
{
    if (Cache() == nullptr) return;
    for (const auto& entry : Cache()->entries) AddOption(std::string(), entry->currentName, 0);
}

// Compares names place by place, which notices additions, deletions, renames and moves alike. The
// options are rebuilt only on a difference, and true tells the caller that this happened.
bool CDspInfo_SelectFavoriteListEdit::UpdateOptionStates()
{
    if (Cache() == nullptr) return false;
    const auto& entries = Cache()->entries;
    bool same = options_.size() == entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i) same = options_[i].displayText == entries[i]->currentName;
    if (same) return false;
    ClearOptions();
    FillOptions();
    return true;
}

bool CDspInfo_SelectFavoriteListEdit::UpdateValue()
{
    if (Cache() == nullptr) return false;
    const std::int32_t selected = Cache()->selected;
    // The index is checked against the options, not the entries. An entry just added at the end is
    // therefore shown as selected only once the options have been refilled; until then the first
    // one is taken.
    const DWORD index = selected >= 0 && static_cast<DWORD>(selected) < GetOptionCount() ? static_cast<DWORD>(selected) : 0;
    if (index == current_) return false;
    current_ = index;
    return true;
}

// Sets the displayed position only; CListBox_FavoriteList::OnSelChange carries it into the cache.
bool CDspInfo_SelectFavoriteListEdit::SelectOption(CCstMessageCreator*, DWORD position)
{
    if (position >= GetOptionCount()) return false;
    current_ = position;
    return true;
}

CListBox_FavoriteList::~CListBox_FavoriteList() = default;

bool CListBox_FavoriteList::Initialize(CToolTip* toolTip)
{
    if (dspInfo_ != nullptr) return true;
    ICstHandler* handler = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
    SetDspInfo(new CDspInfo_SelectFavoriteListEdit(dataMgr_, handler, cache_));
    AddTips(toolTip);
    if (!IsFeatureAvailable()) {
        Update();
        return false;
    }
    return true;
}

// Hidden takes precedence; otherwise a list without a cache or without entries is disabled.
DWORD CListBox_FavoriteList::GetCtrlState()
{
    const DWORD state = CListBox::GetCtrlState();
    if (state == kCtrlStateHidden) return state;
    return cache_ == nullptr || cache_->entries.empty() ? kCtrlStateDisabled : state;
}

// Repaints the list and, when something changed, shows the scroll bar only if the rows do not all
// fit.
void CListBox_FavoriteList::OnUpdate(int bits, bool valueChanged)
{
    CListBox::OnUpdate(bits, valueChanged);
    if (ctrlWindow_ == nullptr) return;
    InvalidateRect(ctrlWindow_, nullptr, TRUE);
    if (bits == 0 && !valueChanged) return;
    const LRESULT rows = SendMessageW(ctrlWindow_, LB_GETCOUNT, 0, 0);
    if (rows <= 0) return;
    if (rowHeight_ == 0) {
        if (HDC dc = GetDC(ctrlWindow_)) {
            TEXTMETRICW metrics{};
            // Measured once and then kept. A text height of 16 at 120 dpi gives 13 * 120 / 96,
            // rounded to 16; a client area 100 high then holds 6 whole rows, and a seventh brings
            // the scroll bar.
            if (GetTextMetricsW(dc, &metrics)) rowHeight_ = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
            ReleaseDC(ctrlWindow_, dc);
        }
    }
    if (rowHeight_ <= 0) return;
    RECT client{};
    GetClientRect(ctrlWindow_, &client);
    const LONG visible = (client.bottom - client.top) / rowHeight_;
    ShowScrollBar(ctrlWindow_, SB_VERT, visible < rows ? TRUE : FALSE);
    InvalidateRect(ctrlWindow_, nullptr, TRUE);
}

LRESULT CListBox_FavoriteList::OnSelChange(CMsgInfo& msg)
{
    const LRESULT position = SendMessageW(ctrlWindow_, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL answers -1 when no row is selected; the cache then keeps its selection.
    if (position >= 0 && cache_ != nullptr && static_cast<std::size_t>(position) < cache_->entries.size()) {
        if (dspInfo_ != nullptr) {
            auto messages = CreateCtrlMessageCreator(dataMgr_, dialog_);
            dspInfo_->SelectOption(messages.get(), static_cast<DWORD>(position));
        }
        // This index is what the name box, the comment box and the buttons act on, so it must be
        // set before the update message is handled.
        cache_->selected = static_cast<std::int32_t>(position);
    }
    msg.PostUpdateMessage();
    return 0;
}

void CListBox_FavoriteList::DrawItemIcon(const DRAWITEMSTRUCT& item, DWORD option)
{
    if (dspInfo_ == nullptr || dataMgr_ == nullptr) return;
    std::u16string name;
    ExtractCtrlText(name, dspInfo_->GetOptionDisplayName(option));
    CFavoriteEditCache* cache = EditCacheOf(cache_);
    // The icon follows the name shown in the row. Without an edit cache the user favorite's icon
    // is drawn.
    const DWORD id = cache != nullptr ? FavoriteIconId(dataMgr_, cache->Command(), name) : kUserFavoriteIcon;
    DrawFavoriteIcon(dataMgr_, item.hDC, item.rcItem, item.rcItem.left, id);
}

void CListBox_FavoriteList::DrawItemText(const DRAWITEMSTRUCT& item, DWORD option)
{
    if (dspInfo_ == nullptr) return;
    const std::u16string& text = dspInfo_->GetOptionDisplayName(option);
    RECT box = item.rcItem;
    // Leaves room for the small icon and one pixel: with icons 16 wide the text starts at 17.
    box.left = GetSystemMetrics(SM_CXSMICON) + 1;
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    // A name longer than the row ends in an ellipsis rather than a cut letter.
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetBkMode(item.hDC, oldMode);
}

// --- The name and comment boxes

bool CDspInfo_FavoriteNameEdit::UpdateValue()
{
    const CFavoriteEntry* entry = cache_ != nullptr ? cache_->Selected() : nullptr;
    const std::u16string name = entry != nullptr ? entry->currentName : std::u16string();
    // Written before the comparison below, so the option holds the selected entry's name even when
    // the displayed text has not changed. With nothing selected it becomes empty.
    if (dataMgr_ != nullptr && !featureName_.empty()) dataMgr_->SetOptionW(featureName_, name);
    if (text_ == name) return false;
    text_ = name;
    return true;
}

bool CDspInfo_FavoriteCommentEdit::UpdateValue()
{
    const CFavoriteEntry* entry = cache_ != nullptr ? cache_->Selected() : nullptr;
    const std::u16string comment = entry != nullptr ? entry->comment : std::u16string();
    if (text_ == comment) return false;
    text_ = comment;
    return true;
}

// Moves the typed text into the working copy; the store gets it in WriteChanges. True only when
// the entry's comment really changed.
bool CDspInfo_FavoriteCommentEdit::ApplyValue()
{
    CFavoriteEntry* entry = cache_ != nullptr ? cache_->Selected() : nullptr;
    if (dataMgr_ != nullptr && !featureName_.empty()) WriteDspTextValue(dataMgr_, featureName_, text_);
    if (entry == nullptr || entry->comment == text_) return false;
    entry->comment = text_;
    return true;
}

DWORD CEditBox_FavoriteEditBase::OwnDimming() { return EditSettingDimming(dataMgr_, EditCache(), GetFeatureName()); }

// Same wrapping of the handler as for the buttons, but the display data needs the handler too.
bool CEditBox_FavoriteEditBase::Initialize(CToolTip* toolTip)
{
    if (dspInfo_ != nullptr) return true;
    ICstHandler* wrapped = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
    auto handler = std::make_unique<CCstHandler_EditSetting>(wrapped, dataMgr_, GetDataCache());
    // Taken before the move, which leaves the unique_ptr empty.
    ICstHandler* raw = handler.get();
    SetOwnedCstHandler(std::move(handler));
    SetDspInfo(MakeDspInfo(raw));
    AddTips(toolTip);
    if (!IsFeatureAvailable()) {
        Update();
        return false;
    }
    return true;
}

// Keeps the text within the byte limit while it is typed. The box is rewritten only when something
// was cut off, so ordinary typing is left alone.
bool CEditBox_FavoriteEditBase::OnChange(CMsgInfo& msg)
{
    std::u16string text;
    GetText(text);
    std::u16string cut = text;
    FitToByteLength(cut);
    if (cut != text) SetText(cut);
    return CEditBoxMBCS_FavoriteCache::OnChange(msg);
}

LRESULT CEditBox_FavoriteEditBase::WindowProc(CMsgInfo& msg)
{
    CHotKeyEvent_DeleteAction hotKey(&msg, dataMgr_, this, ctrlWindow_, dialog_);
    return PassEditMessage(msg, hotKey);
}

// Shows the message and returns the focus to the box. The message window takes the focus itself,
// so validating_ marks the time during which a loss of focus comes from it and not from the user.
void CEditBox_FavoriteEditBase::Refuse(int message, const std::u16string& name)
{
    if (dataMgr_ == nullptr) return;
    validating_ = true;
    const std::string feature = GetFeatureName();
    if (message == kEditMessageNameTaken)
        CCstMessage_57(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, kEditFavoritesName, name).Show();
    else
        CCstMessage_24(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, feature).Show();
    validating_ = false;
    SetFocus(ctrlWindow_);
}

CDspInfo* CEditBox_SettingName::MakeDspInfo(ICstHandler* handler)
{
    return new CDspInfo_FavoriteNameEdit(dataMgr_, handler, GetDataCache());
}

bool CEditBox_SettingName::IsValidLength(const std::u16string& text)
{
    if (dspInfo_ == nullptr || !IsValidChars(text)) return false;
    // A favorite is chosen by its name: an empty one could not be.
    if (text.empty() || IsAllWhitespace(text)) return false;
    // Both ends are allowed. The length counts UTF-16 code units here, while OnChange trims by
    // bytes.
    return text.size() >= dspInfo_->GetMinLength() && text.size() <= dspInfo_->GetMaxLength();
}

// Takes the typed name into the working copy when the user leaves the box. An invalid name is
// replaced by the entry's current one; a name already taken stays in the box for correction, and
// the entry keeps its old name.
bool CEditBox_SettingName::OnKillFocus(CMsgInfo& msg)
{
    CFavoriteEditCache* cache = EditCache();
    if (dspInfo_ == nullptr || cache == nullptr || !CanValidate(&msg)) return false;
    CFavoriteEntry* entry = cache->Selected();
    if (entry == nullptr || GetDspState() != kCtrlStateNormal) return false;
    std::u16string text;
    GetText(text);
    if (!IsValidLength(text)) {
        SetText(entry->currentName);
        dspInfo_->SetText(entry->currentName);
        Refuse(kEditMessageInvalidName, text);
        return false;
    }
    // Finding the entry's own name is no conflict. With "Draft" at 0 and "Photo" at 1 selected,
    // "Photo" gives index 1 and passes, while "Draft" gives 0 and is refused.
    if (cache->Contains(text) && cache->IndexOf(text) != cache->selected) {
        Refuse(kEditMessageNameTaken, text);
        return false;
    }
    if (text != entry->currentName) entry->currentName = text;
    // The export that the same click may start names the file by this.
    dspInfo_->SetText(text);
    if (dataMgr_ != nullptr && !GetFeatureName().empty()) dataMgr_->SetOptionW(GetFeatureName(), text);
    msg.PostUpdateMessage();
    return true;
}

// The check made before OK. It passes when nothing is selected or the box is not in its normal
// state, so the dimmed name of a preset cannot keep the dialog open.
bool CEditBox_SettingName::Validate()
{
    CFavoriteEditCache* cache = EditCache();
    if (dspInfo_ == nullptr || cache == nullptr || GetDspState() != kCtrlStateNormal) return true;
    CFavoriteEntry* entry = cache->Selected();
    if (entry == nullptr) return true;
    std::u16string text;
    GetText(text);
    if (!IsValidLength(text)) {
        Refuse(kEditMessageInvalidName, text);
        SetText(entry->currentName);
        return false;
    }
    // Compares the entries themselves rather than their indexes, so a double is found both before
    // and after the selected entry.
    const bool takenByAnother = std::any_of(cache->entries.begin(), cache->entries.end(), [&](const auto& other) {
        return other.get() != entry && other->currentName == text;
    });
    if (takenByAnother) {
        Refuse(kEditMessageNameTaken, text);
        return false;
    }
    entry->currentName = text;
    return true;
}

CDspInfo* CEditBox_CommentEdit::MakeDspInfo(ICstHandler* handler)
{
    return new CDspInfo_FavoriteCommentEdit(dataMgr_, handler, GetDataCache());
}

// Starts the base class from the comment the selected entry holds now; lastText_ could otherwise
// still belong to an entry selected earlier. Validate does the same.
bool CEditBox_CommentEdit::OnKillFocus(CMsgInfo& msg)
{
    CFavoriteEditCache* cache = EditCache();
    const CFavoriteEntry* entry = cache != nullptr ? cache->Selected() : nullptr;
    if (entry == nullptr || GetDspState() != kCtrlStateNormal) return false;
    lastText_ = entry->comment;
    return CEditBoxMBCS_FavoriteCache::OnKillFocus(msg);
}

bool CEditBox_CommentEdit::Validate()
{
    CFavoriteEditCache* cache = EditCache();
    const CFavoriteEntry* entry = cache != nullptr ? cache->Selected() : nullptr;
    // With no entry selected there is no comment to check, and OK must not be held up.
    if (entry == nullptr) return true;
    lastText_ = entry->comment;
    return CEditBoxMBCS_FavoriteCache::Validate();
}

}  // namespace Kvpf
