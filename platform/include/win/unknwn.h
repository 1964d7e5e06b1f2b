// The root of every COM interface: identity and reference counting. The
// layout is the real one (three pure virtual slots in this order), so objects
// built by one module are usable from another through the table of slots.
#pragma once

#include "win/types.h"

#ifndef KVPF_IUNKNOWN_DECLARED
#define KVPF_IUNKNOWN_DECLARED

#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
    // Gives the object as the asked interface with one more reference, or
    // E_NOINTERFACE with *ppvObject cleared (E_POINTER when it is null).
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;  // objects end at their last Release, never by delete
};
using LPUNKNOWN = IUnknown*;

#endif
