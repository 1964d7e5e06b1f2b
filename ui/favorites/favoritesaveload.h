// The save and load dialogs of the PostScript interface: "DLG_D018_SaveSetting"
// (a name typed or picked, a delete button, the save button) and
// "DLG_D019_LoadSetting" (a list of the stored favorites, a delete button,
// OK). Both work on the pseudo-setting "SettingName"; saving and loading are
// those of every other favorites interface (CUICmd_Favorite::WriteFavorite
// and ApplyFavorite), so a favorite saved here is the same favorite on the
// tab's list, in the host's commands and in an export file. The list is the favorites key in
// registry order (CFavoriteRegInfo) without the presets, at most as many names as
// "SettingNameSelect" has options minus one; the save dialog's box adds one
// item for a new name (the display name of that feature's first option),
// which it shows when no stored name is chosen. The load dialog offers only
// what can be loaded: the stored favorites.
//
// A favorite these dialogs save gets an "Order" after the last one and an
// empty comment (a replaced one keeps both). A save, load or delete that the
// store refuses is shown to the user and the dialog stays open.
//
// Error style: Booleans and the controls' LRESULTs; user errors are the
// numbered constraint messages; nothing throws.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/editcombobox_favorite.h"
#include "controls/dlgclasses/ownedparts.h"
#include "csthandler_override.h"
#include "display/dspdlg.h"
#include "favoriteregistry.h"

namespace Kvpf {

// Texts of the store's refusals: caption, then the text with the name.
inline constexpr DWORD kFavoriteStoreCaption = 4168;
inline constexpr DWORD kFavoriteNotSavedText = 4169;
inline constexpr DWORD kFavoriteNotLoadedText = 4170;
inline constexpr DWORD kFavoriteNotDeletedText = 4171;
// The stored names never exceed what the favorites key can list again.
inline constexpr DWORD kFavoriteNameLimit = 63;

// A wide setting's value; empty when it cannot be read.
std::u16string ReadFavoriteSetting(IDataMgr* dataMgr, const char* feature);

class CFavoriteUIInfo {
public:
    CFavoriteUIInfo(IDataMgr* dataMgr, DWORD nameCtrlId);
    virtual ~CFavoriteUIInfo() = default;

    virtual DWORD GetNameCtrlId() const { return nameCtrlId_; }
    // "*MaxLength:" of "SettingName", at most kFavoriteNameLimit.
    virtual DWORD GetMaxLength() const { return maxLength_; }
    virtual DWORD GetMinLength() const { return minLength_; }
    // The options of "SettingNameSelect" minus one.
    virtual DWORD GetMaxCount() const { return maxCount_; }
    virtual bool NeedsRefill() const { return refill_; }
    virtual void SetNeedsRefill(bool refill) { refill_ = refill; }

private:
    DWORD nameCtrlId_;
    DWORD maxLength_ = kFavoriteNameLimit;
    DWORD minLength_ = 0;
    DWORD maxCount_ = 0;
    bool refill_ = true;
};

// The favorites these dialogs list, load and delete: the stored ones
// without the presets. A preset's key holds only its place in the list
// (its values are the description's), so loading it would reset every
// setting, and deleting it would lose it for good.
class CFavoriteRegInfo_User : public CFavoriteRegInfo {
public:
    CFavoriteRegInfo_User(HANDLE printer, IDataMgr* dataMgr);

    std::u16string GetFavoriteName(std::size_t index) const override;
    bool FindFavorite(const std::u16string& name, std::size_t& index) const override;
    std::size_t GetFavoriteCount() const override { return names_.size(); }
    // False for a preset, which stays.
    bool DeleteFavorite(const std::u16string& name) override;

    bool IsPreset(const std::u16string& name) const;

private:
    void ListUserFavorites();

    std::vector<std::u16string> presets_;
    std::vector<std::u16string> names_;
};

// What the dialog owns for its controls.
class CDspFavoriteInfo {
public:
    CDspFavoriteInfo(HANDLE printer, IDataMgr* dataMgr, DWORD nameCtrlId)
        : regInfo_(printer, dataMgr), uiInfo_(dataMgr, nameCtrlId)
    {
    }
    virtual ~CDspFavoriteInfo() = default;

    CFavoriteRegInfo_User* RegInfo() { return &regInfo_; }
    CFavoriteUIInfo* UIInfo() { return &uiInfo_; }

private:
    CFavoriteRegInfo_User regInfo_;
    CFavoriteUIInfo uiInfo_;
};

// The two dialogs' common part: the favorite information made for the name
// box named by the layout entry, handed to the controls as their creation
// context.
class CDlgFavoritePS : public CDspDlg {
public:
    CDlgFavoritePS(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange,
                   const char* nameEntry);
    ~CDlgFavoritePS() override;
    virtual void DeleteOwnedInfo();

protected:
    // Focuses the name box.
    void FocusNameBox();
    // Shows a store refusal with the favorite's name.
    void ShowStoreFailure(DWORD textId, const std::u16string& name);
    std::u16string MessageLibrary();
    std::u16string CurrentName();
    // Validates the controls and reads "SettingName"; an empty name is
    // refused with message 24 and the focus in the name box.
    bool ValidateName(CMsgInfo& msg, std::u16string& name);

