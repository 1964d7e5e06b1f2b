// The item adapters over a settings model: the generic map, the two-item
// option tables and the string protocol of the base.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ddm/ddmadapters.h"
#include "ddm/ddmfeature.h"
#include "ddm_model_fixture.h"
#include "win/devmode.h"

namespace {

using namespace Kvpf;

// A string item of 8 characters whose value is the setting "Name".
class NameAdapter : public CDdmAdapter {
public:
    // The 16 fits 8 UTF-16 characters of two bytes each, and 8 is the length the first test gets
    // back.
    explicit NameAdapter(IDeviceModelMgr* manager) : CDdmAdapter(manager, 2, 16) {}
    void GetItemIDs(std::vector<WORD>& ids) override { ids.push_back(40); }
    // Reads the model and ignores the DEVMODE arguments, which is why the string tests can pass
    // nullptr and 0.
    HRESULT GetStringValue(DEVMODEW*, DWORD, WORD, std::u16string& value) override
    {
        return manager_->GetOptionW("Name", value);
    }
    // Narrows each character to one byte, so it suits only the ASCII values used here.
    HRESULT SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string& value) override
    {
        return manager_->SetOptionA("Name", std::string(value.begin(), value.end()));
    }
};

// The first call offers 7 where the item needs 8: it fails but writes 8 into the length. Repeating
// the call with that length succeeds, and the ten characters of the value are cut to seven and a
// NUL.
TEST(DdmAdapter, StringGetAsksForItsSizeAndCutsLongerValues)
{
    ddmtest::DdmMapModel model;
    model.options["Name"] = "ABCDEFGHIJ";
    NameAdapter adapter(&model);
    char buffer[16] = {};
    DWORD length = 7;
    EXPECT_EQ(adapter.GetString(nullptr, 0, 40, buffer, &length), E_FAIL);
    EXPECT_EQ(length, 8u) << "the length the item needs";
    EXPECT_EQ(adapter.GetString(nullptr, 0, 40, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "ABCDEFG") << "cut to the length, NUL included";
}

TEST(DdmAdapter, StringSetLongerThanTheItemWritesNothing)
{
    ddmtest::DdmMapModel model;
    NameAdapter adapter(&model);
    EXPECT_EQ(adapter.SetString(nullptr, 0, 40, "ABCDEFGHI", 9), E_FAIL);
    // Nine characters exceed the eight of the item, and the empty change list shows that no
    // shortened value was written either.
    EXPECT_TRUE(model.changes.empty());
    EXPECT_EQ(adapter.SetString(nullptr, 0, 40, "ABC", 3), S_OK);
    EXPECT_EQ(model.options["Name"], "ABC");
}

TEST(DdmAdapter, StringPointerOfOneValueIsPooledOnce)
{
    ddmtest::DdmMapModel model;
    model.options["Name"] = "Job";
    NameAdapter adapter(&model);
    const WCHAR* first = nullptr;
    const WCHAR* second = nullptr;
    ASSERT_EQ(adapter.GetStringPtr(nullptr, 0, 40, &first), S_OK);
    ASSERT_EQ(adapter.GetStringPtr(nullptr, 0, 40, &second), S_OK);
    // Compares addresses, not texts: the second request for an equal value must hand out the
    // stored string again.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::u16string(first), u"Job");
}

// An item id and a value together select a row. CenterMargin On with 1291 and 5 already satisfies
// its row and stays On; 1313 with 2 finds none, so the call fails and the setting is untouched.
TEST(DdmAdapter, TwoItemTablesSetTheFirstMatchingRowAndSkipEqualSettings)
{
    struct Case {
        const char* name;
        const char* feature;
        const char* current;
        WORD id;
        std::int32_t value;
        HRESULT result;
        const char* after;
    };
    const Case cases[] = {
        {"centre margin off", "CenterMargin", "Auto", 1292, 0, S_OK, "Off"},
        {"centre margin both non-zero", "CenterMargin", "On", 1291, 5, S_OK, "On"},
        {"separator none", "SeparatorOptions", "Printed", 441, 0, S_OK, "None"},
        {"separator without row", "SeparatorOptions", "Printed", 1313, 2, E_FAIL, "Printed"},
        {"watermark stays", "WatermarkOptions", "Foreground", 1287, 0, S_OK, "Foreground"},
    };
    for (const Case& c : cases) {
        ddmtest::DdmMapModel model;
        model.options[c.feature] = c.current;
        std::unique_ptr<CDdmAdapter> adapter;
        const std::string feature = c.feature;
        // The feature name picks the adapter. A case for another feature needs its own line here,
        // or the pointer stays null when it is used below.
        if (feature == "CenterMargin") adapter = std::make_unique<CDdmAdpt_CenterMargin>(&model);
        if (feature == "SeparatorOptions") adapter = std::make_unique<CDdmAdpt_SeparatorOptions>(&model);
        if (feature == "WatermarkOptions") adapter = std::make_unique<CDdmAdpt_WatermarkOptions>(&model);
        EXPECT_EQ(adapter->SetInteger(nullptr, 0, c.id, c.value), c.result) << c.name;
        EXPECT_EQ(model.options[c.feature], c.after) << c.name;
    }
}

TEST(DdmAdapter, FoldingTableReadsAndListsItsColumns)
{
    ddmtest::DdmMapModel model;
    model.options["FoldingType"] = "BiFoldAndStapleMultiple";
    CDdmAdpt_FoldingType adapter(&model);
    std::int32_t value = 0;
    ASSERT_EQ(adapter.GetInteger(nullptr, 0, 448, &value), S_OK);
    EXPECT_EQ(value, 5);
    std::vector<std::int32_t> values;
    ASSERT_TRUE(adapter.GetValueList(448, values));
    // Each value appears once, in table order, although more than one setting may share it: 5 is
    // read from one setting above, and writing 5 below selects another.
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 4, 5, 3, 2}));
    EXPECT_FALSE(adapter.GetValueList(449, values));
    ASSERT_EQ(adapter.SetByTable(nullptr, 0, 448, 5), S_OK);
    EXPECT_EQ(model.options["FoldingType"], "BiFoldMutiple") << "the first row of the value";
}

