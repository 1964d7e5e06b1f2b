// The plug-in model: the description's features, their values through the
// settings stores, and the texts, names and pictures it resolves and keeps.
#include "devicemodelplugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "devicemodelcontainer.h"
#include "dxd/ddattribute.h"
#include "model_answers.h"
#include "plugin_devmode.h"
#include "printerdriversettings.h"
#include "privatedevmode.h"
#include "support/case_name.h"
#include "support/convert.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace Kvpf {
namespace {

using modeltest::Wide;

// Greeting and Farewell hold the same reference, so both should end at one string. Broken names id
// 99, which the string table lacks, and Orphan ends in letters instead of a number. The RESDLL
// feature maps the middle part of a reference to a library file: RESDLL.StringRes.2 means string 2
// of texts.dll. Courier is both a feature and a device font, and Staple4 has neither a name nor a
// *Value:.
constexpr const char* kPluginDescription = R"dxd(*ColorDevice: False
*Product: "KV 5500"
*Greeting: RESDLL.StringRes.1
*Farewell: RESDLL.StringRes.1
*Broken: RESDLL.StringRes.99
*Orphan: RESDLL.StringRes.abc
*Feature: RESDLL
{
    *Option: StringRes
    {
        *Name: texts.dll
    }
    *Option: LayoutRes
    {
        *Name: pictures.dll
    }
}
*Feature: Staple
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *rcNameID: RESDLL.StringRes.2
    *Bitmap: RESDLL.LayoutRes.5101
    *DefaultOption: None
    *Option: None
    {
        *Name: "No staple"
    }
    *Option: Staple2
    {
        *Value: 10
        *rcNameID: RESDLL.StringRes.3
        *Icon: RESDLL.LayoutRes.5201
    }
    *Option: Staple4
    {
        *Icon: NoDots
    }
}
*Feature: Darkness
{
    *OEMDataType: OEMDM_MUST
    *DataType: SHORT
    *InputType: Integer
    *Name: "Darkness"
    *Option: 3
}
*Feature: Courier
{
    *OEMDataType: OEMDM
    *DataType: WORD
    *Option: 1
}
*Feature: PageSize
{
    *OEMDataType: OEMDM
    *Option: A4
    {
        *MaxMediaWidth: 1
    }
    *Option: CustomPageSize
    {
        *MaxMediaWidth: 333
    }
}
*DeviceFont: Courier
{
    *Name: "Courier (device)"
}
)dxd";

// Ids 1 to 3 are the only strings, so a reference to 99 parses well but finds no text.
constexpr const char* kTexts = "STRINGTABLE BEGIN 1 \"Hello\" 2 \"Stapling\" 3 \"Two staples\" END\n";

// A printer of the description above, its compiled description in a folder
// with the text library, and a devmode as the PostScript core lays it out
// (the plug-in block's offset at byte 114 of the core's 120 bytes).
class PlugInModelTest : public testsupport::MachineTest {
protected:
    // The order matters: the driver is installed before a printer is added that uses it, and the
    // description, devmode block and printer exist before the model is built from pointers to
    // them.
    void SetUp() override
    {
        MachineTest::SetUp();
        // The count runs across all tests in the process. The file name takes it before the
        // increment and the folder after it, so the first test uses plugin0.dxd in folder 1. Both
        // differ from test to test.
        static int serial = 0;
        const std::u16string name = u"plugin" + Utf8ToWide(std::to_string(serial++)) + u".dxd";
        testsupport::InstallDriver(u"Example PS", {{name, kPluginDescription}});
        printer_ = testsupport::AddPrinter(u"Office-1", u"Example PS");
        // Libraries stay loaded for the process under their path: a folder
        // per test.
        const std::u16string folder = u"C:\\models\\" + Utf8ToWide(std::to_string(serial)) + u"\\";
        // Only the text library is written here. No pictures.dll is needed, because a picture
        // reference is answered as text naming the library and id.
        WriteResourceLibrary(Host(folder + u"texts.rc"), kTexts);
        description_ = testsupport::CompileDescription(folder + name, kPluginDescription);
        // References resolve to a bare file name such as texts.dll, so the description has to be
        // told which folder it belongs to.
        description_->SetDirectoryFromPath(folder + name);
        MakeDevmode();
        // The model gets plain pointers, while the fixture keeps ownership of the description,
        // devmode and printer. They have to stay alive as long as the model does.
        model_ = std::make_unique<CDeviceModel_PlugIn>(description_.get(), Block(), printer_.get(), kCorePostScript);
    }
    // The model goes first, while the machine set up by the base class still exists. Left to the
    // fixture's destructor, it would be destroyed only after the base class had torn that machine
    // down.
    void TearDown() override
    {
        model_.reset();
        MachineTest::TearDown();
    }

