/*
 * Settles which account entry a job needs, keeps OK in step with it and checks the password length
 * before closing. OnInitDialog may first put the dialog's features back to their defaults, then
 * writes "AccountSpecify", and only then runs the base class. From there "AccountSpecify" steers
 * both the constraint handler, which answers "dimmed" while the required entry is empty, and the
 * boxes' OnChange, which enable or disable the OK window directly as the user types. OnOK closes
 * the dialog only when the controls validate and an enabled password box holds enough characters.
 */
#include "pages/userdetails.h"

#include <array>
#include <list>
#include <vector>

#include "cstmessages.h"
#include "pages/pageclasses.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "pages/secureprint.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr std::int32_t kCstActionDimmed = 8;
// Counts characters without the terminating null; the buffer in OnOK is one larger for it.
constexpr int kPasswordTextLimit = 256;

// The option, or nothing when it cannot be read.
bool ReadOption(IDataMgr* dataMgr, const std::string& feature, std::string& option)
{
    // A null manager counts as unreadable, so a true result also tells the caller that dataMgr can
    // be dereferenced.
    return dataMgr != nullptr && dataMgr->GetOptionA(feature, option) == S_OK;
}

// Empty when the option cannot be read, so a caller cannot tell that case from an option that
// holds empty text.
std::string OptionOr(IDataMgr* dataMgr, const std::string& feature)
{
    std::string option;
    return ReadOption(dataMgr, feature, option) ? option : std::string();
}

// Whether the mode's hide setting (prefix + "_Admin" or "_User") is "True";
// false when either setting cannot be read.
bool IsHidden(IDataMgr* dataMgr, const std::string& prefix)
{
    std::string mode;
    if (!ReadOption(dataMgr, "AccountMode", mode)) return false;
    // Any mode other than "Administrator" reads the user setting: "HideAccountID" becomes
    // "HideAccountID_Admin" for the administrator and "HideAccountID_User" otherwise.
    return OptionOr(dataMgr, prefix + (mode == "Administrator" ? "_Admin" : "_User")) == "True";
}

void MaskIfHidden(IDataMgr* dataMgr, HWND box, const char* prefix)
{
    if (IsHidden(dataMgr, prefix)) SendMessageW(box, EM_SETPASSWORDCHAR, u'*', 0);
}

HWND OkButton(IDataMgr& dataMgr, HWND dialog)
{
    std::u16string library;
    DWORD id = 0;
    // The layout maps the item name to its control ID. The result is null when the layout has no
    // such resource or the dialog no such control, so callers test it before EnableWindow.
    if (!dataMgr.GetLayoutResource("BTN_D030_OK", "Resource", library, id)) return nullptr;
    return GetDlgItem(dialog, static_cast<int>(id));
}

// Under either selection the job owner name may stay empty.
bool IsAccountIdOrNone(const std::string& selection) { return selection == "AccountID" || selection == "None"; }

}  // namespace

std::int32_t CCstHandler_EnterUserDetailsOk::GetFeatureConstraint(const std::string& feature)
{
    // The base class's code stands unless the required entry turns out to be empty; then 8
    // replaces it, whatever the base class answered.
    const std::int32_t code = CCstHandler_Override::GetFeatureConstraint(feature);
    std::string specify;
    if (!ReadOption(dataMgr_, "AccountSpecify", specify)) return code;
    const char* required = nullptr;
    if (specify == "JobOwner") {
        std::string selection;
        if (!ReadOption(dataMgr_, "SelectAccountingID", selection) || IsAccountIdOrNone(selection)) return code;
        required = "JobOwnerName_Popup";
    } else if (specify == "BillingID") {
        required = "BillingID_Popup";
    } else {
        return code;
    }
    // An entry never typed has no value yet: it is as empty as one cleared.
    std::u16string value;
    // dataMgr_ cannot be null here, because ReadOption has already succeeded with it.
    if (dataMgr_->GetOptionW(required, value) != S_OK || value.empty()) return kCstActionDimmed;
    return code;
}

int CEditBox_JobOwnerName_Popup::EndUpdate()
{
    inUpdate_ = false;
    MaskIfHidden(dataMgr_, ctrlWindow_, "HideJobOwnerName");
    // The qualified call runs CEditBox::Refresh itself, passing over any override, and comes after
    // the mask character is set.
    return CEditBox::Refresh();
}

bool CEditBox_JobOwnerName_Popup::OnChange(CMsgInfo& msg)
{
    const bool result = CEditBox_JobOwnerName::OnChange(msg);
    if (dataMgr_ == nullptr || OptionOr(dataMgr_, "AccountSpecify") != "JobOwner") return result;
    HWND ok = OkButton(*dataMgr_, dialog_);
    std::u16string text;
    GetText(text);
    const bool needed = !IsAccountIdOrNone(OptionOr(dataMgr_, "SelectAccountingID"));
    // OK is disabled only when a name is needed and the box is empty. With "SelectAccountingID" at
    // "AccountID", needed is false and OK stays enabled over an empty box.
    if (ok != nullptr) EnableWindow(ok, needed && text.empty() ? FALSE : TRUE);
    return result;
}

