// The manager's registration table and its conditions, and the routing of
// item operations to the adapter of an ID.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ddm/ddmadapters.h"
#include "ddm/devicemodelmgrddm.h"

namespace {

using namespace Kvpf;

// The row numbers a page-description language and model number build.
std::vector<int> RowsBuilt(const DdmConditionFacts& facts)
{
    // Numbers come out in table order, and a number shared by two rows appears twice if both
    // conditions hold, so the comparisons below also check order and repeats.
    std::vector<int> rows;
    for (const DdmAdapterRow& row : DdmAdapterRows())
        if (IsDdmConditionMet(row.condition, facts)) rows.push_back(row.number);
    return rows;
}

std::vector<int> Range(int first, int last)
{
    // Both ends are included; a first above last gives an empty list.
    std::vector<int> rows;
    for (int n = first; n <= last; ++n) rows.push_back(n);
    return rows;
}

TEST(DeviceModelMgrDdm, RegistrationTableHas56PlacesAndOneTrayModuleAdapter)
{
    // The set folds the two rows numbered 37 into one entry, which is why 56 distinct numbers and
    // 57 rows are both right.
    std::set<int> numbers;
    for (const DdmAdapterRow& row : DdmAdapterRows()) numbers.insert(row.number);
    const std::vector<int> all = Range(1, 56);
    EXPECT_EQ(numbers, std::set<int>(all.begin(), all.end()));
    EXPECT_EQ(DdmAdapterRows().size(), 57u) << "two classes share place 37";
    for (WORD model : {WORD{0x7B0}, WORD{0x7A0}}) {
        DdmConditionFacts facts{"PS", model, "", ""};
        int trayModules = 0;
        // Each row adds 0 or 1. The sum must be 1, so the conditions of the two rows at place 37
        // have to exclude each other for both models.
        for (const DdmAdapterRow& row : DdmAdapterRows())
            trayModules += row.number == 37 && IsDdmConditionMet(row.condition, facts);
        EXPECT_EQ(trayModules, 1) << model;
    }
}

TEST(DeviceModelMgrDdm, LanguageConditionsChooseTheTailOfTheTable)
{
    struct Case {
        const char* pdl;
        std::vector<int> tail;  // the places after 43
    };
    // Places 44 to 51 are common to the three languages other than PS. PCL adds 52 and 53, PLW
    // adds 56, and XPS adds nothing. Place 55 is in none of the expected tails.
    const std::vector<int> notPs = Range(44, 51);
    std::vector<int> pcl = Range(44, 53);
    std::vector<int> plw = notPs;
    plw.push_back(56);
    const Case cases[] = {{"PS", {52, 53, 54}}, {"PCL", pcl}, {"PLW", plw}, {"XPS", notPs}};
    for (const Case& c : cases) {
        std::vector<int> tail;
        for (int row : RowsBuilt({c.pdl, 0x7A0, "", ""}))
            if (row > 43) tail.push_back(row);
        EXPECT_EQ(tail, c.tail) << c.pdl;
        std::vector<int> head;
        // The third fact is filled in for the head, unlike for the tail, because a PS row can
        // depend on it: the next test shows CDdmAdpt_NupType refused for WindowsXP and built for
        // WindowsVista.
        for (int row : RowsBuilt({c.pdl, 0x7A0, "WindowsVista", ""}))
            if (row <= 43) head.push_back(row);
        EXPECT_EQ(head, Range(1, 43)) << c.pdl << ": the first 43 places are always built";
    }
}

TEST(DeviceModelMgrDdm, ModelAndSettingConditions)
{
    // Names are compared whole, so CDdmAdpt_TrayModuleSelect does not match its _Kisyu sibling. An
    // unknown name also gives false, so each name expected false below has a case expected true as
    // well.
    auto built = [](const DdmConditionFacts& facts, const char* name) {
        for (const DdmAdapterRow& row : DdmAdapterRows())
            if (std::string(row.name) == name) return IsDdmConditionMet(row.condition, facts);
        return false;
    };
    EXPECT_TRUE(built({"PS", 0x7B0, "", ""}, "CDdmAdpt_TrayModuleSelect_Kisyu"));
    EXPECT_TRUE(built({"PS", 0x860, "", ""}, "CDdmAdpt_TrayModuleSelect_Kisyu"));
    EXPECT_TRUE(built({"PS", 0x7A0, "", ""}, "CDdmAdpt_TrayModuleSelect"));
    // The third fact decides this row for PS only; PCL builds it with that fact empty.
    EXPECT_FALSE(built({"PS", 0, "WindowsXP", ""}, "CDdmAdpt_NupType"));
    EXPECT_TRUE(built({"PS", 0, "WindowsVista", ""}, "CDdmAdpt_NupType"));
    EXPECT_TRUE(built({"PCL", 0, "", ""}, "CDdmAdpt_NupType"));
    // Both facts are needed: PS with Color fails on the setting, PCL with Mono on the language.
    EXPECT_TRUE(built({"PS", 0, "", "Mono"}, "CDdmAdpt_NegativeImage"));
    EXPECT_FALSE(built({"PS", 0, "", "Color"}, "CDdmAdpt_NegativeImage"));
    EXPECT_FALSE(built({"PCL", 0, "", "Mono"}, "CDdmAdpt_NegativeImage"));
}

// An adapter that answers item 331, which the offset table also answers.
class Item331 : public CDdmAdapter {
public:
    explicit Item331(IDeviceModelMgr* manager) : CDdmAdapter(manager, 1, 0) {}
    void GetItemIDs(std::vector<WORD>& ids) override { ids.push_back(331); }
    // Answers 77 whatever item is asked for, so the value tells the test which adapter the manager
    // chose, not which item arrived.
    HRESULT GetInteger(DEVMODEW*, DWORD, WORD, std::int32_t* value) override
    {
        *value = 77;
        return S_OK;
    }
};

TEST(DeviceModelMgrDdm, FirstAdapterOfAnIdServesItAndIdsAreListedOnce)
{
    CDeviceModelMgrDdm manager;
    // The list starts with an entry of its own to show that GetAllItemIDs appends and leaves what
    // the caller already had.
    std::vector<WORD> ids{1};
    manager.GetAllItemIDs(ids);
    EXPECT_EQ(ids, (std::vector<WORD>{1})) << "no adapters before the first load";
    // The leftover 5 shows that a failed lookup empties the caller's list.
    std::vector<std::int32_t> values{5};
    EXPECT_FALSE(manager.GetItemValueList(331, values));
    EXPECT_TRUE(values.empty());

    // Registration order is what the test depends on: Item331 goes in before the offset adapter,
    // so it is the one that must serve 331.
    manager.RegisterAdapter(std::make_unique<Item331>(&manager));
    manager.RegisterAdapter(std::make_unique<CDdmAdpt_OffsetCatch>(&manager));
    manager.GetAllItemIDs(ids);
    EXPECT_EQ(ids, (std::vector<WORD>{1, 331, 474})) << "appended, 331 once";
    std::int32_t value = 0;
    // Asserted, since the value read next means something only after success.
    ASSERT_EQ(manager.GetItemInteger(nullptr, 0, 331, &value), S_OK);
    EXPECT_EQ(value, 77);
    // Neither adapter lists 332, so the integer call fails and the size is 0.
    EXPECT_EQ(manager.GetItemInteger(nullptr, 0, 332, &value), E_FAIL);
    EXPECT_EQ(manager.GetItemSize(332, nullptr), 0u);
}

}  // namespace
