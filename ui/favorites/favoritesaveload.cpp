/*
 * Runs the dialogs that save the settings under a favorite's name and load them again, together
 * with their name box, list and buttons. The chosen name travels through "SettingName": the name
 * controls write it when the choice changes or on validation, and OK and the delete button read it
 * from there. Each dialog owns one information object with the stored names and limits, and the
 * controls point into it, so they must be destroyed first. The lists are refilled only when that
 * object's refill flag is set, and the selection is then matched with "SettingName" again. Loading
 * applies the values, puts locked features back to their defaults, runs the settings rules and may
 * write the adjusted values back.
 */
#include "favorites/favoritesaveload.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "controls/hotkey.h"
#include "cstmessages.h"
#include "controls/dspinfo.h"
#include "favorites/favcombo.h"
#include "favorites/favoritecmd.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "routines/customization.h"
#include "routines/featurestorage.h"
#include "settingsrules.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr char kSettingName[] = "SettingName";
constexpr char kSettingNameSelect[] = "SettingNameSelect";
constexpr char kFavoritesFeature[] = "Favorites";
constexpr char kSaveNameEntry[] = "CMB_D018_SaveSettingName";
constexpr char kLoadNameEntry[] = "CMB_D019_LoadSettingName";
constexpr char kSaveButtonEntry[] = "BTN_D018_SaveSetting";
// The window text read for a name.
constexpr int kFavoriteTextBuffer = 256;
// The tip of the save button while no name is typed.
constexpr DWORD kSaveWithoutNameTip = 4210;
// The tip of the delete button while no saved settings are chosen.
constexpr DWORD kNoFavoriteChosenTip = 4218;

// Only the first value of the attribute is used. A null data manager, a failed or empty read and
// text that is no whole number all give the fallback.
DWORD FavoriteFirstNumber(IDataMgr* dataMgr, const char* feature, const char* attribute, DWORD fallback)
{
    std::vector<std::string> values;
    if (dataMgr == nullptr || dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty())
        return fallback;
    std::uint32_t number = 0;
    return ParseWholeNumber(values.front(), number) ? number : fallback;
}

// Returns the control id a layout entry names, or 0 when it cannot be found; EnableSaveButton and
// the save button's OwnDimming test for that 0 before they look for a control.
DWORD LayoutItemId(IDataMgr* dataMgr, const char* entry)
{
    std::u16string library;
    DWORD id = 0;
    if (dataMgr == nullptr || !dataMgr->GetLayoutResource(entry, "Resource", library, id)) return 0;
    return id;
}

// The printer of the interface's owner comes first; the data manager's handle serves when there is
// no owner or it has no printer.
HANDLE FavoritePrinter(CSystemUIInfo* owner, IDataMgr* dataMgr)
{
    if (owner != nullptr && owner->GetPrinter() != nullptr) return owner->GetPrinter();
    return dataMgr != nullptr ? dataMgr->GetPrinterHandle() : nullptr;
}

std::u16string ReadSettingName(IDataMgr* dataMgr) { return ReadFavoriteSetting(dataMgr, kSettingName); }

// Whether the save dialog's name box text names no favorite to save: it is
// empty, or the text of the list's new-name item.
bool NamesNoFavorite(IDataMgr* dataMgr, const std::u16string& text)
{
    if (text.empty()) return true;
    std::u16string newName;
    // The first option of "SettingNameSelect" is the new-name item. If its display name cannot be
    // read, any text that is not empty counts as a real name.
    std::vector<std::string> options;
    return dataMgr != nullptr && dataMgr->EnumOptionsToVector(kSettingNameSelect, options, 0) == S_OK &&
           !options.empty() && dataMgr->GetOptionDisplayNameW(kSettingNameSelect, options.front(), newName) &&
           newName == text;
}

}  // namespace

// An unset setting and one that cannot be read look the same to the callers: both give an empty
// string.
std::u16string ReadFavoriteSetting(IDataMgr* dataMgr, const char* feature)
{
    std::u16string value;
    if (dataMgr == nullptr || dataMgr->GetOptionW(feature, value) != S_OK) value.clear();
    return value;
}

