/*
 * Runs the controls of the accounting dialog and the checks made when it is closed. Each control
 * works through its display info, while settings that depend on one another, above all
 * "AccountMode" and "AccountingSystem", are read afresh from the shared data manager whenever they
 * matter. Both combo boxes put their own constraint handler around the data manager's during
 * Initialize, which decides what is offered or changed along with a selection. The edit boxes cut
 * text to its byte limit as it is typed and check it again on validation. On OK the dialog looks
 * for an empty job-owner name, then validates the controls, then measures the billing password,
 * and closes only if all three pass.
 */
#include "pages/accounting.h"

#include <algorithm>
#include <array>

#include "accountprompt.h"
#include "controls/decimaltext.h"
#include "cstmessages.h"
#include "pages/pageclasses.h"
#include "controls/dspinfo.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "pages/secureprint.h"
#include "routines/queryroutines.h"
#include "win/commctrl.h"
#include "win/nls.h"
#include "win/sysinfo.h"
#include "win/user.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// Texts read from an item of the dialog on OK are cut here.
constexpr int kOkTextLimit = 255;
// Stands for the logon name when none can be had.
constexpr DWORD kNoLogonNameText = 13076;
// Shown only for the "Standard" accounting system.
constexpr int kStandardOnlyItems[] = {30075, 30076};
// Says why the boxes are read-only where the sheet cannot keep them.
constexpr int kPrinterPropertiesNote = 30077;
// The note's text when the accounts are set by the user.
constexpr DWORD kUserModeNoteText = 30078;

// The dialog item of a layout entry ("Resource"), or none.
HWND LayoutItem(IDataMgr& dataMgr, HWND dialog, const std::string& entry)
{
    std::u16string library;
    DWORD id = 0;
    // Callers must test for null: it comes back both when the layout has no such entry and when
    // the dialog has no item with that number.
    if (!dataMgr.GetLayoutResource(entry, "Resource", library, id)) return nullptr;
    return GetDlgItem(dialog, static_cast<int>(id));
}

std::u16string ItemText(HWND item)
{
    // One element more than the limit leaves room for the terminating null, so at most 255
    // characters come back. An empty item, or a failed read, gives an empty string.
    std::array<WCHAR, kOkTextLimit + 1> text{};
    const int length = GetWindowTextW(item, text.data(), kOkTextLimit + 1);
    return std::u16string(text.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

// Rebuilds the control's display info with its own constraint handler.
}  // namespace

// --- Constraint handlers

bool CCstHandler_AccountingSystem::CollectConstrainedOptions(const std::string& feature, CCstOptionsInfo& options)
{
    // The wrapped constraints are collected first; "UseTool" is then hidden on top of them,
    // whatever they say about it.
    if (!CCstHandler_Override::CollectConstrainedOptions(feature, options)) return false;
    if (!toolAllowed_) options.AddOption("UseTool", kCstActionHide, std::string());
    return true;
}

bool CCstHandler_SpecifyJobOwnerName_ComboBox::CheckSelectionFlagged(const std::string& feature,
                                                                     const std::string& option, CWhyCstInfo& result)
{
    // Only a selection the base handler has already flagged gets the silent action; an unflagged
    // one is left as it is.
    if (!CCstHandler_Override::CheckSelectionFlagged(feature, option, result)) return false;
    result.SetAction(kCstActionSilentChange);
    return true;
}

bool CCstHandler_SpecifyJobOwnerName_ComboBox::ApplySolutions(const std::string& feature, const std::string& option,
                                                              CFinalSolutionsInfo& solutions)
{
    if (dataMgr_ == nullptr || !dataMgr_->CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions))
        return false;
    // The cleared password travels as one more solution beside those the data manager found, so it
    // is applied together with them. Any mode other than "Administrator", an empty one included,
    // clears the user's password.
    solutions.AddSolution(CurrentSettingOrEmpty(dataMgr_, "AccountMode") == "Administrator" ? "JobOwnerNamePassword_Admin"
                                                                               : "JobOwnerNamePassword_User",
                          "");
    return true;
}

// --- Combo boxes

bool CComboBox_AccountingSystem::Initialize(CToolTip* toolTip)
{
    // An existing display info means the box is already set up; returning here keeps a second
    // handler from being wrapped around the first.
    if (dspInfo_ != nullptr) return true;
    const bool toolAllowed = CurrentSettingOrEmpty(dataMgr_, "pfsst_FeatureSet") == "KV" && IsAccountingServerAvailable();
    // A stored "UseTool" is replaced before the handler that hides it is installed, so the box
    // does not start on an option missing from its list.
    if (!toolAllowed && CurrentSettingOrEmpty(dataMgr_, "AccountingSystem") == "UseTool")
        dataMgr_->SetOptionA("AccountingSystem", "None");
    ICstHandler* wrapped = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
    InstallOwnedHandler(*this, dataMgr_, std::make_unique<CCstHandler_AccountingSystem>(wrapped, toolAllowed));
    SetToolTip(toolTip);
    // The box is hidden and false returned when its feature is not available, although handler and
    // tooltip are already in place by then.
    if (!IsFeatureAvailable()) {
        SetCtrlState(kCtrlStateHidden, nullptr);
        return false;
    }
    return true;
}

