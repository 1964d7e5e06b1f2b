// The Print Schema wrappers' texts: views of wide texts and BSTRs, and new
// BSTRs that hold exactly the characters they are given.
#pragma once

#include <string_view>

#include "win/oleauto.h"
#include "win/scoped.h"

namespace Kvpf::ptschema {

inline std::u16string_view TextView(const WCHAR* text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// All characters of a BSTR, by its length prefix.
inline std::u16string_view BstrView(BSTR text) { return std::u16string_view(text, SysStringLen(text)); }

// A new BSTR of the text for the caller; E_OUTOFMEMORY when none can be made.
inline HRESULT NewBstr(std::u16string_view text, BSTR* out)
{
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT NewBstr(std::u16string_view text, win::ScopedBstr& out) { return NewBstr(text, out.out()); }

}  // namespace Kvpf::ptschema
