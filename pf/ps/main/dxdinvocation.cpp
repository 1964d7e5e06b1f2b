#include "dxdinvocation.h"

namespace Kvpf {

HRESULT DXDInvocation::OnCommand(DWORD)
{
    return S_OK;
}

}  // namespace Kvpf
