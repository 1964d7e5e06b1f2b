#include "controls/ctrlbase.h"

#include "controls/tooltip.h"
#include "idatamgr.h"
#include "win/user.h"

namespace Kvpf {

std::atomic<long> CCtrlBase::liveControls_{0};

CCtrlBase::CCtrlBase(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind)
    : owner_(owner), dataMgr_(dataMgr), dialog_(dialog), name_(name), textKind_(textKind)
{
    std::u16string library;
    DWORD id = 0;
    if (dataMgr_ != nullptr && dataMgr_->GetLayoutResource(name_, "Resource", library, id)) {
        ctrlId_ = static_cast<int>(id);
        ctrlWindow_ = GetDlgItem(dialog_, ctrlId_);
    }
    id = 0;
    if (dataMgr_ != nullptr && dataMgr_->GetLayoutResource(name_, "Title", library, id)) {
        titleId_ = static_cast<int>(id);
        titleWindow_ = GetDlgItem(dialog_, titleId_);
    }
    ++liveControls_;
}

CCtrlBase::~CCtrlBase()
{
    --liveControls_;
}

bool CCtrlBase::Initialize(CToolTip* toolTip)
{
    if (toolTip != nullptr) toolTip->AddTool(ctrlWindow_);
    return true;
}

bool CCtrlBase::IsCtrlID(int id)
{
    return id != 0 && id == ctrlId_;
}

bool CCtrlBase::IsCtrlWindow(HWND window)
{
    return window != nullptr && window == ctrlWindow_;
}

bool CCtrlBase::IsTitleWindow(HWND window)
{
    return window != nullptr && window == titleWindow_;
}

bool CCtrlBase::IsToolTipEnabled()
{
    std::string value;
    return dataMgr_ == nullptr || dataMgr_->GetOptionA("pfsst_UseToolTip", value) != S_OK || value != "Off";
}

}  // namespace Kvpf
