// Page lists as the Add Inserts and Add Exceptions dialogs take them
// ('1-3, 5, 9-'): the ranges a text names, and the check of a typed text
// with the codes the page entry turns into messages.
//
// Error style: ParsePageRanges answers false for a text it cannot read;
// ValidatePageList answers a code. Nothing throws.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace Kvpf {

// First and last page; an open start is the smallest int32, an open end the
// largest.
struct PageRange {
    std::int32_t first;
    std::int32_t last;
    bool operator==(const PageRange&) const = default;
};

inline constexpr std::int32_t kOpenPageStart = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kOpenPageEnd = std::numeric_limits<std::int32_t>::max();

// Appends the ranges of the text in text order (the vector is not cleared).
// Page numbers above the largest int32 read as the largest int32. Answers
// false, and appends nothing more, at the first character that cannot be
// read: anything but digits, "-", "," and blanks, or a "-" followed by
// something other than a digit, a "-" or the end of its item.
bool ParsePageRanges(std::string_view text, std::vector<PageRange>& ranges);

// The codes of ValidatePageList.
enum PageListCode : int {
    kPagesValid = 0,
    kPagesBadCharacter = 1,
    kPagesNoDigit = 2,
    kPagesOutOfRange = 3,
    kPagesReversed = 4,
    kPagesOpenTwice = 5,
};

// Checks a typed page list (UTF-8): empty is valid; charactersAllowed is
// the answer of the feature's character check; each number must lie from
// lowest to highest; within one comma-separated group no range may run
// backwards and only one end may be open.
int ValidatePageList(std::string_view text, bool charactersAllowed, std::int32_t lowest, std::int32_t highest);

}  // namespace Kvpf
