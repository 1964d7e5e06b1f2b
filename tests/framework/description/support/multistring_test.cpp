// Multi-string lists and key/value pair lists.
#include "support/multistring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kvps {
namespace {

// Builds the double-zero-terminated form of the strings.
std::string MultiSz(const std::vector<std::string>& strings)
{
    std::string out;
    for (const std::string& s : strings) out.append(s).push_back('\0');
    // This zero ends the list: {"a", "b"} becomes a 0 b 0 0, and no strings at all give a single
    // zero.
    out.push_back('\0');
    return out;
}

// Strings of `n` bytes each including their terminators, as many as `total` takes.
std::vector<std::string> StringsTotalling(std::size_t total, std::size_t each)
{
    std::vector<std::string> out;
    while (total >= each) {
        // The letter changes with the position, so neighbouring strings differ and a wrong index
        // shows up.
        out.push_back(std::string(each - 1, 'a' + static_cast<char>(out.size() % 26)));
        total -= each;
    }
    // The rest goes into one shorter string: 3070 bytes at 100 each give 30 strings and one of 69
    // characters plus terminator. A rest of 1 would give an empty string, which a multi-string
    // cannot hold.
    if (total > 0) out.push_back(std::string(total - 1, 'z'));
    return out;
}

// Next moves on before it returns, so the first string has to come from GetAt(0). The walk uses up
// the list's own position and gives the full list only when that still stands at the start.
std::vector<std::string> Walk(CMultiSzA& list)
{
    std::vector<std::string> out;
    if (list.GetAt(0)) out.push_back(list.GetAt(0));
    while (const char* s = list.Next()) out.push_back(s);
    return out;
}

// The totals count the strings with their terminators but not the final zero: 3071 + 1 fills 3072
// bytes exactly. A longer input is not cut; the list stays empty.
TEST(CMultiSzA, AssignAcceptsUpTo3071BytesAndRefusesMore)
{
    struct Case {
        std::size_t total;
        bool kept;
    };
    for (const Case c : {Case{3070, true}, Case{3071, true}, Case{3072, false}, Case{5000, false}}) {
        const auto strings = StringsTotalling(c.total, 100);
        const std::string input = MultiSz(strings);
        CMultiSzA list;
        list.Assign(input.c_str());
        EXPECT_EQ(list.Count(), c.kept ? static_cast<std::int32_t>(strings.size()) : 0) << c.total;
        if (c.kept) {
            // The length is given so that the comparison covers the inner zeros and the final one.
            EXPECT_EQ(std::string(list.Data(), input.size()), input);
            EXPECT_EQ(list.GetAt(static_cast<std::int32_t>(strings.size()) - 1), strings.back());
        } else {
            EXPECT_EQ(list.GetAt(0), nullptr);
        }
    }
}

TEST(CMultiSzA, AssignReplacesAndEmptyOrNullClears)
{
    CMultiSzA list;
    list.Assign(MultiSz({"one", "two"}).c_str());
    list.Assign(MultiSz({"three"}).c_str());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_STREQ(list.GetAt(0), "three");
    EXPECT_EQ(list.GetAt(1), nullptr);
    list.Assign(nullptr);
    EXPECT_EQ(list.Count(), 0);
    list.Assign(MultiSz({}).c_str());
    EXPECT_EQ(list.Count(), 0);
}

TEST(CMultiSzA, AddNeedsRoomForTheStringItsTerminatorAndTheFinalZero)
{
    CMultiSzA list;
    EXPECT_FALSE(list.Add(""));
    EXPECT_FALSE(list.Add(nullptr));
    // Fill to 3,069 bytes: a two-byte string then needs exactly 3,072.
    for (const std::string& s : StringsTotalling(3069, 100)) ASSERT_TRUE(list.Add(s.c_str()));
    const std::int32_t count = list.Count();
    // "xy" takes 3 bytes with its terminator: 3069 + 3 + 1 for the final zero is 3073, one too
    // many. The refused string must not change the count.
    EXPECT_FALSE(list.Add("xy"));
    EXPECT_EQ(list.Count(), count);
    EXPECT_TRUE(list.Add("x"));
    EXPECT_EQ(list.Count(), count + 1);
    EXPECT_STREQ(list.GetAt(count), "x");
    // The last byte of the full buffer is the final zero.
    EXPECT_EQ(list.Data()[3071], '\0');
}

TEST(CMultiSzA, AppendAddsAllStringsOrNone)
{
    CMultiSzA list;
    ASSERT_TRUE(list.Add("first"));
    EXPECT_TRUE(list.Append(MultiSz({"second", "third"}).c_str()));
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(list.Count(), 3);

    // It would fit an empty list, but 19 bytes are in use: 3060 + 19 + 1 makes 3080. Nothing of it
    // may be added, not even the strings that would still fit.
    const std::string tooLong = MultiSz(StringsTotalling(3060, 100));
    EXPECT_FALSE(list.Append(tooLong.c_str()));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_STREQ(list.GetAt(2), "third");
    EXPECT_EQ(list.Data()[20], '\0') << "the final zero stays after the last string";
    EXPECT_FALSE(list.Append(nullptr));
}

TEST(CMultiSzA, NextWalksToTheEndAndStaysThere)
{
    CMultiSzA list;
    // An empty list has no position to move from, so Next gives null at once.
    EXPECT_EQ(list.Next(), nullptr);
    list.Assign(MultiSz({"a", "b", "c"}).c_str());
    EXPECT_STREQ(list.Next(), "b");
    EXPECT_STREQ(list.Next(), "c");
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
}

TEST(CMultiSzA, GetAtAndContains)
{
    CMultiSzA list;
    list.Assign(MultiSz({"Tray1", "Tray2"}).c_str());
    EXPECT_STREQ(list.GetAt(1), "Tray2");
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_TRUE(list.Contains("Tray2"));
    // Contains compares whole strings and minds the case, so neither a prefix nor "tray2" matches.
    EXPECT_FALSE(list.Contains("Tray"));
    EXPECT_FALSE(list.Contains("tray2"));
    EXPECT_FALSE(list.Contains(nullptr));
}

TEST(CMultiSzPairA, KeyValueStringsWithSeparator)
{
    CMultiSzPairA list('=');
    list.Assign(MultiSz({"UserID=abc", "Password=", "AccountID=12"}).c_str());
    // Count gives keys and values separately, so three pairs count as 6, while GetAt below takes
    // the index of a pair and returns it undivided.
    EXPECT_EQ(list.Count(), 6);
    EXPECT_STREQ(list.GetValue("UserID"), "abc");
    // An empty string means the key is there without a value; null means there is no such key.
    EXPECT_STREQ(list.GetValue("Password"), "");
    EXPECT_STREQ(list.GetValue("AccountID"), "12");
    EXPECT_EQ(list.GetValue("User"), nullptr);
    EXPECT_EQ(list.GetValue("abc"), nullptr) << "a value segment is found but has no value after it";
    EXPECT_TRUE(list.Contains("Password"));
    EXPECT_FALSE(list.Contains("Pass"));
    EXPECT_FALSE(list.Contains(nullptr));
    EXPECT_STREQ(list.GetAt(0), "UserID=abc");
    EXPECT_STREQ(list.GetAt(2), "AccountID=12");
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_STREQ(list.Next(), "Password=");
}

// Keys stand at even positions and values at odd ones. GetValue stops at the first segment that
// matches, so the key "B" at position 2 is hidden by the value "B" at position 1. GetAt and Next
// go by pairs and return only the key.
TEST(CMultiSzPairA, AlternatingKeysAndValuesWithoutSeparator)
{
    CMultiSzPairA list('\0');
    list.Assign(MultiSz({"A", "B", "B", "C"}).c_str());
    EXPECT_EQ(list.Count(), 4);
    EXPECT_STREQ(list.GetValue("A"), "B");
    EXPECT_EQ(list.GetValue("B"), nullptr) << "the first 'B' stands at a value position";
    EXPECT_EQ(list.GetValue("D"), nullptr);
    EXPECT_STREQ(list.GetAt(0), "A");
    EXPECT_STREQ(list.GetAt(1), "B");
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_STREQ(list.Next(), "B") << "the value of the current key is skipped";
    EXPECT_EQ(list.Next(), nullptr);
}

// Three segments make one whole pair and a lone key. GetValue still finds that key and gives ""
// for it, whereas GetAt sees complete pairs only.
TEST(CMultiSzPairA, KeyThatEndsTheListWithoutSeparatorHasAnEmptyValue)
{
    CMultiSzPairA list('\0');
    list.Assign(MultiSz({"A", "B", "Password"}).c_str());
    EXPECT_STREQ(list.GetValue("Password"), "");
    EXPECT_EQ(list.GetAt(1), nullptr) << "the unfinished pair is not counted";
}

// The pair list is filled by Assign alone; both calls return false and leave it empty.
TEST(CMultiSzPairA, AddAndAppendAreNotSupported)
{
    CMultiSzPairA list('=');
    EXPECT_FALSE(list.Add("k=v"));
    EXPECT_FALSE(list.Append(MultiSz({"k=v"}).c_str()));
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace Kvps
