/*
 * Saves the current settings as a user favorite under a name typed or picked in a combo box. The
 * controls and the dialog meet in the data manager: the name box applies an accepted name to its
 * setting, the comment box fills the comment setting, and OK reads both back once the controls
 * have validated. On opening, both boxes start from the favorite chosen on the tab, with a preset
 * counting as no name and no comment. A name is checked lightly when the box loses the focus and
 * fully in Validate, and the store can still refuse the record.
 */
#include "favorites/favoritesavedlg.h"

#include "cstmessages.h"
#include "favorites/favoritecmd.h"
#include "favorites/favoritesaveload.h"
#include "idatamgr.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr char kNameFeature[] = "FavoriteNameSelect";
constexpr char kCommentFeature[] = "FavoriteCommentSave";
constexpr char kCurrentFeature[] = "FavoriteCurrentSelName";
constexpr char kAllowedFeature[] = "SelectFavoriteName";
constexpr char kFavoritesName[] = "Favorites";
// These numbers select the message in Refuse, where a number it does not test for ends in message
// 24.
constexpr int kMessageInvalidName = 24;
constexpr int kMessagePresetName = 57;
constexpr int kMessageListFull = 29;

// The user favorites the interface keeps: the options of "SelectFavoriteName".
DWORD AllowedUserFavorites(IDataMgr* dataMgr)
{
    // The limit is the number of options, so 20 options allow 20 favorites. When they cannot be
    // read the limit is 0, and Validate then turns down each new name as a full list while an
    // existing one can still be replaced.
    std::vector<std::string> options;
    if (dataMgr == nullptr || dataMgr->EnumOptionsToVector(kAllowedFeature, options, 0) != S_OK) return 0;
    return static_cast<DWORD>(options.size());
}

// The dialog's display kind: 0 on a display whose user may not change the
// settings (the kind 1 of a display that cannot be found).
BYTE SaveDialogKind(HWND dialog)
{
    const auto* display = reinterpret_cast<const CDspBasic*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return display != nullptr ? display->CanChangeSettings() : 1;
}

}  // namespace

// --- The dialog

LRESULT CDlgFavoriteSaveSetting::OnOK(CMsgInfo& msg)
{
    // The name box's Validate puts the edit text into the name setting, so the checks must come
    // before WriteFavorite reads that setting.
    if (!ValidateAllCtrls(msg)) return 0;
    // A user who may not change the settings saves no favorite either.
    if (canChange_ == 0) {
        EndDialog(window_, IDOK);
        return 0;
    }
    if (!WriteFavorite()) {
        const std::u16string name = ReadFavoriteSetting(dataMgr_, kNameFeature);
        CCstMessage_10(*dataMgr_, StringLibraryOf(dataMgr_), window_, name)
            .Show(kFavoriteStoreCaption, kFavoriteNotSavedText);
        return 0;
    }
    EndDialog(window_, IDOK);
    return 0;
}

bool CDlgFavoriteSaveSetting::WriteFavorite()
{
    const std::u16string name = ReadFavoriteSetting(dataMgr_, kNameFeature);
    if (name.empty()) return false;
    CUICmd_Favorite store(dataMgr_);
    // A favorite of that name is replaced at its place, with the comment
    // typed now.
    const FavoriteRecord record{name, ReadFavoriteSetting(dataMgr_, kCommentFeature), false, store.CurrentValues()};
    const FavoriteWriteResult result = store.WriteFavorite(record, true);
    // A new favorite and an overwritten one both count as success; with any other result the tab's
    // choice below stays as it was.
    if (result != FavoriteWriteResult::Saved && result != FavoriteWriteResult::Replaced) return false;
    dataMgr_->SetOptionW(kCurrentFeature, name);
    return true;
}

// --- The name list

bool CDspInfo_SaveSettings_EditComboBox::Initialize(const std::string& feature)
{
    // Compared before the base call, so that a base that records the new name cannot hide the
    // change. A repeated call for the same feature keeps the options and the text.
    const bool anew = feature != featureName_;
    CDspInfo_SelectText::Initialize(feature);
    if (!anew) return false;
    ClearOptions();
    FillOptions();
    SetText(u"");
    return true;
}

