#include "procserver.h"

namespace Kvpf {

HRESULT RFPSProcServer::Initialize(IKvpsRenderingSystem* system)
{
    return RenderingFunction::Initialize(system);
}

HRESULT RFPSProcServer::OnCommand(DWORD)
{
    return S_OK;
}

}  // namespace Kvpf
