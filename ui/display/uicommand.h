// The commands that open a dialog or a sheet: they back up every setting
// and put the backup back when the user cancels. Built on the stack, run
// once. The settings commands they build on are in base/settingscommands.h.
#pragma once

#include <string>

#include "base/settingscommands.h"
#include "win/types.h"

namespace Kvpf {

class CDspDlg;
class CDspPropSheet;
class IDataMgr;

class CUICmd_OpenDlg : public CUICommand {
public:
    CUICmd_OpenDlg(CDspDlg* dialog, IDataMgr* dataMgr);
    // The dialog's result (IDOK, IDCANCEL); 0 without a dialog. A dialog
    // that cannot be made counts as cancelled.
    INT_PTR Execute() override;

protected:
    INT_PTR Run(bool trace);
    // What a subclass does after the settings were restored on cancel.
    virtual void AfterCancel() {}

    CDspDlg* dialog_;
    CUICmd_SettingsBackup backup_;
    IDataMgr* dataMgr_;
};

class CUICmd_OpenDlg_JobType : public CUICmd_OpenDlg {
public:
    CUICmd_OpenDlg_JobType(CDspDlg* dialog, IDataMgr* dataMgr, const std::string& dialogName);
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;

private:
    const std::string& dialogName_;
};

class CUICmd_OpenDlg_CustomPaperSize : public CUICmd_OpenDlg {
public:
    CUICmd_OpenDlg_CustomPaperSize(CDspDlg* dialog, IDataMgr* dataMgr, HWND messageWindow);
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;

private:
    HWND messageWindow_;
};

class CUICmd_OpenDlg_EmailJobConfirmation : public CUICmd_OpenDlg {
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;
};

class CUICmd_OpenDlg_SpecifyURL : public CUICmd_OpenDlg {
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;
};

class CUICmd_OpenPropSheet : public CUICommand {
public:
    CUICmd_OpenPropSheet(CDspPropSheet* sheet, IDataMgr* dataMgr, const std::string& feature);
    INT_PTR Execute() override;

private:
    CDspPropSheet* sheet_;
    CUICmd_SettingsBackup backup_;
    IDataMgr* dataMgr_;
    const std::string& feature_;
};

}  // namespace Kvpf