    // This resets the one devmode in place, so a test that still needs the old bytes has to copy
    // them first and fetch Block() again afterwards.
    void MakeDevmode() { devmode_.Reset(); }
    OemPrivateDevmode* Block() { return devmode_.Block(); }
    // The values start behind the block's header. Staple is the first feature stored there and is
    // a BYTE, so Values()[0] is its value.
    BYTE* Values() { return devmode_.Values(); }

    DxdNodeHandle Feature(const char* keyword)
    {
        DxdNodeHandle node;
        EXPECT_EQ(description_->FindChild(nullptr, &node, "*Feature:", keyword), S_OK);
        return node;
    }

    // One attribute answer. hr starts as a failure, so an answer that was never asked for cannot
    // pass as S_OK. data is not owned here: it points at memory kept elsewhere, which lets tests
    // compare pointers to see whether a block was reused.
    struct Answer {
        HRESULT hr = E_UNEXPECTED;
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        // size counts the closing zero, so "Hello" arrives as 6 and gives 5 characters. The test
        // for 0 keeps the unsigned size - 1 from wrapping to a huge length.
        std::string Narrow() const { return std::string(reinterpret_cast<const char*>(data), size ? size - 1 : 0); }
    };

    win::ScopedPrinter printer_;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    modeltest::PlugInDevmode devmode_;
    // Declared last, so it would also be destroyed first among these members, before the objects
    // it points to.
    std::unique_ptr<CDeviceModel_PlugIn> model_;
};

// The constructor reports a missing description by throwing, with the class name as the message.
// The container lets the exception through and its slot stays empty, so GetModel still answers
// null afterwards.
TEST_F(PlugInModelTest, NullDescriptionIsAnInvalidArgument)
{
    try {
        CDeviceModel_PlugIn model(nullptr, nullptr, nullptr, kCorePostScript);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "CDeviceModel_PlugIn");
    }
    CDeviceModelContainer container;
    EXPECT_THROW(container.CreatePlugInModel(nullptr, nullptr, nullptr, kCorePostScript), std::invalid_argument);
    EXPECT_EQ(container.GetModel(kPlugInModel), nullptr);
}

// A second create call succeeds but keeps the existing object, so pointers from GetModel stay
// valid. A new devmode therefore reaches the model through SetOemDevmode and not through a new
// model.
TEST_F(PlugInModelTest, ContainerCreatesTheModelOnceAndHandsItLaterDevmodes)
{
    CDeviceModelContainer container;
    ASSERT_EQ(container.CreatePlugInModel(description_.get(), Block(), printer_.get(), kCorePostScript), S_OK);
    CDeviceModel* model = container.GetModel(kPlugInModel);
    ASSERT_NE(dynamic_cast<CDeviceModel_PlugIn*>(model), nullptr);
    ASSERT_EQ(container.CreatePlugInModel(description_.get(), Block(), printer_.get(), kCorePostScript), S_OK);
    EXPECT_EQ(container.GetModel(kPlugInModel), model);

    const PRINT_FEATURE_OPTION pair{"Staple", "Staple2"};
    ASSERT_EQ(model->SetOptionPair(&pair, nullptr), S_OK);
    // 10 is the *Value: given for Staple2 in the description.
    EXPECT_EQ(Values()[0], 10);

    // A second devmode attached through the container takes the next write.
    std::vector<BYTE> first = devmode_.Bytes();
    MakeDevmode();
    // The model is not created again: the container passes the block on, and the pointer taken
    // earlier writes to the new devmode.
    container.SetOemDevmode(Block());
    const PRINT_FEATURE_OPTION other{"Staple", "Staple4"};
    ASSERT_EQ(model->SetOptionPair(&other, nullptr), S_OK);
    // Staple4 has no *Value: of its own and is stored as 11, one more than the 10 of the option
    // before it.
    EXPECT_EQ(Values()[0], 11);
    // In the copy of the first devmode, Staple's byte lies behind the public DEVMODEW, the core's
    // own bytes and the plug-in header. It still holds 10, so the second write did not change it.
    EXPECT_EQ(first[sizeof(DEVMODEW) + modeltest::PlugInDevmode::kCoreExtra + kOemDevmodeHeaderSize], 10);
}

