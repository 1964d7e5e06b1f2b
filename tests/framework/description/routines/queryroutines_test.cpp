// The description query routines over a map-backed settings model, a
// compiled description, the sample printer and the machine's settings.
#include "routines/queryroutines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/description_compile.h"
#include "support/driver_install.h"
#include "routines/customization.h"
#include "spooler/printerdata.h"
#include "resources/resourcehandler.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "win/environment.h"
#include "machine/machine.h"
#include "win/nls.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace {

using namespace Kvpf;
using testsupport::MapDataMgr;
using testsupport::MapDeviceModelMgr;

using Settings = std::map<std::string, std::string>;

class QueryRoutinesTest : public testsupport::MachineTest {
protected:
    MapDeviceModelMgr manager_;
    // Is given the address of manager_ and so must be declared after it: members are built in the
    // order of their declaration.
    MapDataMgr data_{&manager_};
};

// --- The description's code page.

TEST_F(QueryRoutinesTest, CodePageComesFromTheFeatureSetOrTheSystem)
{
    // The system's code page is set to 1250, a number none of the rows puts in the attribute, so
    // the result tells which source answered.
    machine::SetSetting("acp", "1250");
    struct Case {
        const char* name;
        const char* featureSet;  // null: the feature cannot be read
        std::vector<std::string> codePage;
        // Separates an attribute that is absent from one that is present with an empty list; both
        // end at the system's code page.
        bool hasAttribute;
        UINT expected;
    };
    const Case cases[] = {
        {"feature set with code page", "KV", {"932"}, true, 932},
        {"first entry counts", "KV", {"936", "932"}, true, 936},
        {"no feature set", nullptr, {"932"}, true, 1250},
        {"no attribute", "KV", {}, false, 1250},
        {"empty attribute list", "KV", {}, true, 1250},
        {"not a number", "KV", {"cp932"}, true, 1250},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        if (c.featureSet) manager.options["pfsst_FeatureSet"] = c.featureSet;
        // The attribute is filed under KV even in the row without a feature set. That row still
        // expects 1250, so the code page must not be used unless the feature set can be read.
        if (c.hasAttribute) manager.optionAttributes[{"pfsst_FeatureSet", "KV", "*CodePage:"}] = c.codePage;
        EXPECT_EQ(GetDxdCodePage(manager), c.expected) << c.name;
    }
}

// --- Settings blocks.

TEST_F(QueryRoutinesTest, FeatureValuePairsStopAtTheEndOfTheBlock)
{
    using Changes = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::string block;  // exactly the bytes handed over: no terminator beyond them
        Changes expected;
    };
    // The length is given because the text holds null characters, at which a plain literal would
    // end. It counts both pairs with their terminators: 7 + 3 + 7 + 4 = 21.
    const std::string two("Duplex\0On\0Staple\0Off\0", 21);
    // A pair counts when its name and its value both end inside the block. Cut to 19 bytes, the
    // block ends in "Of" with no terminator, so Staple is dropped and Duplex, already complete,
    // still applies. An empty name ends the walk even when pairs follow it, while an empty value
    // is an ordinary value: the 8 bytes of "Duplex" and two terminators set Duplex to the empty
    // text.
    const Case cases[] = {
        {"every pair", two, {{"Duplex", "On"}, {"Staple", "Off"}}},
        {"trailing empty name", two + std::string(1, '\0'), {{"Duplex", "On"}, {"Staple", "Off"}}},
        {"empty name ends the walk", std::string("Duplex\0On\0\0Staple\0Off\0", 22), {{"Duplex", "On"}}},
        {"value without its terminator", two.substr(0, 19), {{"Duplex", "On"}}},
        {"name without its terminator", std::string("Duplex\0On\0Sta", 13), {{"Duplex", "On"}}},
        {"name without a value", std::string("Duplex\0On\0Staple\0", 17), {{"Duplex", "On"}}},
        {"empty value", std::string("Duplex\0\0", 8), {{"Duplex", ""}}},
        {"empty block", std::string(), {}},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        // Both features are listed, because a name the manager does not list is not set, and their
        // values differ from those in the blocks.
        manager.options = {{"Duplex", "Off"}, {"Staple", "On"}};
        // A block of exactly its size, so that a read past it is caught.
        std::vector<BYTE> block(c.block.begin(), c.block.end());
        // The size is the only end the walk can rely on. For the empty block it is 0, and data()
        // may then be null.
        ApplyFeatureValuePairs(manager, block.size(), block.data());
        EXPECT_EQ(manager.changes, c.expected) << c.name;
    }
    MapDeviceModelMgr manager;
    // A null block is ignored even though the size claims 10 bytes.
    ApplyFeatureValuePairs(manager, 10, nullptr);
    EXPECT_TRUE(manager.changes.empty());
}

// The block names ten features and four get through. Duplex has no storage type, Staple and
// Account are of the devmode kinds, and Tray is a device option. Link is device communication,
// Model is printer data, IsOpen is temporary and Owner is external, so these stay untouched, as do
// the two names the manager does not list.
TEST_F(QueryRoutinesTest, FeatureValuePairsSetOnlyJobSettings)
{
    MapDeviceModelMgr manager;
    // The features the manager lists: the core's Duplex and the plug-in's
    // own; a public devmode field ("dmCopies") and a system feature
    // ("OSType") are answered by the manager but not listed.
    for (const char* listed : {"Duplex", "Staple", "Account", "Tray", "Link", "Model", "IsOpen", "Owner"})
        manager.options[listed] = "";
    manager.featureAttributes[{"Staple", "*OEMDataType:"}] = {"OEMDM_MUST"};
    manager.featureAttributes[{"Account", "*OEMDataType:"}] = {"OEMDM"};
    manager.featureAttributes[{"Tray", "*OEMDataType:"}] = {"EXTERNAL_PRINTERDATA"};
    manager.featureAttributes[{"Tray", "*FeatureProperty:"}] = {"DEVICE_OPTIONS"};
    manager.featureAttributes[{"Link", "*OEMDataType:"}] = {"EXTERNAL_PRINTERDATA"};
    manager.featureAttributes[{"Link", "*FeatureProperty:"}] = {"DEVICE_COMMUNICATION"};
    manager.featureAttributes[{"Model", "*OEMDataType:"}] = {"PRINTERDATA"};
    manager.featureAttributes[{"IsOpen", "*OEMDataType:"}] = {"TEMPORARY"};
    manager.featureAttributes[{"Owner", "*OEMDataType:"}] = {"EXTERNAL"};
    // 101 bytes are the ten pairs with their terminators, 100 bytes, and the empty name that ends
    // the block. The length has to be changed with the text, or the string would be cut short or
    // read past the literal.
    const std::string block("Duplex\0On\0Staple\0Top\0Account\0A1\0Tray\0T2\0Link\0On\0Model\0X\0IsOpen\0"
                            "True\0Owner\0me\0dmCopies\0" "99\0OSType\0Win\0\0",
                            101);
    ApplyFeatureValuePairs(manager, block.size(), reinterpret_cast<const BYTE*>(block.data()));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Duplex", "On"}, {"Staple", "Top"}, {"Account", "A1"}, {"Tray", "T2"}};
    // The comparison covers the order too: the changes arrive in the order of the block.
    EXPECT_EQ(manager.changes, expected);
}