bool CComboBox_SpecifyJobOwnerName::Initialize(CToolTip* toolTip)
{
    if (dspInfo_ != nullptr) return true;
    // The base class sets the box up first; if that fails, no handler is installed.
    if (!CComboBox::Initialize(toolTip)) return false;
    ICstHandler* wrapped = dataMgr_ != nullptr ? dataMgr_->GetCstHandler() : nullptr;
    InstallOwnedHandler(*this, dataMgr_, std::make_unique<CCstHandler_SpecifyJobOwnerName_ComboBox>(wrapped, dataMgr_));
    return true;
}

// --- Job-owner name

bool CEditBox_JobOwnerName::OnChange(CMsgInfo&)
{
    if (dspInfo_ == nullptr) return false;
    std::u16string text;
    GetText(text);
    dspInfo_->SetText(text);
    std::u16string cut = text;
    FitToByteLength(cut);
    // The control is rewritten only when something was cut, so ordinary typing is not disturbed by
    // having its text set again.
    if (cut != text) {
        dspInfo_->SetText(cut);
        SetText(cut);
    }
    return true;
}

bool CEditBox_JobOwnerName::IsValidText(const std::u16string& text)
{
    if (!IsValidChars(text)) return false;
    // Empty text passes here; CDlgAccounting::OnOK refuses an empty job-owner entry separately,
    // and only while that entry is enabled.
    return text.empty() || !IsAllWhitespace(text);
}

// Adds up the ANSI size of one character after another and stops before the first that would
// exceed the limit. With maxBytes 5 and "ab" followed by two double-byte characters, the count
// runs 1, 2, 4; the last would make 6, so three characters are kept. A limit of 0 gives an empty
// name.
std::u16string FitLogonName(const std::u16string& name, DWORD maxBytes)
{
    std::u16string fitted;
    DWORD used = 0;
    for (std::size_t i = 0; i < name.size();) {
        // A surrogate pair is one character.
        const std::size_t units = (name[i] >= 0xD800 && name[i] < 0xDC00 && i + 1 < name.size()) ? 2 : 1;
        // With no output buffer the call converts nothing and returns the number of bytes needed.
        // Passing both halves of a surrogate pair together keeps them from being measured, or cut,
        // apart.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, name.c_str() + i, static_cast<int>(units), nullptr, 0,
                                              nullptr, nullptr);
        if (bytes <= 0 || used + static_cast<DWORD>(bytes) > maxBytes) break;
        used += static_cast<DWORD>(bytes);
        fitted.append(name, i, units);
        i += units;
    }
    return fitted;
}

// Prepares the logon name that Refresh later displays, so it has to run before the first Refresh
// that needs it. If Windows gives no name, a text from the description stands in, and failing that
// the name stays empty.
void CEditBox_JobOwnerName_Init::InitCtrl(int bits, bool valueChanged)
{
    CEditBox::InitCtrl(bits, valueChanged);
    std::array<WCHAR, 257> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size());
    if (GetUserNameW(buffer.data(), &size) && buffer[0] != 0) {
        logonName_ = FitLogonName(buffer.data(), dspInfo_ != nullptr ? dspInfo_->GetMaxLength() : 0);
    } else if (dataMgr_ == nullptr || !dataMgr_->LoadDescriptionString(kNoLogonNameText, logonName_)) {
        logonName_.clear();
    }
    std::u16string value;
    // lastText_ is replaced only when the setting can be read; otherwise it keeps its earlier
    // value.
    if (dataMgr_ != nullptr && dataMgr_->GetOptionW(GetFeatureName(), value) == S_OK) lastText_ = value;
}

int CEditBox_JobOwnerName_Init::Refresh()
{
    const int result = CEditBox::Refresh();
    const bool logon = dspInfo_ != nullptr && dspInfo_->GetFeatureName() == "JobOwnerName_LoginName";
    // The feature the box is bound to can change between refreshes, so it is tested each time. The
    // logon name goes into both the display info and the control, keeping the two alike.
    if (logon) {
        dspInfo_->SetText(logonName_);
        SetText(logonName_);
    }
    // Sent in both cases, so that the box can be edited again once it is no longer bound to the
    // logon name.
    SendMessageW(ctrlWindow_, EM_SETREADONLY, logon ? TRUE : FALSE, 0);
    return result;
}

