#include "controls/tooltip.h"

#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

bool CToolTip::Create(HWND dialog, int maxTipWidth)
{
    dialog_ = dialog;
    window_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
    if (window_ == nullptr) return false;
    SendMessageW(window_, TTM_SETMAXTIPWIDTH, 0, maxTipWidth);
    return true;
}

bool CToolTip::AddTool(HWND control)
{
    if (window_ == nullptr || control == nullptr) return false;
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = dialog_;
    info.uId = reinterpret_cast<UINT_PTR>(control);
    info.lpszText = LPSTR_TEXTCALLBACKW;
    return SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

}  // namespace Kvpf
