#include "escape.h"

namespace Kvpf {

ULONG CEscapeBase::DoEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)
{
    return 0;
}
ULONG CEscapeBase::IsEscapeSupported(ULONG, const void*)
{
    return 0;
}
ULONG CEscapeBase::OnSettingsEscape(SURFOBJ*, ULONG, const void*)
{
    return 1;
}
ULONG CEscapeBase::OnJobData(SURFOBJ*, ULONG, const void*)
{
    return 1;
}
ULONG CEscapeBase::OnQuery(SURFOBJ*, ULONG, const void*, ULONG, void*)
{
    return static_cast<ULONG>(-1);
}
ULONG CEscapeBase::OnAnnounce(SURFOBJ*, ULONG, const void*)
{
    return static_cast<ULONG>(-1);
}
ULONG CEscapeBase::OnOpenStreamFile(SURFOBJ*, ULONG, const void*)
{
    return 1;
}
int CEscapeBase::IsInList(const DWORD* codes, DWORD code)
{
    for (; codes != nullptr && *codes != 0; ++codes)
        if (*codes == code) return 1;
    return 0;
}
ULONG CEscapePS::IsEscapeSupported(ULONG inputSize, const void* input)
{
    return CEscapeBase::IsEscapeSupported(inputSize, input);
}
ULONG CEscapePS::OnInjectionText(SURFOBJ*, ULONG, const void*)
{
    return 1;
}

}  // namespace Kvpf
