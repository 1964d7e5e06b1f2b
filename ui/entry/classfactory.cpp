/*
 * Makes the plug-in's COM objects on demand and passes server locks on to the module.
 * CreateInstance lets the new object's own QueryInterface decide whether it fits, and turns to the
 * second kind of object only after that query has failed.
 */
#include "entry/classfactory.h"

#include <new>

#include "base/guardedcall.h"
#include "entry/oemui.h"
#include "entry/printticketprovider.h"
#include "entry/uidllentry.h"
#include "privatedevmode.h"
#include "win/threads.h"

namespace Kvpf {

HRESULT CClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        AddRef();
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CClassFactory::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG CClassFactory::Release()
{
    // The count is kept in a local because references_ is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT CClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    return GuardedCall<HRESULT>("CClassFactory::CreateInstance", E_FAIL, [&]() -> HRESULT {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
        auto* ui = new (std::nothrow) IOemUI();
        if (ui == nullptr) return E_OUTOFMEMORY;
        const HRESULT hr = ui->QueryInterface(riid, ppv);
        // Gives up the creation reference: after a successful query the caller's reference keeps
        // the object alive, after a failed one this call destroys it.
        ui->Release();
        if (SUCCEEDED(hr)) return hr;
        // Under the PostScript core the interface is not the provider's either.
        if (CoreDriverKind() == kCoreDriverKindPostScript) return hr;
        return CreatePrintTicketProvider(riid, ppv);
    });
}

HRESULT CClassFactory::LockServer(BOOL lock)
{
    LockUIServer(lock != FALSE);
    return S_OK;
}

HRESULT CClassFactory::CreatePrintTicketProvider(REFIID riid, void** ppv)
{
    return Kvpf::CreatePrintTicketProvider(LiveObjectCounter(), riid, ppv);
}

}  // namespace Kvpf
