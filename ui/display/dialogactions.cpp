/*
 * Makes the display for a dialog's layout name, gives it its parent window and runs it modally
 * through a command object picked by that name. Both functions keep the display in a unique_ptr
 * and lend it to the command, so it lives until the command has finished and is freed on each way
 * out.
 */
#include "display/dialogactions.h"

#include <memory>
#include <vector>

#include "display/dspcreator.h"
#include "display/dspdlg.h"
#include "display/uicommand.h"
#include "idatamgr.h"

namespace Kvpf {

INT_PTR RunActionDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& dialogName,
                        HWND parent, HWND control)
{
    CDspCreator creator;
    std::unique_ptr<CDspDlg> dialog(creator.CreateDlg(owner, dataMgr, canChange, dialogName));
    if (!dialog) return 0;
    dialog->SetParentWindow(parent);
    // The three names here and the two below need their own commands; a name outside both groups
    // goes to the general command.
    if (dialogName == "DLG_D002_SecurePrint" || dialogName == "DLG_D003_SamplePrint" ||
        dialogName == "DLG_D047_CreateBackgroundForm")
        return CUICmd_OpenDlg_JobType(dialog.get(), dataMgr, dialogName).Execute();
    if (dialogName == "DLG_D052_CustomForm" || dialogName == "DLG_D007_AdvancedPaperSelection")
        return CUICmd_OpenDlg_CustomPaperSize(dialog.get(), dataMgr, control).Execute();
    return CreateOpenDlgCommand(dialog.get(), dataMgr, dialogName)->Execute();
}

void RunButtonDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& dialogName,
                     const std::string& feature, HWND parent, HWND control)
{
    CDspCreator creator;
    std::unique_ptr<CDspDlg> dialog(creator.CreateDlg(owner, dataMgr, canChange, dialogName));
    if (dialog == nullptr) return;
    dialog->SetParentWindow(parent);
    std::vector<std::string> action;
    // Without a readable action list nothing opens, although the display is already made; the
    // unique_ptr frees it.
    if (FAILED(dataMgr->GetFeatureAttributeList(feature, "*Action:", action))) return;
    auto* sheet = dynamic_cast<CDspPropSheet*>(dialog.get());
    // Both tests are needed: a sheet whose action has, say, two values is opened by its name
    // below.
    if (action.size() == 3 && sheet != nullptr) {
        CUICmd_OpenPropSheet command(sheet, dataMgr, feature);
        command.Execute();
    } else if (dialogName == "DLG_D052_CustomForm") {
        // The custom-form dialog puts the paper back through the constraints
        // when it is cancelled.
        CUICmd_OpenDlg_CustomPaperSize command(dialog.get(), dataMgr, control);
        command.Execute();
    } else {
        CreateOpenDlgCommand(dialog.get(), dataMgr, dialogName)->Execute();
    }
}

}  // namespace Kvpf