// With TRUE as the third argument the call for two pairs fails and writes none. With FALSE it
// succeeds but takes just the first pair, and the count of 1 is how a caller learns that Darkness
// was left out.
TEST_F(PlugInModelTest, ValuesGoThroughTheStoresAndOnlyTheFirstPairIsWritten)
{
    const char* option = nullptr;
    const PRINT_FEATURE_OPTION pairs[] = {{"Staple", "Staple2"}, {"Darkness", "7"}};
    // status starts at 99 so that the 0 checked below must have been set by the call.
    DWORD written = 0, status = 99;
    EXPECT_EQ(model_->SetOptions(nullptr, 0, TRUE, pairs, 2, &written, &status), E_FAIL);
    EXPECT_EQ(written, 0u);
    ASSERT_EQ(model_->SetOptions(nullptr, 0, FALSE, pairs, 2, &written, &status), S_OK);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(model_->GetOption("Staple", &option), S_OK);
    EXPECT_STREQ(option, "Staple2");
    // Darkness was never written: its bytes stay zero.
    ASSERT_EQ(model_->GetOption("Darkness", &option), S_OK);
    EXPECT_STREQ(option, "0");

    // The same value read from the devmode the caller gives.
    ASSERT_EQ(model_->GetOptionFromDevmode(devmode_.Devmode(), devmode_.Size(), "Staple", &option),
              S_OK);
    EXPECT_STREQ(option, "Staple2");
    EXPECT_EQ(model_->QueryStoreState(0, "Staple"), 2);
    EXPECT_EQ(model_->QueryStoreState(9, "Staple"), 3);
    EXPECT_EQ(model_->GetOption("Unknown", &option), E_FAIL);
}

// Lists come in the order of the description, and RESDLL counts as a feature like the others,
// which makes five. A null list pointer is E_INVALIDARG, while an unknown feature is E_FAIL.
TEST_F(PlugInModelTest, FeaturesOptionsAndDeviceFontsAreTheDescriptions)
{
    const char* const* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model_->EnumFeatures(&list, &count), S_OK);
    EXPECT_EQ(std::vector<std::string>(list, list + count),
              (std::vector<std::string>{"RESDLL", "Staple", "Darkness", "Courier", "PageSize"}));
    EXPECT_EQ(model_->EnumFeatures(nullptr, &count), E_INVALIDARG);
    ASSERT_EQ(model_->EnumOptions("Staple", &list, &count), S_OK);
    EXPECT_EQ(std::vector<std::string>(list, list + count), (std::vector<std::string>{"None", "Staple2", "Staple4"}));
    EXPECT_EQ(model_->EnumOptions("Missing", &list, &count), E_FAIL);
    ASSERT_EQ(model_->EnumDeviceFonts(&list, &count), S_OK);
    EXPECT_EQ(std::vector<std::string>(list, list + count), (std::vector<std::string>{"Courier"}));
    std::vector<DxdNodeHandle> nodes;
    ASSERT_EQ(model_->EnumFeatureNodes(nodes), S_OK);
    EXPECT_EQ(nodes.size(), 5u);
}

// Display names: from "*rcNameID:" through the library, from "*Name:", or
// the fallbacks; each kept, so asking again gives the same block.
struct NameCase {
    const char* name;
    const char* feature;
    const char* option;  // null: the feature's name
    const char* expected;
};

class DisplayNameTest : public PlugInModelTest, public ::testing::WithParamInterface<NameCase> {};

// Asking twice and comparing the data pointers, not just the texts, shows that the second answer
// is the kept block. A name resolved afresh into new memory would fail here.
TEST_P(DisplayNameTest, NamesAreResolvedOnceAndKept)
{
    const NameCase& c = GetParam();
    Answer first, again;
    auto ask = [&](Answer& a) {
        a.hr = c.option ? model_->GetOptionAttribute(c.feature, c.option, "DisplayName", &a.type, &a.data, &a.size)
                        : model_->GetFeatureAttribute(c.feature, "DisplayName", &a.type, &a.data, &a.size);
    };
    ask(first);
    ask(again);
    ASSERT_EQ(first.hr, S_OK);
    EXPECT_EQ(Wide(first.data), c.expected);
    EXPECT_EQ(first.type, static_cast<DWORD>(kADT_UNICODE));
    // The size is in bytes and includes the wide zero: "Stapling" has 8 characters, so (8 + 1) * 2
    // = 18.
    EXPECT_EQ(first.size, 2 * (std::strlen(c.expected) + 1));
    EXPECT_EQ(again.data, first.data);
}

