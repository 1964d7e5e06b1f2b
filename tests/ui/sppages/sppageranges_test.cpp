// Page lists: what ranges a typed text names and which texts the page entry
// refuses with which code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sppages/sppageranges.h"

namespace {

using Kvpf::kOpenPageEnd;
using Kvpf::kOpenPageStart;
using Kvpf::PageRange;
using Kvpf::ParsePageRanges;
using Kvpf::ValidatePageList;

// Feeds tables of typed texts to the two page list functions. ParsePageRanges reports whether the
// text is readable and appends the ranges it found, with kLo or kHi for an end left open.
// ValidatePageList returns one code for a text, 0 if accepted.
constexpr std::int32_t kLo = kOpenPageStart;
constexpr std::int32_t kHi = kOpenPageEnd;

TEST(PageRangesTest, TextsReadAsTheirRangesInTextOrder)
{
    // A finished range does not take a second dash: in "1-3-5" the rest, "-5", starts a new range
    // with an open start.
    const struct {
        std::string text;
        bool readable;
        std::vector<PageRange> ranges;
    } kCases[] = {
        {"1-3, 5", true, {{1, 3}, {5, 5}}},
        {"1 - 3", true, {{1, 3}}},
        {"  ,, 2 4 ,", true, {{2, 2}, {4, 4}}},
        {"5-", true, {{5, kHi}}},
        {"-3", true, {{kLo, 3}}},
        {"-", true, {{kLo, kHi}}},
        {"1-3-5", true, {{1, 3}, {kLo, 5}}},
        {"3--", true, {{3, kHi}, {kLo, kHi}}},
        {"1--2", true, {{1, kHi}, {kLo, 2}}},
        {"", true, {}},
        // Numbers past the largest int32 stop there instead of wrapping.
        {"12345678901234567890", true, {{kHi, kHi}}},
        {"2-99999999999", true, {{2, kHi}}},
        // A "-" before anything but a digit, a "-" or the end is refused at
        // once, keeping what was read before.
        {"-x", false, {}},
        {"4, 7-a", false, {{4, 4}}},
        {"5x", false, {{5, 5}}},
        {"1;2", false, {{1, 1}}},
    };
    for (const auto& c : kCases) {
        // The range already present shows whether the parser appends or clears.
        std::vector<PageRange> ranges{{9, 9}};
        EXPECT_EQ(ParsePageRanges(c.text, ranges), c.readable) << c.text;
        std::vector<PageRange> expected{{9, 9}};
        expected.insert(expected.end(), c.ranges.begin(), c.ranges.end());
        EXPECT_EQ(ranges, expected) << c.text << ": appended after what the vector held";
    }
}

TEST(PageRangesTest, TypedTextsGetTheFirstFailingCode)
{
    // "5-3, 0" gets 3, not 4, so the limits are checked on the whole list before the order within
    // a range. "-3, 7-" passes, but "-3 7-" gets 5 although both read as the same ranges: the
    // comma matters.
    const struct {
        std::string text;
        bool charactersAllowed;
        int code;
    } kCases[] = {
        {"", true, 0},
        {"1-3, 5", true, 0},
        {"-3, 7-", true, 0},
        {"9999", true, 0},
        {"a1", false, 1},
        {"-x", true, 1},
        {"x", true, 2},
        {"1-x", true, 1},
        {",,,", true, 2},
        {"-", true, 5},
        {"0", true, 3},
        {"10000", true, 3},
        {"12345678901", true, 3},
        {"99999999999999999999", true, 3},
        {"5-3", true, 4},
        {"3 - 5", true, 0},
        {"-3 7-", true, 5},
        {"1--2", true, 5},
        {"5-3, 0", true, 3},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ValidatePageList(c.text, c.charactersAllowed, 1, 9999), c.code) << '"' << c.text << '"';
}

TEST(PageRangesTest, WithoutAnUpperLimitOnlyNumbersPastInt32AreOutOfRange)
{
    // The parser turns both numbers into the same value, so the validator must notice the overflow
    // separately.
    EXPECT_EQ(ValidatePageList("2147483647", true, 0, kHi), 0);
    EXPECT_EQ(ValidatePageList("2147483648", true, 0, kHi), 3);
}

}  // namespace