// Appends without clearing, so the callers here empty the list first; otherwise each name would be
// listed twice.
void CDspInfo_SaveSettings_EditComboBox::FillOptions()
{
    if (dataMgr_ == nullptr) return;
    std::vector<std::u16string> names;
    CUICmd_Favorite(dataMgr_).GetValidUserFavoriteNames(names);
    for (const std::u16string& name : names) options_.push_back({std::string(), name, 0});
}

// Compares by position, so an order change counts too: stored A, B against options B, A gives
// false and causes a refill.
bool CDspInfo_SaveSettings_EditComboBox::SameNames(const std::vector<std::u16string>& names) const
{
    if (names.size() != options_.size()) return false;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] != options_[i].displayText) return false;
    return true;
}

bool CDspInfo_SaveSettings_EditComboBox::UpdateOptionStates()
{
    if (dataMgr_ == nullptr) return false;
    std::vector<std::u16string> names;
    CUICmd_Favorite(dataMgr_).GetValidUserFavoriteNames(names);
    if (SameNames(names)) return false;
    ClearOptions();
    FillOptions();
    return true;
}

// --- The name box

bool CEditComboBox_Favoriate_PCLPLW::Initialize(CToolTip* toolTip)
{
    if (dspInfo_ != nullptr) return true;
    messageLibrary_ = StringLibraryOf(dataMgr_);
    SetDspInfo(new CDspInfo_SaveSettings_EditComboBox(dataMgr_, nullptr));
    SetToolTip(toolTip);
    if (!IsFeatureAvailable()) {
        SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return true;
}

void CEditComboBox_Favoriate_PCLPLW::InitCtrl(int, bool) { SelectFavorite(GetFeatureName()); }

// Seeds the name after the base update. The option source, the applied value, lastText_ and the
// visible text must all agree, and an empty name is applied as well, which clears one left from
// before.
int CEditComboBox_Favoriate_PCLPLW::EndUpdate()
{
    const int result = CEditComboBox_Favorite::EndUpdate();
    // The favorite chosen on the tab, unless it is a preset.
    std::u16string name = ReadFavoriteSetting(dataMgr_, kCurrentFeature);
    if (!name.empty() && CUICmd_Favorite(dataMgr_).IsPresetFavorite(name)) name.clear();
    if (dspInfo_ != nullptr) dspInfo_->SetText(name);
    if (dspInfo_ != nullptr) dspInfo_->ApplyValue();
    lastText_ = name;
    ShowEditText(name);
    return result;
}

// Typing only updates the text held by the option source; Accept applies it as the value later.
// The box is rewritten just when the text had to be cut, which leaves ordinary typing undisturbed.
LRESULT CEditComboBox_Favoriate_PCLPLW::OnEditUpdate(CMsgInfo&)
{
    if (dspInfo_ == nullptr) return 1;
    std::u16string text;
    GetEditText(text);
    dspInfo_->SetText(text);
    if (CutToByteLength(text)) {
        dspInfo_->SetText(text);
        ShowEditText(text);
    }
    return 1;
}

void CEditComboBox_Favoriate_PCLPLW::OnSelChange(CMsgInfo& msg)
{
    // CB_GETCURSEL gives -1 when no row is chosen, and the handler then changes nothing.
    const LRESULT position = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    if (dspInfo_ == nullptr || position < 0) return;
    // The list row is first mapped to an option index; an index past the options ends the handler.
    const DWORD option = dspInfo_->GetEnabledOption(static_cast<DWORD>(position));
    if (option >= dspInfo_->GetOptionCount()) return;
    // The options stand for stored names: the name itself is the value.
    const std::u16string name = dspInfo_->GetOptionDisplayName(option);
    Accept(name);
    ShowEditText(name);
    msg.PostUpdateMessage();
}

// SetText comes before ApplyValue, which takes the text already set. lastText_ is what a refused
// entry is rolled back to.
void CEditComboBox_Favoriate_PCLPLW::Accept(const std::u16string& text)
{
    if (dspInfo_ == nullptr) return;
    dspInfo_->SetText(text);
    dspInfo_->ApplyValue();
    lastText_ = text;
}

void CEditComboBox_Favoriate_PCLPLW::Refuse(int message, const std::u16string& name)
{
    if (dataMgr_ == nullptr) return;
    // The message box takes the focus from the edit while it is open; the flag marks that time as
    // a report in progress.
    flags_ |= kFlagReporting;
    const std::string feature = GetFeatureName();
    if (message == kMessagePresetName) {
        CCstMessage_57(*dataMgr_, messageLibrary_, dialog_, kFavoritesName, name).Show();
    } else if (message == kMessageListFull) {
        CCstMessage_29(*dataMgr_, messageLibrary_, dialog_, feature,
                       static_cast<std::int32_t>(AllowedUserFavorites(dataMgr_)))
            .Show();
    } else {
        CCstMessage_24(*dataMgr_, messageLibrary_, dialog_, feature).Show();
    }
    flags_ &= static_cast<BYTE>(~kFlagReporting);
}

LRESULT CEditComboBox_Favoriate_PCLPLW::OnKillFocus(CMsgInfo& msg)
{
    if (!CanValidate(&msg)) return 1;
    std::u16string text;
    GetEditText(text);
    // An empty box may be left without a message; Validate refuses it when OK is pressed. Presets
    // and the list limit are also tested only there.
    if (text.empty()) return 1;
    if (!IsValidName(text, false)) {
        Refuse(kMessageInvalidName, text);
        ShowEditText(lastText_);
        if (dspInfo_ != nullptr) dspInfo_->SetText(lastText_);
        SetFocus(ctrlWindow_);
        return 1;
    }
    Accept(text);
    msg.PostUpdateMessage();
    return 1;
}

// Tests the form of the name first, then presets, then the list limit. The limit concerns only
// names not yet stored, because replacing adds no entry: with 10 allowed and 10 stored, an
// existing name passes and a new one gets message 29.
bool CEditComboBox_Favoriate_PCLPLW::Validate()
{
    // A display that changes nothing has no name to check.
    if (SaveDialogKind(dialog_) == 0 || GetDspState() != kCtrlStateNormal) return true;
    std::u16string text;
    GetEditText(text);
    int refusal = 0;
    CUICmd_Favorite store(dataMgr_);
    // An empty name would be a favorite no one can choose.
    if (text.empty() || !IsValidName(text, true) || !store.CheckFavoriteName(text)) {
        refusal = kMessageInvalidName;
    } else if (store.IsPresetFavorite(text)) {
        refusal = kMessagePresetName;
    } else if (!store.ExistsUserFavorite(text)) {
        std::vector<std::u16string> users;
        store.GetValidUserFavoriteNames(users);
        // A list already holding as many or more than allowed takes no new
        // name.
        if (users.size() >= AllowedUserFavorites(dataMgr_)) refusal = kMessageListFull;
    }
    if (refusal == 0) {
        Accept(text);
        return true;
    }
    Refuse(refusal, text);
    SetFocus(ctrlWindow_);
    // Only an invalid name is rolled back to the last accepted one. A preset's name, or a new name
    // for a full list, stays in the box for the user to edit.
    if (refusal == kMessageInvalidName) {
        ShowEditText(lastText_);
        if (dspInfo_ != nullptr) dspInfo_->SetText(lastText_);
    }
    return false;
}

// --- The comment box

int CEditBox_CommentSave::EndUpdate()
{
    // The comment setting is prepared before the base update runs. With no favorite chosen on the
    // tab it is left as it is.
    const std::u16string current = ReadFavoriteSetting(dataMgr_, kCurrentFeature);
    if (!current.empty() && dataMgr_ != nullptr) {
        // A preset's comment describes the preset: as the name box leaves a
        // preset's name out, the new favorite starts without its comment.
        CUICmd_Favorite store(dataMgr_);
        std::u16string comment;
        if (store.IsPresetFavorite(current) || !store.GetComment(current, comment)) comment.clear();
        dataMgr_->SetOptionW(kCommentFeature, comment);
    }
    return CEditBoxMBCS::EndUpdate();
}

bool CEditBox_CommentSave::OnChange(CMsgInfo& msg)
{
    std::u16string text;
    GetText(text);
    std::u16string cut = text;
    FitToByteLength(cut);
    // Written back only when something was cut, so a change notice raised by SetText would find a
    // fitting text and not write again.
    if (cut != text) SetText(cut);
    return CEditBoxMBCS::OnChange(msg);
}

}  // namespace Kvpf
