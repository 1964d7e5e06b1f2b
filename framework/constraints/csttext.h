// Text helpers of the constraint language: separators found outside
// parentheses, and numbers read the same whatever the process's locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Kvpf {

// The first position at or after start that holds one of the separators
// outside parentheses (the parentheses counted from start). When there is
// none, the position where the walk ended: the text length minus 1 when
// start was below it, else start. The last character is never examined, so
// a line's closing parenthesis ends its last field.
std::size_t FindAtTopLevel(std::string_view text, std::size_t start, std::string_view separators);

// The characters from begin up to end, clamped to the text.
std::string SubText(std::string_view text, std::size_t begin, std::size_t end);

// The decimal number at the start of the text (blanks and a sign allowed),
// 0 when there is none. Never reads the locale's decimal separator.
double ParseLeadingNumber(std::string_view text);

// The items of "LIST(a,b,...)" in the text, or the whole text when it holds
// no "LIST": the items start after the first "(" that follows "LIST" and end
// at every "," or ")" (no nesting, no blanks trimmed, empty items kept); the
// last item needs its closing separator.
std::vector<std::string> SplitListItems(const std::string& text);

// Whether an option list holds the option (keywords compare exactly).
bool ListHolds(const std::vector<std::string>& list, const std::string& option);

}  // namespace Kvpf
