// The window style a dialog template asks for, read from its fixed header
// with the template's size checked first: the host looks at it before the
// dialog manager reads the rest, to give a child template a window to live
// in.
#pragma once

#include <cstddef>
#include <cstring>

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
    const auto* b = static_cast<const unsigned char*>(bytes);
    if (b == nullptr || size < kPlainTemplateHeader) return false;
    auto word = [b](std::size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); };
    const bool extended = word(0) == 1 && word(2) == 0xFFFF;
    if (extended && size < kExtendedTemplateHeader) return false;
    const std::size_t at = extended ? 12 : 0;
    style = static_cast<DWORD>(word(at)) | (static_cast<DWORD>(word(at + 2)) << 16);
    return true;
}

}  // namespace host
