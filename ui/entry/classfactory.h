// The one class factory of the user-interface plug-in, for both published
// class ids: it builds the IOemUI object, or the print-ticket provider when
// IOemUI does not serve the interface asked for and no PostScript core
// helper has been published in this process.
#pragma once

#include "win/com.h"

namespace Kvpf {

class CClassFactory final : public IClassFactory {
public:
    CClassFactory() = default;
    CClassFactory(const CClassFactory&) = delete;
    CClassFactory& operator=(const CClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // Aggregation is refused (CLASS_E_NOAGGREGATION).
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
    // TRUE counts one more server lock, FALSE one less; S_OK.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    // The print-ticket provider (reference count 1, no printer, no helper),
    // queried for the interface and released once: the query's answer.
    static HRESULT CreatePrintTicketProvider(REFIID riid, void** ppv);

private:
    ~CClassFactory() = default;
    LONG volatile references_ = 1;
};

}  // namespace Kvpf
