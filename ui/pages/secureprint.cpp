/*
 * Keeps the user ID box and the passcode box of a dialog in step and decides whether that dialog
 * may close. The user ID's change handler clears the stored passcode and switches the passcode box
 * on or off. The passcode's state query looks at the user ID box again, so that a later refresh
 * reaches the same decision. On OK the controls are validated first and the stored user ID is
 * tested after them. On Cancel the user ID remembered at initialisation decides whether the return
 * to normal printing is announced.
 */
#include "pages/secureprint.h"

#include "cstmessages.h"
#include "routines/customization.h"
#include "routines/queryroutines.h"
#include "win/user.h"
#include "controls/decimaltext.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"

namespace Kvpf {

namespace {

constexpr int kMaxPasscodeDigits = 12;

// "1" to "12" as their number; anything else (an empty text, "0", "13",
// "4x", a sign) as 0.
int PasscodeDigitsOf(const std::string& keyword)
{
    // Two characters at most keep the number below 100, so the sum cannot overflow. Refusing a
    // leading zero turns away "05" as well as "0".
    if (keyword.empty() || keyword.size() > 2 || keyword[0] == '0') return 0;
    int value = 0;
    for (const char c : keyword) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    // "12" becomes 1 * 10 + 2 = 12 and is returned; "13" passes the loop but ends here as 0.
    return value <= kMaxPasscodeDigits ? value : 0;
}

// Puts the text cut to the box's byte limit back into the box when cutting
// changed it.
void CutToByteLimit(CEditBoxMBCS& box, std::u16string& text)
{
    const std::u16string before = text;
    box.FitToByteLength(text);
    if (text != before) box.SetText(text);
}

}  // namespace

int CheckPasscodeLength(IDataMgr& dataMgr)
{
    std::string keyword;
    // Only S_OK counts as read. The 0 returned otherwise means no minimum, since a text of any
    // length satisfies it.
    if (dataMgr.GetOptionA("MinDigitPasscode", keyword) != S_OK) return 0;
    return PasscodeDigitsOf(keyword);
}

int CheckPasscodeLength(IDeviceModelMgr& model)
{
    std::string keyword;
    if (model.GetOptionA("MinDigitPasscode", keyword) != S_OK) return 0;
    return PasscodeDigitsOf(keyword);
}

void EnableLayoutItemPair(IDataMgr& dataMgr, HWND dialog, const std::string& entry, bool enable)
{
    std::u16string library;
    DWORD itemId = 0;
    DWORD titleId = 0;
    if (!dataMgr.GetLayoutResource(entry, "Resource", library, itemId)) return;
    // Both lookups come before any window is touched, so an entry that lacks one of the two leaves
    // the other as it was.
    if (!dataMgr.GetLayoutResource(entry, "Title", library, titleId)) return;
    HWND item = GetDlgItem(dialog, static_cast<int>(itemId));
    HWND title = GetDlgItem(dialog, static_cast<int>(titleId));
    if (item == nullptr || title == nullptr) return;
    EnableWindow(item, enable ? TRUE : FALSE);
    EnableWindow(title, enable ? TRUE : FALSE);
}

// An entry without a layout resource or without a window counts as not empty, so the passcode box
// is not disabled because of it.
bool IsLayoutItemEmpty(IDataMgr& dataMgr, HWND dialog, const std::string& entry)
{
    std::u16string library;
    DWORD id = 0;
    if (!dataMgr.GetLayoutResource(entry, "Resource", library, id)) return false;
    HWND item = GetDlgItem(dialog, static_cast<int>(id));
    return item != nullptr && GetWindowTextLengthW(item) == 0;
}

// --- User ID

bool CEditBox_SecurePrintUserID::IsValidText(const std::u16string& text)
{
    if (dspInfo_ == nullptr || !IsValidChars(text)) return false;
    // The byte limit is tested by cutting a copy: if the copy comes out different, the text was
    // too long.
    std::u16string cut = text;
    FitToByteLength(cut);
    if (cut != text) return false;
    // An empty user ID is accepted before the minimum length is looked at; OnOK decides later
    // whether the dialog may close with it.
    if (text.empty()) return true;
    return text.size() >= dspInfo_->GetMinLength() && !IsAllWhitespace(text);
}

bool CEditBox_SecurePrintUserID::OnChange(CMsgInfo& msg)
{
    const bool result = CEditBoxMBCS_UserID::OnChange(msg);
    std::u16string text;
    GetText(text);
    // The text is cut in place, so the tests for an empty user ID below see what the box now
    // holds.
    CutToByteLimit(*this, text);
    if (dataMgr_ == nullptr) return result;
    if (text.empty()) dataMgr_->SetOptionA("SecurePrintPasscode", "");
    EnableLayoutItemPair(*dataMgr_, dialog_, "EDT_D002_SecurePrintPasscode", !text.empty());
    return result;
}

// --- Passcode

bool CEditBox_SecurePrintPasscode::OnChange(CMsgInfo& msg)
{
    std::u16string text;
    GetText(text);
    IDeviceModelMgr* manager = dataMgr_ != nullptr ? dataMgr_->GetDeviceModelMgr() : nullptr;
    // The cut comes before the base class handles the change, the reverse of the order in the user
    // ID box.
    if (manager != nullptr && dspInfo_ != nullptr &&
        TruncateToByteLength(text, GetDxdCodePage(*manager), dspInfo_->GetMaxLength()))
        SetText(text);
    return CEditBoxSBCS::OnChange(msg);
}

bool CEditBox_SecurePrintPasscode::Validate()
{
    // A disabled entry (its user ID or billing ID empty) is not checked.
    if (dspInfo_ == nullptr || dspInfo_->GetState() != kCtrlStateNormal || !IsWindowEnabled(ctrlWindow_)) return true;
    std::u16string text;
    GetText(text);
    const int minimum = dataMgr_ != nullptr ? CheckPasscodeLength(*dataMgr_) : 0;
    // With a minimum of 4, "123" is refused; with 0 only the character check of CEditBox counts,
    // which is called by name to pass over overrides in between.
    return AcceptOrRestore(text, CEditBox::IsValidText(text) && text.size() >= static_cast<std::size_t>(minimum));
}

DWORD CEditBox_SecurePrintPasscode::GetCtrlState()
{
    const DWORD state = CEditBoxSBCS::GetCtrlState();
    // Hidden takes precedence: a box the base class hides is never reported as merely disabled.
    if (state != kCtrlStateHidden && dataMgr_ != nullptr && IsLayoutItemEmpty(*dataMgr_, dialog_, "EDT_D002_SecurePrintUserID"))
        return kCtrlStateDisabled;
    return state;
}

void CEditBox_SecurePrintPasscode::ShowInputError()
{
    if (dataMgr_ == nullptr) return;
    const std::string feature = GetFeatureName();
    CCstMessage_55(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show(feature, CheckPasscodeLength(*dataMgr_));
}

// --- The dialogs

LRESULT CDlgSecurePrint::OnInitDialog(CMsgInfo& msg)
{
    // A user ID that cannot be read (an empty value of the user's store) is
    // an empty one: the dialog is still made, so that one can be typed.
    if (dataMgr_->GetOptionW("SecurePrintUserID", userIdAtStart_) != S_OK) userIdAtStart_.clear();
    // The user ID was stored before the controls are set up and is not read again, so
    // TellReturnToNormalPrint judges by the state before any typing.
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CDlgSecurePrint::OnOK(CMsgInfo& msg)
{
    if (!ValidateAllCtrls(msg)) return 0;
    std::string userId;
    std::string pdl;
    if (dataMgr_->GetOptionA("SecurePrintUserID", userId) != S_OK) userId.clear();
    if (dataMgr_->GetOptionA("PDLKind", pdl) != S_OK) pdl.clear();
    // An empty user ID holds the dialog open only when "PDLKind" is "PLW"; the message then names
    // the job type, and returning 0 without EndDialog leaves the user in the dialog.
    if (!userId.empty() || pdl != "PLW") return EndDialog(window_, IDOK);
    CCstMessage_07_forNullUserID(*dataMgr_, StringLibraryOf(dataMgr_), window_).Show("JobType", JobTypeOption());
    return 0;
}

void CDlgSecurePrint::TellReturnToNormalPrint()
{
    std::string pdl;
    if (dataMgr_->GetOptionA("PDLKind", pdl) != S_OK) pdl.clear();
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    const bool fixed = manager != nullptr && IsNotChangeable(*manager, "JobType");
    // The message appears only if the dialog started without a user ID, under "PLW", and the job
    // type may be changed.
    if (!userIdAtStart_.empty() || pdl != "PLW" || fixed) return;
    const FeatureOptionPairList pairs = {{"JobType", "NormalPrint"}};
    CCstMessage_16(*dataMgr_, StringLibraryOf(dataMgr_), window_, pairs).ShowList(4127, 4128, pairs);
}

LRESULT CDlgSecurePrint::OnCancel(CMsgInfo& msg)
{
    // Both branches take the same two steps; only their order depends on CancelControlsFirst.
    if (CancelControlsFirst()) {
        BeginUpdateAllCtrls(msg);
        TellReturnToNormalPrint();
    } else {
        TellReturnToNormalPrint();
        BeginUpdateAllCtrls(msg);
    }
    return EndDialog(window_, IDCANCEL);
}

}  // namespace Kvpf