// A PickOne option without a name falls back to "unknown", but an option of the Integer feature
// shows its own keyword. That holds even for 12, which the description does not list, since an
// integer may take values beyond the listed ones.
INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNameTest,
    ::testing::Values(NameCase{"FeatureByResourceId", "Staple", nullptr, "Stapling"},
                      NameCase{"FeatureByName", "Darkness", nullptr, "Darkness"},
                      NameCase{"FeatureWithoutName", "Courier", nullptr, "unknown"},
                      NameCase{"OptionByResourceId", "Staple", "Staple2", "Two staples"},
                      NameCase{"OptionByName", "Staple", "None", "No staple"},
                      NameCase{"OptionWithoutName", "Staple", "Staple4", "unknown"},
                      NameCase{"IntegerOptionShowsItsKeyword", "Darkness", "3", "3"},
                      NameCase{"IntegerOptionNotInTheDescription", "Darkness", "12", "12"}),
    testsupport::CaseName());

// Greeting and Farewell both hold RESDLL.StringRes.1, and the equal data pointers show that the
// text is kept by reference and not by key.
TEST_F(PlugInModelTest, AResourceReferenceIsResolvedOnceForEveryKeyThatHoldsIt)
{
    Answer first, second, untyped;
    first.hr = model_->GetGlobalAttribute("*Greeting:", &first.type, &first.data, &first.size);
    ASSERT_EQ(first.hr, S_OK);
    EXPECT_EQ(first.Narrow(), "Hello");
    EXPECT_EQ(first.type, static_cast<DWORD>(kADT_ASCII));
    second.hr = model_->GetGlobalAttribute("*Farewell:", &second.type, &second.data, &second.size);
    EXPECT_EQ(second.data, first.data);
    // The type pointer may be null when the caller does not need the type. The answer is still the
    // same kept block.
    untyped.hr = model_->GetResourceStringA(nullptr, "*Farewell:", nullptr, &untyped.data, &untyped.size);
    EXPECT_EQ(untyped.data, first.data);
    EXPECT_EQ(untyped.size, 6u);

    // A plain text comes straight from the description, wide on request.
    Answer plain;
    ASSERT_EQ(model_->GetResourceStringA(nullptr, "*Product:", &plain.type, &plain.data, &plain.size), S_OK);
    EXPECT_EQ(plain.Narrow(), "KV 5500");
    // The wide form is handed over in a buffer the caller owns, unlike the narrow answers, which
    // point into kept memory.
    std::unique_ptr<BYTE[]> wide;
    DWORD size = 0, type = 0;
    ASSERT_EQ(model_->GetResourceStringW(nullptr, "*Greeting:", &type, wide, &size), S_OK);
    EXPECT_EQ(Wide(wide.get()), "Hello");
    EXPECT_EQ(type, static_cast<DWORD>(kADT_UNICODE));
    // Five letters and the zero, two bytes each: (5 + 1) * 2 = 12.
    EXPECT_EQ(size, 12u);
}

// Broken fails because the library has no string 99, Orphan because abc is not a number. The
// second round makes sure a failed lookup is not kept and then returned as if it were an answer.
TEST_F(PlugInModelTest, AReferenceTheLibraryCannotAnswerFailsEveryTime)
{
    for (const char* key : {"*Broken:", "*Orphan:"}) {
        SCOPED_TRACE(key);
        for (int round = 0; round < 2; ++round) {
            Answer a;
            EXPECT_EQ(model_->GetGlobalAttribute(key, &a.type, &a.data, &a.size), E_FAIL);
            std::unique_ptr<BYTE[]> wide;
            EXPECT_EQ(model_->GetResourceStringW(nullptr, key, nullptr, wide, &a.size), E_FAIL);
        }
    }
    std::u16string library;
    DWORD id = 0;
    EXPECT_FALSE(model_->ResolveResourceString("RESDLL.NoSuchOption.1", library, id));
    EXPECT_FALSE(model_->ResolveResourceString("RESDLL.StringRes.x1", library, id));
    // Resolving only splits the reference into library and id and does not look for the string. Id
    // 42 therefore succeeds although the text library stops at 3.
    ASSERT_TRUE(model_->ResolveResourceString("RESDLL.StringRes.42", library, id));
    EXPECT_EQ(library, u"texts.dll");
    EXPECT_EQ(id, 42u);
}

