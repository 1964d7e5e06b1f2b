/*
 * Checks how one feature's value is kept as bytes inside a devmode and given back as text. The
 * fixture compiles a small description for each test, Record builds a layout record for one of its
 * features, and the tests wrap that record in a CFeatureOnDevmode_any or
 * CFeatureOnDevmode_pickOne. SetValueText then writes into a plain byte area at the record's
 * offset and GetValueText reads from it. A refused text has to leave the bytes as they were, which
 * is why many checks read the old value again after a failure.
 */
#include "featureondevmode.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "support/description_compile.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;

// Sized has two usable bounds, HalfBounded has one usable bound and one that is no number, and
// Letters has none, so that the type's own range stands. The option B of Pick sets its number
// itself, which also shifts the option after it.
constexpr const char* kDescription = R"dxd(*Feature: Letters
{
    *Option: X
}
*Feature: Sized
{
    *InputType: Integer
    *MinValue: 6
    *MaxValue: 72
}
*Feature: HalfBounded
{
    *MinValue: -5
    *MaxValue: many
}
*Feature: DelayedPrintTime
{
    *InputType: Integer
    *MinValue: 0
    *MaxValue: 5947
}
*Feature: Pick
{
    *InputType: PickOne
    *DefaultOption: B
    *Option: A
    *Option: B { *Value: 10 }
    *Option: C
}
)dxd";

class FeatureRecordTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        dxd_ = testsupport::CompileDescription(u"C:\\drv\\records.dxd", kDescription);
    }

    // Fills in a record by hand instead of taking it from a computed layout, so that a test can
    // pair a feature with a type, count and offset of its choice. The data type code goes into the
    // flags, to which a caller may add further bits such as kLayoutFlagPickOne.
    FeatureLayoutRecord Record(const char* feature, BYTE type, WORD count, WORD offset = 0)
    {
        DxdNodeHandle node;
        EXPECT_EQ(dxd_->FindChild(nullptr, &node, "*Feature:", feature), S_OK);
        FeatureLayoutRecord record;
        record.nodeIndex = static_cast<std::uint32_t>(node.index);
        record.count = count;
        record.offset = offset;
        BYTE code = 0;
        BYTE size = 0;
        // The type constant is used as an index here, so the names must stay in the order of the
        // constants' values, and a type above 10 would read past the array.
        const char* names[] = {"CHAR", "SHORT", "LONG", "FLOAT", "DOUBLE", "BOOL", "BIT", "BYTE", "WORD", "DWORD", "STR"};
        EXPECT_TRUE(LookupDataType(names[type], code, size));
        record.elementSize = size;
        record.flags = code;
        return record;
    }

    // The records built in the tests are given a plain pointer to this description. As a member of
    // the fixture it outlives the records, which are locals of the test bodies.
    std::unique_ptr<CDeviceDescription_PlugIn_bin> dxd_;
};

// One text written to a record of the given type and count. For a refused text, bytes and readBack
// describe the fill pattern that was there before.
struct ConversionCase {
    const char* name;
    BYTE type;
    WORD count;
    const char* text;
    bool accepted;
    std::vector<BYTE> bytes;  // the value's bytes afterwards
    const char* readBack;     // null: reading fails
};