// --- Favorite information

CFavoriteRegInfo_User::CFavoriteRegInfo_User(HANDLE printer, IDataMgr* dataMgr) : CFavoriteRegInfo(printer)
{
    // The presets are read first because ListUserFavorites filters by them; in the other order
    // they would be listed as the user's own. Without a data manager nothing is filtered out.
    if (dataMgr != nullptr) CUICmd_Favorite(dataMgr).GetPresetFavoriteNames(presets_);
    ListUserFavorites();
}

void CFavoriteRegInfo_User::ListUserFavorites()
{
    names_.clear();
    // The base is called by its qualified name, because this class's GetFavoriteName reads the
    // very list being rebuilt. The indexes differ from the base's: with P, A, B stored and P a
    // preset, index 0 is A.
    for (std::size_t i = 0; i < CFavoriteRegInfo::GetFavoriteCount(); ++i) {
        std::u16string name = CFavoriteRegInfo::GetFavoriteName(i);
        if (!IsPreset(name)) names_.push_back(std::move(name));
    }
}

// The comparison is exact, so "Draft" and "draft" are two different names.
bool CFavoriteRegInfo_User::IsPreset(const std::u16string& name) const
{
    return std::find(presets_.begin(), presets_.end(), name) != presets_.end();
}

std::u16string CFavoriteRegInfo_User::GetFavoriteName(std::size_t index) const
{
    return index < names_.size() ? names_[index] : std::u16string();
}

// The index is written only when the name is found; on false the caller's value is unchanged.
bool CFavoriteRegInfo_User::FindFavorite(const std::u16string& name, std::size_t& index) const
{
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found == names_.end()) return false;
    index = static_cast<std::size_t>(found - names_.begin());
    return true;
}

bool CFavoriteRegInfo_User::DeleteFavorite(const std::u16string& name)
{
    if (IsPreset(name)) return false;
    // The base answers through FindFavorite, which reads this list: the
    // answer is taken once the list is read again.
    CFavoriteRegInfo::DeleteFavorite(name);
    ListUserFavorites();
    std::size_t index = 0;
    // Success means that the name is no longer listed, so deleting a name that was not stored also
    // gives true.
    return !FindFavorite(name, index);
}

CFavoriteUIInfo::CFavoriteUIInfo(IDataMgr* dataMgr, DWORD nameCtrlId) : nameCtrlId_(nameCtrlId)
{
    // The attribute can lower the name limit but not raise it above kFavoriteNameLimit, which also
    // applies when the attribute is absent or unreadable.
    maxLength_ = std::min(FavoriteFirstNumber(dataMgr, kSettingName, "*MaxLength:", kFavoriteNameLimit),
                          kFavoriteNameLimit);
    minLength_ = FavoriteFirstNumber(dataMgr, kSettingName, "*MinLength:", 0);
    std::vector<std::string> options;
    // One option is the new-name item and holds no favorite, so 21 options allow 20. The test for
    // an empty list also keeps size() - 1 from wrapping round to a huge count.
    if (dataMgr != nullptr && dataMgr->EnumOptionsToVector(kSettingNameSelect, options, 0) == S_OK && !options.empty())
        maxCount_ = static_cast<DWORD>(options.size() - 1);
}

// --- The dialogs

CDlgFavoritePS::CDlgFavoritePS(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange,
                               const char* nameEntry)
    : CDspDlg(owner, dataMgr, name, canChange),
      favoriteInfo_(std::make_unique<CDspFavoriteInfo>(FavoritePrinter(owner, dataMgr), dataMgr,
                                                       LayoutItemId(dataMgr, nameEntry)))
{
    // The context is a borrowed pointer; DeleteOwnedInfo resets it before the information is
    // destroyed.
    SetCreationContext(favoriteInfo_.get());
}

// Called explicitly, so that the order kept in DeleteOwnedInfo does not depend on the order in
// which members are destroyed.
CDlgFavoritePS::~CDlgFavoritePS() { DeleteOwnedInfo(); }

void CDlgFavoritePS::DeleteOwnedInfo()
{
    // The controls keep pointers into the information: they go first.
    controls_.clear();
    SetCreationContext(nullptr);
    favoriteInfo_.reset();
}

