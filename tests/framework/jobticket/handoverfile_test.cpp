// The hand-over file between the two plug-ins: its folder and name, a
// writer that never exposes a half-written file under the job's name, and
// a reader that takes only a plain file of its own.
#include "handoverfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "jobdatablock.h"
#include "jobinfofilename.h"
#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/spooler.h"

namespace Kvpf {
namespace {

// Gives each test the hand-over folder of the current user and one acceptable job file name in it.
// The name is 166 hexadecimal digits and ".fif", the form that IsHandOverFileName takes, so a
// refusal in a test comes from something other than the name.
class HandOverFileTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_NO_THROW(testsupport::TempFolder()) << "the user's temporary folder exists";
        ASSERT_TRUE(GetHandOverFolder(folder_));
        path_ = folder_ + std::u16string(166, u'7') + u".fif";
    }
    // True for folders as well as files, since both have attributes.
    bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // The names in the folder.
    std::vector<std::u16string> Listing()
    {
        // An empty result stands for an empty folder and also for a search that could not start.
        // The entries "." and ".." are dropped so that a folder without files compares as empty.
        std::vector<std::u16string> names;
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW((folder_ + u"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            std::u16string name = data.cFileName;
            if (name != u"." && name != u"..") names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

    std::u16string folder_;
    std::u16string path_;
};

TEST(HandOverFileNameTest, OnlyTheBareJobFileNameIsOne)
{
    struct Case {
        const char* name;
        std::u16string text;
        bool accepted;
    };
    // Each refused name but the empty one breaks a single rule. The one with a folder in front
    // still has 170 characters, 2 + 164 + 4, so a check of the length alone would accept it.
    const Case cases[] = {
        {"upper-case digits", std::u16string(166, u'F') + u".fif", true},
        {"lower-case digits and extension", std::u16string(166, u'a') + u".FIF", true},
        {"one digit short", std::u16string(165, u'0') + u".fif", false},
        {"one digit more", std::u16string(167, u'0') + u".fif", false},
        {"a letter past F", std::u16string(165, u'0') + u"g.fif", false},
        {"a folder in front", u"x\\" + std::u16string(164, u'0') + u".fif", false},
        {"another extension", std::u16string(166, u'0') + u".fix", false},
        {"empty", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsHandOverFileName(c.text), c.accepted);
    }
}

TEST_F(HandOverFileTest, FolderIsTheUsersTemporaryFolderNeverTheSystemFolder)
{
    WCHAR windows[MAX_PATH];
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    // rfind with position 0 can match only at the start, so npos means that the folder does not
    // begin with the system folder's path.
    EXPECT_EQ(folder_.rfind(windows, 0), std::u16string::npos);
    EXPECT_NE(folder_.find(u"\\Temp\\"), std::u16string::npos) << std::string(folder_.begin(), folder_.end());
}

TEST_F(HandOverFileTest, WriterShowsTheJobsNameOnlyWhenTheFileIsWhole)
{
    CHandOverFileWriter writer;
    ASSERT_TRUE(writer.Open(path_, CKvFile::kWrite));
    // The temporary name is kept now because Commit makes it disappear, and the test has to look
    // for it afterwards.
    const std::u16string temporary = writer.TemporaryPath();
    EXPECT_EQ(temporary.rfind(folder_, 0), 0u) << "written in the same folder";
    EXPECT_NE(temporary, path_);
    // Checked between Open and Commit: a reader that looks for the job's name at this point finds
    // nothing.
    EXPECT_FALSE(Exists(path_));
    ASSERT_EQ(writer.Write("block", 5), 5u);
    ASSERT_TRUE(writer.Commit());
    EXPECT_FALSE(Exists(temporary));
    EXPECT_EQ(ReadHostFile(Host(path_)), "block");

    // The first file already stands under the job's name, and opening a second writer for that
    // name still succeeds. It is left uncommitted, so the first file's content is not touched by
    // it.
    CHandOverFileWriter second;
    ASSERT_TRUE(second.Open(path_, CKvFile::kWrite));
    EXPECT_NE(second.TemporaryPath(), temporary) << "every file gets a new, unguessable name";
}

TEST_F(HandOverFileTest, UnfinishedFileIsDeletedAndNeverNamed)
{
    std::u16string temporary;
    {
        // The inner block ends the writer's life without a Commit, so its destructor has to do the
        // cleaning up.
        CHandOverFileWriter writer;
        ASSERT_TRUE(writer.Open(path_, CKvFile::kWrite));
        temporary = writer.TemporaryPath();
        writer.Write("half", 4);
    }
    EXPECT_FALSE(Exists(temporary));
    EXPECT_FALSE(Exists(path_));
    // The listing also catches a leftover under a name that the two checks above do not know.
    EXPECT_TRUE(Listing().empty());
}

TEST_F(HandOverFileTest, WriterRefusesOtherNamesAndModes)
{
    CHandOverFileWriter writer;
    EXPECT_FALSE(writer.Open(folder_ + u"notes.txt", CKvFile::kWrite));
    EXPECT_FALSE(writer.Open(path_, CKvFile::kRead));
    // After two refused calls of Open there is nothing to commit, so Commit fails too. The empty
    // folder shows that neither refusal left a temporary file behind.
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(Listing().empty());
}

TEST_F(HandOverFileTest, LinkPlantedUnderTheJobsNameIsReplacedNotFollowed)
{
    const std::u16string victim = u"C:\\victim.txt";
    WriteHostFile(Host(victim), "precious");
    // The link is made with the host's own call on host paths, so it exists before the writer
    // comes to the name.
    ASSERT_EQ(::symlink(Host(victim).c_str(), Host(path_).c_str()), 0);
    ASSERT_TRUE(WriteHandOverFile(path_, "data", 4));
    // This check tells replacing from following: had the data gone through the link, reading the
    // job's name would still give "data", but the victim would have changed.
    EXPECT_EQ(ReadHostFile(Host(victim)), "precious");
    EXPECT_EQ(ReadHostFile(Host(path_)), "data");
}

TEST_F(HandOverFileTest, ReaderTakesAPlainFileAndDeletesIt)
{
    ASSERT_TRUE(WriteHandOverFile(path_, "payload", 7));
    std::vector<BYTE> bytes;
    EXPECT_EQ(ReadHandOverFile(path_, bytes), HandOverRead::kRead);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "payload");
    EXPECT_FALSE(Exists(path_));
    // The vector still holds "payload" from the first read, so the empty vector afterwards shows
    // that a failed read clears the caller's old bytes.
    EXPECT_EQ(ReadHandOverFile(path_, bytes), HandOverRead::kNoFile);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(HandOverFileTest, ReaderRefusesWhatIsNotAPlainFileOfItsOwn)
{
    const std::u16string victim = u"C:\\victim.txt";
    const std::string target = Host(victim);
    const std::string planted = Host(path_);
    // Planting is a function because the cases share one path: each must wait until the case
    // before it has been cleared away.
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    // A hard link is a regular file in its own right, so looking at the file type would not tell
    // it from a plain one. The large file is a single byte over kHandOverMaxSize, the smallest
    // size that must be refused.
    const Case cases[] = {
        {"a link to another file", [&] { ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0); }},
        {"a second name of another file", [&] { ASSERT_EQ(::link(target.c_str(), planted.c_str()), 0); }},
        {"a file over 16 MiB", [&] { WriteHostFile(planted, std::string(kHandOverMaxSize + 1, 'x')); }},
        {"a folder", [&] { ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before planting because a hard link needs an existing target, and written again
        // for each case so that the check below starts from known content.
        WriteHostFile(Host(victim), "precious");
        c.plant();
        std::vector<BYTE> bytes;
        EXPECT_EQ(ReadHandOverFile(path_, bytes), HandOverRead::kRefused);
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(ReadHostFile(Host(victim)), "precious");
        // Clears the folder case. RemoveDirectoryW does not delete files, so for the other cases
        // the check below shows that the reader itself took the name away.
        RemoveDirectoryW(path_.c_str());
        EXPECT_FALSE(Exists(path_)) << "the name is gone";
    }
}

TEST_F(HandOverFileTest, ReaderRefusesAFileAnotherUserWroteUnderTheJobsName)
{
    // Another user of the machine writes the job's name in the folder.
    const std::string reader = machine::Setting("user");
    // The path was worked out in SetUp for the reader, so the file lands in the reader's folder
    // although another user writes it. The user is switched back before reading, which leaves the
    // file's owner as the one difference from a normal hand-over.
    ASSERT_TRUE(machine::SetSetting("user", "Planter"));
    ASSERT_TRUE(WriteHandOverFile(path_, "forged", 6));
    ASSERT_TRUE(machine::SetSetting("user", reader));

    std::vector<BYTE> bytes;
    EXPECT_EQ(ReadHandOverFile(path_, bytes), HandOverRead::kRefused);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(Exists(path_)) << "the name is gone";

    // A file the reader's own user wrote is taken.
    ASSERT_TRUE(WriteHandOverFile(path_, "own", 3));
    EXPECT_EQ(ReadHandOverFile(path_, bytes), HandOverRead::kRead);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "own");
}

TEST_F(HandOverFileTest, PathOfAJobIsItsFileNameInTheFolder)
{
    testsupport::InstallDriver(u"Hand-over Driver", {{u"handover.dxd", "*% hand-over\r\n"}});
    win::ScopedPrinter printer = testsupport::AddPrinter(u"Hand-over Printer", u"Hand-over Driver");
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Letter"), nullptr, nullptr};
    // Starting a document yields a real job number, which both the path lookup and the separately
    // built name need in order to read the job.
    const DWORD job = StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u);
    std::u16string path;
    ASSERT_TRUE(GetHandOverFilePath(printer.get(), job, path));
    // The expected name is built directly from the job's key, so the test compares two routes to
    // the same file name.
    CJobInfoFileName name;
    ASSERT_EQ(name.SetKeyFromJob(printer.get(), job), S_OK);
    std::u16string expected;
    ASSERT_EQ(name.GetFileName(expected), S_OK);
    EXPECT_EQ(path, folder_ + expected);
    EXPECT_FALSE(GetHandOverFilePath(printer.get(), job + 100, path)) << "no such job";
    EndDocPrinter(printer.get());
}

TEST(JobDataBlockWriterTest, BlockIsHeaderRecordsPaddedAndEndRecord)
{
    JobDataBlockWriter writer;
    writer.AddRecord(0x2005, "abcde");
    const std::vector<BYTE> block = writer.Finish();
    // The record's length field keeps the true 5 bytes while three zeros fill the data up to 8.
    // With its 8 bytes of index and length the record takes 16, the number that ends the header.
    // The whole block is 20 + 16 + 8 = 44 bytes, which the size check below splits into 16 for the
    // record and 28 around it.
    const std::vector<BYTE> expected = {
        0xFE, 0xFF, 0xFF, 0xFF, 12, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 16, 0, 0, 0,  // header
        0x05, 0x20, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0,           // record
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};                                      // end record
    EXPECT_EQ(block, expected);
    EXPECT_EQ(block.size(), 16u + 28u);
}

}  // namespace
}  // namespace Kvpf