TEST_F(FeatureRecordTest, ValueTextsConvertToBytesByDataType)
{
    // A refused text leaves the 0xEE fill, which reads back according to the type: 0xEEEE is 61166
    // as a WORD and 61166 - 65536 = -4370 as a SHORT, and 0xEEEEEEEE is 4008636142 as a DWORD and
    // -286331154 as a LONG. Accepted numbers are stored low byte first, so -2 becomes FE FF.
    const ConversionCase cases[] = {
        {"short refuses a number above its type", kTypeShort, 1, "70000", false, {0xEE, 0xEE}, "-4370"},
        {"short refuses a number below its type", kTypeShort, 1, "-32769", false, {0xEE, 0xEE}, "-4370"},
        {"short negative", kTypeShort, 1, "-2", true, {0xFE, 0xFF}, "-2"},
        {"short least", kTypeShort, 1, "-32768", true, {0x00, 0x80}, "-32768"},
        {"word refuses a number above its type", kTypeWord, 1, "70000", false, {0xEE, 0xEE}, "61166"},
        {"word refuses a sign", kTypeWord, 1, "-1", false, {0xEE, 0xEE}, "61166"},
        {"long refuses empty text", kTypeLong, 1, "", false, {0xEE, 0xEE, 0xEE, 0xEE}, "-286331154"},
        {"long refuses a plus sign", kTypeLong, 1, "+5", false, {0xEE, 0xEE, 0xEE, 0xEE}, "-286331154"},
        {"long refuses overflow", kTypeLong, 1, "2147483648", false, {0xEE, 0xEE, 0xEE, 0xEE}, "-286331154"},
        {"dword refuses empty text", kTypeDword, 1, "", false, {0xEE, 0xEE, 0xEE, 0xEE}, "4008636142"},
        {"byte refuses a number above its type", kTypeByte, 1, "256", false, {0xEE}, "238"},
        {"char keeps count-1 letters", kTypeChar, 8, "ABCDEFGHIJ", true, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}, "ABCDEFG"},
        {"char of count 1 is always empty", kTypeChar, 1, "Z", true, {0}, ""},
        {"byte array pads with zeros", kTypeByte, 4, "0a0b", true, {0x0A, 0x0B, 0, 0}, "0a0b0000"},
        {"byte array too long fails", kTypeByte, 2, "0a0b0c", false, {0xEE, 0xEE}, "eeee"},
        {"bool lower-case false is true", kTypeBool, 1, "false", true, {1}, "True"},
        {"bool False", kTypeBool, 1, "False", true, {0}, "False"},
        {"dword refuses a sign", kTypeDword, 1, "-1", false, {0xEE, 0xEE, 0xEE, 0xEE}, "4008636142"},
        {"dword refuses overflow", kTypeDword, 1, "4294967296", false, {0xEE, 0xEE, 0xEE, 0xEE}, "4008636142"},
        {"single byte number", kTypeByte, 1, "255", true, {0xFF}, "255"},
        {"float", kTypeFloat, 1, "1.5", true, {0x00, 0x00, 0xC0, 0x3F}, "1.500000"},
        {"str keeps count-1 characters", kTypeStr, 3, "h\xC3\xA9llo", true, {'h', 0, 0xE9, 0, 0, 0}, "h\xC3\xA9"},
        {"bit holds nothing", kTypeBit, 1, "1", false, {}, nullptr},
        {"long array is no number", kTypeLong, 2, "1", false, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFeatureOnDevmode_any record(dxd_.get(), Record("Letters", c.type, c.count, 2));
        // The record starts at offset 2, which leaves two bytes on either side to catch a write
        // outside it. A BIT record has a total size of 0, so its area is just these four bytes and
        // the slice compared below is empty.
        std::vector<BYTE> area(2 + record.GetTotalSize() + 2, 0xEE);
        EXPECT_EQ(record.SetValueText(area.data(), c.text), c.accepted);
        EXPECT_EQ(std::vector<BYTE>(area.begin() + 2, area.end() - 2), c.bytes);
        EXPECT_EQ(area.front(), 0xEE);  // neighbours untouched
        EXPECT_EQ(area.back(), 0xEE);
        const char* text = nullptr;
        if (c.readBack) {
            ASSERT_TRUE(record.GetValueText(area.data(), &text));
            EXPECT_STREQ(text, c.readBack);
        } else {
            EXPECT_FALSE(record.GetValueText(area.data(), &text));
        }
    }
}

// The expected limits of one feature stored as one type, first those of the type alone and then
// those narrowed by the description. They are 64 bits wide so that a DWORD's highest value plus
// one can still be tried.
struct RangeCase {
    const char* feature;
    BYTE type;
    std::int64_t typeLowest;
    std::int64_t typeHighest;
    std::int64_t lowest;  // the description's bounds within the type's
    std::int64_t highest;
};