// --- Trays, sheets and finishing.

TEST_F(QueryRoutinesTest, TrayNumbersFollowTheTrayComposition)
{
    struct Case {
        const char* composition;  // null: the feature cannot be read
        int tray;
        int expected;
    };
    // The same tray gets another number under another composition: tray 4 is 6 with 4TrayHC and 4
    // with Standard. Numbers may also coincide, as 4TrayHC gives 1 for trays 0 and 1 and 6 for
    // trays 4 and 5. When the composition cannot be read, the tray comes back as it was given, so
    // 0 stays 0 instead of becoming 1.
    const Case cases[] = {
        {"4TrayHC", 0, 1}, {"4TrayHC", 1, 1},  {"4TrayHC", 2, 2},  {"4TrayHC", 3, 5},   {"4TrayHC", 4, 6},
        {"4TrayHC", 5, 6}, {"4TrayHC", 6, 7},  {"Standard", 0, 1}, {"Standard", 4, 4}, {"Standard", 5, 6},
        {"Standard", 6, 7}, {nullptr, 0, 0},   {nullptr, 5, 5},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        MapDataMgr data(&manager);
        if (c.composition) manager.options["TrayComposition"] = c.composition;
        EXPECT_EQ(GetTrayComposition(data, c.tray), c.expected)
            << (c.composition ? c.composition : "(unreadable)") << " tray " << c.tray;
    }
}

TEST_F(QueryRoutinesTest, SheetOrientationTurnsUnderTwoSixAndEightUp)
{
    struct Case {
        Settings settings;
        const char* expected;
    };
    // Turning works both ways: with 2Up a landscape page gives a portrait sheet and a portrait
    // page a landscape one, while 16Up, 4Up and None leave the orientation alone. A missing N-up
    // value is therefore not the same as None: Portrait alone turns to Landscape.
    const Case cases[] = {
        {{{"Orientation", "Landscape"}, {"MultipleUp", "2Up"}}, "Portrait"},
        {{{"Orientation", "Portrait"}, {"MultipleUp", "16Up"}}, "Portrait"},
        {{{"Orientation", "Portrait"}, {"MultipleUp", "2Up"}}, "Landscape"},
        {{{"Orientation", "Landscape"}, {"MultipleUp", "None"}}, "Landscape"},
        {{{"Orientation", "Portrait"}, {"MultipleUp", "6Up"}}, "Landscape"},
        {{{"Orientation", "Portrait"}}, "Landscape"},  // no N-up value turns it
        {{{"MultipleUp", "4Up"}}, "Landscape"},        // no orientation counts as landscape
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        manager.options = c.settings;
        EXPECT_EQ(GetSheetOrientation(manager), c.expected);
    }
}

// Fitted, the booklet is printed on the booklet paper chosen, the sheet two
// of its pages fill included (Letter pages on Tabloid); unfitted, on the
// page's own paper where it has a booklet sheet of its own.
TEST_F(QueryRoutinesTest, BookletSheetIsTheChosenPaperOrThePagesOwnOrTheRegionsLargest)
{
    struct Case {
        const char* fit;  // null: cannot be read (counts as not "Off")
        const char* paper;
        const char* output;
        const char* country;
        const char* expected;
    };
    // With fitting on, the chosen output paper is the answer whatever the page is. The two Legal
    // rows with fitting off differ only in the country: 49 gives A3 and 1 gives Tabloid, since
    // Legal has no booklet sheet of its own. B5 has one, so the chosen Tabloid is ignored.
    const Case cases[] = {
        {"On", "A4", "A3", "49", "A3"},
        {"On", "A4", "B4", "49", "B4"},
        {"On", "Letter", "Tabloid", "1", "Tabloid"},
        {nullptr, "A5", "A4", "49", "A4"},
        {"On", "A4", "A3PaperFromTray", "49", "A4"},  // paper from a tray: as with fit off
        {"Off", "Legal", "A3", "49", "A3"},
        {"Off", "Legal", "A3", "1", "Tabloid"},
        {"Off", "B5", "Tabloid", "1", "B5"},
    };
    for (const Case& c : cases) {
        // The country belongs to the machine and not to the manager, so it carries over from row
        // to row and has to be set in each.
        machine::SetSetting("country", c.country);
        MapDeviceModelMgr manager;
        if (c.fit) manager.options["BookletFitToNewPage"] = c.fit;
        // Starts with a text no row expects, so a call that succeeds without writing the sheet is
        // noticed.
        std::string sheet = "unchanged";
        EXPECT_TRUE(GetBookletSheetSize(manager, c.paper, c.output, sheet));
        EXPECT_EQ(sheet, c.expected) << c.paper << " on " << c.output << " fit " << (c.fit ? c.fit : "-");
    }
}

// Shared by the staple, punch and folding tests: the options the manager can read and the code
// expected for them. An option left out of the settings cannot be read, which is a case of its
// own.
struct FinishingCase {
    Settings settings;
    int expected;
};

