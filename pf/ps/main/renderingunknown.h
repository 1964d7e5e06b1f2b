// The reference counting shared by every COM-style object of the rendering
// plug-in, and the module object count that decides whether the module may
// be unloaded: live objects plus outstanding LockServer(TRUE) calls.
#pragma once

#include <atomic>

#include "win/unknwn.h"

namespace Kvpf {

LONG ModuleObjectCount();
void IncrementModuleObjectCount();
void DecrementModuleObjectCount();

class RenderingUnknown {
public:
    // Reference count 1; the module object count goes up by one.
    RenderingUnknown();
    RenderingUnknown(const RenderingUnknown&) = delete;
    RenderingUnknown& operator=(const RenderingUnknown&) = delete;

    // IID_IUnknown gives the object itself; anything else E_NOINTERFACE.
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv);
    virtual ULONG STDMETHODCALLTYPE AddRef();
    // At 0 the object is deleted and the module object count goes down.
    virtual ULONG STDMETHODCALLTYPE Release();
    virtual ~RenderingUnknown();

private:
    std::atomic<LONG> refCount_{1};
};

}  // namespace Kvpf