// A number is kept only within what its type holds; the feature's range,
// which the settings model holds values to, is the type's narrowed by the
// description's bounds (one that is no whole number leaves the type's).
TEST_F(FeatureRecordTest, NumbersAreKeptWithinTheTypeAndTheRangeNamesTheFeaturesBounds)
{
    // A bound narrows the range only if it lies inside the type: the -5 of HalfBounded becomes the
    // lowest SHORT, but for a DWORD it is below 0 and 0 stays. Its upper bound "many" is no
    // number, so the type's highest value stays in both cases.
    const RangeCase cases[] = {
        {"Sized", kTypeByte, 0, 255, 6, 72},
        {"Sized", kTypeLong, -2147483648ll, 2147483647, 6, 72},
        {"HalfBounded", kTypeShort, -32768, 32767, -5, 32767},
        {"HalfBounded", kTypeDword, 0, 4294967295, 0, 4294967295},
        {"Letters", kTypeWord, 0, 65535, 0, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " type " + std::to_string(c.type));
        CFeatureOnDevmode_any record(dxd_.get(), Record(c.feature, c.type, 1));
        std::int64_t lowest = 0;
        std::int64_t highest = 0;
        ASSERT_TRUE(record.GetTypeRange(lowest, highest));
        EXPECT_EQ(lowest, c.typeLowest);
        EXPECT_EQ(highest, c.typeHighest);
        ASSERT_TRUE(record.GetNumberRange(lowest, highest));
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(highest, c.highest);
        std::vector<BYTE> area(record.GetTotalSize(), 0);
        const char* text = nullptr;
        // The type's own limits are accepted even where the description is narrower. Sized as a
        // BYTE takes 0 and 255 although its range is 6 to 72, because SetValueText does not hold a
        // number to the feature's bounds.
        for (const std::int64_t taken : {c.typeLowest, c.typeHighest}) {
            EXPECT_TRUE(record.SetValueText(area.data(), std::to_string(taken).c_str())) << taken;
            ASSERT_TRUE(record.GetValueText(area.data(), &text));
            EXPECT_EQ(text, std::to_string(taken));
        }
        // These lie one step outside the type. The upper limit was the last number accepted above,
        // so that is what must still be stored after each refusal.
        for (const std::int64_t refused : {c.typeLowest - 1, c.typeHighest + 1}) {
            EXPECT_FALSE(record.SetValueText(area.data(), std::to_string(refused).c_str())) << refused;
            ASSERT_TRUE(record.GetValueText(area.data(), &text));
            EXPECT_EQ(text, std::to_string(c.typeHighest));  // the last value kept stays
        }
    }
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    // Texts and byte arrays have no number range, even for a feature that declares bounds. Four
    // STR characters take two bytes each, hence the eight-byte buffer below.
    CFeatureOnDevmode_any text(dxd_.get(), Record("Sized", kTypeStr, 4));
    EXPECT_FALSE(text.GetNumberRange(lowest, highest));
    EXPECT_TRUE(text.SetValueText(std::vector<BYTE>(8).data(), "5"));  // a text holds any digits
    CFeatureOnDevmode_any bytes(dxd_.get(), Record("Sized", kTypeByte, 4));
    EXPECT_FALSE(bytes.GetTypeRange(lowest, highest));
}

// A writer that reaches the store without the settings model (set-value,
// a devmode of an earlier layout carried over) cannot keep a number that is
// no time of day in a feature that keeps one, whatever its type holds.
TEST_F(FeatureRecordTest, ATimeOfDayFeatureKeepsOnlyTimesOfDay)
{
    for (const BYTE type : {kTypeWord, kTypeLong}) {
        SCOPED_TRACE(int{type});
        CFeatureOnDevmode_any record(dxd_.get(), Record("DelayedPrintTime", type, 1));
        std::vector<BYTE> area(record.GetTotalSize(), 0);
        const char* text = nullptr;
        // Written in hexadecimal, 5947 is 0x173B with the bytes 23 and 59, and 2096 is 0x0830 with
        // the bytes 8 and 48.
        for (const char* taken : {"0", "2096", "5947"}) {
            EXPECT_TRUE(record.SetValueText(area.data(), taken)) << taken;
            ASSERT_TRUE(record.GetValueText(area.data(), &text));
            EXPECT_STREQ(text, taken);
        }
        // The number 2620 is 0x0A3C with a low byte of 60, 1000 is 0x03E8 with a low byte of 232,
        // and 6144 is 0x1800 with a high byte of 24. All but -1 would fit a WORD, and all of them
        // fit a LONG, so it is not the type that refuses them.
        for (const char* refused : {"2620", "1000", "6144", "65535", "-1"}) {
            EXPECT_FALSE(record.SetValueText(area.data(), refused)) << refused;
            ASSERT_TRUE(record.GetValueText(area.data(), &text));
            EXPECT_STREQ(text, "5947") << "the last time kept stays";
        }
    }
    // Another number of the type takes what its type holds.
    CFeatureOnDevmode_any other(dxd_.get(), Record("Sized", kTypeWord, 1));
    EXPECT_TRUE(other.SetValueText(std::vector<BYTE>(2).data(), "2620"));
}