bool CEditBox_JobOwnerName_Init::Validate()
{
    // The logon name is read-only here, so the user could not correct it if a check refused it.
    if (GetFeatureName() == "JobOwnerName_LoginName") return true;
    return CEditBoxChecked::Validate();
}

// --- Passwords and the billing ID

bool CEditBox_JobOwnerNamePassword::IsValidText(const std::u16string& text)
{
    if (dspInfo_ == nullptr || !IsValidChars(text) || text.size() > dspInfo_->GetMaxLength()) return false;
    // With a minimum of 4 and a maximum of 7, for instance, lengths 0 and 4 to 7 pass, while 1 to
    // 3 and 8 are refused.
    return text.empty() || text.size() >= dspInfo_->GetMinLength();
}

bool CEditBox_BillingID::OnChange(CMsgInfo&)
{
    if (dspInfo_ == nullptr) return false;
    std::u16string text;
    GetText(text);
    if (!text.empty()) FitToByteLength(text);
    // Follows every change of the text, so the password opens with the first character and closes
    // when the last is deleted. CEditBox_BillingIDPassword::GetCtrlState applies the same rule
    // when the state is worked out anew.
    if (dataMgr_ != nullptr) EnableLayoutItemPair(*dataMgr_, dialog_, "EDT_D001_BillingIDPassword", !text.empty());
    if (dspInfo_->GetText() != text) {
        dspInfo_->SetText(text);
        SetText(text);
    }
    return true;
}

bool CEditBox_BillingID::IsValidText(const std::u16string& text)
{
    if (!IsValidChars(text)) return false;
    return text.empty() || !IsAllWhitespace(text);
}

bool CEditBox_BillingIDPassword::Validate()
{
    // A disabled entry (its user ID or billing ID empty) is not checked.
    if (dspInfo_ == nullptr || dspInfo_->GetState() != kCtrlStateNormal || !IsWindowEnabled(ctrlWindow_)) return true;
    std::u16string text;
    GetText(text);
    // Without a data manager the minimum is 0, which any length meets, so the message below is
    // reached only with a data manager present.
    const int minimum = dataMgr_ != nullptr ? CheckPasscodeLength(*dataMgr_) : 0;
    if (text.size() >= static_cast<std::size_t>(minimum)) return CEditBoxSBCS::Validate();
    CCstMessage_55(*dataMgr_, StringLibraryOf(dataMgr_), dialog_).Show(GetFeatureName(), minimum);
    SetFocus(ctrlWindow_);
    // The refused entry is replaced by the last text remembered, and the focus stays on the box
    // for another try.
    SetText(lastText_);
    return false;
}

DWORD CEditBox_BillingIDPassword::GetCtrlState()
{
    const DWORD state = CEditBoxSBCS::GetCtrlState();
    // The same class serves two dialogs; the start of the control's own name tells which dialog's
    // billing ID it depends on.
    const char* billingId = name_.rfind("EDT_D030_", 0) == 0 ? "EDT_D030_BillingID_Popup" : "EDT_D001_BillingID";
    // A hidden entry stays hidden: the empty billing ID may only turn a visible one into a
    // disabled one.
    if (state != kCtrlStateHidden && dataMgr_ != nullptr && IsLayoutItemEmpty(*dataMgr_, dialog_, billingId))
        return kCtrlStateDisabled;
    return state;
}

// --- Defaults

namespace {

bool IsUserOnRestrictedDisplay(CSystemUIInfo* owner, IDataMgr* dataMgr)
{
    return owner != nullptr && owner->GetPermission() == 0 && CurrentSettingOrEmpty(dataMgr, "AccountMode") == "User";
}

void ResetFeatureToDefault(IDataMgr& dataMgr, const char* feature)
{
    std::vector<std::string> defaults;
    // The first default listed is the one used. A feature without any keeps its present setting.
    if (dataMgr.GetFeatureAttributeList(feature, "*DefaultOption:", defaults) != S_OK || defaults.empty()) return;
    if (CurrentSettingOrEmpty(&dataMgr, feature) != defaults.front()) dataMgr.SetOptionA(feature, defaults.front());
}

void ResetTextFeature(IDataMgr& dataMgr, const char* feature) { dataMgr.SetOptionW(feature, u""); }

}  // namespace

DWORD CButton_DefaultAccounting::GetRestrictedState(DWORD state)
{
    // In "User" mode the restriction is not applied, since the button then resets only the user's
    // own entries; in other modes the base class decides.
    if (CurrentSettingOrEmpty(dataMgr_, "AccountMode") == "User") return state;
    return CButton::GetRestrictedState(state);
}

