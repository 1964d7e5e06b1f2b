#include "documentinfo.h"

namespace Kvpf {

std::int32_t DocumentInfoBase::ParseJobData(CDeviceModelMgrPS*, DWORD, const BYTE*, SURFOBJ*)
{
    return -1;
}

bool DocumentInfoBase::OnOemData(CDeviceModelMgrPS*, const BYTE*, DWORD)
{
    return false;
}

}  // namespace Kvpf