// Id 10 is the width and id 9 the length, both signed 16-bit fields of the DEVMODE itself and not
// settings of the model.
TEST(DdmAdapter, PaperWidthAndLengthAreTheDevmodeFields)
{
    ddmtest::DdmMapModel model;
    CDdmAdpt_PaperWidthLength adapter(&model);
    DEVMODEW devmode{};
    devmode.dmPaperWidth = 2100;
    std::int32_t value = 0;
    ASSERT_EQ(adapter.GetInteger(&devmode, sizeof devmode, 10, &value), S_OK);
    EXPECT_EQ(value, 2100);
    ASSERT_EQ(adapter.SetInteger(&devmode, sizeof devmode, 9, 2970), S_OK);
    EXPECT_EQ(devmode.dmPaperLength, 2970);
    // A size the field cannot hold is refused, not cut to its 16 bits.
    for (const std::int32_t refused : {0x12970, -1, 32768}) {
        // Cutting 0x12970 to 16 bits would leave 0x2970, a believable 10608, so it must be refused
        // as a whole. 32768 is one more than the field can hold.
        EXPECT_EQ(adapter.SetInteger(&devmode, sizeof devmode, 9, refused), E_FAIL) << refused;
        EXPECT_EQ(adapter.SetInteger(&devmode, sizeof devmode, 10, refused), E_FAIL) << refused;
    }
    EXPECT_EQ(devmode.dmPaperLength, 2970);
    EXPECT_EQ(devmode.dmPaperWidth, 2100);
    EXPECT_EQ(adapter.GetInteger(nullptr, 0, 10, &value), E_FAIL) << "no DEVMODE at all";
}

TEST(DdmAdapter, LogfontFaceNamesConvertBothWays)
{
    LOGFONTA ansi{};
    ansi.lfHeight = -12;
    ansi.lfWeight = 700;
    std::strcpy(ansi.lfFaceName, "Courier");
    LOGFONTW wide{};
    LogfontAToW(ansi, wide);
    EXPECT_EQ(wide.lfHeight, -12);
    EXPECT_EQ(std::u16string(wide.lfFaceName), u"Courier");
    LOGFONTA back{};
    LogfontWToA(wide, back);
    // Compares every byte, including those behind the NUL of the face name. That works because
    // both structures start zeroed and the conversion must leave the unused part zero.
    EXPECT_EQ(std::memcmp(&back, &ansi, sizeof ansi), 0);
}

}  // namespace