    std::unique_ptr<CDspFavoriteInfo> favoriteInfo_;
};

class CDlgSaveSetting : public CDlgFavoritePS {
public:
    CDlgSaveSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    LRESULT OnOK(CMsgInfo& msg) override;

private:
    bool Save(const std::u16string& name);
};

class CDlgLoadSetting : public CDlgFavoritePS {
public:
    CDlgLoadSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    LRESULT OnOK(CMsgInfo& msg) override;

private:
    void ReadEveryFeature();
    // Sets the locked document features back to their first default; true
    // when the favorite or the loaded settings held another value for one.
    bool ResetLockedFeatures(const std::u16string& name);
};

// The save dialog's name box: a name typed or picked from the list.
class CEditComboBox_Favorite_PS : public CEditComboBox_Favorite {
public:
    CEditComboBox_Favorite_PS(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              CDspFavoriteInfo* favorites)
        : CEditComboBox_Favorite(owner, dataMgr, dialog, name), favorites_(favorites)
    {
    }

    bool Validate() override;
    bool ValidateOnHotKey() override;
    int EndUpdate() override;
    int GetDisplayState() override;
    void InitCtrl(int bits, bool valueChanged) override;
    void OnUpdate(int bits, bool valueChanged) override;
    void ShowValue() override { Update(); }
    void OnSelChange(CMsgInfo& msg) override;
    LRESULT OnDrawItem(CMsgInfo& msg) override;
    LRESULT OnEditUpdate(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    // Alt+D checks the typed name first and keeps the focus in the box
    // while it is invalid.
    LRESULT EditWindowProc(CMsgInfo& msg) override;
    DWORD GetMaxLength() override { return UIInfo() != nullptr ? UIInfo()->GetMaxLength() : kFavoriteNameLimit; }
    DWORD GetMinLength() override { return UIInfo() != nullptr ? UIInfo()->GetMinLength() : 0; }
    CFavoriteRegInfo* RegInfo() const { return favorites_ != nullptr ? favorites_->RegInfo() : nullptr; }
    CFavoriteUIInfo* UIInfo() const { return favorites_ != nullptr ? favorites_->UIInfo() : nullptr; }

    // The list position of the stored name, or FallbackPosition.
    DWORD PositionOf(const std::u16string& name) const;
    // The stored name at the list position; empty for the new-name item
    // and for no position.
    std::u16string NameAt(DWORD position) const;
    DWORD GetShownCount() const { return shown_; }

protected:
    static constexpr DWORD kNoListPosition = 0xFFFFFFFFu;
    // Whether the list ends with the item for a new name.
    virtual bool ListsNewName() const { return true; }
    // The position chosen for a name that is not stored: the new-name item.
    virtual DWORD FallbackPosition() const { return shown_; }
    // Selects the list position and its option through the constraint check.
    void SelectPosition(DWORD position);
    // Shows the position in the list only (kNoListPosition: none).
    void ShowListPosition(DWORD position);
    // Shows the name in the box; no name shows the new-name item's text.
    void ShowName(const std::u16string& name);
    std::u16string SettingName();
    void SetSettingName(const std::u16string& name);
    // The typed text; the new-name item's text counts as empty.
    std::u16string TypedName();
    void EnableSaveButton(bool enable);
    void ShowInvalidName();

    CDspFavoriteInfo* favorites_;
    DWORD shown_ = 0;
    std::u16string newItemText_;
};

// The load dialog's list of the stored favorites: only what can be loaded,
// so no item for a new name. It shows the favorite "SettingName" names, or
// the last one listed, and "SettingName" follows the list.
class CComboBox_Favorite_PS : public CEditComboBox_Favorite_PS {
public:
    using CEditComboBox_Favorite_PS::CEditComboBox_Favorite_PS;

    bool Validate() override;
    int EndUpdate() override;
    void OnUpdate(int bits, bool valueChanged) override;
    void OnSelChange(CMsgInfo& msg) override;
    LRESULT OnEditUpdate(CMsgInfo&) override { return 1; }
    LRESULT OnKillFocus(CMsgInfo&) override { return 1; }

protected:
    bool ListsNewName() const override { return false; }
    DWORD FallbackPosition() const override;

private:
    void SelectStoredName();
};

// Dims the delete button while "SettingName" names no stored favorite.
class CCstHandler_DeleteSetting : public CCstHandler_Override {
public:
    CCstHandler_DeleteSetting(ICstHandler* wrapped, CFavoriteRegInfo* regInfo, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), regInfo_(regInfo), dataMgr_(dataMgr)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    CFavoriteRegInfo* regInfo_;
    IDataMgr* dataMgr_;
};

class CButton_DeleteSetting : public CButton, public COwnedCstHandler {
public:
    CButton_DeleteSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          const std::string& pageName, CDspFavoriteInfo* favorites)
        : CButton(owner, dataMgr, dialog, name, pageName), favorites_(favorites)
    {
    }
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Dimmed while the name chosen is no saved favorite (its handler asks
    // the same): choosing saved settings enables it.
    DWORD OwnDimming() override;
    CFavoriteRegInfo* GetRegInfo() const { return favorites_ != nullptr ? favorites_->RegInfo() : nullptr; }
    CFavoriteUIInfo* GetUIInfo() const { return favorites_ != nullptr ? favorites_->UIInfo() : nullptr; }

private:
    CDspFavoriteInfo* favorites_;
};

// The save button: disabled until a name is typed; a click is the dialog's
// OK.
class CButton_FavoriteOk_PS : public CButton {
public:
    using CButton::CButton;
    int EndUpdate() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Dimmed while the name box names no favorite: typing a name enables
    // it.
    DWORD OwnDimming() override;
};

}  // namespace Kvpf
