// The base of every COM interface the driver sees and the helpers for
// interface identifiers. The result codes (S_OK, S_FALSE, E_FAIL, E_NOTIMPL,
// E_POINTER, E_INVALIDARG, E_OUTOFMEMORY, E_NOINTERFACE) and GUID come from
// win/types.h. Objects count their references: AddRef and Release return the
// new count, and the last Release destroys the object.
#pragma once

#include "win/types.h"
#include "win/unknwn.h"


inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
