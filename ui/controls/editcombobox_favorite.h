// The editable combo box of a favorite's name: the name rules shared by the
// favorites dialogs. A name is valid when the feature's character codes
// admit it, it fits the maximum in bytes of the description's code page and
// in characters, it has at least the minimum of characters and (when asked)
// it is not white space only.
//
// Error style: Booleans; nothing throws.
#pragma once

#include <memory>
#include <string>

#include "checkstringcode.h"
#include "controls/editcombobox.h"

namespace Kvpf {


class CEditComboBox_Favorite : public CEditComboBox {
public:
    using CEditComboBox::CEditComboBox;
    ~CEditComboBox_Favorite() override;

    // Title, edit limit of GetMaxLength characters and the character-code
    // check of the feature.
    virtual void SelectFavorite(const std::string& feature);
    virtual bool IsValidName(const std::u16string& text, bool testWhiteSpace);
    // Cuts the text from its end to GetMaxLength bytes of the description's
    // code page; true when anything was cut.
    virtual bool CutToByteLength(std::u16string& text);
    virtual DWORD GetMaxLength() = 0;
    virtual DWORD GetMinLength() = 0;
    // The list's notifications: a closed list refreshes the box after a
    // completed choice and checks the typed text otherwise.
    LRESULT OnCommand(CMsgInfo& msg) override;
    virtual LRESULT OnCloseUp(CMsgInfo& msg);

protected:
    // Sets the edit text with the caret after its last character.
    void ShowEditText(const std::u16string& text);

    std::unique_ptr<CCheckStringCode> nameChecker_;
    // Set by a completed choice in the list (CBN_SELENDOK), cleared by the
    // list's other notifications.
    bool selectionEnded_ = false;
};

}  // namespace Kvpf
