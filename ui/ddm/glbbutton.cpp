/*
 * Ties a dialog button to the marking link: each state change passes the link test before it
 * reaches CButton, and a click runs from OnCommand through OnClicked into the product's dialog.
 */
#include "ddm/glbbutton.h"

#include "controls/msginfo.h"
#include "idatamgr.h"

namespace Kvpf {

namespace {

constexpr DWORD kGlbButtonHidden = 7;

}  // namespace

CButton_OpenGlimsureSettings::CButton_OpenGlimsureSettings(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name, const std::string& pageName)
    : CButton(owner, dataMgr, dialog, name, pageName)
{
    // Without a data manager there is no handler, so SetCtrlState turns other states into hidden
    // and a click posts nothing.
    if (dataMgr != nullptr)
        handler_ = std::make_unique<CGlbHandler>(dataMgr->GetPrinterHandle(), dataMgr->GetDeviceModelMgr());
}

CButton_OpenGlimsureSettings::~CButton_OpenGlimsureSettings() = default;

void CButton_OpenGlimsureSettings::SetCtrlState(DWORD state, HWND window)
{
    if (state != kGlbButtonHidden && (!handler_ || !handler_->IsInteractionEnabled())) state = kGlbButtonHidden;
    CButton::SetCtrlState(state, window);
}

LRESULT CButton_OpenGlimsureSettings::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) == BN_CLICKED) return OnClicked(msg);
    return CButton::OnCommand(msg);
}

LRESULT CButton_OpenGlimsureSettings::OnClicked(CMsgInfo& msg)
{
    // Results 2 and -1 post no refresh.
    if (handler_ && handler_->DisplayUI(dialog_) == 1) msg.PostUpdateMessage();
    return 1;
}

}  // namespace Kvpf
