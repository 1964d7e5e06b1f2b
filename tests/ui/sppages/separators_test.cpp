// The separator pages as typed: which texts are refused with which code, and
// how an accepted text reaches the twenty settings sorted.
#include <gtest/gtest.h>

#include "sppages/separators.h"
#include "support/convert.h"
#include "sppages_fixture.h"

namespace {

// Feeds typed separator texts to the parser and, through the display info, to the stored settings.
// The table rows compare the returned code and, for accepted texts, the numbers, which the parser
// leaves in typed order. The fixture test then goes the whole way: SetText, ApplyValue, the
// options in the model, and JoinPageNumbers back to a text. Sorting therefore belongs to the
// applying step, not to parsing.
struct SeparatorParseCase {
    const char* name;
    std::u16string text;
    int code;
    std::vector<std::int32_t> numbers;
};

class SeparatorParseTest : public ::testing::TestWithParam<SeparatorParseCase> {};

TEST_P(SeparatorParseTest, TheTextGivesItsCodeAndNumbers)
{
    std::vector<std::int32_t> numbers;
    EXPECT_EQ(Kvpf::ParseSeparatorLocations(GetParam().text, numbers), GetParam().code);
    // A refused text promises nothing about what is left in the vector, so its row keeps the
    // numbers empty and they are not compared.
    if (GetParam().code == Kvpf::kSeparatorsValid) {
        EXPECT_EQ(numbers, GetParam().numbers);
    }
}

// Joins count consecutive numbers with commas: from 2 and count 20 give "2,3,...,21". Starting at
// 2 keeps every number in range, so the row with 21 numbers can fail by its count alone.
std::u16string SeparatorNumbers(int from, int count)
{
    std::u16string text;
    for (int i = 0; i < count; ++i) text += (i ? u"," : u"") + Kvpf::Utf8ToWide(std::to_string(from + i));
    return text;
}

// The rows sit on both sides of each limit: 2 and 9999 pass while 1 and 10000 do not, and 20
// numbers pass while 21 do not. Forty nines exceed any built-in integer, so the range code must
// come without the value wrapping round. The row names become part of the test names and must stay
// unique, with letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Texts, SeparatorParseTest,
    ::testing::Values(SeparatorParseCase{"empty", u"", Kvpf::kSeparatorsValid, {}},
                      SeparatorParseCase{"as_typed", u"10,3,3", Kvpf::kSeparatorsValid, {10, 3, 3}},
                      SeparatorParseCase{"stray_commas", u",,5,", Kvpf::kSeparatorsValid, {5}},
                      SeparatorParseCase{"leading_zeros", u"0002", Kvpf::kSeparatorsValid, {2}},
                      SeparatorParseCase{"limits", u"2,9999", Kvpf::kSeparatorsValid, {2, 9999}},
                      SeparatorParseCase{"only_commas", u",,,", Kvpf::kSeparatorsOnlyCommas, {}},
                      SeparatorParseCase{"a_space", u"3, 5", Kvpf::kSeparatorsBadCharacter, {}},
                      SeparatorParseCase{"one", u"1", Kvpf::kSeparatorsOutOfRange, {}},
                      SeparatorParseCase{"ten_thousand", u"10000", Kvpf::kSeparatorsOutOfRange, {}},
                      SeparatorParseCase{"forty_digits", std::u16string(40, u'9'), Kvpf::kSeparatorsOutOfRange, {}},
                      SeparatorParseCase{"twenty", SeparatorNumbers(2, 20), Kvpf::kSeparatorsValid,
                                {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
                      SeparatorParseCase{"twenty_one", SeparatorNumbers(2, 21), Kvpf::kSeparatorsTooMany, {}}),
    [](const ::testing::TestParamInfo<SeparatorParseCase>& info) { return std::string(info.param.name); });

class SeparatorSettingsTest : public sptest::SpecialPagesTest {};

TEST_F(SeparatorSettingsTest, AnAcceptedTextIsStoredSortedAndJoinedBack)
{
    Kvpf::CDspInfo_SeparatorLocations info(&data_, nullptr);
    info.SetText(u"10,3,3");
    ASSERT_TRUE(info.ApplyValue());
    EXPECT_EQ(model_.options["SeparatorLocation01"], "3");
    EXPECT_EQ(model_.options["SeparatorLocation02"], "3");
    EXPECT_EQ(model_.options["SeparatorLocation03"], "10");
    // Settings beyond the typed numbers hold "0", and joining leaves these zeros out: the text
    // read back is "3,3,10", with the duplicate kept.
    for (std::size_t i = 3; i < Kvpf::kSeparatorLocationCount; ++i)
        EXPECT_EQ(model_.options[Kvpf::SeparatorLocationNames[i]], "0");
    const std::vector<std::string> names(Kvpf::SeparatorLocationNames.begin(), Kvpf::SeparatorLocationNames.end());
    EXPECT_EQ(Kvpf::JoinPageNumbers(names, &data_), u"3,3,10");

    info.SetText(u"3, 5");
    EXPECT_FALSE(info.ApplyValue());
    EXPECT_EQ(model_.options["SeparatorLocation03"], "10") << "a refused text writes nothing";
}

}  // namespace
