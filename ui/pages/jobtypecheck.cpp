// The job-type check and the opening of a dialog by name: see jobtypecheck.h.
#include "pages/jobtypecheck.h"

#include <memory>

#include "cstmessages.h"
#include "display/dspcreator.h"
#include "display/dspdlg.h"
#include "controls/msginfo.h"
#include "display/uicommand.h"
#include "base/systemuiinfo.h"
#include "idatamgr.h"
#include "pages/pagesettings.h"
#include "pages/secureprint.h"
#include "profile/preconfiginfo.h"
#include "routines/customization.h"
#include "support/convert.h"

namespace Kvpf {
namespace {

// The text that names the retrieval type in the missing-name message.
constexpr DWORD kRetrieveDocTypeText = 12300;

// A setting that cannot be read counts as empty, so a failed read leads to the same message as a
// value that was never typed.
bool IsWideSettingEmpty(IDataMgr* dataMgr, const char* feature)
{
    std::u16string value;
    return dataMgr->GetOptionW(feature, value) != S_OK || value.empty();
}

// Fills only the three parts that tell where the value is asked for. The job type and the minimum
// are left to FindMissingJobValue. The two names are kept as bare pointers, so they must outlive
// the result; the callers pass string literals.
void SetMissing(MissingJobValue& missing, JobValueMessage message, const char* dialog, const char* focus)
{
    missing.message = message;
    missing.dialog = dialog;
    missing.focus = focus;
}

// Shows the message for the missing value; the box's answer is not used.
void ShowMissingMessage(IDataMgr* dataMgr, const std::u16string& strings, HWND owner, const MissingJobValue& missing)
{
    switch (missing.message) {
    case JobValueMessage::NullMailboxNumber:
        CCstMessage_42_forNullMailboxNumber(*dataMgr, strings, owner).Show("JobType", missing.jobType);
        break;
    case JobValueMessage::NullDocName:
        CCstMessage_42_forNullDocName(*dataMgr, strings, owner).Show(kRetrieveDocTypeText, "RetrieveDocType");
        break;
    case JobValueMessage::NullUserID:
        CCstMessage_07_forNullUserID(*dataMgr, strings, owner).Show("JobType", missing.jobType);
        break;
    case JobValueMessage::ShortPasscode:
        // The minimum is meaningful for this case alone, as FindMissingJobValue sets it only
        // together with ShortPasscode.
        CCstMessage_55(*dataMgr, strings, owner).Show("SecurePrintPasscode", missing.minimum);
        break;
    case JobValueMessage::NullFormName: {
        const std::string feature = "FormName";
        CCstMessage_41(*dataMgr, strings, owner, feature).Show();
        break;
    }
    case JobValueMessage::None:
        break;
    }
}

}  // namespace

// The data manager must not be null here: it is used without a test, and OpenDialogByName has
// already returned for a null one. One match for either job type is enough.
bool IsJobTypeAtDefault(IDataMgr* dataMgr)
{
    static constexpr const char* kJobTypes[] = {"SamplePrint", "SecurePrint"};
    CCustomizeInfo customize(dataMgr->GetDeviceModelMgr());
    for (const char* jobType : kJobTypes)
        if (customize.MatchesCustomizedDefault("JobType", jobType)) return true;
    // Reached only when neither job type is the customized default, so the pre-configuration is
    // not consulted when the customization already gives the answer.
    const CPreConfigInfo preConfig(dataMgr->GetPrinterHandle());
    for (const char* jobType : kJobTypes)
        if (preConfig.IsDefaultOption("JobType", jobType, *dataMgr)) return true;
    return false;
}

bool FindMissingJobValue(IDataMgr* dataMgr, MissingJobValue& missing)
{
    // Clears what an earlier call may have left, so a reused object cannot report an old value. A
    // null data manager then yields true with nothing missing.
    missing = MissingJobValue{};
    if (dataMgr == nullptr) return true;
    missing.jobType = CurrentSettingOrEmpty(dataMgr, "JobType");
    // A reference into the result, not a copy. It stays valid because SetMissing does not touch
    // the job type.
    const std::string& jobType = missing.jobType;
    if (jobType == "SaveToMailBox") {
        std::int32_t mailbox = 0;
        // The message is still None on this way out; the false return is what keeps
        // ValidateJobTypeSettings from passing the page.
        if (dataMgr->GetOptionInt("MailboxNumber", mailbox) != S_OK) return false;
        // Number 0 stands for no mailbox. The document name is looked at only once a number is
        // present, and only when the retrieval type is "Manual".
        if (mailbox == 0)
            SetMissing(missing, JobValueMessage::NullMailboxNumber, "DLG_D005_SaveToMailbox",
                       "EDT_D005_MailboxNumber");
        else if (CurrentSettingOrEmpty(dataMgr, "RetrieveDocType") == "Manual" && IsWideSettingEmpty(dataMgr, "RetrieveDocName"))
            SetMissing(missing, JobValueMessage::NullDocName, "DLG_D005_SaveToMailbox", "EDT_D005_RetrieveDocName");
    } else if (jobType == "SamplePrint") {
        if (IsWideSettingEmpty(dataMgr, "SecurePrintUserID"))
            SetMissing(missing, JobValueMessage::NullUserID, "DLG_D003_SamplePrint", "EDT_D003_SecurePrintUserID");
    } else if (jobType == "SecurePrint") {
        // The user ID comes before the passcode: when both are missing only the ID is reported,
        // and the passcode is found by the next check.
        if (IsWideSettingEmpty(dataMgr, "SecurePrintUserID")) {
            SetMissing(missing, JobValueMessage::NullUserID, "DLG_D002_SecurePrint", "EDT_D002_SecurePrintUserID");
        } else {
            // The length is counted in the char units of the stored text. With a minimum of 4,
            // "123" is reported and "1234" passes; with a minimum of 0 an empty passcode passes
            // too.
            const std::int32_t minimum = CheckPasscodeLength(*dataMgr);
            if (CurrentSettingOrEmpty(dataMgr, "SecurePrintPasscode").size() < static_cast<std::size_t>(minimum)) {
                SetMissing(missing, JobValueMessage::ShortPasscode, "DLG_D002_SecurePrint",
                           "EDT_D002_SecurePrintPasscode");
                missing.minimum = minimum;
            }
        }
    } else if (jobType == "Form") {
        if (IsWideSettingEmpty(dataMgr, "FormName"))
            SetMissing(missing, JobValueMessage::NullFormName, "DLG_D047_CreateBackgroundForm", "EDT_D047_FormName");
    }
    // A job type without a branch above needs no value and ends here with the message None.
    return true;
}

bool ValidateJobTypeSettings(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND owner)
{
    if (dataMgr == nullptr) return true;
    const std::u16string strings = StringLibraryOf(dataMgr);
    MissingJobValue missing;
    if (!FindMissingJobValue(dataMgr, missing)) return false;
    // The two results are kept apart: false above means the check itself failed, None here means
    // the check succeeded and found nothing to ask for.
    if (missing.message == JobValueMessage::None) return true;
    ShowMissingMessage(dataMgr, strings, owner, missing);
    OpenDialogByName(dataMgr, uiInfo, owner, missing.dialog, missing.focus);
    return false;
}

void OpenDialogByName(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND owner, const std::string& dialogName,
                      const std::string& focusName)
{
    if (dataMgr == nullptr) return;
    // The dialog gets 1 only when there is UI information and its permission is not zero; without
    // UI information it gets 0.
    const BYTE canChange = uiInfo != nullptr && uiInfo->GetPermission() != 0 ? 1 : 0;
    CDspCreator creator;
    // The dialog is owned here and destroyed on return, so it has to be run to its end inside this
    // call. Parent and focus are set before it runs.
    std::unique_ptr<CDspDlg> dialog(creator.CreateDlg(uiInfo, dataMgr, canChange, dialogName));
    if (!dialog) return;
    dialog->SetParentWindow(owner);
    dialog->SetFocusCtrlName(focusName);
    const bool jobTypeDialog = dialogName == "DLG_D002_SecurePrint" || dialogName == "DLG_D003_SamplePrint";
    // The tests run from left to right, so the customization and pre-configuration are read only
    // for the two named dialogs on a "PLW" device. The mailbox and form dialogs take the plain
    // path.
    RunJobDialog(*dialog, dataMgr, owner, dialogName,
                 jobTypeDialog && CurrentSettingOrEmpty(dataMgr, "PDLKind") == "PLW" && IsJobTypeAtDefault(dataMgr));
}

void RunJobDialog(CDspDlg& dialog, IDataMgr* dataMgr, HWND owner, const std::string& dialogName,
                  bool fallbackOnCancel)
{
    if (!fallbackOnCancel) {
        CUICmd_OpenDlg(&dialog, dataMgr).Execute();
        return;
    }
    CUICmd_OpenDlg_JobType(&dialog, dataMgr, dialogName).Execute();
    // A cancel may have put the job back to a normal print: the page's
    // job-type list shows it at once.
    if (owner != nullptr) PostMessageW(owner, kMsgRefreshAll, 0, 0);
}

}  // namespace Kvpf
