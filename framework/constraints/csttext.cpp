/*
 * Scans constraint-language text for separators outside parentheses, clamped pieces, numbers and
 * LIST items. The functions share no state and answer bad input with a plain value: an end
 * position, an empty string, 0 or a short list.
 */
#include "csttext.h"

#include <algorithm>
#include <charconv>

namespace Kvpf {

std::size_t FindAtTopLevel(std::string_view text, std::size_t start, std::string_view separators)
{
    std::size_t next = text.find_first_of(separators, start);
    const std::size_t end = text.empty() ? 0 : text.size() - 1;
    int openings = 0;
    int closings = 0;
    std::size_t p = start;
    for (; p < end; ++p) {
        if (text[p] == '(')
            ++openings;
        else if (text[p] == ')')
            ++closings;
        if (p == next) {
            // The character itself is counted first, so a ")" used as separator matches where it
            // balances. In "A(b,c),D" the comma at 3 has one opening against no closing and is
            // passed over; the one at 6 is returned.
            if (openings <= closings) return p;
            next = text.find_first_of(separators, p + 1);
        }
    }
    return p;
}

std::string SubText(std::string_view text, std::size_t begin, std::size_t end)
{
    // substr throws when begin lies past the end, and end - begin would wrap if end were smaller.
    if (begin >= text.size() || end <= begin) return {};
    return std::string(text.substr(begin, end - begin));
}

double ParseLeadingNumber(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    bool negative = false;
    // from_chars accepts no plus sign, so the sign is taken off here and applied at the end.
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    double value = 0;
    const char* first = text.data() + p;
    const auto [ptr, error] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || ptr == first) return 0;
    return negative ? -value : value;
}

std::vector<std::string> SplitListItems(const std::string& text)
{
    const std::size_t keyword = text.find("LIST");
    if (keyword == std::string::npos) return {text};
    std::vector<std::string> items;
    std::size_t begin = text.find('(', keyword);
    // "LIST" without a "(" gives no items, not the whole text.
    if (begin == std::string::npos) return items;
    ++begin;
    for (std::size_t end = text.find_first_of(",)", begin); end != std::string::npos;
         end = text.find_first_of(",)", begin)) {
        items.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

bool ListHolds(const std::vector<std::string>& list, const std::string& option)
{
    return std::find(list.begin(), list.end(), option) != list.end();
}

}  // namespace Kvpf
