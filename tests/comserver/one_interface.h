// The reference counting and QueryInterface that the test servers' objects
// share: one interface besides IUnknown, deleted at its last Release.
#pragma once

#include <atomic>

#include "win/com.h"

namespace comserver {

template <class Interface, const IID& kIid>
class OneInterface : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIid)) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = --references_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~OneInterface() = default;

private:
    std::atomic<LONG> references_{1};
};

}  // namespace comserver
