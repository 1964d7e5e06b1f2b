// The import and export buttons of the edit-favorites dialog: a favorite
// file (".kvj", favoritefile.h) read into the dialog's list as a new entry,
// or the selected favorite written to one. An imported favorite's values
// are tried against this printer's constraints first; values the printer
// refuses are dropped with message 112, and values the constraints change
// are adjusted with message 61. The trial restores every setting it
// changed. The imported favorite reaches the store only on the dialog's OK.
//
// Error style: Booleans; user errors are the numbered constraint messages
// 10, 57, 61 and 112; a failed read or write is not reported.
#pragma once

#include <string>

#include "favorites/favoriteeditdlg.h"

namespace Kvpf {

// The name without leading and trailing blanks and without the characters
// a file name may not hold (\ / : , ; * ? " < > |).
std::u16string MakeFavoriteFileName(const std::u16string& name);

class CButton_FavoriteFileBase : public CButton_EditSettingBase {
public:
    using CButton_EditSettingBase::CButton_EditSettingBase;
    // The caption is the string of text kind 4.
    const std::u16string& GetValueText() override;
    virtual bool RunFileAction() = 0;

protected:
    // The filter, initial folder and title shared by both file dialogs.
    std::u16string FilterDescription();
    std::u16string FilterPattern();
    std::u16string InitialFolder();
    std::u16string DisplayNameOf(const char* feature);
};

class CButton_FavoriteFileRead : public CButton_FavoriteFileBase {
public:
    using CButton_FavoriteFileBase::CButton_FavoriteFileBase;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // The import; false when the new entry still needs another name.
    bool RunFileAction() override;

private:
    // Tries the entry's values against the constraints and adjusts them.
    void TestImportedValues(CFavoriteEntry& entry, bool droppedSections);
};

class CButton_OpenFavoriteFileSave : public CButton_FavoriteFileBase {
public:
    using CButton_FavoriteFileBase::CButton_FavoriteFileBase;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // The export; true.
    bool RunFileAction() override;
};

}  // namespace Kvpf