void CDlgFavoritePS::FocusNameBox()
{
    if (favoriteInfo_ == nullptr) return;
    if (HWND box = GetDlgItem(window_, static_cast<int>(favoriteInfo_->UIInfo()->GetNameCtrlId()))) SetFocus(box);
}

std::u16string CDlgFavoritePS::MessageLibrary() { return StringLibraryOf(dataMgr_); }

std::u16string CDlgFavoritePS::CurrentName() { return ReadSettingName(dataMgr_); }

bool CDlgFavoritePS::ValidateName(CMsgInfo& msg, std::u16string& name)
{
    if (!ValidateAllCtrls(msg)) return false;
    // Read after the controls have validated, because their Validate writes "SettingName". They
    // let an empty name pass, so it is caught here, with message 24 and the focus back in the name
    // box.
    name = CurrentName();
    if (!name.empty()) return true;
    CCstMessage_24(*dataMgr_, MessageLibrary(), window_, kSettingName).Show();
    FocusNameBox();
    return false;
}

void CDlgFavoritePS::ShowStoreFailure(DWORD textId, const std::u16string& name)
{
    CCstMessage_10(*dataMgr_, MessageLibrary(), window_, name).Show(kFavoriteStoreCaption, textId);
}

CDlgSaveSetting::CDlgSaveSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : CDlgFavoritePS(owner, dataMgr, name, canChange, kSaveNameEntry)
{
}

// Each refusal returns 0 without EndDialog, so the dialog stays open with the focus in the name
// box. The settings are written only after the preset, overwrite and count checks.
LRESULT CDlgSaveSetting::OnOK(CMsgInfo& msg)
{
    std::u16string name;
    if (!ValidateName(msg, name)) return 0;
    const std::u16string library = MessageLibrary();
    CFavoriteRegInfo_User& stored = *favoriteInfo_->RegInfo();
    std::size_t index = 0;
    if (stored.IsPreset(name)) {
        // A preset's key is not the user's to write into.
        CCstMessage_57(*dataMgr_, library, window_, kFavoritesFeature, name).Show();
        FocusNameBox();
        return 0;
    }
    // The count is checked only for a name not yet stored, since replacing adds no entry: with 20
    // allowed and 20 stored, an existing name can be overwritten after the question while a new
    // one is turned down.
    if (stored.FindFavorite(name, index)) {
        if (CCstMessage_30(*dataMgr_, library, window_, kFavoritesFeature, name).Show() != IDOK) {
            FocusNameBox();
            return 0;
        }
    } else if (stored.GetFavoriteCount() >= favoriteInfo_->UIInfo()->GetMaxCount()) {
        CCstMessage_29(*dataMgr_, library, window_, kFavoritesFeature,
                       static_cast<std::int32_t>(favoriteInfo_->UIInfo()->GetMaxCount()))
            .Show();
        FocusNameBox();
        return 0;
    }
    if (!Save(name)) {
        ShowStoreFailure(kFavoriteNotSavedText, name);
        FocusNameBox();
        return 0;
    }
    EndDialog(window_, IDOK);
    return 0;
}

bool CDlgSaveSetting::Save(const std::u16string& name)
{
    // The favorite every interface saves and lists: a replaced one keeps its
    // place and comment.
    CUICmd_Favorite store(dataMgr_);
    const FavoriteWriteResult result = store.WriteFavorite({name, u"", true, store.CurrentValues()}, true);
    return result == FavoriteWriteResult::Saved || result == FavoriteWriteResult::Replaced;
}

CDlgLoadSetting::CDlgLoadSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : CDlgFavoritePS(owner, dataMgr, name, canChange, kLoadNameEntry)
{
}

void CDlgLoadSetting::ReadEveryFeature()
{
    // The stores read a loaded favorite's values when a setting is first
    // asked for; every setting is asked now, so that what is written out
    // later is the favorite's.
    std::vector<std::string> features;
    if (dataMgr_->EnumFeaturesToVector(features) != S_OK) return;
    std::u16string value;
    // The value is thrown away; the read is made for its effect on the stores.
    for (const std::string& feature : features) dataMgr_->GetOptionW(feature, value);
}

