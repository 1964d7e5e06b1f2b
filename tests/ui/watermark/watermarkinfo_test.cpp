// The converter between the "wm" settings and the watermark record: every
// field from its setting, the texts that stop a load, the writes of a save
// (a bad value is reported, the others still written), and time stamps
// formatted from the machine clock in each pattern without touching the
// process locale.
#include "watermark/watermarkinfo.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "machine/machine.h"
#include "watermark_fixture.h"

namespace {

using Kvpf::CWatermarkInfo;
using Kvpf::WatermarkRecord;
using watermarktest::WatermarkModel;

// Each test edits option texts or font bytes in an in-memory model and runs a CWatermarkInfo over
// it. Loads go through GetRecord into a caller's record, and saves go through LoadFromSettings,
// changes to record_, then SaveToSettings. SetUp puts the defaults back before each test, so a
// test names just the settings it cares about. The time stamp tests build on this fixture and also
// fix the clock and time zone, which outlive a test and so are restored in TearDown.
class WatermarkInfoTest : public ::testing::Test {
protected:
    void SetUp() override { watermarktest::SetWatermarkDefaults(model_); }

    // Makes a string of a zero-terminated field so that EXPECT_EQ compares characters, not
    // addresses. It reads up to the first zero, so the field must be terminated.
    std::u16string Field(const char16_t* text) { return std::u16string(text); }

