// The debug log and its dumps.
#include "support/debuglog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/machine_fixture.h"
#include "support/map_settings_model.h"

namespace Kvpf {
namespace {

constexpr const char16_t* kProfile = u"C:\\drv\\kv.cfg";
// Asked when used: the path depends on the test's machine and user.
std::u16string LogFile() { return testsupport::UserDebugLogPath(); }

class DebugLogTest : public testsupport::MachineTest {
protected:
    // The log keeps its state in statics, so it is reset before each test and again after it. The
    // base class goes first here because it sets up the machine that the log runs on.
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        CLog::ResetProcessState();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the log lets go of its state before the base class tears the
        // machine down.
        CLog::ResetProcessState();
        testsupport::MachineTest::TearDown();
    }
    void WriteProfile(const std::string& mask)
    {
        WriteHostFile(Host(kProfile), "[Log]\r\nLog=" + mask + "\r\n");
    }
    std::string LogText() const
    {
        const std::string host = Host(LogFile());
        return std::filesystem::exists(host) ? ReadHostFile(host) : std::string("<none>");
    }
};

TEST_F(DebugLogTest, TheMaskIsReadAsDecimalOrHexadecimalText)
{
    // Two spellings of one number: 0x2000000 is 33554432, and adding 5 gives 33554437.
    for (const char* text : {"0x2000005", "33554437"}) {
        SCOPED_TRACE(text);
        // The mask outlives a single CLog object, so the second spelling needs a fresh state to be
        // read at all.
        CLog::ResetProcessState();
        WriteProfile(text);
        CLog::SetProfilePath(kProfile);
        {
            CLog log;
            EXPECT_EQ(CLog::Mask(), kLogConvertIn | kLogPrivateSettings | kLogPublicDevmode);
            log << "line\n";
        }
        // The CLog object is already destroyed here; writing is a state of the process, not of the
        // object.
        EXPECT_TRUE(CLog::IsWriting());
    }
    // The reset between the two passes does not empty the file: the second pass appends to it.
    EXPECT_EQ(LogText(), "line\nline\n");
}

TEST_F(DebugLogTest, AMaskOfZeroKeepsTheFileClosedForTheProcess)
{
    WriteProfile("0");
    CLog::SetProfilePath(kProfile);
    { CLog log; log << "dropped\n"; }
    // The first CLog has already taken the mask 0, so the new profile text has no effect until the
    // process state is reset.
    WriteProfile("7");
    { CLog log; log << "dropped too\n"; }
    EXPECT_EQ(CLog::Mask(), 0);
    EXPECT_FALSE(CLog::IsWriting());
    EXPECT_EQ(LogText(), "<none>");
}

TEST_F(DebugLogTest, WithoutItsFolderNothingIsWrittenAnywhere)
{
    const std::string folder = std::filesystem::path(Host(LogFile())).parent_path().string();
    // A plain file under the folder's name keeps the log folder from being created.
    WriteHostFile(folder, "a file in the folder's place");
    WriteProfile("1");
    CLog::SetProfilePath(kProfile);
    { CLog log; log << "beside\n"; }
    EXPECT_FALSE(CLog::IsWriting());
    EXPECT_EQ(ReadHostFile(folder), "a file in the folder's place");
    // The name is joined without a separator on purpose: the log must not slip out beside its
    // folder, nor into the drive's root as checked next.
    EXPECT_FALSE(std::filesystem::exists(folder + "DEBUG_LOG.txt"));
    EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\DEBUG_LOG")));
}

TEST_F(DebugLogTest, TheLogIsTheUsersOwn)
{
    WriteProfile("1");
    CLog::SetProfilePath(kProfile);
    { CLog log; log << "mine\n"; }
    EXPECT_EQ(ReadHostFile(Host(LogFile())), "mine\n");
    // The result is masked to one bit, so the test says only that other users cannot read the
    // file; owner and group bits are left open.
    EXPECT_EQ(std::filesystem::status(Host(LogFile())).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST_F(DebugLogTest, TheLogIsNeverWrittenThroughALink)
{
    const std::string target = Host(u"C:\\Windows\\precious.txt");
    WriteHostFile(target, "keep");
    // The folder has to exist before a link can be made in it, and the link must be in place
    // before the log opens its file.
    std::filesystem::create_directories(std::filesystem::path(Host(LogFile())).parent_path());
    std::filesystem::create_symlink(target, Host(LogFile()));
    WriteProfile("1");
    CLog::SetProfilePath(kProfile);
    { CLog log; log << "should not land\n"; }
    EXPECT_FALSE(CLog::IsWriting());
    EXPECT_EQ(ReadHostFile(target), "keep");
}

TEST(DebugLogDumps, PublicDevmodeFieldsAreLeftJustifiedInTwentyFiveColumns)
{
    DEVMODEW dm{};
    const std::u16string name = u"Sample Printer";
    // Only the 14 characters are copied; the terminator comes from the zeroed structure.
    std::copy(name.begin(), name.end(), dm.dmDeviceName);
    dm.dmSize = sizeof dm;
    dm.dmPaperSize = -3;
    // Above the signed 32-bit range: printed as signed it would show -294967296. The paper size of
    // -3 checks the opposite case, a field that must stay signed.
    dm.dmPanningHeight = 4000000000u;
    std::ostringstream out;
    DumpPublicDevmode(out, &dm);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check.
    EXPECT_EQ(text.rfind("<PublicDevmode>\ndmDeviceName             =  Sample Printer\n", 0), 0u);
    EXPECT_NE(text.find("\ndmSize                   =  220\n"), std::string::npos);
    EXPECT_NE(text.find("\ndmPaperSize              =  -3\n"), std::string::npos);
    EXPECT_NE(text.find("\ndmDisplayFlags           =  0\n"), std::string::npos);
    EXPECT_NE(text.find("\ndmPanningHeight          =  4000000000\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 35);

    std::ostringstream none;
    DumpPublicDevmode(none, nullptr);
    DumpDmFields(none, nullptr);
    EXPECT_EQ(none.str(), "lpDevmode = NULL\nlpDevmode = NULL\n");
}

TEST(DebugLogDumps, DmFieldsNamesTwentyNineBits)
{
    DEVMODEW dm{};
    // 0x1002 is 0x2 for the paper size plus 0x1000 for duplex, the two bits expected as ON below.
    dm.dmFields = 0x1002 | 0x8000000;  // the unnamed bit shows nowhere
    std::ostringstream out;
    DumpDmFields(out, &dm);
    const std::string text = out.str();
    // One line for the heading and one for each of the 29 named bits, whether set or not.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 30);
    std::size_t on = 0;
    for (std::size_t at = text.find("=  ON\n"); at != std::string::npos; at = text.find("=  ON\n", at + 1)) ++on;
    EXPECT_EQ(on, 2u);
    EXPECT_NE(text.find("dmPaperSize              =  ON\n"), std::string::npos);
    EXPECT_NE(text.find("dmDuplex                 =  ON\n"), std::string::npos);
    EXPECT_NE(text.find("dmDisplayFixedOutPut     =  OFF\n"), std::string::npos);
}

TEST(DebugLogDumps, PrivateSettingsLeaveOutBypassPaperTypeUnderPostScript)
{
    for (bool postScript : {true, false}) {
        SCOPED_TRACE(postScript);
        testsupport::MapDeviceModelMgr manager;
        // OutputMethod is left out, so the dump has to report the failure and go on with the next
        // setting.
        manager.options = {{"OutputBin", "Tray"}, {"OutputColor", "Gray"}, {"BypassPaperType", "Plain"}};
        manager.featureAttributes[{"PDLKind", "DefaultOption"}] = {postScript ? "PS" : "PCL"};
        std::ostringstream out;
        DumpManagerSettings(out, manager);
        std::string expected = "<PrivateDevmode>\n"
                               "OutputBin                =  Tray\n"
                               "Failed to get the setting of OutputMethod\n"
                               "OutputColor              =  Gray\n";
        // Only the printer language differs between the passes. BypassPaperType has a value in
        // both, yet under "PS" it is skipped without even a failure line.
        if (!postScript) expected += "BypassPaperType          =  Plain\n";
        EXPECT_EQ(out.str(), expected);
    }
}

}  // namespace
}  // namespace Kvpf
