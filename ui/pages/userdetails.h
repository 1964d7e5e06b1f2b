// The enter-user-details dialog ("DLG_D030_EnterUserDetails", its display
// declared with the displays) that asks for the account details when a job
// starts: the job owner name (with password and account ID) or the billing
// ID (with its password), as "AccountSpecify" says, with OK unavailable
// while the required entry is empty. Its boxes are the accounting dialog's.
//
// Error style: Booleans; nothing throws.
#pragma once

#include "controls/dlgclasses/buttons.h"
#include "pages/accounting.h"

namespace Kvpf {

// The state of OK: dimmed (8) while the entry "AccountSpecify" asks for is
// empty.
class CCstHandler_EnterUserDetailsOk : public CCstHandler_Override {
public:
    CCstHandler_EnterUserDetailsOk(ICstHandler* wrapped, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
};

class CEditBox_JobOwnerName_Popup : public CEditBox_JobOwnerName {
public:
    using CEditBox_JobOwnerName::CEditBox_JobOwnerName;
    // Asterisks for every character when the mode hides the job owner.
    int EndUpdate() override;
    bool OnChange(CMsgInfo& msg) override;
};

class CEditBox_BillingID_Popup : public CEditBox_BillingID {
public:
    using CEditBox_BillingID::CEditBox_BillingID;
    int EndUpdate() override;
    bool OnChange(CMsgInfo& msg) override;
};

class CEditBox_AccountID_Popup : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    int EndUpdate() override;
};

}  // namespace Kvpf
