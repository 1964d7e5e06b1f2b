// The start-of-document job checks and prompts: the job type the device
// really gets, the questions the job still needs answered, and the refusal
// of a job that the device would reject (a numbered message, then -1).
#include "docevent/jobchecks.h"

#include <memory>
#include <new>

#include "accountprompt.h"
#include "cstmessages.h"
#include "csthandler.h"
#include "display/dspcreator.h"
#include "display/dspdlg.h"
#include "display/uicommand.h"
#include "docevent/doceventobject.h"
#include "base/systemuiinfo.h"
#include "layout/layouthandler.h"
#include "pages/secureprint.h"
#include "profile/preconfiginfo.h"
#include "resources/resourcedllname.h"
#include "resources/resourcehandler.h"
#include "routines/customization.h"
#include "support/oshelpers.h"
#include "win/user.h"
#include "win/window.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// The settings kind the user-details dialog's answers are kept under.
constexpr DWORD kUserDetailsSettingsKind = 4;

// A feature whose setting cannot be read yields an empty text and so counts as not installed.
bool IsInstalled(IDeviceModelMgr& model, const char* feature) { return CurrentSettingOrEmpty(&model, feature) == "True"; }

// The device options a job type needs; a type the table does not name
// needs nothing.
struct JobTypeNeeds {
    const char* jobType;
    const char* first;
    const char* second;  // else this one; null when there is no second
};
// One of the two options is enough: "SecurePrint" passes with a "RamDisk" and no "HardDisk", while
// "SaveToMailBox" has no alternative to the "HardDisk".
constexpr JobTypeNeeds kJobTypeNeeds[] = {
    {"SaveToMailBox", "HardDisk", nullptr},     {"DelayedPrint", "HardDisk", "RamDisk"},
    {"SamplePrint", "HardDisk", "RamDisk"},     {"SecurePrint", "HardDisk", "RamDisk"},
    {"Fax", "FaxModule", "FaxKit2"},
};

bool HasNeededOptions(IDeviceModelMgr& model, const std::string& jobType)
{
    for (const JobTypeNeeds& row : kJobTypeNeeds) {
        if (jobType != row.jobType) continue;
        return IsInstalled(model, row.first) || (row.second != nullptr && IsInstalled(model, row.second));
    }
    return true;
}

// A downgrade of these job types would print what the user meant to keep at
// the device (held, proofed or stored jobs): it is asked, never silent.
bool IsHeldJobType(const std::string& jobType)
{
    // "DelayedPrint" and "Fax" also need options but are not named here, so ResolveJobType turns
    // them into a normal print without noting them for the question.
    return jobType == "SecurePrint" || jobType == "SamplePrint" || jobType == "SaveToMailBox";
}

}  // namespace

// --- The occasion's data manager

CJobCheckContext::CJobCheckContext(CDeviceDescription_PlugIn* description, IDeviceModelMgr& model)
    : description_(description), model_(model), owner_(GetActiveWindow())
{
}

void CJobCheckContext::Prepare()
{
    if (prepared_) return;
    // Set before the work, so the handlers are made once at most, even when the library name
    // cannot be found. Without a description both handlers stay null and the name stays empty.
    prepared_ = true;
    data_.SetDeviceModelMgr(&model_);
    if (description_ != nullptr) {
        layout_ = std::make_unique<CLayoutHandler>();
        layout_->Initialize(description_, &model_);
        resources_ = std::make_unique<CResourceHandler>(description_->GetDirectory());
        if (!GetResourceDllName(description_, "String", library_)) library_.clear();
    }
    data_.SetLayoutHandler(layout_.get());
    data_.SetResourceHandler(resources_.get());
}

CJobCheckContext::~CJobCheckContext()
{
    // The data manager holds plain pointers to handlers owned by this context or, for the
    // constraint handler, by a caller. They are taken out before any of the members is destroyed.
    data_.SetCstHandler(nullptr);
    data_.SetLayoutHandler(nullptr);
    data_.SetResourceHandler(nullptr);
}

const char* AccountModeSetting(IDeviceModelMgr& model, const char* user, const char* administrator)
{
    // Only the exact value "Administrator" selects the administrator's name; an unreadable mode
    // falls back to the user's.
    return CurrentSettingOrEmpty(&model, "AccountMode") == "Administrator" ? administrator : user;
}

