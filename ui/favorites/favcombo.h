// The favorites on the Basic and Paper/Output tabs: the list of the stored
// favorites (presets and the user's, in their stored order) with an icon
// each, marked as changed while the settings no longer match the chosen
// favorite; choosing one applies its values under the constraints. The
// controls of the favorites area move with the tab's no-finisher layout,
// and the tab's defaults button forgets the chosen favorite on the PCL/PLW
// interfaces.
//
// Error style: Booleans and the controls' results; user errors are the
// numbered constraint messages (112, 59, 60); nothing throws.
#pragma once

#include <string>

#include "controls/bitmapctrl.h"
#include "controls/button.h"
#include "controls/combobox.h"
#include "controls/statictext.h"
#include "controls/dspinfo.h"
#include "favorites/favoritecmd.h"

namespace Kvpf {

class CSettingsRules;

// The text put in front of a changed favorite's name, and the default
// header/footer font a favorite without "HFFont" stands for.
inline constexpr DWORD kFavoriteChangedMarkText = 20627;
inline constexpr DWORD kDefaultHeaderFooterFontText = 20540;
// The icon of a user favorite; a preset names its own in "*Bitmap:".
inline constexpr DWORD kUserFavoriteIcon = 20642;
// The icon group whose library holds the favorites' icons, and its type.
inline constexpr DWORD kFavoriteIconGroup = 20503;
inline constexpr WORD kIconGroupType = 14;

// The icon of the favorite of that name in the lists: a preset's the second
// value of its option's "*Bitmap:" in "FavoriteDefaultList", any other
// kUserFavoriteIcon.
DWORD FavoriteIconId(IDataMgr* dataMgr, CUICmd_Favorite& store, const std::u16string& name);
// Draws the icon whole in the owner-drawn row from `left`: at the small
// icon size, or the row's height when that is less, centred in the row
// (the rows follow the font's height, smaller than a large icon). False
// when the icon cannot be loaded.
bool DrawFavoriteIcon(IDataMgr* dataMgr, HDC dc, const RECT& row, int left, DWORD iconId);

// False for the settings a favorite never holds ("DocProp",
// "PrintPositionBitmap", "PJLOutputBin", "OpenAdvancedPaperSelection").
bool IsFavoriteTargetSetting(const std::string& feature);
// Sets "IsFavoriteChanged": "True" when a setting the favorites compare
// differs from what the chosen favorite ("FavoriteCurrentSelName") holds.
void UpdateFavoriteChangedFlag(IDataMgr* dataMgr);
// Runs the rules a favorite's load meets, on the favorites' list and in the
// load dialog alike: those of a sheet opening over the settings and, on the
// document sheet (the printer's own keeps no tray), the output tray's,
// whose move is told as the page tells it where warnings are shown (a tray
// the favorite keeps as one chosen). `rules` holds what they changed.
void ApplyFavoriteLoadRules(IDataMgr& dataMgr, HWND dialog, CFavoriteFromReg& favorite, CSettingsRules& rules);
// Applies the stored favorite of that name to the settings (nothing for a
// name the store does not hold), then resolves the constraints and, when
// they changed a setting the favorite holds, tells the user (message 60 for
// a preset; message 59 for a user favorite, which on OK stores the resolved
// values in it). A value the settings do not allow is skipped and message
// 112 shown.
void ApplyFavoriteSelection(IDataMgr* dataMgr, HWND dialog, const std::string& listFeature,
                            const std::u16string& name);
// Cuts the text to the byte limit ("*MaxLength:" of
// "FavoriteCurrentSelName") in the system ANSI code page, never inside a
// double-byte character. A missing limit leaves the text.
void TruncateToMaxLength(IDataMgr* dataMgr, std::u16string& text);

// The options are the stored favorites, each with an empty keyword and its
// name as display text.
class CDspInfo_SelectFavoriteName : public CDspInfo_Select {
public:
    using CDspInfo_Select::CDspInfo_Select;
    bool UpdateOptionStates() override;
    // The current option is the one named by "FavoriteCurrentSelName"
    // (the first "DefaultOption" of "FavoriteDefaultList" when empty,
    // stored then); true when the current index changed.
    bool UpdateValue() override;
    bool LoadOptionList(std::vector<DspOption>& options) override;
    virtual void ReloadFavoriteNames();
};

class CComboBox_SelectFavoriteName : public CComboBox {
public:
    CComboBox_SelectFavoriteName(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CComboBox(owner, dataMgr, dialog, name), store_(dataMgr)
    {
    }

    bool Initialize(CToolTip* toolTip) override;
    int Refresh() override;
    LRESULT OnToolTipText(CMsgInfo&) override { return 0; }
    bool IsToolTipEnabled() override { return true; }
    void OnSelChange(CMsgInfo& msg) override;
    void DrawItemIcon(DRAWITEMSTRUCT& item, DWORD option) override;
    void DrawItemText(DRAWITEMSTRUCT& item, DWORD option) override;
    // The tool tip is the chosen favorite's comment.
    void AddToolTip() override;
    void UpdateToolTip() override;

private:
    void ReadComment();

    std::u16string comment_;
    CUICmd_Favorite store_;
};

// The pictures, caption and buttons of the favorites area: moved by the
// no-finisher offset, hidden when their feature is not available.
class CBitmapCtrl_Favorites : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    bool Initialize(CToolTip* toolTip) override;
};

class CStaticText_Favorites : public CStaticTextTitle {
public:
    using CStaticTextTitle::CStaticTextTitle;
    bool Initialize(CToolTip* toolTip) override;
};

class CButton_OpenSaveSetting : public CButton {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
};

class CButton_OpenEditSetting : public CButton {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
};

// The tab's defaults button: on the PCL and PLW interfaces the chosen
// favorite is forgotten; "PS" and "PCL" reset through the 1646 variant.
class CButton_DefaultPaperOutput : public CButton {
public:
    using CButton::CButton;
    void ExecuteDefaultCommand() override;
};

}  // namespace Kvpf
