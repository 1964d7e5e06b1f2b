/*
 * Tries to open the phone book on a click, then passes the click to the base button whether or not
 * that worked.
 */
#include "pages/faxtool.h"

#include <new>

namespace Kvpf {

CButton_FaxExeTool::CButton_FaxExeTool(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                       const std::string& name, const std::string& pageName)
    : CButton_DOT(owner, dataMgr, dialog, name, pageName),
      proxy_(new (std::nothrow) CDFaxHandlerProxy(owner, dataMgr))
{
}

CButton_FaxExeTool::~CButton_FaxExeTool() = default;

LRESULT CButton_FaxExeTool::OnCommand(CMsgInfo& msg)
{
    HWND window = GetDialogWindow();
    // The allocation does not throw, so the proxy may be null and is tested before its binding.
    if (proxy_ && proxy_->IsBound() && proxy_->SetHelpFax() != 0) {
        const std::u16string key = proxy_->GetPhonebookFolder();
        if (!key.empty()) proxy_->ShowPhonebook(window, key);
    }
    return CButton::OnCommand(msg);
}

}  // namespace Kvpf
