/*
 * Runs a dialog or property sheet as a transaction on the settings: back up, open, restore on
 * cancel, then free the backup. The dialog commands share Run and differ in the hooks it calls
 * after a cancel or an OK, which bring dependent settings into line with what the dialog left
 * behind. CreateOpenDlgCommand picks the command from the dialog's name. The commands do not own
 * the dialog or sheet, which must outlive them.
 */
#include "display/uicommand.h"

#include <cstdint>
#include <vector>

#include "display/dspdlg.h"
#include "idatamgr.h"
#include "support/oshelpers.h"

namespace Kvpf {

CUICmd_OpenDlg::CUICmd_OpenDlg(CDspDlg* dialog, IDataMgr* dataMgr)
    : dialog_(dialog), backup_(dataMgr), dataMgr_(dataMgr)
{
}

INT_PTR CUICmd_OpenDlg::Execute()
{
    DebugTraceFormat(u"UICommand:CUICmd_OpenDialog::Execute entry.\n");
    return Run(true);
}

// AfterCancel runs after the restore, so it sees the restored settings and its own changes are not
// overwritten. A result other than IDCANCEL and -1 counts as OK. Without a dialog no backup is
// taken.
INT_PTR CUICmd_OpenDlg::Run(bool trace)
{
    if (dialog_ == nullptr) return 0;
    backup_.Execute();
    const INT_PTR result = dialog_->Open();
    // A dialog that could not be made counts as cancelled: whatever its
    // failed start changed is put back.
    if (result == IDCANCEL || result == -1) {
        if (trace) DebugTraceFormat(u"UICommand:m_pDlg->Open() returned IDCANCEL.\n");
        backup_.Restore();
        AfterCancel();
    } else {
        if (trace) DebugTraceFormat(u"UICommand:m_pDlg->Open() returned IDOK.\n");
        AfterOk();
    }
    backup_.Free();
    return result;
}

CUICmd_OpenDlg_JobType::CUICmd_OpenDlg_JobType(CDspDlg* dialog, IDataMgr* dataMgr, const std::string& dialogName)
    : CUICmd_OpenDlg(dialog, dataMgr), dialogName_(dialogName)
{
}

// Falls back to normal printing unless the restored settings still hold what the job type needs: a
// cancelled DLG_D002_SecurePrint keeps the job type while SecurePrintUserID is filled. Dialogs not
// named here always fall back.
void CUICmd_OpenDlg_JobType::AfterCancel()
{
    const char* setting = nullptr;
    if (dialogName_ == "DLG_D047_CreateBackgroundForm") setting = "FormName";
    if (dialogName_ == "DLG_D002_SecurePrint" || dialogName_ == "DLG_D003_SamplePrint")
        setting = "SecurePrintUserID";
    if (setting == nullptr || WideSettingEmpty(dataMgr_, setting)) dataMgr_->SetOptionA("JobType", "NormalPrint");
}

CUICmd_OpenDlg_CustomPaperSize::CUICmd_OpenDlg_CustomPaperSize(CDspDlg* dialog, IDataMgr* dataMgr,
                                                               HWND messageWindow)
    : CUICmd_OpenDlg(dialog, dataMgr), messageWindow_(messageWindow)
{
}

// Sends the restored paper sizes through the change path with messages again, the output size
// last. IsCustomDlgReadyToClose is raised on that same path and then lowered with a plain
// SetOptionA, so it ends as "False".
void CUICmd_OpenDlg_CustomPaperSize::AfterCancel()
{
    ICstHandler* handler = dataMgr_->GetCstHandler();
    std::string value;
    if (dataMgr_->GetOptionA("PaperSize", value) == S_OK)
        dataMgr_->ChangeOptionWithMessages("PaperSize", value, handler, messageWindow_);
    dataMgr_->ChangeOptionWithMessages("IsCustomDlgReadyToClose", "True", handler, messageWindow_);
    dataMgr_->SetOptionA("IsCustomDlgReadyToClose", "False");
    if (dataMgr_->GetOptionA("OutputPaperSize", value) == S_OK)
        dataMgr_->ChangeOptionWithMessages("OutputPaperSize", value, handler, messageWindow_);
}

// Cancelling can only switch the notification off, when the restored address is empty; otherwise
// the restored setting stands.
void CUICmd_OpenDlg_EmailJobConfirmation::AfterCancel()
{
    if (WideSettingEmpty(dataMgr_, "EMailAddress")) ApplyCheckedSolutions(dataMgr_, "MailNotify", "Off", true);
}

void CUICmd_OpenDlg_EmailJobConfirmation::AfterOk()
{
    // The address given is what the person asked the mail for; the job
    // carries it only while the notification is on.
    ApplyCheckedSolutions(dataMgr_, "MailNotify", WideSettingEmpty(dataMgr_, "EMailAddress") ? "Off" : "On", true);
}

// The restored address decides, not one typed into the cancelled dialog.
void CUICmd_OpenDlg_SpecifyURL::AfterCancel()
{
    if (WideSettingEmpty(dataMgr_, "SpecifyURL")) ApplyCheckedSolutions(dataMgr_, "LaunchWebBrowser", "Off", true);
}

void CUICmd_OpenDlg_TonerDensity::AfterOk()
{
    // The rendering plug-in writes the densities only while the balance is
    // adjusted.
    bool adjusted = false;
    // Twelve settings are tested, from HighDensity_Cyan to LowDensity_Black. A single
    // MiddleDensity_Black of -2 gives "On"; when all are 0 or cannot be read, the result is "Off".
    for (const char* level : {"High", "Middle", "Low"}) {
        for (const char* colour : {"Cyan", "Magenta", "Yellow", "Black"}) {
            std::int32_t density = 0;
            adjusted = adjusted || (dataMgr_->GetOptionInt(std::string(level) + "Density_" + colour, density) == S_OK &&
                                    density != 0);
        }
    }
    ApplyCheckedSolutions(dataMgr_, "AdjustColorBalance", adjusted ? "On" : "Off", true);
}

// The job type and custom paper size commands are not made here, as they take other constructor
// arguments; a caller builds them directly.
std::unique_ptr<CUICmd_OpenDlg> CreateOpenDlgCommand(CDspDlg* dialog, IDataMgr* dataMgr, const std::string& dialogName)
{
    if (dialogName == "DLG_D027_EMailJobConfirmation")
        return std::make_unique<CUICmd_OpenDlg_EmailJobConfirmation>(dialog, dataMgr);
    if (dialogName == "DLG_D075_EnterURL") return std::make_unique<CUICmd_OpenDlg_SpecifyURL>(dialog, dataMgr);
    if (dialogName == "DLG_D023_TonerDensity") return std::make_unique<CUICmd_OpenDlg_TonerDensity>(dialog, dataMgr);
    return std::make_unique<CUICmd_OpenDlg>(dialog, dataMgr);
}

CUICmd_OpenPropSheet::CUICmd_OpenPropSheet(CDspPropSheet* sheet, IDataMgr* dataMgr, const std::string& feature)
    : sheet_(sheet), backup_(dataMgr), dataMgr_(dataMgr), feature_(feature)
{
}

INT_PTR CUICmd_OpenPropSheet::Execute()
{
    DebugTraceFormat(u"UICommand:CUICmd_OpenPropSheet::Execute entry.\n");
    if (sheet_ == nullptr) return 0;
    backup_.Execute();
    std::vector<std::string> action;
    // The page is looked up before the sheet opens, from the third entry of the action. A list of
    // any other length is ignored, and the sheet opens without a page being looked up.
    if (dataMgr_->GetFeatureAttributeList(feature_, "*Action:", action) == S_OK && action.size() == 3)
        sheet_->FindPageIndex(action[2]);
    INT_PTR result = sheet_->Open();
    if (result == IDCANCEL) {
        DebugTraceFormat(u"UICommand:m_pDlg->Open() returned IDCANCEL.\n");
        backup_.Restore();
    } else {
        DebugTraceFormat(u"UICommand:m_pDlg->Open() returned IDOK.\n");
    }
    backup_.Free();
    return result;
}

}  // namespace Kvpf