// Puts each locked document setting back to its default option. The result tells whether the user
// lost something by it, which decides about message 112 in OnOK; without a customized driver
// nothing is touched.
bool CDlgLoadSetting::ResetLockedFeatures(const std::u16string& name)
{
    CFavoriteFromReg favorite(name, dataMgr_);
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    if (manager == nullptr || !manager->IsCustomizedDriver()) return false;
    std::vector<std::string> features;
    if (dataMgr_->EnumFeaturesToVector(features) != S_OK) return false;
    bool reset = false;
    for (const std::string& feature : features) {
        if (!dataMgr_->Context().Storage(feature).IsDocumentProperty()) continue;
        if (!IsNotChangeable(*manager, feature)) continue;
        std::string option;
        if (!GetDefaultOption(*manager, feature, option)) continue;
        // The favorite's own value tells whether it wanted another one: the
        // settings may already hold the locked value.
        std::u16string recorded;
        std::string current;
        // Has to be worked out before the default is written, since afterwards the current value
        // equals it. With the default "Off", a recorded "On" and a current "Off", the first half
        // is true, so the user still learns that the favorite was not followed.
        const bool differs = (favorite.GetValue(feature, recorded) && !recorded.empty() &&
                              WideToUtf8(recorded) != option) ||
                             (dataMgr_->GetOptionA(feature, current) == S_OK && current != option);
        // The default is written even when nothing differs; a write that fails is not counted as a
        // reset.
        if (dataMgr_->SetOptionA(feature, option) == S_OK && differs) reset = true;
    }
    return reset;
}

LRESULT CDlgLoadSetting::OnOK(CMsgInfo& msg)
{
    std::u16string name;
    if (!ValidateName(msg, name)) return 0;
    const std::u16string library = MessageLibrary();
    const HANDLE printer = FavoritePrinter(owner_, dataMgr_);
    // A favorite deleted since the list was read would load nothing: the
    // current settings must not be taken for it.
    std::size_t index = 0;
    bool refused = false;
    CUICmd_Favorite store(dataMgr_);
    // A fresh list is read for this test, and the order of the || lets ApplyFavorite run only for
    // a name that is still stored.
    if (!CFavoriteRegInfo_User(printer, dataMgr_).FindFavorite(name, index) || !store.ApplyFavorite(name, refused)) {
        ShowStoreFailure(kFavoriteNotLoadedText, name);
        FocusNameBox();
        return 0;
    }
    // Comes before the locked features are reset, so that the favorite's values have been read
    // when the defaults are put over them.
    ReadEveryFeature();
    // ResetLockedFeatures must stand first: with the operands swapped, a true `refused` would skip
    // the reset. One message covers both cases.
    if (ResetLockedFeatures(name) || refused) CCstMessage_112(*dataMgr_, library, window_).Show();
    store.ShowMissingForm(window_);

    // The settings meet the rules a favorite chosen in the list meets.
    CSettingsRules rules(*dataMgr_);
    CFavoriteFromReg favorite(name, dataMgr_);
    ApplyFavoriteLoadRules(*dataMgr_, window_, favorite, rules);
    const CstEntryList opened = rules.OpeningChanges();
    const FeatureList& recorded = store.GetFavoriteFeatureList();
    bool recordedChanged = false;
    // A change leads to the question below only if the favorite records the feature and it has a
    // display name to show; an empty name or "unknown" does not count.
    for (const CstEntry& item : opened) {
        std::u16string shown;
        if (std::find(recorded.begin(), recorded.end(), item.feature) != recorded.end() &&
            dataMgr_->GetFeatureDisplayNameW(item.feature, shown) && !shown.empty() && shown != u"unknown")
            recordedChanged = true;
    }
    dataMgr_->SetOptionW(kSettingName, name);
    // Agreeing writes the adjusted settings back under the same name. Declining leaves the stored
    // favorite as it was, and the dialog closes with the adjusted settings in force.
    if (recordedChanged &&
        CCstMessage_59(*dataMgr_, library, window_, kFavoritesFeature, name).ShowForList(opened))
        store.WriteFavorite({name, u"", true, store.CurrentValues()}, true);
    EndDialog(window_, IDOK);
    return 0;
}

