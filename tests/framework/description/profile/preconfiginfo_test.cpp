/*
 * Drives CPreConfigInfo from configuration lines to three maps, for display, default and enforced
 * settings, and on to the description text and temporary file made from them. PreConfigTest writes
 * the lines to a file and loads it by path without a printer; PreConfigPrinterTest installs a
 * driver and passes a printer handle, so the object finds the file and section itself. A line is
 * translated twice, from word to code and from code to option, and the maps hold only the final
 * feature and option names. Group lines are expanded before that, so they end up in the same maps
 * as ordinary lines.
 */
#include "profile/preconfiginfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/files.h"

namespace {

using namespace Kvpf;
using Map = std::map<std::string, std::string>;

// Each Load replaces the file at kPath and builds a new object from it, so the cases of a loop
// share no maps.
class PreConfigTest : public testsupport::MachineTest {
protected:
    // With a null handle there is no driver name to choose a section by, and [DEFAULT] is the one
    // read. The object gets a pointer to kPath, a fixture member that outlives whatever a test
    // keeps from this call.
    std::unique_ptr<CPreConfigInfo> Load(const std::string& text)
    {
        // The file has to be there before the constructor runs: the tests read the maps straight
        // after it, with no separate load step.
        WriteHostFile(Host(kPath), text);
        return std::make_unique<CPreConfigInfo>(nullptr, &kPath);
    }
    // Host path of the folder in which MakeTempDxd puts its files.
    std::string TempFolderHost() { return Host(testsupport::TempFolder()); }
    const std::u16string kPath = u"C:\\drv\\model.cfg";
};

// A line splits into name, mode and value. "ColorMode.enforced=GRAY" leads to the feature
// OutputColor, the mode picks the enforced map, and gray is code 1, which is the option Gray. Case
// is ignored in all three parts, as the ColorMode rows show.
TEST_F(PreConfigTest, LinesFillTheMapOfTheirMode)
{
    // All three maps are compared for each row, so a line that landed in the wrong map fails just
    // like one that got lost.
    struct Case {
        const char* lines;
        Map display, defaults, enforced;
    } cases[] = {
        {"Duplex.default=duplex_long", {}, {{"Duplex", "DuplexLongEdge"}}, {}},
        {"ColorMode.enforced=GRAY", {}, {}, {{"OutputColor", "Gray"}}},
        {"colormode.DISPLAY=hide", {{"OutputColor", "HIDE"}}, {}, {}},
        {"Option_MemorySelect.default=512", {}, {{"InstalledMemory", "512MB"}}, {}},
        {"Option_Finisher.default=FinisherA", {}, {{"Finisher", "AFinisher"}}, {}},
        {"Option_HardDisk.enforced=true", {}, {}, {{"HardDisk", "True"}}},
        // No such code, no such mode, no such name, no dot, '=' before '.'.
        {"Duplex.enforced=3", {}, {}, {}},
        {"Duplex.locked=1", {}, {}, {}},
        {"Unknown.default=1", {}, {}, {}},
        {"Duplex=1", {}, {}, {}},
        {"Duplex=x.y", {}, {}, {}},
        // The first line for a feature and mode wins.
        {"Duplex.default=1\nDuplex.default=2", {}, {{"Duplex", "DuplexLongEdge"}}, {}},
    };
    for (const Case& c : cases) {
        auto info = Load(std::string("[DEFAULT]\n") + c.lines + "\n");
        EXPECT_EQ(info->DisplayMap(), c.display) << c.lines;
        EXPECT_EQ(info->DefaultMap(), c.defaults) << c.lines;
        EXPECT_EQ(info->EnforcedMap(), c.enforced) << c.lines;
    }
}

// SECURE_PRINT=1 stands for enforced and dimmed JobType and HardDisk settings. Its lines are put
// ahead of the explicit ones, and the first line for a feature and mode wins, so the JobType line
// loses although it is written earlier. The group that is off adds nothing, hence no OutputColor
// entry.
TEST_F(PreConfigTest, GroupLinesTakePrecedenceOverExplicitLines)
{
    auto info = Load("[DEFAULT]\nJobType.enforced=normal_print\nSECURE_PRINT=1\nMONOCOLOR_PRINT=off\n");
    EXPECT_EQ(info->EnforcedMap(), (Map{{"JobType", "SecurePrint"}, {"HardDisk", "True"}}));
    EXPECT_EQ(info->DisplayMap(), (Map{{"JobType", "DIMOUT"}, {"HardDisk", "DIMOUT"}}));
    std::string option;
    EXPECT_TRUE(info->GetEnforcedOption("JobType", option));
    EXPECT_EQ(option, "SecurePrint");
    // Each getter looks in the map of its own mode; an enforced option is not offered as a
    // default.
    EXPECT_FALSE(info->GetDefaultOption("JobType", option));
}

// ExpandGroups rewrites lines only and translates nothing, so its result still holds words such as
// dimout and gray. "on" in either case enables a group; "0" and "off" drop its line.
TEST_F(PreConfigTest, EnabledGroupLinesComeFirstAndDisabledGroupsVanish)
{
    auto expanded = CPreConfigInfo::ExpandGroups(
        {"Duplex.default=1", "DUPLEX_PRINT_SHORT=on", "BANNER_PRINT=0", "monocolor_print=ON", "SECURE_PRINT=off"});
    // Groups keep their order among themselves, each giving a display line before the enforced one
    // for every setting. The explicit Duplex.default=1 stood first and is now last, but it still
    // takes effect on loading because no group line sets the default mode.
    EXPECT_EQ(expanded, (std::vector<std::string>{"Duplex.display=dimout", "Duplex.enforced=2",
                                                  "Option_Duplex.display=dimout", "Option_Duplex.enforced=on",
                                                  "ColorMode.display=dimout", "ColorMode.enforced=gray",
                                                  "Duplex.default=1"}));

    // A disabled group writes no entry at all, not even one that turns the feature off.
    auto off = Load("[DEFAULT]\nSECURE_PRINT=off\n");
    EXPECT_TRUE(off->DisplayMap().empty());
    EXPECT_TRUE(off->EnforcedMap().empty());
    // The group covers two names that lead to different features: Duplex becomes Duplex, and
    // Option_Duplex becomes DuplexOption. The long edge is code 1, where the short edge group
    // above enforces 2.
    auto on = Load("[DEFAULT]\nDUPLEX_PRINT_LONG=on\n");
    EXPECT_EQ(on->EnforcedMap(), (Map{{"Duplex", "DuplexLongEdge"}, {"DuplexOption", "True"}}));
    EXPECT_EQ(on->DisplayMap(), (Map{{"Duplex", "DIMOUT"}, {"DuplexOption", "DIMOUT"}}));
}

// Every word of the value table, seen through the one row that takes any
// value: its code followed by "MB".
TEST_F(PreConfigTest, ValueWordsBecomeTheirCodes)
{
    // One table serves all settings, so unrelated words share a code: "on", "gray" and
    // "duplex_long" are all 1. The word says nothing about its setting; only the table of the name
    // on the line gives the code its meaning.
    const std::pair<const char*, const char*> words[] = {
        {"on", "1"}, {"off", "0"}, {"true", "1"}, {"false", "0"}, {"auto_color", "0"}, {"gray", "1"},
        {"color", "2"}, {"hide", "0"}, {"dimout", "1"}, {"show", "2"}, {"normal_print", "0"},
        {"secure_print", "1"}, {"sample_print", "2"}, {"box_print", "3"}, {"delay_print", "4"},
        {"dfax_print", "5"}, {"use_setting", "0"}, {"start_page", "1"}, {"none", "2"}, {"none_duplex", "0"},
        {"duplex_long", "1"}, {"duplex_short", "2"}, {"ab13in_series", "0"}, {"ab_series", "1"},
        {"ab8k16k_series", "2"}, {"ab13in14in_series", "3"}, {"inch_series", "4"}, {"trad", "0"},
        {"simp", "1"}, {"LightFinisher", "1"}, {"FinisherA", "10"}, {"FinisherB", "2"}, {"FinisherC", "3"},
        {"FinisherD", "4"}, {"FinisherC_Booklet", "5"}, {"FinisherD_CZFold", "6"}, {"FinisherSB", "7"},
        {"option0", "0"}, {"option1", "1"}, {"option2", "2"}, {"option3", "3"}, {"option4", "4"},
        {"option5", "5"}, {"option6", "6"}, {"option7", "7"}, {"option8", "8"}, {"option9", "9"},
        {"hole_none", "0"}, {"hole2", "1"}, {"hole2or4", "2"}, {"hole3", "3"}, {"hole2or3", "4"},
        {"tray1", "0"}, {"tray2", "1"}, {"tray3", "2"}, {"tray4", "3"}, {"tray4hc", "4"}, {"hcf_none", "0"},
        {"hcf1", "1"}, {"hcf2", "2"}, {"hcf1a3", "3"}, {"hcf2a3", "4"},
        // Compared without regard to case; anything else stays as written.
        {"FINISHERD_CZFOLD", "6"}, {"Hcf1A3", "3"}, {"512", "512"}, {"on_x", "on_x"},
    };
    // "gray" gives 1MB and "512" gives 512MB. "on_x" staying as it is shows that a whole word has
    // to match, not just its beginning.
    for (const auto& [word, code] : words) {
        auto info = Load(std::string("[DEFAULT]\nOption_MemorySelect.default=") + word + "\n");
        EXPECT_EQ(info->DefaultMap(), (Map{{"InstalledMemory", std::string(code) + "MB"}})) << word;
    }
}

// Every configuration name with its feature and its code table, for the
// modes "default" and "enforced"; a code one past the table is refused.
TEST_F(PreConfigTest, ConfigurationNamesSetTheirFeatureThroughTheirTable)
{
    const std::vector<const char*> boolean = {"False", "True"}, onOff = {"Off", "On"};
    // The position of an option is its code, so the order of the lists matters, and the length of
    // a list is the first code that has to be refused.
    struct Row {
        const char* name;
        const char* feature;
        std::vector<const char*> options;  // for the codes 0, 1, ...
    } rows[] = {
        {"JobType", "JobType", {"NormalPrint", "SecurePrint", "SamplePrint", "SaveToMailBox", "DelayedPrint", "Fax"}},
        {"Option_HardDisk", "HardDisk", boolean},
        {"BannerSheet", "BannerSheet", {"Printer", "StartPage", "None"}},
        {"ColorMode", "OutputColor", {"Auto", "Gray", "Color"}},
        {"Option_Duplex", "DuplexOption", boolean},
        {"Duplex", "Duplex", {"None", "DuplexLongEdge", "DuplexShortEdge"}},
        {"Banner", "CoverType", {"Off", "PrintedCovers", "BlankCovers"}},
        {"Fonttype", "UseTrueTypeFontReplaceBitmapFont", onOff},
        {"Font_subst", "TrueTypeFont", {"UseTrueTypeFontReplacePrinterFont", "UseTrueTypeFont", "UsePrinterFont"}},
        {"AccountMode", "AccountMode", {"Administrator", "User"}},
        {"Popup_admin", "AccountPopup_Admin", onOff},
        {"Popup_user", "AccountPopup_User", onOff},
        {"Option_HiCapacityTray", "HCFTray", {"None", "HCF1", "HCF2", "HCF1A3", "HCF2A3"}},
        {"Option_SideTray", "SideOutputTray", boolean},
        {"Option_FoldedPaperTray", "TriFoldOutputTray", boolean},
        {"Option_BookletTray", "BookletTray", boolean},
        {"Option_Interposer", "SeparatorsCoversTray", boolean},
        {"Punch_Hole", "HolePunchingSettings", {"None", "2_Holes", "2_4_Holes", "3_Holes", "2_3_Holes"}},
        {"Option_OCT", "OffsetCatchTray", boolean},
        {"Option_MailBox", "MailboxTray", boolean},
        {"Option_FaxKit", "FaxKit2", boolean},
        {"Paper_Setting", "RegionalPaperSetting", {"Legal13", "Mm", "Kai", "Legal", "Inch"}},
        {"Paper_Switch_8K16K", "SwitchPaperSize", {"Taiwan", "GCO"}},
        {"Option_Glossy", "SpeedModeSetting", boolean},
        {"Option_Exit2", "InnerOutputTray", boolean},
        {"Option_PBExp", "PhonebookExpansion", boolean},
        {"Option_Intray", "TrayComposition", {"1Tray", "2Tray", "3Tray", "4Tray", "4TrayHC"}},
        {"Option_HCS", "Stacker", boolean},
        {"Option_GBCPuncher", "CoilPunch", boolean},
        {"Option_TrimmerSquareFold", "TrimmerSquareFold", boolean},
        {"Option_EnvelopeTray", "EnvelopeTraySetting", boolean},
    };
    for (const Row& row : rows) {
        // The bound includes the size on purpose. Duplex has three options, so codes 0 to 2 must
        // be accepted and 3 must leave the default and enforced maps empty.
        for (std::size_t code = 0; code <= row.options.size(); ++code) {
            const std::string n = std::to_string(code);
            // The same number is written in all three modes, because the display mode reads it
            // through a different table than the other two.
            auto info = Load(std::string("[DEFAULT]\n") + row.name + ".default=" + n + "\n" + row.name +
                             ".enforced=" + n + "\n" + row.name + ".display=" + n + "\n");
            const Map expected = code < row.options.size() ? Map{{row.feature, row.options[code]}} : Map{};
            EXPECT_EQ(info->DefaultMap(), expected) << row.name << " " << code;
            EXPECT_EQ(info->EnforcedMap(), expected) << row.name << " " << code;
            const char* const display[] = {"HIDE", "DIMOUT", "SHOW"};
            // The display table is the same for every name and has three codes, whatever the
            // length of the row's own list. For a boolean row, code 2 is refused as a default and
            // as an enforced value, yet gives SHOW here.
            const Map expectedDisplay = code < 3 ? Map{{row.feature, display[code]}} : Map{};
            EXPECT_EQ(info->DisplayMap(), expectedDisplay)
                << row.name << " " << code;
        }
    }
    // The finisher's codes are not consecutive: 10 is the A finisher, 8 and 9 are not codes.
    const std::pair<const char*, const char*> finisher[] = {
        {"0", "None"},      {"1", "Light"},     {"10", "AFinisher"},        {"2", "BFinisher"},
        {"3", "CFinisher"}, {"4", "DFinisher"}, {"5", "CFinisherBooklet"}, {"6", "DFinisherFold"},
        {"7", "SBFinisher"}, {"8", nullptr},    {"9", nullptr},
    };
    // A null option marks a code that must leave the map empty.
    for (const auto& [code, option] : finisher) {
        auto info = Load(std::string("[DEFAULT]\nOption_Finisher.enforced=") + code + "\n");
        const Map expected = option ? Map{{"Finisher", option}} : Map{};
        EXPECT_EQ(info->EnforcedMap(), expected) << code;
    }
}

// No path is handed over here; everything is worked out from the printer handle.
class PreConfigPrinterTest : public testsupport::MachineTest {};

TEST_F(PreConfigPrinterTest, DriverSectionIsReadElseDefault)
{
    // Space, hyphen and slash each become an underscore, and the result is what a section header
    // has to contain to be found.
    EXPECT_EQ(CPreConfigInfo::SectionNameFor(u"Model 55-X/Pro"), u"Model_55_X_Pro");
    // The first row has the driver's section after [DEFAULT], and it still wins with code 1. In
    // the second the driver's section exists but is empty, so [DEFAULT] supplies code 2. In the
    // third the header keeps its space and so does not match Model_70, which leaves code 0 from
    // [DEFAULT].
    struct Case {
        const char16_t* driver;
        const char* cfg;
        const char* duplex;
    } cases[] = {
        {u"Model 55-X/Pro", "[DEFAULT]\nDuplex.default=2\n[Model_55_X_Pro]\nDuplex.default=1\n", "DuplexLongEdge"},
        {u"Model 60", "[Model_60]\n[DEFAULT]\nDuplex.default=2\n", "DuplexShortEdge"},
        {u"Model 70", "[Model 70]\nDuplex.default=1\n[DEFAULT]\nDuplex.default=0\n", "None"},
    };
    for (const Case& c : cases) {
        // The driver comes before the printer, which refers to it by name. The handle is held in a
        // local so that it stays open while the object is built from it.
        testsupport::InstallDriver(c.driver, {{u"model.dxd", "*Feature: A\r\n"}, {u"model.cfg", c.cfg}});
        win::ScopedPrinter printer =
            testsupport::AddPrinter(std::u16string(c.driver) + u" printer", c.driver);
        CPreConfigInfo info(printer.get());
        EXPECT_EQ(info.DefaultMap(), (Map{{"Duplex", c.duplex}})) << c.cfg;
    }
}

// Whole maps are compared, so any setting added to the sample's configuration has to be added here
// too. The four defaults have neither a display nor an enforced entry: they preset a choice
// without locking it, unlike HardDisk.
TEST_F(PreConfigPrinterTest, SampleProfileLocksTheHardDisk)
{
    const std::u16string driver = testsupport::InstallSampleDriver();
    win::ScopedPrinter printer = testsupport::AddPrinter(u"Sample", driver);
    CPreConfigInfo info(printer.get());
    EXPECT_EQ(info.DefaultMap(), (Map{{"Duplex", "DuplexLongEdge"},
                                      {"HolePunchingSettings", "2_4_Holes"},
                                      {"OutputColor", "Gray"},
                                      {"TrayComposition", "4TrayHC"}}));
    EXPECT_EQ(info.EnforcedMap(), (Map{{"HardDisk", "True"}}));
    EXPECT_EQ(info.DisplayMap(), (Map{{"HardDisk", "DIMOUT"}}));
}

// Option_MemorySelect has no list of options behind it, so its value would go into the text as
// written, followed by MB. That makes it the setting on which the check of the characters matters.
// An empty value is refused as well.
TEST_F(PreConfigTest, ValuesThatWouldWriteDescriptionStatementsAreRefused)
{
    // A value lands inside generated statements; only option keywords and
    // numbers pass, so none of these can add a list entry or a statement.
    for (const char* value : {"512}", "{512", "5\"12", "512*%x", "512//x", "512,DIMOUT,NONE)(", "512 MB", "512;x",
                              "512)", ""}) {
        // Kept as a variable because RefusedLines has to give back the complete line, name and
        // mode included, not just the value.
        const std::string line = std::string("Option_MemorySelect.enforced=") + value;
        auto info = Load("[DEFAULT]\n" + line + "\n");
        EXPECT_TRUE(info->EnforcedMap().empty()) << value;
        EXPECT_EQ(info->MakeDescriptionText(), "") << value;
        EXPECT_EQ(info->RefusedLines(), std::vector<std::string>{line}) << value;
        // The section still counts as read although its only line was refused.
        EXPECT_EQ(info->SectionName(), u"DEFAULT");
    }
}

// Letters, digits, '.', '-', '_' and '+' may all stand in a value. The line with the unknown name
// holds a bracket and is still not reported, so only lines with a known setting can be refused.
TEST_F(PreConfigTest, KeywordsAndNumbersPassAndAreNotReported)
{
    auto info = Load(
        "[DEFAULT]\nOption_MemorySelect.enforced=1.5-2_x+\nDuplex.default=duplex_long\nUnknown.default=a)b\n");
    // The value is no word of the table, so it is kept as written and only gets its MB.
    EXPECT_EQ(info->EnforcedMap(), (Map{{"InstalledMemory", "1.5-2_x+MB"}}));
    EXPECT_EQ(info->DefaultMap(), (Map{{"Duplex", "DuplexLongEdge"}}));
    // A line of no known setting is absent, as before: nothing to refuse.
    EXPECT_TRUE(info->RefusedLines().empty());
}

TEST_F(PreConfigTest, DescriptionTextOfEachMap)
{
    // A default alone gives a single feature block and no constraints.
    auto info = Load("[DEFAULT]\nDuplex.default=duplex_long\n");
    EXPECT_EQ(info->MakeDescriptionText(), "*Feature: Duplex\n{\n*DefaultOption: DuplexLongEdge\n}\n");

    // An enforced value together with dimout gives four blocks: the display constraint, the
    // default set to the enforced option, the constraints that silently change any other choice
    // back to Gray, and the one that dims the other options. The text is compared as a whole, so
    // the order of blocks and the line breaks are part of the expectation.
    info = Load("[DEFAULT]\nColorMode.enforced=gray\nColorMode.display=dimout\n");
    EXPECT_EQ(info->MakeDescriptionText(),
              "*ForcedConstraintsArray: PreConfig_OutputColor_display_DIMOUT\n{\n"
              "*Constraint: LIST(OutputColor, DIMOUT, NONE)\n}\n"
              "*Feature: OutputColor\n{\n*DefaultOption: Gray\n}\n"
              "*ForcedConstraintsArray: PreConfig_OutputColor_enforced_Gray\n{\n"
              "*Constraint: LIST(OutputColor.!Gray, SILENTCHANGE, OutputColor.Gray)\n"
              "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, OutputColor.Gray)\n"
              "*Constraint: LIST(Printing:START, SILENTCHANGE, OutputColor.Gray)\n}\n"
              "*ConstraintsArray: PreConfig_OutputColor_dimout_Gray\n{\n"
              "*Constraint: LIST(OutputColor.!Gray, DIMOUT, NONE)\n}\n");
}

TEST_F(PreConfigTest, TempDescriptionFileHoldsTheText)
{
    auto info = Load("[DEFAULT]\nDuplex.default=2\n");
    std::u16string path;
    // The path is an output and the rest of the test reads the file it names, so a failure has to
    // end the test here.
    ASSERT_TRUE(info->MakeTempDxd(path));
    std::string host = Host(path);
    // For a folder written with a trailing separator, parent_path only strips that separator:
    // "a/b/" gives "a/b". Without the separator it would name the folder above, and the comparison
    // would fail.
    EXPECT_EQ(std::filesystem::path(host).parent_path(), std::filesystem::path(TempFolderHost()).parent_path());
    EXPECT_EQ(ReadHostFile(host), "*Feature: Duplex\n{\n*DefaultOption: DuplexShortEdge\n}\n");
    // Searching backwards from position 0 can match only there, so this tests for a name beginning
    // with DXD.
    EXPECT_TRUE(std::filesystem::path(host).filename().string().rfind("DXD", 0) == 0);
}

// Three ways to end up with empty maps: a section without lines, a section that is not the one
// read, and an empty file. MakeTempDxd then returns false and leaves the path empty.
TEST_F(PreConfigTest, NoTextMeansNoFile)
{
    for (const char* text : {"[DEFAULT]\n", "[Other]\nDuplex.default=1\n", ""}) {
        auto info = Load(text);
        std::u16string path;
        EXPECT_FALSE(info->MakeTempDxd(path)) << text;
        EXPECT_TRUE(path.empty());
    }
    std::error_code ec;
    std::string temp = TempFolderHost();
    // The folder need not exist if nothing was ever written. is_empty returns false for a missing
    // path, so without this check the test would fail for no reason.
    if (std::filesystem::exists(temp)) {
        EXPECT_TRUE(std::filesystem::is_empty(temp, ec));
    }
}

// WriteFile needs an open file, so the temporary file already exists when the write fails.
// MakeTempDxd has to remove it again besides returning false.
TEST_F(PreConfigTest, WriteFailureLeavesNoFile)
{
    auto info = Load("[DEFAULT]\nDuplex.default=2\n");
    // Set only after loading, so that it hits the temporary file and not the preparation of the
    // test.
    machine::SetFault("WriteFile", ERROR_DISK_FULL);
    std::u16string path;
    EXPECT_FALSE(info->MakeTempDxd(path));
    machine::ClearFaults();
    std::string temp = TempFolderHost();
    std::error_code ec;
    if (std::filesystem::exists(temp)) {
        EXPECT_TRUE(std::filesystem::is_empty(temp, ec));
    }
}

// The comparing methods accept any type that has a fitting GetOptionA, so this needs no base
// class. It ignores the name asked for and answers with whatever the test has put into its two
// fields.
struct FakeDataMgr {
    std::string current;
    HRESULT result = S_OK;
    HRESULT GetOptionA(const std::string&, std::string& out)
    {
        // Filled even when result is a failure, so that a caller looking at the text alone would
        // be caught out.
        out = current;
        return result;
    }
};

TEST_F(PreConfigTest, IsDefaultAndEnforcedCompareWithTheCurrentOption)
{
    // The two modes name different options, SamplePrint and SecurePrint, so neither query can
    // succeed by reading the other map.
    auto info = Load("[DEFAULT]\nJobType.default=sample_print\nJobType.enforced=secure_print\n");
    FakeDataMgr mgr{"SamplePrint"};
    EXPECT_TRUE(info->IsDefaultOption("JobType", "SamplePrint", mgr));
    // The current option equals the one asked about, but the enforced one is SecurePrint.
    EXPECT_FALSE(info->IsEnforcedOption("JobType", "SamplePrint", mgr));
    mgr.current = "SecurePrint";
    EXPECT_TRUE(info->IsEnforcedOption("JobType", "SecurePrint", mgr));
    // The text remains SecurePrint, so the failure code alone turns the previous answer from true
    // to false.
    mgr.result = E_FAIL;
    EXPECT_FALSE(info->IsEnforcedOption("JobType", "SecurePrint", mgr));
}

}  // namespace
