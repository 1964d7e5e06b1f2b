// The commands that open a dialog or a sheet: they back up every setting
// and put the backup back when the user cancels. Built on the stack, run
// once. The settings commands they build on are in base/settingscommands.h.
#pragma once

#include <memory>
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
    // What a subclass does when the dialog was closed with OK.
    virtual void AfterOk() {}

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

// The e-mail confirmation: a job asks for the mail while an address is
// given; without one it asks for none.
class CUICmd_OpenDlg_EmailJobConfirmation : public CUICmd_OpenDlg {
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;
    void AfterOk() override;
};

class CUICmd_OpenDlg_SpecifyURL : public CUICmd_OpenDlg {
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;
    INT_PTR Execute() override { return Run(false); }

protected:
    void AfterCancel() override;
};

// The toner density: the job's colour balance is adjusted while a density
// differs from the standard, and not when all are back at it.
class CUICmd_OpenDlg_TonerDensity : public CUICmd_OpenDlg {
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;

protected:
    void AfterOk() override;
};

// The command that opens the named dialog of a settings page: the e-mail
// confirmation, the web address and the toner density have their own
// aftermath; any other dialog the plain one.
std::unique_ptr<CUICmd_OpenDlg> CreateOpenDlgCommand(CDspDlg* dialog, IDataMgr* dataMgr, const std::string& dialogName);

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
