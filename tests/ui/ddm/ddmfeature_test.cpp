// The item features of a description: which "*Feature:" nodes are items,
// their kinds, sizes and values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ddm/ddmadapter.h"
#include "ddm/ddmfeature.h"
#include "ddm_model_fixture.h"
#include "machine/machine.h"
#include "support/description_compile.h"
#include "support/machine_fixture.h"

namespace {

using Kvpf::CDdmFeature;

// The blocks differ by the rule they test. Orientation and Twin both claim 5, and the first keeps
// it. 0X7 is hexadecimal with a capital X, 0x1011 is 4113, and 70000 needs more than 16 bits, so
// 70000 - 65536 = 4464 is left. Secure and PaperSize name no input type and still are items, while
// Slider names an unknown one and is none. NoItem has no number to be found by.
constexpr char kItems[] =
    "*Feature: Orientation\n{\n    *DdmMap: 5\n    *InputType: PickOne\n}\n"
    "*Feature: Twin\n{\n    *DdmMap: 5\n}\n"
    "*Feature: Copies\n{\n    *DdmMap: 0X7\n    *InputType: Integer\n}\n"
    "*Feature: JobName\n{\n    *DdmMap: 0x1011\n    *InputType: Text\n    *DataType: STR(64)\n}\n"
    "*Feature: Font\n{\n    *DdmMap: 70000\n    *InputType: Logfont\n    *DataType: BYTE(92)\n}\n"
    "*Feature: WideFont\n{\n    *DdmMap: 71\n    *InputType: Logfont\n    *DataType: BYTE(400)\n}\n"
    "*Feature: Slider\n{\n    *DdmMap: 12\n    *InputType: Slider\n}\n"
    "*Feature: Secure\n{\n    *DdmMap: 8210\n}\n"
    "*Feature: NoItem\n{\n    *InputType: PickOne\n}\n"
    "*Feature: Passcode\n{\n    *DdmMap: 20\n    *InputType: Text\n    *Security: Encrypt\n}\n"
    "*Feature: PaperSize\n{\n    *DdmMap: 8\n}\n";

class DdmFeatureTest : public testsupport::MachineTest {
protected:
    // This override replaces the base set-up, so it has to call it itself, before the description
    // is compiled.
    void SetUp() override
    {
        MachineTest::SetUp();
        // The test's own name goes into the path, so no two tests of this fixture compile under
        // the same one.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        description_ = testsupport::CompileDescription(
            u"C:\\Ddm\\" + machine::FromUtf8(test) + u".dxd", kItems);
        // The model only borrows the description; description_ keeps the ownership.
        model_.description = description_.get();
    }

    // Declared before model_ and so destroyed after it: the pointer the model holds stays valid
    // for the model's whole life.
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description_;
    ddmtest::DdmMapModel model_;
};

TEST_F(DdmFeatureTest, ItemsAreTheFeaturesWithAKnownInputTypeFirstOneWinning)
{
    // PCL, because item 8210 is left out for PS and would be missing from the list below.
    model_.options["PDLKind"] = "PCL";
    CDdmFeature features(&model_);
    std::vector<WORD> ids;
    // The ids are expected in ascending order, not in that of the description, where 8 comes last.
    features.GetItemIDs(ids, Kvpf::kDdmKindAll);
    // 70000 keeps its low 16 bits (4464); "Slider" is no item kind; the
    // protected "Passcode" (20) is no item of the description's map.
    EXPECT_EQ(ids, (std::vector<WORD>{5, 7, 8, 71, 4113, 4464, 8210}));
    std::string feature;
    std::int32_t kind = -1;
    DWORD size = 0;
    ASSERT_TRUE(features.GetItemInfo(5, feature, &kind, &size));
    EXPECT_EQ(feature, "Orientation");
    EXPECT_EQ(kind, Kvpf::kDdmKindPickOne);
    EXPECT_EQ(size, 4u) << "no data type: 4 bytes";
    // STR(64) counts characters and the size counts bytes: 64 characters of two bytes make 128.
    ASSERT_TRUE(features.GetItemInfo(4113, feature, &kind, &size));
    EXPECT_EQ(feature, "JobName");
    EXPECT_EQ(kind, Kvpf::kDdmKindText);
    EXPECT_EQ(size, 128u);
    EXPECT_FALSE(features.GetItemInfo(12, feature, &kind, &size));

    // Emptied first, so that the check holds whether the call appends or replaces.
    ids.clear();
    features.GetItemIDs(ids, Kvpf::kDdmKindInteger);
    EXPECT_EQ(ids, (std::vector<WORD>{7}));
}

TEST_F(DdmFeatureTest, PostScriptLeavesItem8210Out)
{
    model_.options["PDLKind"] = "PS";
    CDdmFeature features(&model_);
    std::string feature;
    EXPECT_FALSE(features.GetItemInfo(8210, feature, nullptr, nullptr));
    // Item 5 answers with the same null pointers, so the failure above comes from the id and not
    // from the outputs left out.
    EXPECT_TRUE(features.GetItemInfo(5, feature, nullptr, nullptr));
}

