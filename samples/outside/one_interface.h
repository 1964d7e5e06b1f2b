// What the in-process servers of the stand-ins and of the tests share: the
// reference counting and QueryInterface of an object with one interface
// besides IUnknown (deleted at its last Release), the class factory of one
// class and DllGetClassObject's body.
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

// Gives the caller the object's riid and drops the creator's reference.
template <class Object>
HRESULT HandOut(Object* object, REFIID riid, void** ppv)
{
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

// The factory of one class: no aggregation; `prepare` (when given) runs
// before each object is made; LockServer counts in `locks` when given.
template <class Object>
class FactoryOf final : public OneInterface<IClassFactory, IID_IClassFactory> {
public:
    FactoryOf(std::atomic<LONG>* locks, void (*prepare)()) : locks_(locks), prepare_(prepare) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (prepare_) prepare_();
        return HandOut(new Object, riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (locks_) lock ? ++*locks_ : --*locks_;
        return S_OK;
    }

private:
    std::atomic<LONG>* locks_;
    void (*prepare_)();
};

// DllGetClassObject of a server of the one class `served`.
template <class Object>
HRESULT ServeClass(REFCLSID rclsid, const CLSID& served, REFIID riid, void** ppv, std::atomic<LONG>* locks = nullptr,
                   void (*prepare)() = nullptr)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, served)) return CLASS_E_CLASSNOTAVAILABLE;
    return HandOut(new FactoryOf<Object>(locks, prepare), riid, ppv);
}

}  // namespace comserver
