// The reference counting shared by every COM-style object of the rendering
// plug-in, and the module object count that decides whether the module may
// be unloaded: live objects plus outstanding LockServer(TRUE) calls.
//
// RenderingUnknown is the IUnknown part of those objects: an object is born
// with one reference and counts in the module object count until its last
// Release deletes it. Objects that show several interfaces (the class
// factory, the rendering system) override the three IUnknown slots once for
// all their views and put their own interface ids in front of this one's.
#pragma once

#include <atomic>

#include "win/unknwn.h"

namespace Kvpf {

LONG ModuleObjectCount();
void IncrementModuleObjectCount();
void DecrementModuleObjectCount();

class RenderingUnknown : public IUnknown {
public:
    // Reference count 1; the module object count goes up by one.
    RenderingUnknown();
    RenderingUnknown(const RenderingUnknown&) = delete;
    RenderingUnknown& operator=(const RenderingUnknown&) = delete;

    // IID_IUnknown gives this part (one more reference) and S_OK; anything
    // else E_NOINTERFACE with *ppv cleared (E_POINTER for a null ppv).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // At 0 the object is deleted and the module object count goes down.
    ULONG STDMETHODCALLTYPE Release() override;
    virtual ~RenderingUnknown();

    // This part as the IUnknown that IID_IUnknown answers.
    IUnknown* AsUnknown() { return static_cast<IUnknown*>(this); }

private:
    std::atomic<LONG> refCount_{1};
};

}  // namespace Kvpf
