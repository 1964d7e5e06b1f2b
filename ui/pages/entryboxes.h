// The one-field dialogs of a job's e-mail address (D027, "EMailAddress")
// and web address (D075, "SpecifyURL"): their OK button is unavailable while
// the field is empty, both while the user types and at every refresh of the
// dialog (its constraint handler answers "dimmed" for an empty setting).
// The two dialogs differ only in names: one table row each.
#pragma once

#include <cstdint>
#include <string>

#include "controls/button.h"
#include "controls/editbox.h"
#include "controls/dlgclasses/ownedparts.h"
#include "csthandler_override.h"

namespace Kvpf {

class IDataMgr;

// The names one entry dialog uses.
struct EntryDialogNames {
    const char* okEntry;     // layout entry of the OK button
    const char* setting;     // the setting the field edits
    const char* fieldEntry;  // layout entry of the field
    DWORD emptyTip;          // the OK's tip while the field is empty
};

inline constexpr EntryDialogNames kEmailEntryDialog{"BTN_D027_OK", "EMailAddress", "EDT_D027_EMailAddress", 4216};
inline constexpr EntryDialogNames kUrlEntryDialog{"BTN_D075_OK", "SpecifyURL", "EDT_D075_SpecifyURL", 4217};

// Why the dialog's OK is dimmed for the field's text: it is empty (blanks
// count as text); 0 while it holds a text.
DWORD EntryOkDimming(const EntryDialogNames& names, const std::u16string& text);

// Enables the dialog's OK item when the text is not empty (EntryOkDimming);
// a layout without the OK item changes nothing.
void UpdateEntryOkButton(IDataMgr* dataMgr, HWND dialog, const EntryDialogNames& names, const std::u16string& text);

// Dimmed (8) while the dialog's field shows no text (its setting, where the
// dialog has no field), else the wrapped answer: the OK button's own
// dimming (OwnDimming) says the same.
class CCstHandler_EntryOk : public CCstHandler_Override {
public:
    CCstHandler_EntryOk(ICstHandler* wrapped, IDataMgr* dataMgr, const EntryDialogNames& names,
                        HWND dialog = nullptr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr), names_(names), dialog_(dialog)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
    EntryDialogNames names_;
    HWND dialog_;
};

class CCstHandler_EmailAddressOk : public CCstHandler_EntryOk {
public:
    CCstHandler_EmailAddressOk(ICstHandler* wrapped, IDataMgr* dataMgr, HWND dialog = nullptr)
        : CCstHandler_EntryOk(wrapped, dataMgr, kEmailEntryDialog, dialog)
    {
    }
};

class CCstHandler_URLOk : public CCstHandler_EntryOk {
public:
    CCstHandler_URLOk(ICstHandler* wrapped, IDataMgr* dataMgr, HWND dialog = nullptr)
        : CCstHandler_EntryOk(wrapped, dataMgr, kUrlEntryDialog, dialog)
    {
    }
};

class CEditBox_EmailAddress : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool OnChange(CMsgInfo& msg) override;
};

class CEditBox_URL : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool OnChange(CMsgInfo& msg) override;
};

// The OK button reads its state through its own handler, and is dimmed
// while the field shows no text (what typing into it changes at once).
class CButton_EmailAddressOk : public CButton, public COwnedCstHandler {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
    DWORD OwnDimming() override;
};

class CButton_URLOk : public CButton, public COwnedCstHandler {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
    DWORD OwnDimming() override;
};

}  // namespace Kvpf
