#include "controls/specific/bitmaps.h"

#include "win/user.h"

namespace Kvpf {

CActionBitmap_BidiLink::~CActionBitmap_BidiLink()
{
    // The timer's messages would reach a control that no longer exists.
    if (timerRunning_ && !link_.empty()) KillTimer(GetCtrlWindow(), kLinkTimerId);
}

bool CActionBitmap_BidiLink::StartLink(const std::u16string& link, UINT elapse)
{
    if (link.empty() || GetCtrlWindow() == nullptr) return false;
    link_ = link;
    if (!timerRunning_) timerRunning_ = SetTimer(GetCtrlWindow(), kLinkTimerId, elapse, nullptr) != 0;
    return timerRunning_;
}

}  // namespace Kvpf
