// The levelled log file.
#include "support/levellog.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/handleapi.h"
#include "win/scoped.h"
#include "win/sysinfo.h"

namespace Kvps {
namespace {

// File name, threshold and clock are set outside the test objects, so SetUp fixes all three and
// TearDown undoes them. The frozen clock makes the stamp of every line equal to kStamp, which
// allows whole-file comparisons.
class LevelLogTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        testsupport::MachineTest::SetUp();
        ASSERT_TRUE(machine::SetClock("2026-01-02 03:04:05"));
        SetDebugLogFileName(u"kvpsrender.dll");
        SetDebugLogThreshold(kLogWarn);
    }
    void TearDown() override
    {
        SetDebugLogThreshold(0);
        SetDebugLogFileName(u"");
        machine::SetClock("");
        testsupport::MachineTest::TearDown();
    }
    // The log sits in the temp folder under the name that was set, with ".log" added after the
    // existing extension.
    static std::u16string LogPath() { return testsupport::TempFolder() + u"kvpsrender.dll.log"; }
    std::string LogText() const
    {
        const std::string host = Host(LogPath());
        return ReadHostFile(host);
    }
};

constexpr const char* kStamp = "2026/01/02 03:04:05 ";

// A message below the threshold and one with an unknown level return 0 just like a written one, so
// the return value does not tell whether a line reached the file.
TEST_F(LevelLogTest, WritesLevelsFromTheThresholdUp)
{
    EXPECT_EQ(DebugLogPrintf(kLogNotice, nullptr, 0, nullptr, "not written"), 0);
    EXPECT_EQ(DebugLogPrintf(kLogError, nullptr, 0, nullptr, "written %d", 4), 0);
    EXPECT_EQ(DebugLogPrintf(kLogWarn, nullptr, 0, nullptr, "at threshold"), 0);
    EXPECT_EQ(DebugLogPrintf(6, nullptr, 0, nullptr, "no such level"), 0);
    EXPECT_EQ(LogText(), std::string(kStamp) + "KVPS[ERROR]: written 4\r\n" + kStamp + "KVPS[WARN]: at threshold\r\n");
}

TEST_F(LevelLogTest, PrefixNamesFileLineAndFunction)
{
    DebugLogPrintf(kLogAssert, "C:\\src\\pf\\ddihook.cpp", 42, "OEMEndDoc", "state %s", "bad");
    // An empty file name drops the line number 7 with it, and an empty function name leaves no
    // stray colon.
    DebugLogPrintf(kLogError, "", 7, "", "bare");
    EXPECT_EQ(LogText(), std::string(kStamp) + "KVPS[ASSERT]: ddihook.cpp(42): OEMEndDoc: state bad\r\n" + kStamp +
                             "KVPS[ERROR]: bare\r\n");
}

TEST_F(LevelLogTest, OnlyATrailingLineFeedIsDropped)
{
    struct Case {
        const char* message;
        const char* written;
    };
    // Just one line feed goes, so "end\n\n" keeps its first. A line feed inside the text is not
    // turned into CR LF.
    const Case cases[] = {{"done\n", "done"}, {"two\nlines", "two\nlines"}, {"end\n\n", "end\n"}, {"plain", "plain"}};
    std::string expected;
    for (const Case& c : cases) {
        DebugLogPrintf(kLogError, nullptr, 0, nullptr, "%s", c.message);
        expected += std::string(kStamp) + "KVPS[ERROR]: " + c.written + "\r\n";
    }
    EXPECT_EQ(LogText(), expected);
}

TEST_F(LevelLogTest, MessageIsCutTo256Characters)
{
    // The limit holds for the message alone; stamp, level and line ending come on top.
    DebugLogPrintf(kLogError, nullptr, 0, nullptr, "%s", std::string(400, 'm').c_str());
    EXPECT_EQ(LogText(), std::string(kStamp) + "KVPS[ERROR]: " + std::string(256, 'm') + "\r\n");
}

TEST_F(LevelLogTest, OffWithoutThresholdAndNullFormatFails)
{
    EXPECT_EQ(DebugLogPrintf(kLogError, nullptr, 0, nullptr, nullptr), -1);
    SetDebugLogThreshold(0);
    EXPECT_EQ(DebugLogPrintf(kLogAssert, nullptr, 0, nullptr, "off"), 0);
    // A threshold of 9 is not accepted and reads back as 0, which means off.
    SetDebugLogThreshold(9);
    EXPECT_EQ(DebugLogThreshold(), 0);
    EXPECT_EQ(DebugLogPrintf(kLogAssert, nullptr, 0, nullptr, "still off"), 0);
    EXPECT_EQ(GetFileAttributesW(LogPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LevelLogTest, LineIsLostWhileAnotherWriterHoldsTheFile)
{
    WriteLogLine("first");
    // Share mode 0 shuts out every other open while this handle lives. OPEN_EXISTING relies on the
    // first line having created the file.
    win::ScopedFile held(
        CreateFileW(LogPath().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    // The line is dropped, not queued: "third" follows "first" directly.
    WriteLogLine("lost");
    held.reset();
    WriteLogLine("third");
    EXPECT_EQ(LogText(), std::string(kStamp) + "first\r\n" + kStamp + "third\r\n");
}

}  // namespace
}  // namespace Kvps