TEST_F(FeatureRecordTest, CharCountAboveTheWorkAreaIsRefused)
{
    // The area is as large as the record claims to be, so the refusal comes from the count and not
    // from a short buffer. Both directions must refuse, and the write must not touch the first
    // byte.
    CFeatureOnDevmode_any record(dxd_.get(), Record("Letters", kTypeChar, 1024));
    std::vector<BYTE> area(1024, 0x41);
    const char* text = nullptr;
    EXPECT_FALSE(record.SetValueText(area.data(), "abc"));
    EXPECT_FALSE(record.GetValueText(area.data(), &text));
    EXPECT_EQ(area[0], 0x41);
}

TEST_F(FeatureRecordTest, PickOneOptionsAreNumberedFromOneAndFollowValueLines)
{
    FeatureLayoutRecord layout = Record("Pick", kTypeByte, 1);
    layout.flags |= kLayoutFlagPickOne;
    // The position refers to a line inside the feature, counted from zero: "*InputType:" is 0 and
    // "*DefaultOption:" is 1. Putting a line ahead of it in kDescription means changing this
    // number too.
    layout.defaultPosition = 1;  // the "*DefaultOption:" line
    CFeatureOnDevmode_pickOne record(dxd_.get(), layout);
    BYTE area[1] = {0};
    // A has no number of its own and gets 1, B names 10, and C goes on counting from there with
    // 11.
    const std::pair<const char*, BYTE> options[] = {{"A", 1}, {"B", 10}, {"C", 11}};
    for (const auto& [keyword, number] : options) {
        SCOPED_TRACE(keyword);
        ASSERT_TRUE(record.SetValueText(area, keyword));
        EXPECT_EQ(area[0], number);
        const char* text = nullptr;
        ASSERT_TRUE(record.GetValueText(area, &text));
        EXPECT_STREQ(text, keyword);
    }
    // An unknown option keeps the last number stored, the 11 of C. The 5 planted next belongs to
    // no option, so reading fails and GetText falls back to the default instead of keeping the
    // option read before.
    EXPECT_FALSE(record.SetValueText(area, "D"));
    EXPECT_EQ(area[0], 11);
    area[0] = 5;
    const char* text = nullptr;
    EXPECT_FALSE(record.GetValueText(area, &text));
    EXPECT_EQ(record.GetText(), "B");  // the description's default
}

TEST_F(FeatureRecordTest, TextsHandedOutStayValidWhileTheRecordLives)
{
    CFeatureOnDevmode_any record(dxd_.get(), Record("Letters", kTypeLong, 1));
    BYTE area[4] = {};
    ASSERT_TRUE(record.SetValueText(area, "17"));
    // This pointer is kept across a second write and a second read. It must still say 17
    // afterwards, so the record cannot reuse one text buffer for each call.
    const char* first = nullptr;
    ASSERT_TRUE(record.GetValueText(area, &first));
    ASSERT_TRUE(record.SetValueText(area, "18"));
    const char* second = nullptr;
    ASSERT_TRUE(record.GetValueText(area, &second));
    EXPECT_STREQ(first, "17");
    EXPECT_STREQ(second, "18");
    EXPECT_FALSE(record.SetValueText(nullptr, "1"));
}

}  // namespace
