// The one-time fax file: taken into the job-control text and deleted only
// when it is a regular file directly inside the fax folder and of a size the
// field holds; anything else is left where it is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "docevent/jobchecks.h"
#include "support/machine_fixture.h"
#include "support/machine_root.h"

namespace Kvpf {
namespace {

constexpr char16_t kOneTimeFaxFolder[] = u"C:\\Users\\ann\\Documents\\KVPF Printer Data\\Fax Phone Book";

// Each test gets a job record of its own. It is created after the machine is set up and released
// before the machine is torn down, the reverse order of its making.
class OneTimeFaxTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        JobInfoCreate(record_);
    }
    void TearDown() override
    {
        JobInfoRelease(record_);
        MachineTest::TearDown();
    }

    static std::u16string InFolder(const std::u16string& name) { return std::u16string(kOneTimeFaxFolder) + u"\\" + name; }
    // This follows symbolic links, so it answers for the target of a link and not for the link
    // itself. The refusal test therefore looks at its names with symlink_status.
    static bool Exists(const std::u16string& path) { return std::filesystem::exists(testsupport::HostPath(path)); }

    JobInfoRecord record_;
};

TEST_F(OneTimeFaxTest, TakesAFileOfTheFieldsSizeAndDeletesIt)
{
    struct Case {
        const char* name;
        std::size_t size;
        OneTimeFaxFile result;
    };
    // Both ends of the accepted range are tried, 1 and 25711 bytes, with the sizes just outside
    // it. A wrong size gives kNotRead and not kRefused, since the name itself is in order.
    const Case cases[] = {
        {"one byte", 1, OneTimeFaxFile::kRead},
        {"the most the field holds", 25711, OneTimeFaxFile::kRead},
        {"one byte more than the field holds", 25712, OneTimeFaxFile::kNotRead},
        {"empty file", 0, OneTimeFaxFile::kNotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A text taken by an earlier case would still be in the record, and the field size of 0
        // expected after kNotRead would then fail.
        JobInfoRelease(record_);
        JobInfoCreate(record_);
        const std::u16string path = InFolder(u"fax.txt");
        const std::string bytes(c.size, 'x');
        testsupport::WriteFile(path, bytes);
        EXPECT_EQ(TakeOneTimeFaxFile(path, kOneTimeFaxFolder, record_), c.result);
        if (c.result == OneTimeFaxFile::kRead) {
            EXPECT_EQ(std::string(JobInfoGetString(record_, kJobInfoJobControlText)), bytes);
            EXPECT_FALSE(Exists(path)) << "a one-time file is sent once";
        } else {
            EXPECT_EQ(JobInfoGetFieldSize(record_, kJobInfoJobControlText), 0u);
            EXPECT_EQ(testsupport::ReadHostFile(testsupport::HostPath(path)), bytes) << "the file stays";
        }
    }
}

TEST_F(OneTimeFaxTest, FolderNameIsMatchedWithoutRegardToCaseAndMissingFileIsNotRead)
{
    const std::u16string path = InFolder(u"fax.txt");
    testsupport::WriteFile(path, "@PJL SET A=1\n");
    std::u16string upper = kOneTimeFaxFolder;
    // Raising the letters a to z is enough for this plain path. The call below also adds a
    // trailing backslash to the folder, which must not matter either.
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    EXPECT_EQ(TakeOneTimeFaxFile(path, upper + u"\\", record_), OneTimeFaxFile::kRead);
    // The first call deleted the file, so the same path now names a missing file in the right
    // folder, which is kNotRead and not a refusal.
    EXPECT_EQ(TakeOneTimeFaxFile(path, kOneTimeFaxFolder, record_), OneTimeFaxFile::kNotRead) << "already taken";
    EXPECT_EQ(TakeOneTimeFaxFile(u"", kOneTimeFaxFolder, record_), OneTimeFaxFile::kNotRead);
}

TEST_F(OneTimeFaxTest, RefusesAnyNameNotDirectlyInsideTheFolderAndKeepsTheFile)
{
    // This file lies three levels above the fax folder, so the parent steps in the cases lead
    // exactly to it. Its contents must survive each case.
    const std::u16string victim = u"C:\\Users\\ann\\secret.txt";
    const std::string host = testsupport::HostPath(InFolder(u"planted.txt"));
    struct Case {
        const char* name;
        std::u16string path;
        std::function<void()> prepare;
    };
    // The path is judged as written: stepping into sub and back names a file directly in the
    // folder, yet is refused. The hard link is the hardest to tell apart, being a regular file
    // with a proper name in the proper folder, so neither name nor file type gives it away.
    const Case cases[] = {
        {"a file outside the folder", victim, [] {}},
        {"a file in a folder below it", InFolder(u"sub\\fax.txt"),
         [] { testsupport::WriteFile(InFolder(u"sub\\fax.txt"), "x"); }},
        {"a parent step out of the folder", InFolder(u"..\\..\\..\\secret.txt"), [] {}},
        {"a parent step that comes back in", InFolder(u"sub\\..\\fax.txt"),
         [] { testsupport::WriteFile(InFolder(u"fax.txt"), "x"); }},
        {"a folder name with the fax folder as its prefix", std::u16string(kOneTimeFaxFolder) + u"2\\fax.txt",
         [] { testsupport::WriteFile(std::u16string(kOneTimeFaxFolder) + u"2\\fax.txt", "x"); }},
        {"a symbolic link to another file",
         InFolder(u"planted.txt"),
         [&] { ASSERT_EQ(::symlink(testsupport::HostPath(victim).c_str(), host.c_str()), 0); }},
        {"a second name of another file", InFolder(u"planted.txt"),
         [&] { std::filesystem::create_hard_link(testsupport::HostPath(victim), host); }},
        {"a folder", InFolder(u"folder"),
         [] { std::filesystem::create_directories(testsupport::HostPath(InFolder(u"folder"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases create planted.txt, and making the second link would fail if the first were
        // still there. The folder is therefore emptied first and comes back with keep.txt, and the
        // victim is written before prepare because the hard link needs an existing target.
        std::filesystem::remove_all(testsupport::HostPath(kOneTimeFaxFolder));
        testsupport::WriteFile(InFolder(u"keep.txt"), "x");
        testsupport::WriteFile(victim, "secret");
        c.prepare();
        const std::string named = testsupport::HostPath(c.path);
        // The name itself is looked at without following a link, so deleting the link alone would
        // be noticed. The state is compared with the one before the call, because a path in the
        // table need not exist.
        const bool existed = std::filesystem::exists(std::filesystem::symlink_status(named));
        EXPECT_EQ(TakeOneTimeFaxFile(c.path, kOneTimeFaxFolder, record_), OneTimeFaxFile::kRefused);
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(named)), existed) << "nothing is deleted";
        EXPECT_EQ(testsupport::ReadHostFile(testsupport::HostPath(victim)), "secret");
        EXPECT_TRUE(Exists(InFolder(u"keep.txt")));
        EXPECT_EQ(JobInfoGetFieldSize(record_, kJobInfoJobControlText), 0u);
    }
    // The file exists and has just been shown to be intact, so the empty folder name is the reason
    // for the refusal.
    EXPECT_EQ(TakeOneTimeFaxFile(InFolder(u"keep.txt"), u"", record_), OneTimeFaxFile::kRefused)
        << "no fax folder, no file taken";
}

}  // namespace
}  // namespace Kvpf
