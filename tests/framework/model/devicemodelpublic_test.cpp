// The public devmode's fields as pseudo-features.
#include "devicemodelpublic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model_answers.h"
#include "support/case_name.h"

namespace Kvpf {
namespace {

// All fields start at zero, so each test sets just what it needs. dmSize is filled in because it
// states the size of the public part.
DEVMODEW EmptyDevmode()
{
    DEVMODEW devmode;
    std::memset(&devmode, 0, sizeof devmode);
    devmode.dmSize = sizeof(DEVMODEW);
    return devmode;
}

// Clearing the field first leaves a zero behind a shorter name. The length is capped in characters
// and then turned into bytes, so "Letter" copies 12 bytes. A name of CCHFORMNAME characters or
// more would fill the field and leave no closing zero.
void SetFormName(DEVMODEW& devmode, std::u16string name)
{
    std::memset(devmode.dmFormName, 0, sizeof devmode.dmFormName);
    std::memcpy(devmode.dmFormName, name.data(), std::min(name.size(), std::size_t{CCHFORMNAME}) * sizeof(WCHAR));
}

using modeltest::Wide;

// arrange puts a value into an otherwise empty devmode before the read. result and answer are
// separate because a read can succeed and still give no answer.
struct ReadCase {
    const char* name;
    const char* keyword;
    std::function<void(DEVMODEW&)> arrange;
    HRESULT result;
    const char* answer;  // null: no answer
};

class PublicReadTest : public ::testing::TestWithParam<ReadCase> {};

// The option pointer starts at a sentinel. Where no answer is expected the pointer itself is
// compared, which shows that the model left the caller's variable alone even though it may have
// returned S_OK.
TEST_P(PublicReadTest, AnswersTheFieldAsText)
{
    const ReadCase& c = GetParam();
    DEVMODEW devmode = EmptyDevmode();
    c.arrange(devmode);
    CDeviceModel_public model(&devmode, false);
    const char* sentinel = "untouched";
    const char* option = sentinel;
    EXPECT_EQ(model.GetOption(c.keyword, &option), c.result);
    if (c.answer == nullptr) {
        EXPECT_EQ(option, sentinel);
    } else {
        EXPECT_STREQ(option, c.answer);
    }
}

// A list field whose value matches no option returns S_OK without an answer, while 0 in Collate is
// listed and reads "Off". ICMMethod 0x10001 must not match by its low half, 1. DMFields is read as
// signed, so 0x80000001 gives -2147483647. PaperType does use just the low half: 0x00070102 gives
// 0x0102, which is 258. A form name becomes one byte per character, so U+00E9 is the byte E9 and
// U+4E00 makes the read fail.
INSTANTIATE_TEST_SUITE_P(
    Fields, PublicReadTest,
    ::testing::Values(
        ReadCase{"colour", "ColorMode", [](DEVMODEW& d) { d.dmColor = 2; }, S_OK, "Color"},
        ReadCase{"colour zero answers nothing", "ColorMode", [](DEVMODEW& d) { d.dmColor = 0; }, S_OK, nullptr},
        ReadCase{"orientation", "Orientation", [](DEVMODEW& d) { d.dmOrientation = 2; }, S_OK, "Landscape"},
        ReadCase{"collate off is zero", "Collate", [](DEVMODEW& d) { d.dmCollate = 0; }, S_OK, "Off"},
        ReadCase{"four byte list", "ICMIntent", [](DEVMODEW& d) { d.dmICMIntent = 4; }, S_OK, "AbsColorIMetric"},
        ReadCase{"four byte list compares all bytes", "ICMMethod", [](DEVMODEW& d) { d.dmICMMethod = 0x10001; },
                 S_OK, nullptr},
        ReadCase{"fields with top bit are negative", "DMFields", [](DEVMODEW& d) { d.dmFields = 0x80000001u; },
                 S_OK, "-2147483647"},
        ReadCase{"copies", "Copies", [](DEVMODEW& d) { d.dmCopies = 12; }, S_OK, "12"},
        ReadCase{"paper source", "InputBin", [](DEVMODEW& d) { d.dmDefaultSource = 258; }, S_OK, "258"},
        ReadCase{"paper source by its conversion name", "DefaultSource",
                 [](DEVMODEW& d) { d.dmDefaultSource = 15; }, S_OK, "15"},
        ReadCase{"negative short", "PaperLength", [](DEVMODEW& d) { d.dmPaperLength = -3; }, S_OK, "-3"},
        ReadCase{"media type low half", "PaperType", [](DEVMODEW& d) { d.dmMediaType = 0x00070102u; }, S_OK, "258"},
        ReadCase{"form name", "dmFormName", [](DEVMODEW& d) { SetFormName(d, u"Letter"); }, S_OK, "Letter"},
        ReadCase{"latin form name", "dmFormName", [](DEVMODEW& d) { SetFormName(d, u"B\u00e9"); }, S_OK, "B\xe9"},
        ReadCase{"empty form name answers nothing", "dmFormName", [](DEVMODEW&) {}, S_OK, nullptr},
        ReadCase{"form name beyond latin fails", "dmFormName", [](DEVMODEW& d) { SetFormName(d, u"A\u4e00"); },
                 E_FAIL, nullptr},
        ReadCase{"unknown keyword fails", "Staple", [](DEVMODEW&) {}, E_FAIL, nullptr},
        ReadCase{"keyword compared with case", "copies", [](DEVMODEW&) {}, E_FAIL, nullptr}),
    testsupport::CaseName());

// check looks at the devmode after the write, so each row tests the field in its own type and
// width.
struct WriteCase {
    const char* name;
    const char* keyword;
    const char* option;
    std::function<void(const DEVMODEW&)> check;
};

class PublicWriteTest : public ::testing::TestWithParam<WriteCase> {};

// dmTTOption starts at 3 so that an option which is not in the list can be seen to leave it alone;
// that write still returns S_OK. dmFields starts with one bit set because the model does not mark
// the field it writes: a caller that wants the bit set must do so through DMFields.
TEST_P(PublicWriteTest, StoresTheOptionInTheField)
{
    const WriteCase& c = GetParam();
    DEVMODEW devmode = EmptyDevmode();
    devmode.dmTTOption = 3;
    devmode.dmFields = DM_COPIES;
    CDeviceModel_public model(&devmode, false);
    PRINT_FEATURE_OPTION pair{c.keyword, c.option};
    DWORD status = 99;
    ASSERT_EQ(model.SetOptionPair(&pair, &status), S_OK);
    EXPECT_EQ(status, 0u);
    c.check(devmode);
    // DMFields is left out because there dmFields is itself the field being written.
    if (std::strcmp(c.keyword, "DMFields") != 0) {
        EXPECT_EQ(devmode.dmFields, DM_COPIES) << "dmFields stays";
    }
}

// "-1" for DMFields sets all 32 bits, 0xFFFFFFFF. The long form name has 36 characters, of which
// 31 are stored, ending in 4, so that the last place of the field stays zero.
INSTANTIATE_TEST_SUITE_P(
    Fields, PublicWriteTest,
    ::testing::Values(
        WriteCase{"list option", "TTOption", "Download", [](const DEVMODEW& d) { EXPECT_EQ(d.dmTTOption, 2); }},
        WriteCase{"unlisted option stores nothing", "TTOption", "Outline",
                  [](const DEVMODEW& d) { EXPECT_EQ(d.dmTTOption, 3); }},
        WriteCase{"four byte list", "ICMMethod", "Device", [](const DEVMODEW& d) { EXPECT_EQ(d.dmICMMethod, 4u); }},
        WriteCase{"copies", "Copies", "999", [](const DEVMODEW& d) { EXPECT_EQ(d.dmCopies, 999); }},
        WriteCase{"paper source by its conversion name", "DefaultSource", "261",
                  [](const DEVMODEW& d) { EXPECT_EQ(d.dmDefaultSource, 261); }},
        WriteCase{"paper width at the field's top", "PaperWidth", "32767",
                  [](const DEVMODEW& d) { EXPECT_EQ(d.dmPaperWidth, 32767); }},
        WriteCase{"negative resolution", "PrintQuality", "-4", [](const DEVMODEW& d) { EXPECT_EQ(d.dmPrintQuality, -4); }},
        WriteCase{"fields as 32 bits", "DMFields", "-1", [](const DEVMODEW& d) { EXPECT_EQ(d.dmFields, 0xFFFFFFFFu); }},
        WriteCase{"media type low half only", "PaperType", "513",
                  [](const DEVMODEW& d) { EXPECT_EQ(d.dmMediaType, 513u); }},
        WriteCase{"form name", "dmFormName", "Legal",
                  [](const DEVMODEW& d) { EXPECT_EQ(std::u16string(d.dmFormName), u"Legal"); }},
        WriteCase{"long form name keeps 31 characters", "dmFormName", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                  [](const DEVMODEW& d) {
                      EXPECT_EQ(std::u16string(d.dmFormName, 31), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
                      EXPECT_EQ(d.dmFormName[31], 0);
                      // dmLogPixels follows dmFormName directly in DEVMODEW, so a write past the
                      // end of the name would show up here.
                      EXPECT_EQ(d.dmLogPixels, 0) << "nothing beyond the field";
                  }}),
    testsupport::CaseName());

// A number field takes a whole number within its range and nothing else:
// no text is cut to the field's bytes or read as 0.
TEST(PublicModelTest, NumbersOutsideTheFieldsRangeAreRefusedAndNothingWritten)
{
    // Several rows would look valid if they were cut: 70000 in 16 bits is 4464, and 4294967297 in
    // 32 bits is 1. Others lie just past a limit, such as 32768 and -32769 for a short, or
    // 2147483648 for a signed 32-bit number. Copies and AppZoomValue also refuse 0, and a leading
    // plus sign, spaces or trailing letters are refused as well.
    const std::pair<const char*, const char*> refused[] = {
        {"Copies", "  -5x"},     {"Copies", "many"},        {"Copies", ""},          {"Copies", "70000"},
        {"Copies", "0"},         {"Copies", "-5"},          {"Copies", "+5"},        {"Copies", "2147483648"},
        {"PaperWidth", "-1"},    {"PaperLength", "32768"},  {"AppZoomValue", "0"},   {"PrintQuality", "-32769"},
        {"DMFields", "2147483648"}, {"DMFields", "4294967297"},
    };
    for (const auto& [keyword, option] : refused) {
        SCOPED_TRACE(std::string(keyword) + "=" + option);
        // The number fields start with values other than zero, so a refused text stored as 0 would
        // be noticed.
        DEVMODEW devmode = EmptyDevmode();
        devmode.dmCopies = 3;
        devmode.dmPaperWidth = 2100;
        devmode.dmPaperLength = 2970;
        devmode.dmScale = 100;
        devmode.dmFields = DM_COPIES;
        const DEVMODEW before = devmode;
        CDeviceModel_public model(&devmode, false);
        PRINT_FEATURE_OPTION pair{keyword, option};
        EXPECT_EQ(model.SetOptionPair(&pair, nullptr), E_INVALIDARG);
        // The whole structure is compared, so a stray write to a neighbouring field or to dmFields
        // fails too.
        EXPECT_EQ(std::memcmp(&devmode, &before, sizeof devmode), 0);
    }
}

// A devmode passed with the call takes precedence over the bound one, for reading and for writing,
// and the bound one is not touched. The size argument may be 0 here.
TEST(PublicModelTest, ReadsAndWritesTheDevmodeOfTheCallBeforeTheBoundOne)
{
    DEVMODEW bound = EmptyDevmode(), given = EmptyDevmode();
    bound.dmCopies = 1;
    given.dmCopies = 7;
    CDeviceModel_public model(&bound, false);
    const char* option = nullptr;
    ASSERT_EQ(model.GetOptionFromDevmode(&given, 0, "Copies", &option), S_OK);
    EXPECT_STREQ(option, "7");
    PRINT_FEATURE_OPTION pair{"Copies", "9"};
    ASSERT_EQ(model.SetOptionInDevmode(&given, 0, &pair, nullptr), S_OK);
    EXPECT_EQ(given.dmCopies, 9);
    EXPECT_EQ(bound.dmCopies, 1);

    // Binding another devmode takes effect at once: the next read gives the 9 that was written to
    // it above, not the 1 of the devmode bound first.
    model.SetPublicDevmode(&given);
    ASSERT_EQ(model.GetOption("Copies", &option), S_OK);
    EXPECT_STREQ(option, "9");
}

// A model may be built without a devmode, but then reading and writing a value return
// E_INVALIDARG.
TEST(PublicModelTest, WithoutAnyDevmodeReadsAndWritesAreInvalid)
{
    CDeviceModel_public model(nullptr, false);
    const char* option = nullptr;
    EXPECT_EQ(model.GetOption("Copies", &option), E_INVALIDARG);
    PRINT_FEATURE_OPTION pair{"Copies", "2"};
    EXPECT_EQ(model.SetOptionPair(&pair, nullptr), E_INVALIDARG);
}

// With TRUE as the third argument the call fails and dmCopies stays 0. With FALSE the first pair
// is written, the count is 1 and Orientation keeps its 0, so a caller with several pairs has to
// compare the count. An empty set of pairs is E_INVALIDARG.
TEST(PublicModelTest, SetOptionsAppliesOnlyTheFirstPair)
{
    DEVMODEW devmode = EmptyDevmode();
    CDeviceModel_public model(&devmode, false);
    PRINT_FEATURE_OPTION pairs[] = {{"Copies", "4"}, {"Orientation", "Landscape"}};
    DWORD written = 0, status = 99;
    EXPECT_EQ(model.SetOptions(nullptr, 0, TRUE, pairs, 2, &written, &status), E_FAIL);
    EXPECT_EQ(devmode.dmCopies, 0);

    ASSERT_EQ(model.SetOptions(nullptr, 0, FALSE, pairs, 2, &written, &status), S_OK);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(devmode.dmCopies, 4);
    EXPECT_EQ(devmode.dmOrientation, 0);

    PRINT_FEATURE_OPTION unknown{"Staple", "On"};
    EXPECT_EQ(model.SetOptions(nullptr, 0, TRUE, &unknown, 1, &written, &status), E_FAIL);
    EXPECT_EQ(model.SetOptions(nullptr, 0, FALSE, nullptr, 0, &written, &status), E_INVALIDARG);
}

// Listing needs no devmode, as the fields and options do not depend on its contents. The count is
// asserted first because the checks below index up to entry 17.
TEST(PublicModelTest, EnumeratesTheEighteenFieldsAndTheOptionsOfLists)
{
    CDeviceModel_public model(nullptr, false);
    const char* const* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model.EnumFeatures(&list, &count), S_OK);
    ASSERT_EQ(count, 18u);
    EXPECT_STREQ(list[0], "DMFields");
    EXPECT_STREQ(list[17], "YResolution");
    // The paper source is listed (and so saved and shown) under one name.
    EXPECT_STREQ(list[5], "InputBin");
    // DefaultSource is still accepted for reading and writing, but listing it as well would make
    // the paper source appear twice.
    EXPECT_EQ(std::count_if(list, list + count, [](const char* k) { return std::strcmp(k, "DefaultSource") == 0; }), 0);

    ASSERT_EQ(model.EnumOptions("TTOption", &list, &count), S_OK);
    EXPECT_EQ(std::vector<std::string>(list, list + count),
              (std::vector<std::string>{"Bitmap", "SubDev", "Download", "DownloadOutline"}));
    // A number field has no option list. The failed call also clears list and count, which still
    // held the four TTOption entries, so a caller cannot go on with the old list.
    EXPECT_EQ(model.EnumOptions("Copies", &list, &count), E_FAIL);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
}

// One keyword with the default expected for each of the two cores.
struct DefaultCase {
    const char* name;
    const char* keyword;
    const char* postScript;
    const char* unidrv;
};

class PublicDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

// The flag given to the constructor selects the table, and no devmode is needed. The size includes
// the closing zero, so "None" is reported as 5 bytes.
TEST_P(PublicDefaultTest, DefaultOptionComesFromTheCoresTable)
{
    const DefaultCase& c = GetParam();
    for (bool unidrv : {false, true}) {
        CDeviceModel_public model(nullptr, unidrv);
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        ASSERT_EQ(model.GetFeatureAttribute(c.keyword, "DefaultOption", &type, &data, &size), S_OK);
        const char* expected = unidrv ? c.unidrv : c.postScript;
        EXPECT_STREQ(reinterpret_cast<const char*>(data), expected);
        EXPECT_EQ(type, static_cast<DWORD>(kADT_ASCII));
        EXPECT_EQ(size, std::strlen(expected) + 1);
    }
}

// Of these rows only Duplex differs between the cores: None for PostScript and DuplexLongEdge for
// the other.
INSTANTIATE_TEST_SUITE_P(Rows, PublicDefaultTest,
                         ::testing::Values(DefaultCase{"duplex", "Duplex", "None", "DuplexLongEdge"},
                                           DefaultCase{"paper length", "PaperLength", "2970", "2970"},
                                           DefaultCase{"paper width", "PaperWidth", "2100", "2100"},
                                           DefaultCase{"ttoption", "TTOption", "SubDev", "SubDev"}),
                         testsupport::CaseName());

// Neither features nor options have names of their own here, so the keyword serves as display
// name, given as wide text.
TEST(PublicModelTest, DisplayNamesAreTheKeywordsKeptOncePerKeyword)
{
    CDeviceModel_public model(nullptr, false);
    modeltest::ExpectKeptDisplayName(model, "ColorMode", "ColorMode");
    DWORD type = 0, size = 0;
    const BYTE* first = nullptr;

    ASSERT_EQ(model.GetOptionAttribute("ColorMode", "Mono", "DisplayName", &type, &first, &size), S_OK);
    EXPECT_EQ(Wide(first), "Mono");
    // "Mono" has four characters and a zero, two bytes each, so 10 bytes.
    EXPECT_EQ(size, 2u * 5);

    // The group type is an empty wide text: the answer succeeds and consists of nothing but the
    // two bytes of its closing zero.
    ASSERT_EQ(model.GetFeatureAttribute("Copies", "OpenGroupType", &type, &first, &size), S_OK);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 0);
}

// A known field asked for an attribute it does not have is E_FAIL; the other refusals are
// E_INVALIDARG. They cover an unknown field, a null attribute, an option that is empty or not in
// the list, and DefaultOption asked of an option. Copies has no option list, so even "1" is
// refused there.
TEST(PublicModelTest, AttributeQuestionsOutsideTheTableAreRefused)
{
    CDeviceModel_public model(nullptr, false);
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    struct Case {
        const char* feature;
        const char* option;  // null: a feature attribute
        const char* attribute;
        HRESULT result;
    };
    const Case cases[] = {
        {"Staple", nullptr, "DisplayName", E_INVALIDARG},  {"Copies", nullptr, "UIType", E_FAIL},
        {"Copies", nullptr, nullptr, E_INVALIDARG},         {"ColorMode", "Grey", "DisplayName", E_INVALIDARG},
        {"ColorMode", "", "DisplayName", E_INVALIDARG},     {"ColorMode", "Mono", "DefaultOption", E_INVALIDARG},
        {"Copies", "1", "DisplayName", E_INVALIDARG},
    };
    for (const Case& c : cases) {
        HRESULT hr = c.option == nullptr
                         ? model.GetFeatureAttribute(c.feature, c.attribute, &type, &data, &size)
                         : model.GetOptionAttribute(c.feature, c.option, c.attribute, &type, &data, &size);
        // Null members are replaced before printing, since streaming a null const char* is
        // undefined.
        EXPECT_EQ(hr, c.result) << c.feature << " " << (c.option ? c.option : "-") << " "
                                << (c.attribute ? c.attribute : "null");
    }
    // The question itself is valid here, so the refusal comes from the null data pointer alone.
    EXPECT_EQ(model.GetFeatureAttribute("Copies", "DisplayName", &type, nullptr, &size), E_INVALIDARG);
}

}  // namespace
}  // namespace Kvpf