// Both the mode and its pop-up setting must be readable, and the pop-up must be "On". After that a
// fax job is the narrower case: it is not asked with "BillingID", nor when the account is "None",
// whereas a normal print with "BillingID" is asked.
bool NeedsUserDetailsPromptForJobType(IDeviceModelMgr& model, const std::string& jobType)
{
    std::string mode;
    std::string popup;
    if (model.GetOptionA("AccountMode", mode) != S_OK) return false;
    const char* popupFeature = mode == "Administrator" ? "AccountPopup_Admin" : "AccountPopup_User";
    if (model.GetOptionA(popupFeature, popup) != S_OK || popup != "On") return false;
    const std::string selection = CurrentSettingOrEmpty(&model, "AccountIDSelection");
    const std::string accountId = CurrentSettingOrEmpty(&model, "SelectAccountingID");
    if (selection == "UserID_AccountID" && accountId == "None") return false;
    if (jobType == "Fax" && selection == "BillingID") return false;
    if (jobType == "Fax") return accountId != "None";
    return true;
}

INT_PTR RunEnterUserDetailsDialog(IDataMgr& dataMgr, const std::u16string& library, HWND owner)
{
    // Starting from IDCANCEL makes a dialog that could not be created end like a declined one,
    // with message 76.
    INT_PTR result = IDCANCEL;
    CPrintingUIInfo ui(dataMgr.GetPrinterHandle());
    CDspCreator creator;
    std::unique_ptr<CDspDlg> dialog(creator.CreateDlg(&ui, &dataMgr, 1, "DLG_D030_EnterUserDetails"));
    if (dialog) {
        dialog->SetParentWindow(owner);
        CUICmd_OpenDlg command(dialog.get(), &dataMgr);
        result = command.Execute();
        dialog.reset();
        // Settings are saved only after OK, and not from a protected-mode process; there the
        // answers stay in the data manager for this job, and the result is still IDOK.
        if (result == IDOK && !IsProtectedModeProcess())
            dataMgr.SaveSettings(dataMgr.GetPrinterHandle(), kUserDetailsSettingsKind);
    }
    if (result != IDOK) {
        CCstMessage_76(dataMgr, library, owner).Show();
        return IDCANCEL;
    }
    return result;
}

// --- The event object's checks

bool CDocEvent::ResolveJobType(std::string& jobType)
{
    // Both members are results of the previous call and are read by the later checks, so they are
    // reset before any return.
    jobTypeFixed_ = false;
    downgradedJobType_.clear();
    CPreConfigInfo preConfig(printer_);
    if (preConfig.GetEnforcedOption("JobType", jobType)) {
        jobTypeFixed_ = true;
        return true;
    }
    if (jobDeviceModel_.GetOptionA("JobType", jobType) != S_OK) return false;
    if (IsNotChangeable(jobDeviceModel_, "JobType")) {
        jobTypeFixed_ = true;
        return true;
    }
    if (!HasNeededOptions(jobDeviceModel_, jobType)) {
        // Only the original type is remembered here; the user is asked in RunStartDocPrompts. For
        // instance "SamplePrint" without either disk becomes "NormalPrint", with "SamplePrint"
        // kept for the question.
        if (IsHeldJobType(jobType)) downgradedJobType_ = jobType;
        jobType = "NormalPrint";
    }
    return true;
}

// Has to run before the prompts and CheckJobSettings, which take the job type from the record, and
// the fixed and downgraded state from the members set on the way.
void CDocEvent::RecordJobType()
{
    std::string jobType;
    if (!ResolveJobType(jobType)) jobType = "NormalPrint";
    JobInfoSetString(jobInfo_, kJobInfoJobType, jobType.c_str());
}