int CEditBox_BillingID_Popup::EndUpdate()
{
    inUpdate_ = false;
    MaskIfHidden(dataMgr_, ctrlWindow_, "HideJobOwnerName");
    return CEditBox::Refresh();
}

bool CEditBox_BillingID_Popup::OnChange(CMsgInfo& msg)
{
    const bool result = CEditBox_BillingID::OnChange(msg);
    if (dataMgr_ == nullptr) return result;
    std::u16string text;
    GetText(text);
    if (OptionOr(dataMgr_, "AccountSpecify") == "BillingID")
        if (HWND ok = OkButton(*dataMgr_, dialog_)) EnableWindow(ok, text.empty() ? FALSE : TRUE);
    // The password entry follows the billing ID whatever "AccountSpecify" says: without an ID it
    // is disabled. OnOK relies on this, as it checks only an enabled password box.
    EnableLayoutItemPair(*dataMgr_, dialog_, "EDT_D030_BillingIDPassword_Popup", !text.empty());
    return result;
}

int CEditBox_AccountID_Popup::EndUpdate()
{
    inUpdate_ = false;
    MaskIfHidden(dataMgr_, ctrlWindow_, "HideAccountID");
    return CEditBox::Refresh();
}

bool CButton_EnterUserDetailsOk::Initialize(CToolTip* toolTip)
{
    // A display info already in place means an earlier call did the work, so no second handler is
    // made.
    if (dspInfo_ != nullptr) return true;
    ICstHandler* wrapped = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
    return InitializeWithOwnedHandler(*this, dataMgr_, std::make_unique<CCstHandler_EnterUserDetailsOk>(wrapped, dataMgr_), toolTip);
}

// --- The dialog

LRESULT CDlgEnterUserDetails::OnInitDialog(CMsgInfo& msg)
{
    std::string mode;
    if (ReadOption(dataMgr_, "AccountMode", mode) &&
        OptionOr(dataMgr_, mode == "Administrator" ? "DisplayPreviousAccountSettings_Admin"
                                                   : "DisplayPreviousAccountSettings_User") == "False") {
        std::list<std::string> entries;
        if (dataMgr_->EnumLayout(name_, entries, true)) {
            for (const std::string& entry : entries) {
                std::vector<std::string> features;
                if (!dataMgr_->EnumLayoutFeatures(entry, features)) continue;
                for (const std::string& feature : features) {
                    std::vector<std::string> defaults;
                    // Only a feature with exactly one default is reset; with none or several, its
                    // current setting stays.
                    if (dataMgr_->GetFeatureAttributeList(feature, "*DefaultOption:", defaults) == S_OK &&
                        defaults.size() == 1)
                        dataMgr_->SetOptionA(feature, defaults.front());
                }
            }
        }
    }
    std::string selection;
    const bool selectionRead = ReadOption(dataMgr_, "AccountIDSelection", selection);
    // These writes follow the reset above, which could otherwise overwrite "AccountSpecify". With
    // a null manager the selection stays empty and neither comparison matches.
    if (selection == "UserID_AccountID") dataMgr_->SetOptionA("AccountSpecify", "JobOwner");
    if (selection == "BillingID") dataMgr_->SetOptionA("AccountSpecify", "BillingID");
    std::string accountId;
    // "UseAll" without an accounting ID falls to the billing ID; with any other accounting ID
    // "AccountSpecify" is left as it is.
    if (selectionRead && ReadOption(dataMgr_, "SelectAccountingID", accountId) && selection == "UseAll" &&
        accountId == "None")
        dataMgr_->SetOptionA("AccountSpecify", "BillingID");
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CDlgEnterUserDetails::OnOK(CMsgInfo& msg)
{
    // Returning without EndDialog keeps the dialog open for correction.
    if (!ValidateAllCtrls(msg)) return 0;
    std::u16string library;
    DWORD id = 0;
    HWND password = dataMgr_->GetLayoutResource("EDT_D030_BillingIDPassword_Popup", "Resource", library, id)
                        ? GetDlgItem(window_, static_cast<int>(id))
                        : nullptr;
    if (password != nullptr && IsWindowEnabled(password)) {
        std::array<WCHAR, kPasswordTextLimit + 1> text{};
        const int length = GetWindowTextW(password, text.data(), kPasswordTextLimit + 1);
        std::int32_t minimum = 0;
        // An unreadable minimum becomes 0, which every length meets. With a minimum of 4, "123"
        // has length 3, so the message appears, the focus returns to the box and the dialog stays;
        // "1234" passes.
        if (dataMgr_->GetOptionInt("MinDigitPasscode", minimum) != S_OK) minimum = 0;
        if (length < minimum) {
            CCstMessage_55(*dataMgr_, StringLibraryOf(dataMgr_), GetParentWindow()).Show("BillingIDPassword_Popup", minimum);
            SetFocus(password);
            return 0;
        }
    }
    return EndDialog(window_, IDOK);
}

}  // namespace Kvpf