// The feature and the font share the keyword Courier, so names kept by keyword alone would give
// whichever was asked first for both. The feature has no *Name: and answers "unknown"; the font
// has one.
TEST_F(PlugInModelTest, ADeviceFontKeepsItsOwnDisplayNameBesideAFeatureOfTheSameKeyword)
{
    Answer font, feature;
    ASSERT_EQ(model_->GetDeviceFontAttribute("Courier", "DisplayName", &font.type, &font.data, &font.size), S_OK);
    ASSERT_EQ(model_->GetFeatureAttribute("Courier", "DisplayName", &feature.type, &feature.data, &feature.size),
              S_OK);
    EXPECT_EQ(Wide(font.data), "Courier (device)");
    EXPECT_EQ(Wide(feature.data), "unknown");
    Answer again;
    ASSERT_EQ(model_->GetDeviceFontAttribute("Courier", "DisplayName", &again.type, &again.data, &again.size), S_OK);
    EXPECT_EQ(again.data, font.data);
    // A font that is not in the description still gets S_OK and "unknown", whereas the display
    // name of a missing feature fails.
    ASSERT_EQ(model_->GetDeviceFontAttribute("Missing", "DisplayName", &again.type, &again.data, &again.size), S_OK);
    EXPECT_EQ(Wide(again.data), "unknown");
    Answer name;
    // Asked by its raw key, the name comes back as narrow text; "DisplayName" gives the wide form.
    ASSERT_EQ(model_->GetDeviceFontAttribute("Courier", "*Name:", &name.type, &name.data, &name.size), S_OK);
    EXPECT_EQ(name.Narrow(), "Courier (device)");
}

// The answers that are not plain texts, by attribute.
struct AttributeCase {
    const char* name;
    const char* feature;  // null: a global attribute
    const char* option;   // null: a feature attribute
    const char* attribute;
    HRESULT hr;
    DWORD type;
    std::vector<BYTE> bytes;  // the answer's bytes, exactly
};

// Writes each value as four bytes, lowest first, as a LONG lies in memory on Windows: 840000 is
// 0x000CD140 and becomes 40 D1 0C 00. The cast to unsigned keeps the shifts well defined for
// negative values.
std::vector<BYTE> Longs(std::initializer_list<std::int32_t> values)
{
    std::vector<BYTE> bytes;
    for (std::int32_t v : values)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(v) >> (8 * b)));
    return bytes;
}
// "KV 5500" gives 8 bytes with the closing zero and 7 without it.
std::vector<BYTE> Text(const std::string& text, bool withZero = true)
{
    std::vector<BYTE> bytes(text.begin(), text.end());
    if (withZero) bytes.push_back(0);
    return bytes;
}

class AttributeTest : public PlugInModelTest, public ::testing::WithParamInterface<AttributeCase> {};

// The null members choose the call: no feature means a global attribute, no option a feature
// attribute. Comparing whole byte vectors also catches a wrong size or a missing closing zero.
TEST_P(AttributeTest, AnswersAreTypedBlocks)
{
    const AttributeCase& c = GetParam();
    Answer a;
    if (c.feature == nullptr)
        a.hr = model_->GetGlobalAttribute(c.attribute, &a.type, &a.data, &a.size);
    else if (c.option == nullptr)
        a.hr = model_->GetFeatureAttribute(c.feature, c.attribute, &a.type, &a.data, &a.size);
    else
        a.hr = model_->GetOptionAttribute(c.feature, c.option, c.attribute, &a.type, &a.data, &a.size);
    ASSERT_EQ(a.hr, c.hr);
    if (FAILED(c.hr)) return;
    EXPECT_EQ(a.type, c.type);
    EXPECT_EQ(std::vector<BYTE>(a.data, a.data + a.size), c.bytes);
}