// The questions run from the job type to the accounting, and accounting is asked only if nothing
// has failed so far, so a job already refused does not bring up an account prompt.
int CDocEvent::RunStartDocPrompts()
{
    CJobCheckContext context(description_, jobDeviceModel_);
    int result = kEventSuccess;
    // A held job that the device cannot keep goes on as a normal print only
    // when the user agrees.
    if (!downgradedJobType_.empty() &&
        CCstMessage_78(context.Data(), context.Library(), context.Owner()).Show() != IDOK)
        return kEventFailure;
    if (std::string(JobInfoGetString(jobInfo_, kJobInfoJobType)) == "Fax") {
        bool refused = false;
        // A file that was read replaces the fax prompt. A refused file fails the job without
        // asking, and only a file that was simply not read leads to the prompt.
        if (!ReadOneTimeFaxFile(context, refused) && (refused || !RunFaxPrompt(context))) result = kEventFailure;
    }
    if (!CheckSecurePrintSettings(context)) result = kEventFailure;
    std::string accounting;
    if (result != kEventSuccess || jobDeviceModel_.GetOptionA("AccountingSystem", accounting) != S_OK)
        return result;
    if (accounting == "UseTool") {
        if (IsAccountingServerAvailable()) {
            // The flag records that the prompt was completed; CompleteJobInformation relies on it
            // to add the answers to the account block.
            accountPromptUsed_ = RunAccountPromptForJob(context);
            if (!accountPromptUsed_) result = kEventFailure;
        }
    } else if (accounting == "Standard" && NeedsUserDetailsPrompt()) {
        std::unique_ptr<CCstHandler> handler = CCstHandler::Create(description_, &jobDeviceModel_);
        // The handler belongs to this block, so it is attached for the dialog and detached again
        // before the unique_ptr deletes it.
        context.Data().SetCstHandler(handler.get());
        if (RunEnterUserDetailsDialog(context.Data(), context.Library(), context.Owner()) != IDOK)
            result = kEventFailure;
        context.Data().SetCstHandler(nullptr);
    }
    return result;
}

// "SamplePrint" needs just a user ID; "SecurePrint" needs a passcode of the minimum length as
// well. A short passcode on a fixed job type is refused outright, because changing the type is not
// open to the user; otherwise OK to message 78 turns the job into a normal print.
bool CDocEvent::CheckSecurePrintSettings(CJobCheckContext& context)
{
    const std::string jobType = JobInfoGetString(jobInfo_, kJobInfoJobType);
    if (jobType != "SecurePrint" && jobType != "SamplePrint") return true;
    std::string userId;
    if (jobDeviceModel_.GetOptionA("SecurePrintUserID", userId) != S_OK) return false;
    if (userId.empty()) {
        CCstMessage_107(context.Data(), context.Library(), context.Owner()).Show();
        return false;
    }
    if (jobType != "SecurePrint") return true;
    std::u16string passcode;
    if (jobDeviceModel_.GetOptionW("SecurePrintPasscode", passcode) != S_OK) return false;
    if (passcode.size() >= static_cast<std::size_t>(CheckPasscodeLength(jobDeviceModel_))) return true;
    if (jobTypeFixed_) {
        CCstMessage_79(context.Data(), context.Library(), context.Owner()).Show();
        return false;
    }
    if (CCstMessage_78(context.Data(), context.Library(), context.Owner()).Show() != IDOK) return false;
    // The record is changed, not the device model, so later steps that read the job type from the
    // record see "NormalPrint".
    JobInfoSetString(jobInfo_, kJobInfoJobType, "NormalPrint");
    return true;
}

bool CDocEvent::NeedsUserDetailsPrompt()
{
    return NeedsUserDetailsPromptForJobType(jobDeviceModel_, JobInfoGetString(jobInfo_, kJobInfoJobType));
}

