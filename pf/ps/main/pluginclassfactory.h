// The class factory of the rendering plug-in: builds PluginRenderingSystem.
// Its IClassFactory view and its RenderingUnknown part share one reference
// count (the part's); IID_IUnknown answers the part, IID_IClassFactory the
// factory view.
#pragma once

#include "renderingunknown.h"
#include "win/com.h"

namespace Kvpf {

class PluginClassFactory : public IClassFactory, public RenderingUnknown {
public:
    PluginClassFactory();
    ~PluginClassFactory() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // Aggregation is refused (CLASS_E_NOAGGREGATION).
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
    // TRUE counts one more module lock, FALSE one less; S_OK.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    // The IUnknown part (what IID_IUnknown answers).
    RenderingUnknown* Unknown() { return this; }
};

}  // namespace Kvpf