    WatermarkModel model_;
};

TEST_F(WatermarkInfoTest, LoadsEveryFieldFromItsSetting)
{
    model_.options["wmText"] = "Draft copy";
    model_.options["wmBitmap"] = "C:\\logo.bmp";
    model_.options["wmAngle"] = "70000";  // only the low 16 bits are kept
    model_.options["wmPosition"] = "RightBottom";
    model_.options["wmBorder"] = "Square";
    model_.options["wmRepeatOnWholePage"] = "True";
    // lfHeight is the first member of the font structure and the other bytes are 0, so on a
    // little-endian machine this one byte makes the height 0xB8.
    model_.bytes["wmLogfont"][0] = 0xB8;
    WatermarkRecord record{};
    CWatermarkInfo info(&model_);
    ASSERT_TRUE(info.GetRecord(record));
    EXPECT_EQ(record.wmType, Kvpf::kWatermarkText);
    EXPECT_EQ(Field(record.wmText), u"Draft copy");
    EXPECT_EQ(Field(record.wmBitmap), u"C:\\logo.bmp");
    EXPECT_EQ(record.wmLogfont.lfHeight, 0xB8);
    EXPECT_EQ(record.wmColor, 8421504u);
    // 70000 - 65536 = 4464, which a signed 16-bit field holds without turning negative.
    EXPECT_EQ(record.wmAngle, static_cast<std::int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(record.wmPosition, Kvpf::kWatermarkRightBottom);
    EXPECT_EQ(record.wmBorder, Kvpf::kWatermarkBorderSquare);
    EXPECT_EQ(record.wmRepeatOnWholePage, 1);
}

TEST_F(WatermarkInfoTest, AnOptionTextOutsideItsTableStopsTheLoadAndLeavesTheCallersRecord)
{
    // Texts must match exactly: "text" fails where "Text" loads. A null value stands for a setting
    // that is missing altogether.
    const std::pair<const char*, const char*> cases[] = {
        {"wmType", "text"},        {"wmPosition", "Centre"},         {"wmBorder", "None"},
        {"wmRepeatOnWholePage", "Yes"}, {"wmColor", nullptr},        {"wmText", nullptr},
    };
    for (const auto& [feature, value] : cases) {
        // A fresh model for each case, so that one case's bad value cannot make the next one fail
        // to load.
        WatermarkModel model;
        watermarktest::SetWatermarkDefaults(model);
        if (value != nullptr)
            model.options[feature] = value;
        else
            model.options.erase(feature);
        WatermarkRecord record{};
        // A marker that differs from the default angle of 45: a load that filled the record before
        // failing would show.
        record.wmAngle = 123;
        CWatermarkInfo info(&model);
        EXPECT_FALSE(info.GetRecord(record)) << feature;
        EXPECT_EQ(record.wmAngle, 123) << feature;
    }
}

TEST_F(WatermarkInfoTest, ATextLongerThanItsFieldIsCutWithATerminator)
{
    model_.options["wmText"] = std::string(80, 'x');
    WatermarkRecord record{};
    CWatermarkInfo info(&model_);
    ASSERT_TRUE(info.GetRecord(record));
    // Field stops at the first zero, so exactly 64 characters also proves that the terminator
    // follows them.
    EXPECT_EQ(Field(record.wmText), std::u16string(64, u'x'));
}

TEST_F(WatermarkInfoTest, SaveWritesEverySettingAndReportsABadValue)
{
    CWatermarkInfo info(&model_);
    ASSERT_TRUE(info.LoadFromSettings());
    info.record_.wmRepeatOnWholePage = 1;
    info.record_.wmAngle = -30;
    EXPECT_TRUE(info.SaveToSettings());
    // Loading takes "True" for this setting as well, but a save writes "On".
    EXPECT_EQ(model_.options["wmRepeatOnWholePage"], "On");
    EXPECT_EQ(model_.options["wmAngle"], "-30");

    // A type outside its table writes nothing for it, the rest still goes.
    info.record_.wmType = 3;
    info.record_.wmTimeFormat = 9;
    info.record_.wmDensity = 80;
    EXPECT_FALSE(info.SaveToSettings());
    EXPECT_EQ(model_.options["wmType"], "Text");
    // Unlike the type, which keeps its earlier text, a time format outside its table replaces the
    // setting with an empty text.
    EXPECT_EQ(model_.options["wmTimeFormat"], "");
    EXPECT_EQ(model_.options["wmDensity"], "80");

    // One refused write is a failed save.
    info.record_.wmType = Kvpf::kWatermarkBitmap;
    model_.refused = {"wmBorder"};
    EXPECT_FALSE(info.SaveToSettings());
    EXPECT_EQ(model_.options["wmType"], "Bitmap");
}

class WatermarkTimeStampTest : public WatermarkInfoTest {
protected:
    void SetUp() override
    {
        WatermarkInfoTest::SetUp();
        // The value is copied before setenv, which may invalidate the pointer. hadZone_ keeps an
        // unset TZ apart from an empty one, so that TearDown can unset it again.
        const char* zone = std::getenv("TZ");
        if (zone != nullptr) savedZone_ = zone;
        hadZone_ = zone != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ. TearDown calls it again for the same reason.
        tzset();
        ASSERT_TRUE(machine::SetClock("2026-03-05 14:07:09"));
        // The clock is handed over by address and belongs to the fixture, so TearDown takes it
        // back before clock_ is destroyed.
        Kvpf::SetWatermarkClock(&clock_);
    }
    void TearDown() override
    {
        Kvpf::SetWatermarkClock(nullptr);
        machine::SetClock("");
        if (hadZone_)
            setenv("TZ", savedZone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // The classic locale gives month/day/year and the English "Thu", whatever locale the machine
    // runs in.
    Kvpf::CWatermarkClock clock_{std::locale::classic()};
    std::string savedZone_;
    bool hadZone_ = false;
};

TEST_F(WatermarkTimeStampTest, EachPatternFormatsTheClockAndTheProcessLocaleStays)
{
    // A null locale only queries. The answer is copied because a later setlocale call may
    // overwrite it.
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    const std::pair<const char*, const char16_t*> cases[] = {
        {"DateAndTime", u"03/05/26 14:07:09"},
        {"Date", u"03/05/26"},
        {"Time", u"14:07:09"},
        {"WeekdayDateAndTime", u"Thu 03/05/26 14:07:09"},
        {"WeekdayAndDate", u"Thu 03/05/26"},
        {"WeekdayDateTimeAndTimeZone", u"Thu 03/05/26 14:07:09 UTC"},
        {"DateTimeAndTimeZone", u"03/05/26 14:07:09 UTC"},
        {"TimeAndTimeZone", u"14:07:09 UTC"},
    };
    model_.options["wmType"] = "TimeStamp";
    for (const auto& [format, expected] : cases) {
        model_.options["wmTimeFormat"] = format;
        WatermarkRecord record{};
        CWatermarkInfo info(&model_);
        ASSERT_TRUE(info.GetRecord(record)) << format;
        EXPECT_EQ(Field(record.wmText), expected) << format;
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);

    // The formatted time, not the setting, is what a save writes back.
    CWatermarkInfo info(&model_);
    // The model still holds the last case of the loop, "TimeAndTimeZone", so the save replaces
    // "SAMPLE" with the time and zone.
    ASSERT_TRUE(info.LoadFromSettings());
    ASSERT_TRUE(info.SaveToSettings());
    EXPECT_EQ(model_.options["wmText"], "14:07:09 UTC");
}

}  // namespace
