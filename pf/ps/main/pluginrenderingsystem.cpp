#include "pluginrenderingsystem.h"

#include "devicemodelmgrps.h"
#include "devmodehandler.h"
#include "documentinfo.h"

namespace Kvpf {

PluginRenderingSystem::PluginRenderingSystem() = default;
PluginRenderingSystem::~PluginRenderingSystem() = default;

HRESULT PluginRenderingSystem::QueryInterface(REFIID riid, void** ppv)
{
    return RenderingUnknown::QueryInterface(riid, ppv);
}
ULONG PluginRenderingSystem::AddRef()
{
    return RenderingUnknown::AddRef();
}
ULONG PluginRenderingSystem::Release()
{
    return RenderingUnknown::Release();
}
HRESULT PluginRenderingSystem::GetInfo(DWORD, PVOID, DWORD, PDWORD)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::DevMode(DWORD, POEMDMPARAM)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::EnableDriver(DWORD, DWORD, PDRVENABLEDATA)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::DisableDriver()
{
    return S_OK;
}
HRESULT PluginRenderingSystem::EnablePDEV(PDEVOBJ, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO*,
                                          DRVENABLEDATA*, PDEVOEM*)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::DisablePDEV(PDEVOBJ)
{
    return S_OK;
}
HRESULT PluginRenderingSystem::ResetPDEV(PDEVOBJ, PDEVOBJ)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::PublishDriverInterface(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::Command(PDEVOBJ, DWORD, PVOID, DWORD, PDWORD)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::WritePrinter(PDEVOBJ, PVOID, DWORD, PDWORD)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::GetPDEVAdjustment(PDEVOBJ, DWORD, PVOID, DWORD, BOOL*)
{
    return S_OK;
}
HRESULT PluginRenderingSystem::GetDevObj(PDEVOBJ*)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::GetSettingsAccessor(CDeviceModelMgrPS**)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::GetPrinterHandle(HANDLE*)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::GetPublicDevmode(DEVMODEW**)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::GetJobSettings(JobSettings**)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::WriteDriverOutput(const void*, DWORD)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::WriteSpool(const void*, DWORD)
{
    return E_NOTIMPL;
}
HRESULT PluginRenderingSystem::WriteThroughDriver(const void*, DWORD)
{
    return E_NOTIMPL;
}
bool PluginRenderingSystem::StartDoc(PDEVOBJ, const WCHAR*, DWORD)
{
    return false;
}
void PluginRenderingSystem::ReadDocumentOptions(PDEVOBJ, JobInfoRecord&) {}
bool PluginRenderingSystem::FlushDocumentBuffer(PDEVOBJ)
{
    return true;
}
CDeviceModelMgrPS* PluginRenderingSystem::GetSettingsAccess()
{
    return nullptr;
}
void PluginRenderingSystem::SetCurrentDevice(PDEVOBJ) {}
PDEVOBJ PluginRenderingSystem::CurrentDevice() const
{
    return nullptr;
}

}  // namespace Kvpf