TEST_F(QueryRoutinesTest, StaplePositionCodesFollowMenuPositionAndSheet)
{
    // The plain sheet most rows start from: one paper size, portrait, one page per side. Without
    // the "False" a staple row would take the mixed-size codes, 9 and 10, and the position would
    // not be looked at.
    const Settings single = {{"EnableMixSizePrint", "False"}, {"Orientation", "Portrait"}, {"MultipleUp", "None"}};
    auto with = [&](Settings extra) {
        Settings s = single;
        // A row's own setting replaces the one in the base, so a row can turn the sheet by giving
        // just its orientation or its N-up value.
        for (auto& [k, v] : extra) s[k] = v;
        return s;
    };
    // The code depends on the sheet as well as on the position's name: "P_L_L_T" on a portrait
    // sheet and "P_B_L_L" on a landscape one both give 1, and with Saddle both give 12. An unknown
    // single position gives 6, and 8 once 2Up has turned the portrait page into a landscape sheet.
    // Folding with stapling is decided first: it gives 11 although Staple1 is chosen.
    const FinishingCase cases[] = {
        {{}, 0},
        {with({{"StapleInMenu", "Staple1"}, {"FoldingType", "BiFoldAndStapleMultiple"}}), 11},
        {{{"StapleInMenu", "Staple1"}}, 9},  // mixed sizes unless "False"
        {{{"StapleInMenu", "Staple2"}, {"EnableMixSizePrint", "True"}}, 10},
        {{{"StapleInMenu", "Off"}, {"EnableMixSizePrint", "True"}}, 0},
        {with({{"StapleInMenu", "Off"}}), 0},
        {with({{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}}), 2},
        {with({{"StapleInMenu", "Staple1"}, {"1Staple", "P_BL_L_TL"}}), 8},
        {with({{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}, {"Orientation", "Landscape"}}), 6},
        {with({{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TR"}, {"Orientation", "Landscape"}}), 4},
        {with({{"StapleInMenu", "Staple1"}, {"1Staple", "other"}}), 6},
        {with({{"StapleInMenu", "Staple1"}, {"1Staple", "other"}, {"MultipleUp", "2Up"}}), 8},
        {with({{"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"}}), 1},
        {with({{"StapleInMenu", "Staple2"}, {"2Staple", "P_B_L_L"}, {"Orientation", "Landscape"}}), 1},
        {with({{"StapleInMenu", "Staple2"}, {"2Staple", "P_T_L_R"}, {"Orientation", "Landscape"}}), 5},
        {with({{"StapleInMenu", "Staple2"}}), 5},
        {with({{"StapleInMenu", "Saddle"}, {"2Staple", "P_L_L_T"}}), 12},
        {with({{"StapleInMenu", "Saddle"}, {"2Staple", "P_B_L_L"}, {"Orientation", "Landscape"}}), 12},
        {with({{"StapleInMenu", "Saddle"}, {"Orientation", "Landscape"}}), 15},
    };
    for (const FinishingCase& c : cases) {
        MapDeviceModelMgr manager;
        manager.options = c.settings;
        EXPECT_EQ(GetStaplePositions(manager), c.expected) << ::testing::PrintToString(c.settings);
    }
}

TEST_F(QueryRoutinesTest, PunchPositionCodesFollowMenuPositionAndSheet)
{
    // For two holes the position is read from "2Staple": with the sheet unchanged, "P_L_L_T" gives
    // 1 and "P_T_L_R" gives 2. The sheet's orientation then matters: "P_B_L_L" gives 4 on a
    // portrait sheet, and 1 when 2Up turns the sheet to landscape. Three holes need no position,
    // just the sheet: 3 for portrait and 4 for landscape.
    const FinishingCase cases[] = {
        {{}, 0},
        {{{"PunchHoleInMenu", "2Holes"}, {"EnableMixSizePrint", "True"}}, 5},
        {{{"PunchHoleInMenu", "None"}, {"EnableMixSizePrint", "True"}}, 0},
        // Unlike stapling, only "True" means mixed sizes.
        {{{"PunchHoleInMenu", "2Holes"}, {"2Staple", "P_L_L_T"}, {"Orientation", "Portrait"}, {"MultipleUp", "None"}},
         1},
        {{{"PunchHoleInMenu", "2Holes"}, {"2Staple", "P_L_L_T"}, {"Orientation", "Landscape"}, {"MultipleUp", "None"}},
         2},
        {{{"PunchHoleInMenu", "2Holes"}, {"2Staple", "P_T_L_R"}, {"Orientation", "Portrait"}, {"MultipleUp", "None"}},
         2},
        {{{"PunchHoleInMenu", "2Holes"}, {"2Staple", "P_B_L_L"}, {"Orientation", "Portrait"}, {"MultipleUp", "None"}},
         4},
        {{{"PunchHoleInMenu", "2Holes"}, {"2Staple", "P_B_L_L"}, {"Orientation", "Portrait"}, {"MultipleUp", "2Up"}},
         1},
        {{{"PunchHoleInMenu", "3Holes"}, {"Orientation", "Portrait"}, {"MultipleUp", "None"}}, 3},
        // Neither orientation nor N-up readable: landscape, turned to portrait.
        {{{"PunchHoleInMenu", "3Holes"}}, 3},
        {{{"PunchHoleInMenu", "3Holes"}, {"Orientation", "Portrait"}, {"MultipleUp", "2Up"}}, 4},
    };
    for (const FinishingCase& c : cases) {
        MapDeviceModelMgr manager;
        manager.options = c.settings;
        EXPECT_EQ(GetPunchPositions(manager), c.expected) << ::testing::PrintToString(c.settings);
    }
}

TEST_F(QueryRoutinesTest, FoldingCodesFollowTheFoldingType)
{
    // "ZFoldHalfSheet" set to On goes before the folding type: CTriFoldSingleInside alone gives 3,
    // but 1 with the half sheet fold, and 6 is the code for that fold with mixed sizes. Set to Off
    // it leaves the decision to the type, so BiFoldMutiple gives 5 with mixed sizes as without. A
    // type that is missing or unknown gives 0.
    const FinishingCase cases[] = {
        {{}, 0},
        {{{"FoldingType", "Off"}}, 0},
        {{{"FoldingType", "BiFoldSingleOutside"}}, 4},
        {{{"FoldingType", "BiFoldMutiple"}}, 5},
        {{{"FoldingType", "BiFoldAndStapleMultiple"}}, 5},
        {{{"FoldingType", "CTriFoldSingleInside"}}, 3},
        {{{"FoldingType", "ZTriFoldSingleOutside"}}, 2},
        {{{"FoldingType", "Unknown"}}, 0},
        {{{"FoldingType", "CTriFoldSingleInside"}, {"ZFoldHalfSheet", "On"}}, 1},
        {{{"FoldingType", "Off"}, {"ZFoldHalfSheet", "On"}, {"EnableMixSizePrint", "True"}}, 6},
        {{{"FoldingType", "BiFoldMutiple"}, {"ZFoldHalfSheet", "Off"}, {"EnableMixSizePrint", "True"}}, 5},
    };
    for (const FinishingCase& c : cases) {
        MapDeviceModelMgr manager;
        manager.options = c.settings;
        EXPECT_EQ(GetFoldingOptions(manager), c.expected) << ::testing::PrintToString(c.settings);
    }
}

// --- Paper sizes and DEVMODE numbers.

class PaperMapTest : public QueryRoutinesTest {
protected:
    void SetUp() override
    {
        // The base class prepares the machine first; the lists below only fill the model.
        QueryRoutinesTest::SetUp();
        // Two ways of numbering meet here. A standard size carries its own number in "*DdmMap:",
        // while forms and custom sizes are numbered by their place in the list, from 20000 and
        // from 10000. Reordering these names would change the expected numbers.
        manager_.optionLists[{"PaperSize", kPaperListStandard}] = {"A4", "Letter", "Legal", "Odd", "Broken"};
        manager_.optionLists[{"PaperSize", kPaperListForms}] = {"FormA", "FormB"};
        manager_.optionLists[{"PaperSize", kPaperListCustom}] = {"User1", "User2", "User3"};
        manager_.optionAttributes[{"PaperSize", "A4", "*DdmMap:"}] = {"9"};
        // The number may be hexadecimal, and only the first entry of the list counts.
        manager_.optionAttributes[{"PaperSize", "Letter", "*DdmMap:"}] = {"0x1", "ignored"};
        manager_.optionAttributes[{"PaperSize", "Legal", "*DdmMap:"}] = {"5"};
        manager_.optionAttributes[{"PaperSize", "Odd", "*DdmMap:"}] = {"0x"};  // too short for hex: not a number
        // "Broken" has no "*DdmMap:".
    }
};

TEST_F(PaperMapTest, PaperSizeOptionsMapToDevmodeNumbers)
{
    struct Case {
        const char* option;
        const char* expected;
    };
    // FormB is the second form and so 20000 + 1; User3 is the third custom size and so 10000 + 2.
    // Two failures are told apart: a standard size without a number gives 0, and a name found in
    // none of the lists gives 256.
    const Case cases[] = {
        {"A4", "9"},        {"Letter", "1"},    {"Broken", "0"},  {"FormA", "20000"}, {"FormB", "20001"},
        {"User1", "10000"}, {"User3", "10002"}, {"Nowhere", "256"}, {"NotDefined", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(MapPaperSizeToDevmode(manager_, c.option), c.expected) << c.option;
}

TEST_F(PaperMapTest, DevmodeNumbersMapToPaperSizeOptions)
{
    struct Case {
        const char* number;
        const char* expected;
    };
    // The way back ends at the length of each list: 20002 is past the two forms and 10003 past the
    // three custom sizes. 0 and 256 are answers of the other direction for sizes without a number,
    // so they must not lead to an option; 0 does not find "Broken" or "Odd".
    const Case cases[] = {
        {"9", "A4"},      {"1", "Letter"},        {"5", "Legal"},         {"20001", "FormB"},
        {"10002", "User3"}, {"20002", "NotDefined"}, {"10003", "NotDefined"}, {"0", "NotDefined"},
        {"abc", "NotDefined"}, {"", "NotDefined"},   {"256", "NotDefined"},  {"-9", "NotDefined"},
    };
    for (const Case& c : cases) EXPECT_EQ(MapDevmodeToPaperSize(manager_, c.number), c.expected) << c.number;
}

TEST_F(PaperMapTest, NumbersBeyondAListFallBackToTheStandardSizes)
{
    // 10009 lies beyond the three user sizes; as a standard number it is unknown.
    manager_.optionAttributes[{"PaperSize", "Legal", "*DdmMap:"}] = {"10009"};
    // Place 9 does not exist in the custom list, and the number is then still looked up among the
    // "*DdmMap:" values, where Legal now has it.
    EXPECT_EQ(MapDevmodeToPaperSize(manager_, "10009"), "Legal");
}

TEST_F(PaperMapTest, ListsThatCannotBeReadGiveNoNumber)
{
    // Erasing the entry makes the list unreadable, which is not the same as a readable list with
    // no sizes in it.
    manager_.optionLists.erase({"PaperSize", kPaperListForms});
    EXPECT_EQ(MapPaperSizeToDevmode(manager_, "A4"), "9") << "only the lists needed are read";
    // User1 is in the custom list, which is still readable, but the forms list is needed before
    // it. The search gives up there with 0 and does not report 256, the answer for a name that was
    // looked for everywhere.
    EXPECT_EQ(MapPaperSizeToDevmode(manager_, "User1"), "0");
    EXPECT_EQ(MapDevmodeToPaperSize(manager_, "20000"), "NotDefined");
    manager_.optionLists.erase({"PaperSize", kPaperListStandard});
    EXPECT_EQ(MapPaperSizeToDevmode(manager_, "A4"), "0");
    EXPECT_EQ(MapDevmodeToPaperSize(manager_, "9"), "NotDefined");
}

// --- Boolean questions on settings.

TEST_F(QueryRoutinesTest, SettingPredicatesReadTheirFeatures)
{
    struct Case {
        const char* name;
        Settings settings;
        std::map<std::string, std::string> globals;
        bool watermark, headerFooter, centerBin, warnings;
    };
    // The values are compared exactly: "true" in lower case does not make the center bin the
    // default. One header item set to On is enough, and a watermark needs a name that is readable
    // and not empty. What cannot be read counts as no for all four questions.
    const Case cases[] = {
        {"nothing readable", {}, {}, false, false, false, false},
        {"watermark named", {{"wmName", "Draft"}}, {}, true, false, false, false},
        {"watermark empty", {{"wmName", ""}}, {}, false, false, false, false},
        {"one header item on", {{"HFTimeToPrint", "On"}, {"HFDateToPrint", "Off"}}, {}, false, true, false, false},
        {"header items off", {{"HFUserNameToPrint", "Off"}}, {}, false, false, false, false},
        {"center bin", {}, {{"*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "True"}}, false, false, true, false},
        {"center bin lower case", {}, {{"*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "true"}}, false, false, false,
         false},
        {"warnings shown", {{"WarningDisplaying", "Show"}}, {}, false, false, false, true},
        {"warnings not shown", {{"WarningDisplaying", "NotShow"}}, {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        manager.options = c.settings;
        manager.globalAttributes = c.globals;
        EXPECT_EQ(IsWatermarkSelected(manager), c.watermark) << c.name;
        EXPECT_EQ(IsHeaderFooterPrinted(manager), c.headerFooter) << c.name;
        EXPECT_EQ(IsCenterOutputBinDefault(manager), c.centerBin) << c.name;
        EXPECT_EQ(IsWarningDisplayEnabled(manager), c.warnings) << c.name;
    }
}

TEST_F(QueryRoutinesTest, CurrentOptionNeedsAReadableEqualValue)
{
    manager_.options["Duplex"] = "On";
    // A feature that is readable with an empty value, to set against "Missing", which has no value
    // at all; both are asked for the empty option below.
    manager_.options["Empty"] = "";
    EXPECT_TRUE(IsCurrentOption(data_, "Duplex", "On"));
    EXPECT_FALSE(IsCurrentOption(data_, "Duplex", "Off"));
    EXPECT_TRUE(IsCurrentOption(data_, "Empty", ""));
    EXPECT_FALSE(IsCurrentOption(data_, "Missing", "")) << "an unreadable value is not current";
}

TEST_F(QueryRoutinesTest, BidiFeatureNameDependsOnTheFeatureSet)
{
    struct Case {
        const char* featureSet;  // null: cannot be read
        HRESULT result;
        const char* name;
    };
    // Two feature sets share one name and MQ has another. The comparison minds the case, so "kv"
    // fails just as an unreadable feature set does.
    const Case cases[] = {
        {"KV", S_OK, "GetTrayInfomation"},
        {"ZEL", S_OK, "GetTrayInfomation"},
        {"MQ", S_OK, "BiDirectionalCommunication"},
        {"kv", E_FAIL, "unchanged"},
        {nullptr, E_FAIL, "unchanged"},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        MapDataMgr data(&manager);
        if (c.featureSet) manager.options["pfsst_FeatureSet"] = c.featureSet;
        // Shows that a failed call leaves the caller's text alone.
        std::string name = "unchanged";
        EXPECT_EQ(GetBidiFeatureName(data, name), c.result);
        EXPECT_EQ(name, c.name);
    }
}

// --- Customized builds.

TEST_F(QueryRoutinesTest, CustomizedBuildIsReadFromTheDescriptionMarks)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> globals;
        bool customized;
        std::int32_t kind;
    };
    // The id is looked at before the flag: with X7 present the build counts as customized by id
    // even though the flag says "False". An empty id is no id, and the flag has to be exactly
    // "True".
    const Case cases[] = {
        {"none", {}, false, kNotCustomized},
        {"id wins over flag", {{"*PDCTID:", "X7"}, {"*CustomizedDriver:", "False"}}, true, kCustomizedById},
        {"empty id", {{"*PDCTID:", ""}}, false, kNotCustomized},
        {"flag", {{"*CustomizedDriver:", "True"}}, true, kCustomizedByFlag},
        {"flag in other case", {{"*CustomizedDriver:", "true"}}, false, kNotCustomized},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        manager.globalAttributes = c.globals;
        // No printer handle is given, so the description's marks are the one source of the answer.
        CDriverCustomizeInfo info(&manager, nullptr);
        bool detected = false;
        EXPECT_EQ(info.IsCustomizedDriver(&detected), c.customized) << c.name;
        EXPECT_TRUE(detected) << c.name;
        EXPECT_EQ(info.GetKind(), c.kind) << c.name;
        // With the marks gone, a second look at the model would find nothing, so the same answer
        // has to come from the instance itself.
        manager.globalAttributes.clear();
        EXPECT_EQ(info.IsCustomizedDriver(), c.customized) << c.name << ": the answer is kept";
    }
}

TEST_F(QueryRoutinesTest, CustomizedBuildWithoutManagerIsReadFromPrinterData)
{
    win::ScopedPrinter printer =
        testsupport::AddPrinter(u"Custom Printer", testsupport::InstallSampleDriver());
    {
        CDriverCustomizeInfo info(nullptr, printer.get());
        // Starts as true so that the call has to write false to pass. Not customized and not known
        // both return false, and this flag is what tells them apart.
        bool detected = true;
        EXPECT_FALSE(info.IsCustomizedDriver(&detected));
        EXPECT_FALSE(detected) << "a printer without the value is not known either way";
    }
    ASSERT_TRUE(SetPrinterDataDword(printer.get(), u"", kCustomizedDriverValue, kCustomizedByFlag));
    // A new instance reads the value just stored; the earlier one ended with its block, so nothing
    // it remembered can play a part.
    CDriverCustomizeInfo info(nullptr, printer.get());
    bool detected = false;
    EXPECT_TRUE(info.IsCustomizedDriver(&detected));
    EXPECT_TRUE(detected);
    EXPECT_EQ(info.GetKind(), kCustomizedByFlag);
}

TEST_F(QueryRoutinesTest, CustomizeFlagsLockFeaturesAtTheirDefault)
{
    struct Case {
        const char* name;
        std::vector<std::string> flag;  // empty with hasFlag: an empty list
        bool hasFlag;
        std::vector<std::string> defaultOption;
        bool locked;
        bool fixedToA;
    };
    // Being fixed to an option takes two things: the lock and a default equal to that option. A
    // locked feature with no default, or with the default B, is therefore locked but not fixed to
    // A, and the default A without the lock does not fix it either. Of several flag texts the
    // first decides.
    const Case cases[] = {
        {"locked", {"NotChange"}, true, {"A"}, true, true},
        {"locked, first text counts", {"NotChange", "None"}, true, {"A"}, true, true},
        {"default only", {"DefaultOption"}, true, {"A"}, false, false},
        {"none", {"None"}, true, {"A"}, false, false},
        {"no flag", {}, false, {"A"}, false, false},
        {"empty flag list", {}, true, {"A"}, false, false},
        {"locked without default", {"NotChange"}, true, {}, true, false},
        {"locked at another option", {"NotChange"}, true, {"B"}, true, false},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        if (c.hasFlag) manager.featureAttributes[{"F", "*CustomizeFlag:"}] = c.flag;
        if (!c.defaultOption.empty()) manager.featureAttributes[{"F", "DefaultOption"}] = c.defaultOption;
        EXPECT_EQ(IsNotChangeable(manager, "F"), c.locked) << c.name;
        EXPECT_EQ(IsFixedToOption(manager, "F", "A"), c.fixedToA) << c.name;
    }
    // Starts from the locked word, as a parser that merely added bits would leave the lock in
    // place.
    std::uint16_t flags = kCustomizeLocked;
    ParseCustomizeFlag("None", flags);
    EXPECT_EQ(flags, kCustomizeNone) << "\"None\" replaces the flag word";
}

class OptionChangeTest : public QueryRoutinesTest {
protected:
    void SetUp() override
    {
        QueryRoutinesTest::SetUp();
        // The id marks the build as customized. The locks below take effect for such a build
        // alone, so without this line the refusals in the tests would not happen.
        manager_.globalAttributes["*PDCTID:"] = "C1";
        manager_.options = {{"Duplex", "On"}, {"Staple", "Off"}, {"Color", "Auto"}};
        // Duplex is locked at "On"; Staple's default is only customized.
        manager_.featureAttributes[{"Duplex", "*CustomizeFlag:"}] = {"NotChange"};
        manager_.featureAttributes[{"Duplex", "DefaultOption"}] = {"On"};
        manager_.featureAttributes[{"Staple", "*CustomizeFlag:"}] = {"DefaultOption"};
        manager_.featureAttributes[{"Staple", "DefaultOption"}] = {"Off"};
        manager_.featureAttributes[{"Color", "*CustomizeFlag:"}] = {"None"};
    }
    // Prepares the answer the data manager gives when the option is checked against the
    // constraints: the action and the settings that cause it. A later call for the same feature
    // and option replaces the earlier answer.
    void Flag(const char* feature, const char* option, std::int32_t action, CstEntryList causes)
    {
        CWhyCstInfo why;
        why.SetAction(action);
        for (const CstEntry& cause : causes) why.AddCause(cause.feature, cause.option, cause.code);
        data_.flaggedChecks[{feature, option}] = why;
    }
    // Prepares the changes to other settings that choosing the option would bring with it. Only
    // the feature and the option of an entry are used; its code is dropped.
    void Resolve(const char* feature, const char* option, CstEntryList items)
    {
        CFinalSolutionsInfo solutions;
        for (const CstEntry& item : items) solutions.AddSolution(item.feature, item.option);
        data_.resolutions[{feature, option}] = solutions;
    }
};

TEST_F(OptionChangeTest, LockedFeaturesRefuseOtherOptions)
{
    // Duplex is at On and locked there, so Off is refused, while asking for the option it already
    // has is allowed.
    EXPECT_FALSE(CheckOptionChangeAllowed(data_, "Duplex", "Off"));
    EXPECT_TRUE(CheckOptionChangeAllowed(data_, "Duplex", "On")) << "the current option";
    EXPECT_TRUE(CheckOptionChangeAllowed(data_, "Staple", "On")) << "a customized default does not lock";
    EXPECT_TRUE(CheckOptionChangeAllowed(data_, "Color", "Mono"));

    // The edits reach data_ at once, since it works on manager_, so the steps build on each other.
    // The current option is now Off, and what allows On is the default and no longer the current
    // value.
    manager_.options["Duplex"] = "Off";  // somehow away from its fixed option
    EXPECT_TRUE(CheckOptionChangeAllowed(data_, "Duplex", "On")) << "back to the fixed option";

    manager_.globalAttributes.clear();
    EXPECT_TRUE(CheckOptionChangeAllowed(data_, "Duplex", "Long")) << "not a customized build: nothing is locked";
}

TEST_F(OptionChangeTest, ConstraintsTiedToAFixedOptionRefuseTheChange)
{
    struct Case {
        const char* name;
        std::int32_t action;
        CstEntryList causes;
        CstEntryList solutions;
        bool allowed;
    };
    // A cause refuses the change when the action is one of the three blocking ones and the cause
    // names the locked feature at its fixed option, {"Duplex", "On"}. One such cause among several
    // is enough. Solutions are judged the other way round: one that would move Duplex to Off
    // refuses the change, and one that leaves it at On does not.
    const Case cases[] = {
        {"not allowed with the locked feature", kCstActionNotAllowed, {{"Duplex", "On", 5}}, {}, false},
        {"dimmed with the locked feature", kCstActionDimOut, {{"Staple", "Off", 8}, {"Duplex", "On", 8}}, {}, false},
        {"hidden with the locked feature", kCstActionHide, {{"Duplex", "On", 9}}, {}, false},
        {"other action", 3, {{"Duplex", "On", 3}}, {}, true},
        {"cause not locked", kCstActionNotAllowed, {{"Staple", "Off", 5}}, {}, true},
        {"cause at another option", kCstActionNotAllowed, {{"Duplex", "Off", 5}}, {}, true},
        {"solution moves the locked feature off its fixed option", 0, {}, {{"Duplex", "Off", 0}}, false},
        {"solution keeps the locked feature at its fixed option", 0, {}, {{"Duplex", "On", 0}}, true},
        {"solution on an unlocked feature", 0, {}, {{"Staple", "On", 0}}, true},
        {"no constraint", 0, {}, {}, true},
    };
    for (const Case& c : cases) {
        data_.flaggedChecks.clear();
        data_.resolutions.clear();
        // Color itself is not locked, so a refusal here can come only from the prepared causes or
        // solutions.
        Flag("Color", "Mono", c.action, c.causes);
        Resolve("Color", "Mono", c.solutions);
        EXPECT_EQ(CheckOptionChangeAllowed(data_, "Color", "Mono"), c.allowed) << c.name;
    }
}

// --- The description's model id and data types.

TEST_F(QueryRoutinesTest, ModelIdDropsTheLowFourBits)
{
    struct Case {
        const char* text;
        WORD expected;
    };
    // Clearing the low four bits turns 0x1234 into 0x1230, and 2002, which is 0x7D2, into 0x7D0 or
    // 2000. The result is a WORD: of 0x12345 the low 16 bits 0x2345 remain, and then 0x2340. A
    // description without the line gives 0, as does an id below 16.
    const Case cases[] = {
        {"*ModelID: 0x1234\n", 0x1230},
        {"*ModelID: 2002\n", 2000},
        {"*ModelID: 0x7\n", 0},
        {"*ModelID: 0x12345\n", 0x2340},
        {"*Other: 1\n", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number gives each description a path of its own.
        auto description =
            testsupport::CompileDescription(u"C:\\drv\\model" + machine::FromUtf8(std::to_string(n++)) + u".dxd",
                                                c.text);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(GetDxdModelId(description.get()), c.expected) << c.text;
    }
    EXPECT_EQ(GetDxdModelId(nullptr), 0);
}

TEST_F(QueryRoutinesTest, DataTypeSizeIsElementSizeTimesCount)
{
    struct Case {
        const char* type;
        DWORD expected;
    };
    // The count lies behind 5 characters of type and bracket and 60 zeros. Read in full it would
    // be 7 and so 7 bytes, but the expected size is 0: a count that far back is not taken.
    const std::string longType = "BYTE(" + std::string(60, '0') + "7)";  // the count lies past 63 characters
    // A type without brackets counts as one element. STR has two bytes per character, so 32 of
    // them make 64. Names are matched exactly, so "INT" and "dword" are unknown and give 0, and so
    // do empty brackets.
    const Case cases[] = {
        {"DWORD(3)", 12}, {"BOOLEAN", 1},  {"STR(32)", 64}, {"INT", 0},       {"BYTE(16)", 16}, {"WORD", 2},
        {"CHAR", 1},      {"SHORT(2)", 4}, {"LONG", 4},     {"FLOAT(4)", 16}, {"DOUBLE", 8},    {"BYTE()", 0},
        {"dword", 0},     {"", 0},         {longType.c_str(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetDataTypeSize(c.type), c.expected) << c.type;
    EXPECT_EQ(GetDataTypeSize(nullptr), 0u);
}

// --- Numbers and texts.

TEST_F(QueryRoutinesTest, Crc16ShiftsInBitReversedBytes)
{
    // The same CRC computed one bit at a time.
    auto bitwise = [](const std::string& bytes) {
        std::uint32_t h = 0;
        for (unsigned char b : bytes)
            for (int bit = 0; bit < 8; ++bit) {  // bit-reversed: lowest bit first
                // The top bit has to be read before the shift pushes it out, as it decides whether
                // the polynomial is applied to the shifted value.
                std::uint32_t top = h & 0x8000;
                h = ((h << 1) | ((b >> bit) & 1)) & 0xFFFF;
                if (top) h ^= 0x1021;
            }
        return static_cast<std::uint16_t>(h);
    };
    struct Case {
        std::string bytes;
        std::uint16_t expected;
    };
    // Short inputs can be followed by hand. The byte 0x01 puts a 1 in first and seven zeros after
    // it, which leaves 0x0080. "A4" is 0x41 and 0x34, bit-reversed 0x82 and 0x2C; 16 bits just
    // fill the register, so the result is 0x822C and the polynomial has not been used yet.
    const Case cases[] = {{"", 0}, {std::string(1, '\x01'), 0x0080}, {"A4", 0x822C}, {"123456789", 0xFE0A}};
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeCrc16(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()), c.expected);
        // The bitwise version is held to the same fixed values, so it can serve as the reference
        // for the longer text below.
        EXPECT_EQ(bitwise(c.bytes), c.expected);
    }
    const std::string form = "User form with a long name 210x297";
    EXPECT_EQ(ComputeCrc16(reinterpret_cast<const BYTE*>(form.data()), form.size()), bitwise(form));
}

// A resource handler whose texts are a map.
class MapResources : public IResourceHandler {
public:
    std::map<DWORD, std::u16string> strings;
    HMODULE LoadResource(const std::u16string&, DWORD, LPCWSTR) override { return nullptr; }
    void SetResourceDirectory(const std::u16string&) override {}
    bool LookupDxdString(CDeviceDescription_PlugIn*, DWORD, std::u16string&) override { return false; }
    // The path is ignored and the id alone selects the text. When the id is missing, the caller's
    // text stays as it was.
    bool LoadString(const std::u16string&, DWORD id, std::u16string& text) override
    {
        auto found = strings.find(id);
        if (found == strings.end()) return false;
        text = found->second;
        return true;
    }
};

TEST_F(QueryRoutinesTest, TenthsTextUsesTheSeparatorOnlyForFractions)
{
    MapResources resources;
    // The first insert takes the whole part and the second the tenth.
    resources.strings[kIdsTenthsNumber] = u"%1.%2";
    struct Case {
        std::int32_t tenths;
        WCHAR separator;
        const char16_t* expected;
    };
    // Tenths that divide evenly show no separator: 120 is "12" and -20 is "-2". For -5 the whole
    // part is 0 and cannot carry the sign, so the minus has to be kept separately to give "-0,5".
    const Case cases[] = {
        {120, u'.', u"12"}, {15, u',', u"1,5"}, {0, u'.', u"0"},     {-20, u'.', u"-2"},
        {-15, u'.', u"-1.5"}, {-5, u',', u"-0,5"}, {2970, u'.', u"297"}, {1, u'.', u"0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTenthsText(resources, u"res.dll", c.separator, c.tenths), c.expected) << c.tenths;

    resources.strings[kIdsTenthsNumber] = u"%2 tenths past %1.";  // only the first '.' takes the separator
    EXPECT_EQ(FormatTenthsText(resources, u"res.dll", u',', 15), u"5 tenths past 1,");
    resources.strings[kIdsTenthsNumber] = u"%1.%2%3%99";  // inserts the code does not give read as empty
    EXPECT_EQ(FormatTenthsText(resources, u"res.dll", u'.', 15), u"1.5");
    resources.strings.clear();
    EXPECT_EQ(FormatTenthsText(resources, u"res.dll", u'.', 15), u"") << "no format text";
    EXPECT_EQ(FormatTenthsText(resources, u"res.dll", u'.', 150), u"15") << "whole numbers need no text";
}

TEST_F(QueryRoutinesTest, FormSizeTextFollowsTheUsersMeasurementSystem)
{
    win::ScopedPrinter printer =
        testsupport::AddPrinter(u"Form Printer", testsupport::InstallSampleDriver());
    struct Case {
        const char* measure;
        const char16_t* name;
        WCHAR separator;
        std::int32_t width, height;
        const char16_t* expected;
    };
    // Sizes are in thousandths of a millimetre and are cut, not rounded: 99999 is shown as 99 mm.
    // In inches, 210000 / 25400 is about 8.27 and becomes 8.2, and 297000 / 25400 is about 11.69
    // and becomes 11.6. 279400 is exactly 11 inches, so it is written without a fraction.
    const Case cases[] = {
        {"0", u"A4", u'.', 210000, 297000, u"A4 (210 x 297 mm)"},
        {"0", u"Odd", u',', 210900, 99999, u"Odd (210 x 99 mm)"},  // whole millimetres
        {"1", u"A4", u'.', 210000, 297000, u"A4 (8.2 x 11.6 in)"},
        {"1", u"Letter", u',', 215900, 279400, u"Letter (8,5 x 11 in)"},
    };
    for (const Case& c : cases) {
        machine::SetSetting("measure", c.measure);
        EXPECT_EQ(FormatFormSizeText(printer.get(), c.name, c.separator, c.width, c.height), c.expected)
            << machine::ToUtf8(c.expected);
    }
}

// --- System and locale.

TEST_F(QueryRoutinesTest, LetterRegionsAreTheAmericas)
{
    struct Case {
        const char* country;
        bool letter;
    };
    // The codes sit on both sides of the limits. 50 and 54 count, 55 does not and 56 does again;
    // 500 and 592 count, 593 does not and 594 does again; 3, 60, 499 and 600 lie just outside.
    const Case cases[] = {{"1", true},    {"2", true},    {"3", false},   {"49", false}, {"50", true},
                          {"54", true},   {"55", false},  {"56", true},   {"59", true},  {"60", false},
                          {"499", false}, {"500", true},  {"592", true},  {"593", false}, {"594", true},
                          {"599", true},  {"600", false}, {"81", false}};
    for (const Case& c : cases) {
        machine::SetSetting("country", c.country);
        EXPECT_EQ(IsLetterPaperRegion(), c.letter) << c.country;
    }
}

TEST_F(QueryRoutinesTest, TempFolderIsTheFirstVariableThatExpands)
{
    std::u16string folder;
    // The variables are still as the fixture set them. The following steps take them away one
    // after another, so their order matters. The folder comes back with a backslash at its end,
    // also where the variable has none.
    ASSERT_TRUE(GetSystemTempFolder(folder));
    EXPECT_EQ(folder, u"C:\\Users\\User\\AppData\\Local\\Temp\\");

    ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", nullptr));
    ASSERT_TRUE(SetEnvironmentVariableW(u"TEMP", u"D:\\scratch"));
    ASSERT_TRUE(GetSystemTempFolder(folder));
    EXPECT_EQ(folder, u"D:\\scratch\\");

    ASSERT_TRUE(SetEnvironmentVariableW(u"TEMP", nullptr));
    ASSERT_TRUE(GetSystemTempFolder(folder));
    EXPECT_EQ(folder, u"C:\\Windows\\");

    // With no variable left, the last name stays unexpanded. That counts as failure, but the text
    // has been written to the caller's string by then.
    ASSERT_TRUE(SetEnvironmentVariableW(u"windir", nullptr));
    EXPECT_FALSE(GetSystemTempFolder(folder));
    EXPECT_EQ(folder, u"%windir%\\") << "the last expansion";

    // Here the expansion itself fails, so there is no text to hand over and the caller's string is
    // kept, unlike in the step before.
    machine::SetFault("ExpandEnvironmentStringsForUserW", ERROR_NOT_ENOUGH_MEMORY);
    folder = u"kept";
    EXPECT_FALSE(GetSystemTempFolder(folder));
    EXPECT_EQ(folder, u"kept");
}

TEST_F(QueryRoutinesTest, PrintHostIsRecognisedByItsImageName)
{
    std::u16string image;
    ASSERT_TRUE(GetProcessImageName(image));
    // The image name comes without its folder and extension. It is the name of this test program,
    // so renaming the program means changing it here and in the rows below.
    EXPECT_EQ(image, u"description_tests");

    struct Case {
        const char* hostImage;
        bool inHost;
    };
    // The whole name is compared without regard to case: "description" begins like the program's
    // name but is not a match.
    const Case cases[] = {
        {"splwow64", false},
        {"description_tests", true},
        {"DESCRIPTION_TESTS", true},
        {"description", false},
    };
    for (const Case& c : cases) {
        machine::SetSetting("print_host_image", c.hostImage);
        EXPECT_EQ(IsRunningInPrintHost(), c.inHost) << c.hostImage;
    }
    machine::SetFault("CommandLineToArgvW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(IsRunningInPrintHost());
}

TEST_F(QueryRoutinesTest, DefaultLogonUserIsReadWhenItIsAShortText)
{
    // Creates the key, or opens it when an earlier call made it, and replaces the value. The
    // assertions leave just this lambda when they fail, so the test itself goes on.
    auto write = [](DWORD type, const void* data, DWORD size) {
        win::ScopedKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDefaultLogonKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.out(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.get(), kDefaultLogonUserValue, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    };
    std::u16string name = u"unchanged";
    EXPECT_FALSE(GetDefaultLogonUserName(name)) << "no key";
    EXPECT_EQ(name, u"unchanged");

    // 12 bytes are five letters and the terminator at two bytes each.
    write(REG_SZ, u"Alice", 12);
    EXPECT_TRUE(GetDefaultLogonUserName(name));
    EXPECT_EQ(name, u"Alice");

    const std::u16string longest(127, u'x');  // 256 bytes with the terminator
    write(REG_SZ, longest.c_str(), 256);
    EXPECT_TRUE(GetDefaultLogonUserName(name));
    EXPECT_EQ(name, longest);

    // One character more than the longest name: 129 characters with the terminator are 258 bytes,
    // which is over the 256 that still fit.
    const std::u16string tooLong(128, u'x');
    name = u"unchanged";
    write(REG_SZ, tooLong.c_str(), 258);
    EXPECT_FALSE(GetDefaultLogonUserName(name));
    // A text value with no data at all, not even a terminator, is refused, and so is a number in
    // the step after it. The name is compared once at the end, which covers the three refusals
    // together.
    write(REG_SZ, u"", 0);
    EXPECT_FALSE(GetDefaultLogonUserName(name));
    const DWORD number = 7;
    write(REG_DWORD, &number, 4);
    EXPECT_FALSE(GetDefaultLogonUserName(name));
    EXPECT_EQ(name, u"unchanged");
}

TEST_F(QueryRoutinesTest, TruncationRemovesCharactersUntilTheBytesFit)
{
    struct Case {
        const char16_t* text;
        UINT codePage;
        DWORD maxBytes;
        const char16_t* expected;
        bool removed;
    };
    // The limit is in bytes of the code page, while whole characters are removed. In 932 the three
    // characters take 6 bytes, so a limit of 5 leaves two of them, 4 bytes. In UTF-8 "a" and the
    // pair take 1 + 4 bytes, so with a limit of 4 the pair goes as a whole. The result tells
    // whether anything was removed, hence false for a text that was empty from the start.
    const Case cases[] = {
        {u"\u65E5\u672C\u8A9E", 932, 5, u"\u65E5\u672C", true},
        {u"\u65E5\u672C\u8A9E", 932, 6, u"\u65E5\u672C\u8A9E", false},
        {u"a\u65E5", 932, 2, u"a", true},
        {u"abc", 1252, 2, u"ab", true},
        {u"abc", 1252, 0, u"", true},
        {u"", 1252, 0, u"", false},
        {u"a\U0001F600", CP_UTF8, 4, u"a", true},  // never half a surrogate pair
        {u"a\U0001F600", CP_UTF8, 5, u"a\U0001F600", false},
        {u"abc", 12345, 10, u"", true},  // a code page that converts nothing
    };
    for (const Case& c : cases) {
        // The text is shortened in place, so each row works on a copy.
        std::u16string text = c.text;
        EXPECT_EQ(TruncateToByteLength(text, c.codePage, c.maxBytes), c.removed) << machine::ToUtf8(c.text);
        EXPECT_EQ(text, c.expected) << machine::ToUtf8(c.text);
    }
}

}  // namespace
