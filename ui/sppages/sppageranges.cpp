// The page-list reader: groups between commas, items between blanks, and
// within an item single pages and ranges with open ends. Every step moves
// on by at least one character, so no text can keep it reading.
#include "sppages/sppageranges.h"

#include <cstddef>
#include <string>

namespace Kvpf {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the leading digits at `at`, saturating at the largest int32 (and
// then telling so through `saturated`); false when there is no digit there.
bool ReadPageNumber(std::string_view item, std::size_t& at, std::int32_t& value, bool* saturated = nullptr)
{
    if (at >= item.size() || !IsDigit(item[at])) return false;
    std::int64_t number = 0;
    bool over = false;
    for (; at < item.size() && IsDigit(item[at]); ++at) {
        number = number * 10 + (item[at] - '0');
        if (number > kOpenPageEnd) {
            number = kOpenPageEnd;
            over = true;
        }
    }
    value = static_cast<std::int32_t>(number);
    if (saturated != nullptr) *saturated = over;
    return true;
}

// The comma-separated groups, blanks and empty groups skipped at their
// start.
std::vector<std::string_view> SplitPageGroups(std::string_view text)
{
    std::vector<std::string_view> groups;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (IsBlank(text[at]) || text[at] == ',')) ++at;
        if (at >= text.size()) break;
        const std::size_t comma = text.find(',', at);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        groups.push_back(text.substr(at, end - at));
        at = end;
    }
    return groups;
}

// The group without the blanks next to a "-" ('3 - 5' becomes '3-5').
std::string JoinAroundDashes(std::string_view group)
{
    std::string joined;
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (IsBlank(group[i])) {
            std::size_t next = i;
            while (next < group.size() && IsBlank(group[next])) ++next;
            const bool afterDash = !joined.empty() && joined.back() == '-';
            const bool beforeDash = next < group.size() && group[next] == '-';
            if (!afterDash && !beforeDash) joined.push_back(' ');
            i = next - 1;
            continue;
        }
        joined.push_back(group[i]);
    }
    return joined;
}

// Reads the end page after a "-" at `at` (the position after the dash): a
// number, or open when the item ends or another "-" follows.
bool ReadRangeEnd(std::string_view item, std::size_t& at, std::int32_t& last)
{
    if (at >= item.size() || item[at] == '-') {
        last = kOpenPageEnd;
        return true;
    }
    return ReadPageNumber(item, at, last);
}

bool ParseItem(std::string_view item, std::vector<PageRange>& ranges)
{
    std::size_t at = 0;
    while (at < item.size()) {
        PageRange range{};
        if (item[at] == '-') {
            range.first = kOpenPageStart;
            ++at;
            if (!ReadRangeEnd(item, at, range.last)) return false;
        } else {
            if (!ReadPageNumber(item, at, range.first)) return false;
            range.last = range.first;
            if (at < item.size() && item[at] == '-') {
                ++at;
                if (!ReadRangeEnd(item, at, range.last)) return false;
            }
        }
        ranges.push_back(range);
    }
    return true;
}

bool ParseGroup(std::string_view group, std::vector<PageRange>& ranges)
{
    const std::string joined = JoinAroundDashes(group);
    const std::string_view text = joined;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        if (end > at && !ParseItem(text.substr(at, end - at), ranges)) return false;
        at = end;
    }
    return true;
}

}  // namespace

bool ParsePageRanges(std::string_view text, std::vector<PageRange>& ranges)
{
    for (std::string_view group : SplitPageGroups(text))
        if (!ParseGroup(group, ranges)) return false;
    return true;
}

int ValidatePageList(std::string_view text, bool charactersAllowed, std::int32_t lowest, std::int32_t highest)
{
    if (text.empty()) return kPagesValid;
    if (!charactersAllowed) return kPagesBadCharacter;
    // A lone "-" names a range open at both ends, which the group check
    // below refuses with its own code.
    bool anyDigitOrDash = false;
    for (char c : text) anyDigitOrDash = anyDigitOrDash || IsDigit(c) || c == '-';
    if (!anyDigitOrDash) return kPagesNoDigit;
    for (std::size_t at = 0; at < text.size();) {
        if (!IsDigit(text[at])) {
            ++at;
            continue;
        }
        std::int32_t value = 0;
        bool saturated = false;
        ReadPageNumber(text, at, value, &saturated);
        if (saturated || value < lowest || value > highest) return kPagesOutOfRange;
    }
    for (std::string_view group : SplitPageGroups(text)) {
        std::vector<PageRange> ranges;
        if (!ParseGroup(group, ranges)) return kPagesBadCharacter;
        int openEnds = 0;
        for (const PageRange& range : ranges) {
            if (range.first > range.last) return kPagesReversed;
            const int opens = (range.first == kOpenPageStart ? 1 : 0) + (range.last == kOpenPageEnd ? 1 : 0);
            if (opens > 0 && (openEnds > 0 || opens > 1)) return kPagesOpenTwice;
            openEnds += opens;
        }
    }
    return kPagesValid;
}

}  // namespace Kvpf
