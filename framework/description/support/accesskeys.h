// Access-key markers of display texts: "&" before the key letter, "&&" for
// a literal ampersand and, in translated texts, the key in parentheses
// after the text ("Print (&P)").
#pragma once

#include <string>

namespace Kvpf {

// The text without its markers: every "(&X)" group is deleted first, then
// every remaining "&" (a doubled "&&" leaves one). Never fails.
std::u16string StripAccessKeys(const std::u16string& text);

}  // namespace Kvpf
