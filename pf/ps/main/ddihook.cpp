#include "ddihook.h"

#include <cstdlib>

#include "documentinfo.h"
#include "renderingfunction.h"

namespace Kvpf {

COemPDEVBase::~COemPDEVBase()
{
    std::free(privateDevmode_);
}
bool COemPDEVBase::ResetFrom(COemPDEVBase*)
{
    return true;
}
bool COemPDEVBase::SetPrivateDevmode(const void*)
{
    return false;
}
bool COemPDEVBase::CopyPrivateDevmode(const void*)
{
    return false;
}

COemPDEVPS::~COemPDEVPS() = default;

COemPDEVPS* COemPDEVPS::Create(PDEVOBJ, const DRVENABLEDATA*)
{
    return nullptr;
}
CDeviceModelMgrPS* COemPDEVPS::GetSettingsAccessor()
{
    return nullptr;
}
bool COemPDEVPS::ResetFrom(COemPDEVPS*, IKvpsRenderingSystem*)
{
    return true;
}

COemPDEVPS* PdevOf(PDEVOBJ devobj)
{
    return devobj == nullptr ? nullptr : static_cast<COemPDEVPS*>(devobj->pdevOEM);
}
PDEVOBJ DevobjOf(SURFOBJ* surface)
{
    return surface == nullptr ? nullptr : static_cast<PDEVOBJ>(surface->dhpdev);
}

BOOL HookDrvStartDoc(SURFOBJ*, LPWSTR, DWORD)
{
    return FALSE;
}
BOOL HookDrvSendPage(SURFOBJ*)
{
    return FALSE;
}
ULONG HookDrvEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)
{
    return 0;
}
BOOL HookDrvEndDoc(SURFOBJ*, ULONG)
{
    return FALSE;
}

DRVFN g_hookTable[4] = {
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&HookDrvSendPage)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(&HookDrvEscape)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&HookDrvStartDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&HookDrvEndDoc)},
};

}  // namespace Kvpf
