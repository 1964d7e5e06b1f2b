// The base of every COM interface the driver sees and the helpers for
// interface identifiers. The result codes (S_OK, S_FALSE, E_FAIL, E_NOTIMPL,
// E_POINTER, E_INVALIDARG, E_OUTOFMEMORY, E_NOINTERFACE) and GUID come from
// win/types.h. Objects count their references: AddRef and Release return the
// new count, and the last Release destroys the object.
#pragma once

#include "win/types.h"

// IID_IUnknown: {00000000-0000-0000-C000-000000000046}.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    // S_OK with *ppvObject set (and one reference taken) when the object
    // offers the interface; E_NOINTERFACE with *ppvObject null otherwise;
    // E_POINTER for a null ppvObject.
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    // Objects die through Release, never through a pointer to the interface.
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
