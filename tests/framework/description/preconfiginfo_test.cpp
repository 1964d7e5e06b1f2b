/*
 * Checks how the [DEFAULT] section of a configuration file becomes three option maps (display,
 * default and enforced), and how those maps become printer description text. Most tests write the
 * file first, because CPreConfigInfo is built from its path, and then query the resulting object.
 * Group lines are expanded ahead of explicit ones, values are mapped to option names, and the text
 * can go to a temporary file. The last tests cover a missing text, a failed write and the
 * comparison with a current option.
 */
#include "framework/description/preconfiginfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/machine.h"

namespace {

using namespace Kvpf;
using Map = std::map<std::string, std::string>;

class PreConfigTest : public testsupport::MachineTest {
protected:
    // The text is on disk before the object is built, and repeated calls overwrite the same path,
    // so one test can run several texts in turn.
    std::unique_ptr<CPreConfigInfo> Load(const std::string& text)
    {
        WriteHostFile(Host(kPath), text);
        return std::make_unique<CPreConfigInfo>(nullptr, &kPath);
    }
    // Translates the Windows temp folder to its host path, so that std::filesystem can look inside
    // it.
    std::string TempFolderHost()
    {
        WCHAR folder[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, folder);
        return Host(folder);
    }
    const std::u16string kPath = u"C:\\drv\\model.cfg";
};

TEST_F(PreConfigTest, LinesFillTheMapOfTheirMode)
{
    // Lines are matched without regard to case, and both sides are renamed:
    // "ColorMode.enforced=GRAY" ends up as OutputColor -> Gray in the enforced map.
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
    // All three maps are compared each time, so a line that also leaks into a second map fails the
    // test.
    for (const Case& c : cases) {
        auto info = Load(std::string("[DEFAULT]\n") + c.lines + "\n");
        EXPECT_EQ(info->DisplayMap(), c.display) << c.lines;
        EXPECT_EQ(info->DefaultMap(), c.defaults) << c.lines;
        EXPECT_EQ(info->EnforcedMap(), c.enforced) << c.lines;
    }
}

// SECURE_PRINT=1 enforces JobType and HardDisk and dims both. The explicit normal_print line
// stands first in the file but still loses, because group lines are placed ahead of explicit ones
// and the first line for a feature and mode wins. The group that is off adds nothing.
TEST_F(PreConfigTest, GroupLinesTakePrecedenceOverExplicitLines)
{
    auto info = Load("[DEFAULT]\nJobType.enforced=normal_print\nSECURE_PRINT=1\nMONOCOLOR_PRINT=off\n");
    EXPECT_EQ(info->EnforcedMap(), (Map{{"JobType", "SecurePrint"}, {"HardDisk", "True"}}));
    EXPECT_EQ(info->DisplayMap(), (Map{{"JobType", "DIMOUT"}, {"HardDisk", "DIMOUT"}}));
    std::string option;
    EXPECT_TRUE(info->GetEnforcedOption("JobType", option));
    EXPECT_EQ(option, "SecurePrint");
    EXPECT_FALSE(info->GetDefaultOption("JobType", option));
}

TEST_F(PreConfigTest, DriverSectionIsPreferredOverDefault)
{
    // Space, '-' and '/' each become an underscore in the section name.
    EXPECT_EQ(CPreConfigInfo::SectionNameFor(u"Model 55-X/Pro"), u"Model_55_X_Pro");
    auto expanded = CPreConfigInfo::ExpandGroups({"Duplex.default=1", "DUPLEX_PRINT_SHORT=on", "BANNER_PRINT=0"});
    // Four group lines come first and the explicit line is last, at index 4. The assertion stops
    // the test before a shorter result could be indexed out of range.
    ASSERT_EQ(expanded.size(), 5u);
    EXPECT_EQ(expanded[1], "Duplex.enforced=2");
    EXPECT_EQ(expanded[4], "Duplex.default=1");
}

// Braces and '*' are part of the syntax of the generated text, so "512}" could close a block
// early. Such a value is dropped whole, not escaped: the map stays empty and no text is produced.
TEST_F(PreConfigTest, ValuesThatWouldWriteDescriptionStatementsAreRefused)
{
    for (const char* value : {"512}", "{512", "5\"12", "512*%x", "512//x"}) {
        auto info = Load(std::string("[DEFAULT]\nOption_MemorySelect.default=") + value + "\n");
        EXPECT_TRUE(info->DefaultMap().empty()) << value;
        EXPECT_EQ(info->MakeDescriptionText(), "") << value;
    }
}

TEST_F(PreConfigTest, DescriptionTextOfEachMap)
{
    auto info = Load("[DEFAULT]\nDuplex.default=duplex_long\n");
    EXPECT_EQ(info->MakeDescriptionText(), "*Feature: Duplex\n{\n*DefaultOption: DuplexLongEdge\n}\n");

    // The whole string is compared, so block order matters: the display block comes first although
    // its line is second in the file. An enforced option also writes a *DefaultOption, without any
    // ".default" line.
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
    ASSERT_TRUE(info->MakeTempDxd(path));
    std::string host = Host(path);
    EXPECT_EQ(std::filesystem::path(host).parent_path(), std::filesystem::path(TempFolderHost()).parent_path());
    EXPECT_EQ(ReadHostFile(host), "*Feature: Duplex\n{\n*DefaultOption: DuplexShortEdge\n}\n");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_TRUE(std::filesystem::path(host).filename().string().rfind("DXD", 0) == 0);
}

TEST_F(PreConfigTest, NoTextMeansNoFile)
{
    for (const char* text : {"[DEFAULT]\n", "[Other]\nDuplex.default=1\n", ""}) {
        auto info = Load(text);
        std::u16string path;
        EXPECT_FALSE(info->MakeTempDxd(path)) << text;
        EXPECT_TRUE(path.empty());
    }
    // The folder may not exist at all, which also means that no file was left. If is_empty fails
    // it returns false and sets ec, so the expectation fails instead of throwing.
    std::error_code ec;
    std::string temp = TempFolderHost();
    if (std::filesystem::exists(temp)) {
        EXPECT_TRUE(std::filesystem::is_empty(temp, ec));
    }
}

TEST_F(PreConfigTest, WriteFailureLeavesNoFile)
{
    auto info = Load("[DEFAULT]\nDuplex.default=2\n");
    // A file must be open before WriteFile can fail, so a false result alone is not enough: the
    // folder must also be empty afterwards.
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

// Supplies the current option to the comparison methods. The text is handed out even when result
// is a failure code, so a caller that ignores the HRESULT would still see a match.
struct FakeDataMgr {
    std::string current;
    HRESULT result = S_OK;
    HRESULT GetOptionA(const std::string&, std::string& out)
    {
        out = current;
        return result;
    }
};

TEST_F(PreConfigTest, IsDefaultAndEnforcedCompareWithTheCurrentOption)
{
    auto info = Load("[DEFAULT]\nJobType.default=sample_print\nJobType.enforced=secure_print\n");
    FakeDataMgr mgr{"SamplePrint"};
    EXPECT_TRUE(info->IsDefaultOption("JobType", "SamplePrint", mgr));
    EXPECT_FALSE(info->IsEnforcedOption("JobType", "SamplePrint", mgr));
    mgr.current = "SecurePrint";
    EXPECT_TRUE(info->IsEnforcedOption("JobType", "SecurePrint", mgr));
    // The current option still equals the enforced one here, so only the failure code can make the
    // answer false.
    mgr.result = E_FAIL;
    EXPECT_FALSE(info->IsEnforcedOption("JobType", "SecurePrint", mgr));
}

}  // namespace
