/*
 * Builds a PluginRenderingSystem for a COM client and hands out the interface it asked for.
 * IUnknown calls through either base class land in the overrides here, which forward to
 * RenderingUnknown. LockServer moves the module's object count and leaves the factory's own
 * reference count alone.
 */
#include "pluginclassfactory.h"

#include <new>

#include "pluginrenderingsystem.h"
#include "support/levellog.h"

namespace Kvpf {

PluginClassFactory::PluginClassFactory() = default;
PluginClassFactory::~PluginClassFactory() = default;

HRESULT PluginClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IClassFactory)) {
        AddRef();
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    return RenderingUnknown::QueryInterface(riid, ppv);
}

ULONG PluginClassFactory::AddRef()
{
    return RenderingUnknown::AddRef();
}

ULONG PluginClassFactory::Release()
{
    return RenderingUnknown::Release();
}

HRESULT PluginClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    // The out pointer is checked and then cleared before anything can fail, so a refused
    // aggregation or a failed allocation leaves the caller with null and not with a stale pointer.
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter != nullptr) {
        Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "non-Null pUnknownOuter.\n");
        return CLASS_E_NOAGGREGATION;
    }
    auto* system = new (std::nothrow) PluginRenderingSystem();
    if (system == nullptr) {
        Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "cannot create the PluginRenderingSystem.\n");
        return E_OUTOFMEMORY;
    }
    // The new object's own reference is dropped once the caller holds one
    // (or the object goes when the interface is not served).
    const HRESULT hr = system->QueryInterface(riid, ppv);
    system->Release();
    return hr;
}

HRESULT PluginClassFactory::LockServer(BOOL lock)
{
    if (lock)
        IncrementModuleObjectCount();
    else
        DecrementModuleObjectCount();
    return S_OK;
}

}  // namespace Kvpf
