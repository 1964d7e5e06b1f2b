/*
 * Keeps open-state settings in step with the display: "True" is written when the dialog is
 * initialised or the fax tab becomes active, "False" when the dialog's display is destroyed or the
 * fax tab is left.
 */
#include "display/dspclasses.h"

#include "idatamgr.h"

namespace Kvpf {

CDspDlgWithOpenState::CDspDlgWithOpenState(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name,
                                           BYTE canChange, const char* openState)
    : CDspDlg(owner, dataMgr, name, canChange), openState_(openState)
{
}

CDspDlgWithOpenState::~CDspDlgWithOpenState()
{
    SetOpenState("False");
}

void CDspDlgWithOpenState::SetOpenState(const char* value)
{
    if (dataMgr_ != nullptr) dataMgr_->SetOptionA(openState_, value);
}

LRESULT CDlgAdvancedTraySelection::OnInitDialog(CMsgInfo& msg)
{
    SetOpenState("True");
    return CDspDlg::OnInitDialog(msg);
}

LRESULT CTabFax::OnSetActive(CMsgInfo& msg)
{
    dataMgr_->SetOptionA("IsOpenFaxTab", "True");
    return CDspTab::OnSetActive(msg);
}

LRESULT CTabFax::OnKillActive(CMsgInfo& msg)
{
    // The base decides first: a nonzero result means that the page stays active, so the setting
    // must stay "True".
    const LRESULT result = CDspTab::OnKillActive(msg);
    if (result == 0) dataMgr_->SetOptionA("IsOpenFaxTab", "False");
    return result;
}

}  // namespace Kvpf
