/*
 * Applies the shared rules for a favorite's name and tells a completed list choice from a list
 * closed without one. SelectFavorite prepares the limit and character check that IsValidName
 * relies on. OnCommand records CBN_SELENDOK in selectionEnded_, which OnCloseUp reads to choose
 * between a refresh and a check of the typed text.
 */
#include "controls/editcombobox_favorite.h"

#include "controls/decimaltext.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

CEditComboBox_Favorite::~CEditComboBox_Favorite() = default;

void CEditComboBox_Favorite::SelectFavorite(const std::string& feature)
{
    SetTitleText();
    SendMessageW(ctrlWindow_, CB_LIMITTEXT, static_cast<WPARAM>(GetMaxLength()), 0);
    IDeviceModelMgr* manager = dataMgr_ != nullptr ? dataMgr_->GetDeviceModelMgr() : nullptr;
    // Without a device model manager there is no checker, and IsValidName skips the character-code
    // test.
    nameChecker_.reset(manager != nullptr ? new CCheckStringCode(manager, feature) : nullptr);
}

bool CEditComboBox_Favorite::CutToByteLength(std::u16string& text)
{
    IDeviceModelMgr* manager = dataMgr_ != nullptr ? dataMgr_->GetDeviceModelMgr() : nullptr;
    if (manager == nullptr) return false;
    return TruncateToByteLength(text, GetDxdCodePage(*manager), GetMaxLength());
}

bool CEditComboBox_Favorite::IsValidName(const std::u16string& text, bool testWhiteSpace)
{
    if (nameChecker_ != nullptr && !nameChecker_->CheckWideString(text.c_str(), false)) return false;
    std::u16string cut = text;
    // Works on a copy, so the caller's text stays whole. With a maximum of 31, twenty characters
    // of two bytes each need 40 bytes and are refused.
    if (CutToByteLength(cut)) return false;
    if (text.size() < GetMinLength() || text.size() > GetMaxLength()) return false;
    return !testWhiteSpace || !IsAllWhitespace(text);
}

LRESULT CEditComboBox_Favorite::OnCommand(CMsgInfo& msg)
{
    LRESULT result = 0;
    switch (HIWORD(msg.wParam)) {
    case CBN_EDITUPDATE:
        result = OnEditUpdate(msg);
        break;
    case CBN_CLOSEUP:
        result = OnCloseUp(msg);
        break;
    case CBN_SELENDOK:
        OnSelChange(msg);
        selectionEnded_ = true;
        // Returns early to keep the flag set for the CBN_CLOSEUP that follows; the shared exit
        // below clears it after OnCloseUp has read it.
        return 0;
    case CBN_SELENDCANCEL:
        break;
    default:
        return CEditComboBox::OnCommand(msg);
    }
    selectionEnded_ = false;
    return result;
}

LRESULT CEditComboBox_Favorite::OnCloseUp(CMsgInfo& msg)
{
    // A list closed without a choice leaves the typed text in the field:
    // it is checked as if it had just been typed.
    if (!selectionEnded_) return OnEditUpdate(msg);
    Refresh();
    return 0;
}

void CEditComboBox_Favorite::ShowEditText(const std::u16string& text)
{
    SetDlgItemTextW(dialog_, ctrlId_, text.c_str());
    const auto end = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(text.size()), static_cast<WORD>(text.size())));
    SendMessageW(ctrlWindow_, CB_SETEDITSEL, 0, end);
}

}  // namespace Kvpf