bool CButton_DefaultAccounting::IsKeptBySheet()
{
    return IsFeatureKeptBySheet("AccountMode");
}

void CButton_DefaultAccounting::ExecuteDefaultCommand()
{
    // The limited reset needs both permission 0 and "User" mode; in every other case the base
    // class carries out its full command.
    if (dataMgr_ == nullptr || !IsUserOnRestrictedDisplay(owner_, dataMgr_)) {
        CButton::ExecuteDefaultCommand();
        return;
    }
    for (const char* feature : {"AccountPopup_User", "DisplayPreviousAccountSettings_User", "HideJobOwnerName_User",
                                "HideAccountID_User", "SpecifyJobOwnerName_User"})
        ResetFeatureToDefault(*dataMgr_, feature);
    for (const char* feature :
         {"JobOwnerName_User", "JobOwnerNamePassword_User", "AccountID_User", "BillingID_User", "BillingIDPassword_User"})
        ResetTextFeature(*dataMgr_, feature);
    // Posted after both loops, so the controls are refreshed once, from settings that have all
    // been reset.
    CMsgInfo refresh(0, 0, 0, dialog_);
    refresh.PostUpdateMessage();
}

// --- The dialog

LRESULT CDlgAccounting::OnInitDialog(CMsgInfo& msg)
{
    const LRESULT result = CDspDlg::OnInitDialog(msg);
    ShowNotes();
    return result;
}

LRESULT CDlgAccounting::RefreshAllCtrls(CMsgInfo& msg)
{
    // The setting behind the notes may have changed since the last refresh, so their visibility is
    // worked out again here as well as at the start.
    ShowNotes();
    return CDspDlg::RefreshAllCtrls(msg);
}

void CDlgAccounting::ShowNotes()
{
    const int show = CurrentSettingOrEmpty(dataMgr_, "AccountingSystem") == "Standard" ? SW_SHOW : SW_HIDE;
    for (const int id : kStandardOnlyItems)
        if (HWND item = GetDlgItem(window_, id)) ShowWindow(item, show);
    // The account settings are the printer's: a sheet whose OK cannot keep
    // them shows them read-only (CCtrlBase::IsKeptBySheet) and says why.
    const bool readOnly = std::any_of(Controls().begin(), Controls().end(),
                                      [](const auto& control) { return !control->IsKeptBySheet(); });
    HWND note = GetDlgItem(window_, kPrinterPropertiesNote);
    if (note == nullptr) return;
    // With accounts set by the user a job carries the account its user
    // enters, not the administrator's settings shown here: the note says so.
    std::u16string userModeNote;
    // If the text cannot be loaded or is empty, the note keeps the wording it already has.
    if (readOnly && CurrentSettingOrEmpty(dataMgr_, "AccountMode") == "User" &&
        dataMgr_->LoadDescriptionString(kUserModeNoteText, userModeNote) && !userModeNote.empty())
        SetWindowTextW(note, userModeNote.c_str());
    ShowWindow(note, readOnly ? SW_SHOW : SW_HIDE);
}

// Each failed check returns 0 without ending the dialog, so it stays open for the entry to be
// corrected.
LRESULT CDlgAccounting::OnOK(CMsgInfo& msg)
{
    HWND owner = LayoutItem(*dataMgr_, window_, "EDT_D001_JobOwnerName");
    if (owner != nullptr && IsWindowEnabled(owner) && ItemText(owner).empty()) {
        CCstMessage_75(*dataMgr_, StringLibraryOf(dataMgr_), window_).Show();
        SetFocus(owner);
        return 0;
    }
    if (!ValidateAllCtrls(msg)) return 0;
    HWND password = LayoutItem(*dataMgr_, window_, "EDT_D001_BillingIDPassword");
    if (password != nullptr && IsWindowEnabled(password)) {
        std::int32_t minimum = 0;
        // An unreadable minimum counts as 0, which switches the length check off.
        if (dataMgr_->GetOptionInt("MinDigitPasscode", minimum) != S_OK) minimum = 0;
        // Compared as signed 64-bit numbers, so a negative minimum is not turned into a huge
        // unsigned one. With a minimum of 4, "123" has length 3 and is refused.
        if (static_cast<std::int64_t>(ItemText(password).size()) < minimum) {
            // The message takes a feature name, and the billing password is a separate feature in
            // each account mode.
            const char* feature = CurrentSettingOrEmpty(dataMgr_, "AccountMode") == "Administrator" ? "BillingIDPassword_Admin"
                                                                                       : "BillingIDPassword_User";
            CCstMessage_55(*dataMgr_, StringLibraryOf(dataMgr_), window_).Show(feature, minimum);
            SetFocus(password);
            return 0;
        }
    }
    return EndDialog(window_, IDOK);
}

}  // namespace Kvpf
