// The favorite save dialog of the PCL/PLW interface, "DLG_D058_SaveSetting":
// a name typed or picked among the user favorites ("FavoriteNameSelect")
// and a comment ("FavoriteCommentSave"). It writes through the favorites
// command: the favorite gets an "Order" (a new one after the last), its
// comment and one value per feature of the favorite feature list, and
// becomes the favorite chosen on the tab ("FavoriteCurrentSelName").
//
// The favorite is written when OK has been validated, before the dialog
// closes, so that a name the store refuses is reported while the user can
// still change it. Cancel writes nothing.
//
// Error style: Booleans and the controls' LRESULTs; user errors are the
// numbered constraint messages 24, 57 and 29; nothing throws.
#pragma once

#include <string>
#include <vector>

#include "controls/editbox.h"
#include "controls/editcombobox_favorite.h"
#include "display/dspdlg.h"
#include "controls/dspinfo.h"

namespace Kvpf {

class CDlgFavoriteSaveSetting : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnOK(CMsgInfo& msg) override;

private:
    // Writes the favorite named by "FavoriteNameSelect"; false when the
    // store refused it.
    bool WriteFavorite();
};

// The name box's options: the user favorites in list order (presets left
// out), each with an empty key.
class CDspInfo_SaveSettings_EditComboBox : public CDspInfo_SelectText {
public:
    using CDspInfo_SelectText::CDspInfo_SelectText;
    bool Initialize(const std::string& feature) override;
    // Fills the list again when the user favorites changed; true then.
    bool UpdateOptionStates() override;
    virtual void FillOptions();

private:
    bool SameNames(const std::vector<std::u16string>& names) const;
};

// The name box (the class name is the description's own).
class CEditComboBox_Favoriate_PCLPLW : public CEditComboBox_Favorite {
public:
    using CEditComboBox_Favorite::CEditComboBox_Favorite;

    bool Initialize(CToolTip* toolTip) override;
    bool Validate() override;
    int EndUpdate() override;
    void InitCtrl(int bits, bool valueChanged) override;
    void OnSelChange(CMsgInfo& msg) override;
    LRESULT OnEditUpdate(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    DWORD GetMaxLength() override { return dspInfo_ != nullptr ? dspInfo_->GetMaxLength() : 0; }
    DWORD GetMinLength() override { return dspInfo_ != nullptr ? dspInfo_->GetMinLength() : 0; }

private:
    // Shows message 24 (or another) with the guard flag set.
    void Refuse(int message, const std::u16string& name);
    // Writes the text as the feature's value and remembers it.
    void Accept(const std::u16string& text);

    std::u16string messageLibrary_;
    std::u16string lastText_;
};

// The comment box: the comment of the favorite chosen on the tab.
class CEditBox_CommentSave : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    int EndUpdate() override;
    // The typed text cut to the maximum in bytes of the description's code
    // page, put back into the box when it was cut.
    bool OnChange(CMsgInfo& msg) override;
};

}  // namespace Kvpf
