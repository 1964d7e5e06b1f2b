#include "docevent/docevent.h"

namespace Kvpf {

int DispatchDocumentEvent(HANDLE, HDC, int, ULONG, void*, ULONG, void*, IUnknown*, int)
{
    return 0;
}

}  // namespace Kvpf