// The spelling of the key matters. "Product" gives binary data without a zero, "*Product:" the
// text with one. For A4 the sizes are fixed, so the 1 in the description is not used, while the
// raw key on CustomPageSize reads its 333. Darkness has no *DefaultOption:, so its first option,
// 3, is the default. A picture reference becomes library=id, and NoDots cannot be split that way.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeTest,
    ::testing::Values(
        AttributeCase{"ProductWithoutItsZero", nullptr, nullptr, "Product", S_OK, kADT_BINARY, Text("KV 5500", false)},
        AttributeCase{"ColorDeviceFalse", nullptr, nullptr, "ColorDevice", S_OK, kADT_BOOL, {0}},
        AttributeCase{"GlobalKeyAsGiven", nullptr, nullptr, "*Product:", S_OK, kADT_ASCII, Text("KV 5500")},
        AttributeCase{"MissingGlobalKey", nullptr, nullptr, "*Nothing:", E_INVALIDARG, 0, {}},
        AttributeCase{"DefaultOptionGiven", "Staple", nullptr, "DefaultOption", S_OK, kADT_ASCII, Text("None")},
        AttributeCase{"DefaultOptionIsTheFirstOption", "Darkness", nullptr, "DefaultOption", S_OK, kADT_ASCII,
                      Text("3")},
        AttributeCase{"FeaturePicture", "Staple", nullptr, "*Bitmap:", S_OK, kADT_ASCII, Text("pictures.dll=5101")},
        AttributeCase{"OptionPicture", "Staple", "Staple2", "*Icon:", S_OK, kADT_ASCII, Text("pictures.dll=5201")},
        AttributeCase{"PictureWithoutTwoDots", "Staple", "Staple4", "*Icon:", E_FAIL, 0, {}},
        AttributeCase{"MissingFeature", "Nothing", nullptr, "DisplayName", E_FAIL, 0, {}},
        AttributeCase{"FixedMaxMediaWidth", "PageSize", "A4", "MaxMediaWidth", S_OK, kADT_DWORD, Longs({840000})},
        AttributeCase{"FixedMaxMediaHeight", "PageSize", "A4", "MaxMediaHeight", S_OK, kADT_DWORD,
                      Longs({1116000})},
        AttributeCase{"FixedHWMargins", "PageSize", "A4", "HWMargins", S_OK, kADT_RECT,
                      Longs({0, 0, 210000, 297000})},
        AttributeCase{"CustomSizeMaxMediaWidthIsRead", "PageSize", "CustomPageSize", "*MaxMediaWidth:", S_OK,
                      kADT_ASCII, Text("333")},
        AttributeCase{"CustomSizeImageableArea", "PageSize", "CustomPageSize", "ImageableArea", S_OK, kADT_RECT,
                      Longs({0, 0, 210000, 297000})},
        AttributeCase{"CustomSizePaperDimension", "PageSize", "CustomPageSize", "PaperDimension", S_OK, kADT_SIZE,
                      Longs({210000, 297000})}),
    testsupport::CaseName());

// The comparison is exact, so "false" and even "0" count as colour. Code that needs a monochrome
// answer depends on one of the two accepted spellings.
TEST_F(PlugInModelTest, OnlyExactlyFalseOrFALSEIsAFalseColorDevice)
{
    const struct {
        const char* text;
        BYTE expected;
    } cases[] = {{"False", 0}, {"FALSE", 0}, {"false", 1}, {"True", 1}, {"0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = std::string("*ColorDevice: ") + c.text + "\n*Feature: A\n{\n*Option: X\n}\n";
        auto description = testsupport::CompileDescription(u"C:\\models\\color.dxd", text);
        // A global attribute needs neither devmode nor printer. The description is declared before
        // the model and so outlives it.
        CDeviceModel_PlugIn model(description.get(), nullptr, nullptr, kCorePostScript);
        Answer a;
        ASSERT_EQ(model.GetGlobalAttribute("ColorDevice", &a.type, &a.data, &a.size), S_OK);
        EXPECT_EQ(a.size, 1u);
        EXPECT_EQ(a.data[0], c.expected);
    }
}

// An empty key is E_INVALIDARG and a null key E_FAIL, and neither leaves the accessor bound. A
// missing option is E_INVALIDARG here as well.
TEST_F(PlugInModelTest, AttributeAccessorsBindToTheFirstChildWithTheKey)
{
    CDDAttribute accessor;
    EXPECT_EQ(model_->OpenFeatureAttribute("Staple", "", accessor), E_INVALIDARG);
    EXPECT_EQ(model_->OpenFeatureAttribute("Staple", nullptr, accessor), E_FAIL);
    EXPECT_FALSE(accessor.IsBound());
    ASSERT_EQ(model_->OpenOptionAttribute("Staple", "Staple2", "*Value:", accessor), S_OK);
    // The accessor only holds the node; its text is read by giving that node back to the
    // description it came from.
    const char* value = description_->GetValueText(&accessor.Node());
    EXPECT_STREQ(value, "10");
    EXPECT_EQ(model_->OpenOptionAttribute("Staple", "Missing", "*Value:", accessor), E_INVALIDARG);
    // The accessor that was bound to an option before can be opened again on a global key.
    ASSERT_EQ(model_->OpenGlobalAttribute("*Greeting:", accessor), S_OK);
}

}  // namespace
}  // namespace Kvpf