TEST_F(DdmFeatureTest, OptionValuesComeFromDdmMapOrFormIdForPaperSize)
{
    model_.optionLists[{"Orientation", 0}] = {"Portrait", "Landscape", "Turned", "Measured"};
    model_.optionAttributes[{"Orientation", "Portrait", "*DdmMap:"}] = {"1"};
    // Landscape and Turned share the value 2, one of them written in hexadecimal, so a search by
    // value has two candidates.
    model_.optionAttributes[{"Orientation", "Landscape", "*DdmMap:"}] = {"0x2"};
    model_.optionAttributes[{"Orientation", "Turned", "*DdmMap:"}] = {"2"};
    model_.optionAttributes[{"Orientation", "Measured", "*DdmMap:"}] = {"3mm"};  // no number: no value
    model_.optionLists[{"PaperSize", 0}] = {"A3", "A4"};
    model_.optionAttributes[{"PaperSize", "A3", "FormID"}] = {"8"};
    model_.optionAttributes[{"PaperSize", "A4", "*DdmMap:"}] = {"9"};
    CDdmFeature features(&model_);

    // The stale 99 must be gone afterwards: the list is replaced, not extended.
    std::vector<std::int32_t> values{99};
    ASSERT_TRUE(features.GetValueList(5, values));
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 2}));
    std::string option;
    ASSERT_TRUE(features.SetValue(5, 2, option));
    EXPECT_EQ(option, "Landscape") << "the first option with the value";
    // "3mm" is not read as 3, so no option answers to that value.
    EXPECT_FALSE(features.SetValue(5, 3, option));
    std::int32_t value = 0;
    // By name Turned gives 2, though setting 2 picks Landscape: a value read and written back need
    // not end at the same option.
    ASSERT_TRUE(features.GetValue(5, "Turned", &value));
    EXPECT_EQ(value, 2);

    ASSERT_TRUE(features.GetValueList(8, values));
    EXPECT_EQ(values, (std::vector<std::int32_t>{8})) << "A4 has a *DdmMap: but no FormID";
    EXPECT_FALSE(features.GetValue(8, "A4", &value));
}

TEST_F(DdmFeatureTest, IntegerItemsListTheirBounds)
{
    CDdmFeature features(&model_);
    std::vector<std::int32_t> values;
    EXPECT_FALSE(features.GetValueList(7, values)) << "no bounds";
    EXPECT_TRUE(values.empty());
    model_.featureAttributes[{"Copies", "*MinValue:"}] = {"1"};
    // The lower bound alone is valid here, and still the list stays empty instead of holding just
    // the 1.
    model_.featureAttributes[{"Copies", "*MaxValue:"}] = {"999 copies"};
    EXPECT_FALSE(features.GetValueList(7, values)) << "a bound that is no number";
    EXPECT_TRUE(values.empty());
    model_.featureAttributes[{"Copies", "*MaxValue:"}] = {"999"};
    ASSERT_TRUE(features.GetValueList(7, values));
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 999}));
}

TEST_F(DdmFeatureTest, GenericAdapterKeepsIntegerItemsAsDecimalTextAndMapsOptions)
{
    model_.optionLists[{"Orientation", 0}] = {"Portrait", "Landscape"};
    model_.optionAttributes[{"Orientation", "Portrait", "*DdmMap:"}] = {"1"};
    model_.optionAttributes[{"Orientation", "Landscape", "*DdmMap:"}] = {"2"};
    model_.options["Orientation"] = "Portrait";
    CDdmFeature features(&model_);
    Kvpf::CDdmAdapter_SimpleMap adapter(&model_, &features);

    // Copies has no bounds in this test; -3 shows that the sign survives the way through the text.
    ASSERT_EQ(adapter.SetInteger(nullptr, 0, 7, -3), S_OK);
    EXPECT_EQ(model_.options["Copies"], "-3");
    std::int32_t value = 0;
    ASSERT_EQ(adapter.GetInteger(nullptr, 0, 7, &value), S_OK);
    EXPECT_EQ(value, -3);

    ASSERT_EQ(adapter.SetInteger(nullptr, 0, 5, 2), S_OK);
    EXPECT_EQ(model_.options["Orientation"], "Landscape");
    EXPECT_EQ(adapter.SetInteger(nullptr, 0, 5, 3), E_FAIL) << "no option has the value";
    // A refused value leaves the earlier option in place.
    EXPECT_EQ(model_.options["Orientation"], "Landscape");

    std::int32_t valueClass = -1;
    // The adapter counts characters where GetItemInfo counts bytes: 64 here and 128 there for the
    // same item.
    EXPECT_EQ(adapter.GetValueSize(4113, &valueClass), 64u) << "characters of the text";
    EXPECT_EQ(valueClass, Kvpf::kDdmValueString);
    // A LOGFONTA is 28 bytes of numbers and flags plus a face name of 32 one-byte characters, 60
    // in all.
    EXPECT_EQ(adapter.GetValueSize(4464, &valueClass), 60u) << "a LOGFONTA";
    EXPECT_EQ(valueClass, Kvpf::kDdmValueFont);
    EXPECT_EQ(adapter.GetValueSize(12, &valueClass), 0u);
}

TEST_F(DdmFeatureTest, FontItemsCopyOneLogfontWhateverTheDataTypeSays)
{
    CDdmFeature features(&model_);
    Kvpf::CDdmAdapter_SimpleMap adapter(&model_, &features);
    LOGFONTA ansi{};
    ansi.lfHeight = -16;
    std::strcpy(ansi.lfFaceName, "Gothic");
    // The ANSI call stores the wide form too: 28 bytes plus 32 two-byte characters are 92.
    ASSERT_EQ(adapter.SetFontA(71, &ansi), S_OK);
    EXPECT_EQ(model_.rawValues["WideFont"].size(), sizeof(LOGFONTW)) << "92 bytes, not the 400 of the description";
    LOGFONTA back{};
    ASSERT_EQ(adapter.GetFontA(71, &back), S_OK);
    EXPECT_EQ(back.lfHeight, -16);
    EXPECT_STREQ(back.lfFaceName, "Gothic");
    LOGFONTW wide{};
    EXPECT_EQ(adapter.GetFontW(5, &wide), E_FAIL) << "no font item";
}

}  // namespace
