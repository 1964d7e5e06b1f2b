// The class factory of the rendering plug-in: builds PluginRenderingSystem.
#pragma once

#include "renderingunknown.h"
#include "win/com.h"

namespace Kvpf {

class PluginClassFactory : public IClassFactory {
public:
    PluginClassFactory();
    virtual ~PluginClassFactory();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    // The IUnknown part (what IID_IUnknown answers).
    RenderingUnknown* Unknown();
};

}  // namespace Kvpf