int CDocEvent::GetMinPasscodeDigits()
{
    // The decimal value of the option; 0 when it is not a number.
    const std::string text = CurrentSettingOrEmpty(&jobDeviceModel_, "MinDigitPasscode");
    int value = 0;
    for (const char c : text) {
        // The bound is tested before each further digit, which keeps the sum far from overflow:
        // "10015" stands at 1001 when its last digit comes and gives 0. An empty text gives 0 too.
        if (c < '0' || c > '9' || value > 1000) return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// An unreadable password counts as empty. With a minimum of 0 no password is too short, because a
// size is never below 0.
bool CDocEvent::IsBillingPasswordTooShort()
{
    std::u16string password;
    const char* feature = AccountModeSetting(jobDeviceModel_, "BillingIDPassword_User", "BillingIDPassword_Admin");
    if (jobDeviceModel_.GetOptionW(feature, password) != S_OK) password.clear();
    return password.size() < static_cast<std::size_t>(GetMinPasscodeDigits());
}

// Tests what the job type needs first, then the account details. The first failed test shows its
// message and ends the check, so the user sees one message at a time.
int CDocEvent::CheckJobSettings()
{
    CJobCheckContext context(description_, jobDeviceModel_);
    const std::string jobType = JobInfoGetString(jobInfo_, kJobInfoJobType);
    if (jobType == "SaveToMailBox") {
        std::u16string number;
        if (jobDeviceModel_.GetOptionW("MailboxNumber", number) == S_OK && number == u"0") {
            CCstMessage_108(context.Data(), context.Library(), context.Owner()).Show();
            return kEventFailure;
        }
        std::u16string name;
        if (CurrentSettingOrEmpty(&jobDeviceModel_, "RetrieveDocType") == "Manual" &&
            jobDeviceModel_.GetOptionW("RetrieveDocName", name) == S_OK && name.empty()) {
            CCstMessage_109(context.Data(), context.Library(), context.Owner()).Show();
            return kEventFailure;
        }
    } else if (jobType == "Form" && jobTypeFixed_) {
        std::u16string form;
        if (jobDeviceModel_.GetOptionW("FormName", form) != S_OK || form.empty()) {
            CCstMessage_110(context.Data(), context.Library(), context.Owner()).Show();
            return kEventFailure;
        }
    }

    // The owner and billing tests below apply only when the pop-up is exactly "Off"; with any
    // other value, an unreadable one included, the check ends here with success.
    if (CurrentSettingOrEmpty(&jobDeviceModel_, AccountModeSetting(jobDeviceModel_, "AccountPopup_User", "AccountPopup_Admin")) !=
        "Off")
        return kEventSuccess;
    const char* specify =
        AccountModeSetting(jobDeviceModel_, "SpecifyJobOwnerName_User", "SpecifyJobOwnerName_Admin");
    // The login name is the default source of the owner; the mode's own name setting is used only
    // when the owner is set to "EnterName".
    const char* ownerFeature = CurrentSettingOrEmpty(&jobDeviceModel_, specify) != "EnterName"
                                   ? "JobOwnerName_LoginName"
                                   : AccountModeSetting(jobDeviceModel_, "JobOwnerName_User", "JobOwnerName_Admin");
    std::u16string owner;
    if (jobDeviceModel_.GetOptionW(ownerFeature, owner) != S_OK) owner.clear();
    const std::string selection = CurrentSettingOrEmpty(&jobDeviceModel_, "AccountIDSelection");
    const std::string accountId = CurrentSettingOrEmpty(&jobDeviceModel_, "SelectAccountingID");
    const bool billing = selection == "BillingID";
    const bool accountSelected = accountId == "AccountID" || accountId == "None";
    // An empty owner is accepted with "BillingID", or when the account is "AccountID" or "None".
    // With "UserID_AccountID" and some other account it brings message 75.
    if (owner.empty() && !billing && !accountSelected) {
        CCstMessage_75(context.Data(), context.Library(), context.Owner()).Show();
        return kEventFailure;
    }
    std::u16string billingId;
    const char* billingFeature = AccountModeSetting(jobDeviceModel_, "BillingID_User", "BillingID_Admin");
    if (jobDeviceModel_.GetOptionW(billingFeature, billingId) != S_OK) billingId.clear();
    // The password length matters only once a billing ID is given, and not at all for
    // "UserID_AccountID". The message gets the feature's name and the minimum.
    if (selection != "UserID_AccountID" && !billingId.empty() && IsBillingPasswordTooShort()) {
        const char* password =
            AccountModeSetting(jobDeviceModel_, "BillingIDPassword_User", "BillingIDPassword_Admin");
        CCstMessage_55(context.Data(), context.Library(), context.Owner()).Show(password, GetMinPasscodeDigits());
        return kEventFailure;
    }
    return kEventSuccess;
}

}  // namespace Kvpf