// --- The name box of the save dialog

std::u16string CEditComboBox_Favorite_PS::SettingName() { return ReadSettingName(dataMgr_); }

void CEditComboBox_Favorite_PS::SetSettingName(const std::u16string& name)
{
    if (dataMgr_ != nullptr) dataMgr_->SetOptionW(kSettingName, name);
}

// The list may show fewer names than are stored. With 25 stored and 20 shown, the favorite at
// index 22 is found but has no row, so it gets the fallback position like an unknown name.
DWORD CEditComboBox_Favorite_PS::PositionOf(const std::u16string& name) const
{
    std::size_t index = 0;
    if (!name.empty() && RegInfo() != nullptr && RegInfo()->FindFavorite(name, index) && index < shown_)
        return static_cast<DWORD>(index);
    return FallbackPosition();
}

// A row at or past shown_ has no favorite; the new-name row therefore gives an empty name.
std::u16string CEditComboBox_Favorite_PS::NameAt(DWORD position) const
{
    return position < shown_ && RegInfo() != nullptr ? RegInfo()->GetFavoriteName(position) : std::u16string();
}

std::u16string CEditComboBox_Favorite_PS::TypedName()
{
    std::u16string text;
    GetEditText(text);
    // Keeps at most 255 characters, as many as the save button's buffer of 256 holds besides the
    // terminating null.
    if (text.size() >= static_cast<std::size_t>(kFavoriteTextBuffer)) text.resize(kFavoriteTextBuffer - 1);
    // The text of the new-name item is a label, not a name, and counts as nothing typed.
    return text == newItemText_ ? std::u16string() : text;
}

