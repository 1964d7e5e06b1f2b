// A bounded fill-in of printf-style templates that come from outside the
// program (display names of the device description, texts of the resource
// library): "%s", "%d" and their relatives take the given argument texts in
// order. The template cannot make the fill-in read more arguments than it
// was given, nor write more characters than the caller allows.
//
// Error style: none; a template that asks for more than it gets is filled
// with empty texts where the arguments run out.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace Kvpf {

// The template with each conversion ("%s", "%ls", "%d", "%ld", "%u", "%i",
// "%x", with any flags, width, precision or length letters between "%" and
// the conversion letter) replaced by the next argument text, "%%" by "%".
// Conversions beyond the arguments become empty; flags and widths are not
// applied. A "%" that starts no known conversion stays as written. The
// result is cut to at most `maxChars` characters.
std::u16string FillTemplate(const std::u16string& format, std::initializer_list<std::u16string> args,
                            std::size_t maxChars);

// A decimal number as an argument text.
std::u16string DecimalText(long long value);

}  // namespace Kvpf
