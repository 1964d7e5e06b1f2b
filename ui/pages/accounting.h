// The accounting dialog ("DLG_D001_Accounting", its display declared with
// the displays) and its controls: which accounting systems are offered,
// which entries are enabled, the password checks and the "Defaults" button
// that on a restricted display resets only the user's own account entries.
// The enter-user-details dialog reuses the name and password boxes.
//
// Error style: Booleans; nothing throws.
#pragma once

#include <string>

#include "controls/button.h"
#include "controls/combobox.h"
#include "controls/dlgclasses/edits.h"
#include "csthandler_override.h"

namespace Kvpf {

// Hides "UseTool" from the accounting-system box when the account-prompt
// tool may not be used.
class CCstHandler_AccountingSystem : public CCstHandler_Override {
public:
    CCstHandler_AccountingSystem(ICstHandler* wrapped, bool toolAllowed)
        : CCstHandler_Override(wrapped), toolAllowed_(toolAllowed)
    {
    }
    bool CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options) override;

private:
    bool toolAllowed_;
};

// A change of the job-owner-name mode is silent and clears the job-owner
// password of the current account mode.
class CCstHandler_SpecifyJobOwnerName_ComboBox : public CCstHandler_Override {
public:
    CCstHandler_SpecifyJobOwnerName_ComboBox(ICstHandler* wrapped, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;

private:
    IDataMgr* dataMgr_;
};

// "UseTool" only with "pfsst_FeatureSet" "KV" and the account-prompt
// component present; else a selected "UseTool" becomes "None".
class CComboBox_AccountingSystem : public CComboBox, public COwnedCstHandler {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

class CComboBox_SpecifyJobOwnerName : public CComboBox, public COwnedCstHandler {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

// The job-owner name (and the billing ID): cut to the byte limit while
// typing; valid when its characters pass and it is not only blanks.
class CEditBox_JobOwnerName : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    bool OnChange(CMsgInfo& msg) override;
    bool IsValidText(const std::u16string& text) override;
};

// The job-owner name as the accounting dialog shows it: bound to
// "JobOwnerName_LoginName" it shows the logon name, read-only.
class CEditBox_JobOwnerName_Init : public CEditBox_JobOwnerName {
public:
    using CEditBox_JobOwnerName::CEditBox_JobOwnerName;
    void InitCtrl(int bits, bool valueChanged) override;
    int Refresh() override;
    bool Validate() override;

    const std::u16string& LogonName() const { return logonName_; }

private:
    std::u16string logonName_;
};

// An empty job-owner password is always accepted; another needs the
// minimum length.
class CEditBox_JobOwnerNamePassword : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool IsValidText(const std::u16string& text) override;
};

// The billing ID enables its password (and the password's title) only when
// it is not empty.
class CEditBox_BillingID : public CEditBoxMBCS_UserID {
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;
    bool OnChange(CMsgInfo& msg) override;
    bool IsValidText(const std::u16string& text) override;
};

// While enabled, a billing-ID password shorter than CheckPasscodeLength is
// refused with message 55.
class CEditBox_BillingIDPassword : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool Validate() override;
    // Disabled, with its title, while the dialog's billing ID is empty.
    DWORD GetCtrlState() override;
};

class CButton_DefaultAccounting : public CButton {
public:
    using CButton::CButton;
    DWORD GetRestrictedState(DWORD state) override;
    void ExecuteDefaultCommand() override;
    // It resets the printer's account settings: usable only on the sheet
    // that keeps them.
    bool IsKeptBySheet() override;
};

// The logon name cut to `maxBytes` bytes of the ANSI code page, never inside
// a double-byte character.
std::u16string FitLogonName(const std::u16string& name, DWORD maxBytes);

}  // namespace Kvpf
