#include "finalpage.h"

namespace Kvpf {

HRESULT CFinalPageReplacer::OnCommand(DWORD)
{
    return S_OK;
}

}  // namespace Kvpf
