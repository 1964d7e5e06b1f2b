// The window style a dialog template asks for, read from its fixed header
// with the template's size checked first: the host looks at it before the
// dialog manager reads the rest, to give a child template a window to live
// in.
#pragma once

#include <cstddef>
#include <cstring>

#include "win/littleendian.h"
#include "win/types.h"

namespace host {

// The fixed headers of the two template forms: a plain one (style, extended
// style, item count, position and size) and an extended one (version,
// signature, help id, extended style, style, item count, position and size).
inline constexpr std::size_t kPlainTemplateHeader = 18;
inline constexpr std::size_t kExtendedTemplateHeader = 26;

// False when the bytes are too few for the header of their form.
inline bool DialogTemplateStyle(const void* bytes, std::size_t size, DWORD& style)
{
    if (bytes == nullptr || size < kPlainTemplateHeader) return false;
    const std::span<const BYTE> b(static_cast<const BYTE*>(bytes), size);
    const bool extended = win::LoadLe16(b, 0) == 1 && win::LoadLe16(b, 2) == 0xFFFF;
    if (extended && size < kExtendedTemplateHeader) return false;
    style = win::LoadLe32(b, extended ? 12 : 0);
    return true;
}

}  // namespace host
