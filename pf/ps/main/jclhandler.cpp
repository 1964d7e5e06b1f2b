#include "jclhandler.h"

namespace Kvpf {

HRESULT JclHandler::Initialize(IKvpsRenderingSystem* system)
{
    return RenderingFunction::Initialize(system);
}
HRESULT JclHandler::OnEndStreamLate()
{
    return S_OK;
}
HRESULT JclHandler::OnJobHeader()
{
    return S_OK;
}
HRESULT CDFaxCoverSheet::OnJobHeader()
{
    return S_OK;
}

}  // namespace Kvpf
