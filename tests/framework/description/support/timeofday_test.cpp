// A time of day kept as the hour * 256 + the minute: which numbers are
// times, how a person's HH:MM is read and how a number is shown.
#include "support/timeofday.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace Kvpf;

// Runs tables of numbers and texts through the time-of-day functions. A text that ReadTimeOfDay
// accepts becomes a number that IsTimeOfDay also accepts, as "8:05" gives 8 * 256 + 5 = 2053. The
// last test applies the same limits to the value of a feature.
TEST(TimeOfDayTest, ANumberIsATimeWhenItsHourIsBelow24AndItsMinuteBelow60)
{
    // 2620 is 10 * 256 + 60 and fails on its minute. The text shows only the low 16 bits, so
    // 0x10000 appears as 00:00, yet the check looks at the whole value and refuses it.
    const struct {
        std::int64_t value;
        bool time;
        const char* shown;
    } cases[] = {
        {0, true, "00:00"},         {5947, true, "23:59"},      {2096, true, "08:48"},
        {59, true, "00:59"},        {60, false, "00:60"},       {2620, false, "10:60"},
        {1000, false, "03:232"},    {6144, false, "24:00"},     {0xFFFF, false, "255:255"},
        {0x10000, false, "00:00"},  {-1, false, "255:255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTimeOfDay(c.value), c.time) << c.value;
        EXPECT_EQ(TimeOfDayText(c.value), c.shown) << c.value;
    }
}

TEST(TimeOfDayTest, HoursAndMinutesAreReadOnlyAsATimeOfDay)
{
    // The hour may have one digit, but the minute needs two.
    const struct {
        const char* text;
        bool read;
        std::int32_t value;
    } cases[] = {
        {"23:59", true, 5947}, {"8:05", true, 2053},  {"08:48", true, 2096}, {"00:00", true, 0},
        {"24:00", false, 0},   {"10:60", false, 0},   {"8:5", false, 0},     {"123:00", false, 0},
        {":30", false, 0},     {"10:", false, 0},     {"1030", false, 0},    {"-1:00", false, 0},
        {"+1:00", false, 0},   {"10:30 ", false, 0},  {"10:3x", false, 0},   {"", false, 0},
    };
    for (const auto& c : cases) {
        // No time is negative, so -7 surviving proves that a refused text leaves the output alone.
        std::int32_t value = -7;
        EXPECT_EQ(ReadTimeOfDay(c.text, value), c.read) << '"' << c.text << '"';
        EXPECT_EQ(value, c.read ? c.value : -7) << '"' << c.text << '"';
    }
}

TEST(TimeOfDayTest, OnlyTheDelayedPrintTimeIsHeldToATimeOfDay)
{
    EXPECT_TRUE(FeatureTakesTimeText("DelayedPrintTime", "5947"));
    EXPECT_FALSE(FeatureTakesTimeText("DelayedPrintTime", "2620"));
    EXPECT_FALSE(FeatureTakesTimeText("DelayedPrintTime", "23:59")) << "the settings keep the number";
    EXPECT_FALSE(FeatureTakesTimeText("DelayedPrintTime", ""));
    // For other features the text is not examined at all.
    EXPECT_TRUE(FeatureTakesTimeText("Copies", "2620"));
    EXPECT_TRUE(FeatureTakesTimeText("Copies", "anything"));
}

}  // namespace
