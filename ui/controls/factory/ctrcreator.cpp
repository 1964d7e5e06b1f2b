#include "controls/factory/ctrcreator.h"

namespace Kvpf {

CCtrlBase* CCtrCreator::CreateControl(const std::string&, HWND, const std::string&, void*)
{
    static_cast<void>(owner_);
    static_cast<void>(dataMgr_);
    return nullptr;
}

}  // namespace Kvpf
