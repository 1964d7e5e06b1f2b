#include "pluginclassfactory.h"

namespace Kvpf {

PluginClassFactory::PluginClassFactory() = default;
PluginClassFactory::~PluginClassFactory() = default;

HRESULT PluginClassFactory::QueryInterface(REFIID, void** ppv)
{
    if (ppv != nullptr) *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG PluginClassFactory::AddRef()
{
    return 1;
}

ULONG PluginClassFactory::Release()
{
    return 1;
}

HRESULT PluginClassFactory::CreateInstance(IUnknown*, REFIID, void** ppv)
{
    if (ppv != nullptr) *ppv = nullptr;
    return E_NOTIMPL;
}

HRESULT PluginClassFactory::LockServer(BOOL)
{
    return S_OK;
}

RenderingUnknown* PluginClassFactory::Unknown()
{
    return nullptr;
}

}  // namespace Kvpf