// Besides reporting the display bits, this refills the list when the refill flag is set; otherwise
// the rows stay untouched.
int CEditComboBox_Favorite_PS::GetDisplayState()
{
    int bits = CCtrlBase::GetDisplayState();
    if ((bits & kDisplayBinding) != 0) SetTitleText();
    if (UIInfo() == nullptr || !UIInfo()->NeedsRefill()) return bits;
    SendMessageW(ctrlWindow_, CB_RESETCONTENT, 0, 0);
    const std::size_t count = RegInfo() != nullptr ? RegInfo()->GetFavoriteCount() : 0;
    // shown_ counts the favorite rows, and the new-name item is added behind them. With three
    // favorites they are rows 0 to 2 and the new-name item is row 3, which NameAt, OnDrawItem and
    // EndUpdate rely on.
    shown_ = static_cast<DWORD>(std::min<std::size_t>(count, UIInfo()->GetMaxCount()));
    for (DWORD i = 0; i < shown_; ++i) {
        const std::u16string name = RegInfo()->GetFavoriteName(i);
        SendMessageW(ctrlWindow_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    newItemText_.clear();
    if (dspInfo_ != nullptr && dspInfo_->GetOptionCount() > 0) newItemText_ = dspInfo_->GetOptionDisplayName(0);
    if (ListsNewName()) SendMessageW(ctrlWindow_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(newItemText_.c_str()));
    UIInfo()->SetNeedsRefill(false);
    // Emptying the list also dropped its selection; the added bit makes OnUpdate choose the row
    // again.
    return bits | kDisplayOptionStates;
}

void CEditComboBox_Favorite_PS::InitCtrl(int, bool) { SelectFavorite(kSettingName); }

void CEditComboBox_Favorite_PS::OnUpdate(int bits, bool)
{
    if ((bits & kDisplayBinding) != 0) InitCtrl(bits, false);
    if ((bits & kDisplayOptionStates) != 0) {
        // After a refill the stored name stays chosen; a name no longer
        // stored is forgotten.
        const std::u16string name = SettingName();
        const DWORD position = PositionOf(name);
        ShowListPosition(position);
        // A favorite stored beyond the shown rows has no row either, so FindFavorite decides
        // whether the name is really gone before it is cleared.
        if (position == shown_ && !name.empty() && RegInfo() != nullptr) {
            std::size_t index = 0;
            if (!RegInfo()->FindFavorite(name, index)) SetSettingName(u"");
        }
        ShowName(NameAt(position));
    }
    Update();
}

void CEditComboBox_Favorite_PS::ShowListPosition(DWORD position)
{
    // CB_SETCURSEL needs -1 to clear the selection. A DWORD widened to a 64-bit WPARAM can never
    // become -1, so that case is converted by hand.
    const WPARAM item = position == kNoListPosition ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(position);
    SendMessageW(ctrlWindow_, CB_SETCURSEL, item, 0);
}

void CEditComboBox_Favorite_PS::ShowName(const std::u16string& name)
{
    ShowEditText(name.empty() ? newItemText_ : name);
}

// A position at or past the option count moves the highlight but selects no option.
void CEditComboBox_Favorite_PS::SelectPosition(DWORD position)
{
    ShowListPosition(position);
    if (dspInfo_ == nullptr || dataMgr_ == nullptr || position >= dspInfo_->GetOptionCount()) return;
    std::unique_ptr<CCstMessageCreator> messages = CreateCtrlMessageCreator(dataMgr_, dialog_);
    dspInfo_->SelectOption(messages.get(), position);
}

int CEditComboBox_Favorite_PS::EndUpdate()
{
    // The save dialog starts without a name.
    SetSettingName(u"");
    const int result = CEditComboBox_Favorite::EndUpdate();
    // Row shown_ is the new-name item, right behind the last favorite.
    SelectPosition(shown_);
    // The box shows the new-name item it starts on, as the list does.
    ShowName(u"");
    // The other controls' states follow the cleared name.
    PostMessageW(dialog_, kMsgRefreshAll, 0, 0);
    return result;
}

void CEditComboBox_Favorite_PS::OnSelChange(CMsgInfo& msg)
{
    const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    if (position < 0) return;
    SelectPosition(static_cast<DWORD>(position));
    // The new-name row gives an empty name, which clears "SettingName" and disables the save
    // button.
    const std::u16string name = NameAt(static_cast<DWORD>(position));
    SetSettingName(name);
    ShowName(name);
    EnableSaveButton(!name.empty());
    msg.PostUpdateMessage();
}

LRESULT CEditComboBox_Favorite_PS::OnDrawItem(CMsgInfo& msg)
{
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(msg.lParam);
    // An empty list sends itemID -1, which is negative only after the cast. Notices that concern
    // the focus alone draw nothing.
    if (item == nullptr || static_cast<int>(item->itemID) < 0 ||
        (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0)
        return 0;
    const std::u16string text = item->itemID < shown_ ? NameAt(item->itemID) : newItemText_;
    // The device context belongs to the system, so its colours and background mode are put back
    // before returning.
    savedText_ = GetTextColor(item->hDC);
    savedBack_ = GetBkColor(item->hDC);
    SetItemTextColor(*item);
    FillItemBackground(*item);
    RECT rect = item->rcItem;
    const int previous = SetBkMode(item->hDC, TRANSPARENT);
    // A name longer than the box ends in an ellipsis rather than a cut letter.
    DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SetBkMode(item->hDC, previous);
    SetTextColor(item->hDC, savedText_);
    SetBkColor(item->hDC, savedBack_);
    return TRUE;
}

void CEditComboBox_Favorite_PS::EnableSaveButton(bool enable)
{
    const DWORD id = LayoutItemId(dataMgr_, kSaveButtonEntry);
    if (HWND button = id != 0 ? GetDlgItem(dialog_, static_cast<int>(id)) : nullptr) EnableWindow(button, enable);
}

// The save button follows each keystroke, while "SettingName" waits until the box loses the focus
// or is validated.
LRESULT CEditComboBox_Favorite_PS::OnEditUpdate(CMsgInfo&)
{
    std::u16string text;
    GetEditText(text);
    if (CutToByteLength(text)) ShowEditText(text);
    EnableSaveButton(!NamesNoFavorite(dataMgr_, text));
    return 1;
}

void CEditComboBox_Favorite_PS::ShowInvalidName()
{
    // Raised only while the message is open, since showing it takes the focus from the edit box.
    flags_ |= kFlagReporting;
    CCstMessage_24(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, kSettingName).Show();
    flags_ &= static_cast<BYTE>(~kFlagReporting);
}

LRESULT CEditComboBox_Favorite_PS::OnKillFocus(CMsgInfo& msg)
{
    if (dataMgr_ == nullptr || !CanValidate(&msg)) return 1;
    std::u16string text;
    GetEditText(text);
    // A truly empty box leaves "SettingName" alone. The new-name text goes on instead, becomes an
    // empty name in TypedName and clears the setting.
    if (text.empty()) return 1;
    const std::u16string name = TypedName();
    if (IsValidName(name, true) || name.empty()) {
        SetSettingName(name);
    } else {
        ShowInvalidName();
        ShowEditText(SettingName());
    }
    // Read back rather than taken from `name`: after a refusal the older name stands, and the
    // list, the box and the save button must all show that one.
    const std::u16string kept = SettingName();
    ShowListPosition(PositionOf(kept));
    // The list's choice shows the item; the box keeps the typed name.
    ShowName(kept);
    EnableSaveButton(!kept.empty());
    msg.PostUpdateMessage();
    return 1;
}

bool CEditComboBox_Favorite_PS::Validate()
{
    // A box that is not in its normal state supplies no name, so one left from before must not
    // reach OK.
    if (GetDspState() != kCtrlStateNormal) {
        SetSettingName(u"");
        return true;
    }
    const std::u16string name = TypedName();
    if (name.empty() || IsValidName(name, true)) {
        SetSettingName(name);
        return true;
    }
    ShowInvalidName();
    ShowEditText(SettingName());
    SetFocus(ctrlWindow_);
    return false;
}

bool CEditComboBox_Favorite_PS::ValidateOnHotKey()
{
    std::u16string text;
    GetEditText(text);
    // An empty box passes without touching "SettingName", which Validate would clear.
    return text.empty() || Validate();
}

LRESULT CEditComboBox_Favorite_PS::EditWindowProc(CMsgInfo& msg)
{
    CHotKeyEvent_DeleteAction hotKey(&msg, dataMgr_, this, editWindow_, dialog_);
    return PassEditMessage(msg, hotKey);
}

// --- The list of the load dialog

DWORD CComboBox_Favorite_PS::FallbackPosition() const { return shown_ > 0 ? shown_ - 1 : kNoListPosition; }

// Writes the chosen row's name back, so the list and the setting agree. With three rows and an
// unknown name the last row, 2, is chosen and its name stored; with no rows the setting becomes
// empty.
void CComboBox_Favorite_PS::SelectStoredName()
{
    const DWORD position = PositionOf(SettingName());
    SelectPosition(position);
    SetSettingName(NameAt(position));
}

int CComboBox_Favorite_PS::EndUpdate()
{
    const int result = CEditComboBox_Favorite::EndUpdate();
    SelectStoredName();
    // Posted rather than sent, so the refresh is handled after this update has returned.
    PostMessageW(dialog_, kMsgRefreshAll, 0, 0);
    return result;
}

void CComboBox_Favorite_PS::OnUpdate(int bits, bool)
{
    if ((bits & kDisplayBinding) != 0) InitCtrl(bits, false);
    // After a refill the list and "SettingName" name the same favorite.
    if ((bits & kDisplayOptionStates) != 0) SelectStoredName();
    Update();
}

void CComboBox_Favorite_PS::OnSelChange(CMsgInfo& msg)
{
    const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    if (position < 0) return;
    SelectPosition(static_cast<DWORD>(position));
    SetSettingName(NameAt(static_cast<DWORD>(position)));
    msg.PostUpdateMessage();
}

// A row picked from the list needs no check of its form. With no row chosen the setting becomes
// empty, and ValidateName reports that on OK.
bool CComboBox_Favorite_PS::Validate()
{
    const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    SetSettingName(position >= 0 ? NameAt(static_cast<DWORD>(position)) : std::u16string());
    return true;
}

// --- The delete button

namespace {

// Why Delete is dimmed: the name chosen ("SettingName") is no saved
// favorite; 0 while it is one.
DWORD DeleteSettingDimming(IDataMgr* dataMgr, CFavoriteRegInfo* regInfo)
{
    std::size_t index = 0;
    const std::u16string name = ReadSettingName(dataMgr);
    // The whole chain is the condition of the ?:, so an empty name, a missing list and an unknown
    // name all give the tip.
    return !name.empty() && regInfo != nullptr && regInfo->FindFavorite(name, index) ? 0 : kNoFavoriteChosenTip;
}

}  // namespace

// The wrapped handler is asked only while a saved favorite is chosen; otherwise the button is
// dimmed whatever that handler would say.
std::int32_t CCstHandler_DeleteSetting::GetFeatureConstraint(const std::string& feature)
{
    if (DeleteSettingDimming(dataMgr_, regInfo_) == 0) return CCstHandler_Override::GetFeatureConstraint(feature);
    return kCstActionDimOut;
}

// Uses the same test as the constraint handler, so the tip and the dimming cannot disagree.
DWORD CButton_DeleteSetting::OwnDimming() { return DeleteSettingDimming(dataMgr_, GetRegInfo()); }

bool CButton_DeleteSetting::Initialize(CToolTip* toolTip)
{
    // A second call must not wrap the constraint handler again.
    if (dspInfo_ != nullptr) return true;
    ICstHandler* wrapped = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
    return InitializeWithOwnedHandler(*this, dataMgr_, std::make_unique<CCstHandler_DeleteSetting>(wrapped, GetRegInfo(), dataMgr_), toolTip);
}

LRESULT CButton_DeleteSetting::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED || dataMgr_ == nullptr || GetRegInfo() == nullptr)
        return CButton::OnCommand(msg);
    const std::u16string library = StringLibraryOf(dataMgr_);
    if (CCstMessage_36(*dataMgr_, library, dialog_, kSettingName).Show() != IDOK) return 1;
    const std::u16string name = ReadSettingName(dataMgr_);
    if (!GetRegInfo()->DeleteFavorite(name)) {
        // The entry stays listed: the list is read again from the store.
        CCstMessage_10(*dataMgr_, library, dialog_, name).Show(kFavoriteStoreCaption, kFavoriteNotDeletedText);
    } else {
        // Cleared only after a successful deletion; a favorite that could not be deleted stays
        // chosen.
        dataMgr_->SetOptionW(kSettingName, u"");
    }
    // Set in both outcomes and before the refresh is posted, because the name list looks at this
    // flag when it works out its display state.
    GetUIInfo()->SetNeedsRefill(true);
    const DWORD nameBox = GetUIInfo()->GetNameCtrlId();
    PostMessageW(dialog_, kMsgRefreshAll, nameBox, 0);
    // The focus leaves the button, which the refresh may dim.
    if (HWND box = GetDlgItem(dialog_, static_cast<int>(nameBox))) SetFocus(box);
    msg.PostUpdateMessage();
    return 1;
}

// --- The save button

int CButton_FavoriteOk_PS::EndUpdate()
{
    const int result = Refresh();
    // The save dialog opens without a name, so the button is disabled after Refresh has set its
    // state; the name box enables it once a name is typed or picked.
    EnableWindow(ctrlWindow_, FALSE);
    return result;
}

// Looks at the window text, because "SettingName" does not yet hold a name still being typed. A
// missing box leaves the buffer empty, which counts as no name.
DWORD CButton_FavoriteOk_PS::OwnDimming()
{
    const DWORD box = LayoutItemId(dataMgr_, kSaveNameEntry);
    WCHAR text[kFavoriteTextBuffer] = {};
    if (box != 0) GetDlgItemTextW(dialog_, static_cast<int>(box), text, kFavoriteTextBuffer);
    return NamesNoFavorite(dataMgr_, text) ? kSaveWithoutNameTip : 0;
}

LRESULT CButton_FavoriteOk_PS::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return CButton::OnCommand(msg);
    // The save button is the dialog's OK.
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ctrlWindow_));
    return 1;
}

}  // namespace Kvpf
