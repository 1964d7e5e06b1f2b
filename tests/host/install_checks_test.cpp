// Installs that must change nothing: a driver folder whose description does
// not load, and one that names something other than a regular file. The
// sample printer is installed first; it still describes afterwards and its
// files are as they were.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"

namespace {

namespace fs = std::filesystem;
using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class InstallChecksTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string CopyOfSample()
    {
        const std::string copy = io_ + "/update";
        fs::create_directories(copy);
        hosttest::CopyFolderLinkingLargeFiles(testsupport::SamplePrinterFolder(), copy);
        return copy;
    }
    std::string InstalledFile(const std::string& name)
    {
        return Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\") + "/" + name;
    }

    // The update fails naming `expected`, and the installed driver still
    // serves the sample printer unchanged.
    void ExpectRefusedAndNothingChanged(const std::string& folder, const std::string& expected)
    {
        const std::string before = ReadHostFile(InstalledFile("kv5500.dxd"));
        const std::string profile = ReadHostFile(InstalledFile("kv5500.cfg"));
        ProcessResult r = Run({"install", folder, "Second Printer"});
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        EXPECT_EQ(ReadHostFile(InstalledFile("kv5500.dxd")), before);
        EXPECT_EQ(ReadHostFile(InstalledFile("kv5500.cfg")), profile);
        EXPECT_EQ(Output({"list"}).find("Second Printer"), std::string::npos);
        ProcessResult described = Run({"describe", kSamplePrinter});
        EXPECT_EQ(described.exitCode, 0) << described.err;
    }
};

TEST_F(InstallChecksTest, ADescriptionThatDoesNotLoadReplacesNothing)
{
    static constexpr char kNulFeature[] = "\n*Feature: Nul\n{\n\0\0}\n";
    const struct {
        const char* name;
        const char* file;
        std::string appended;
        const char* expected;
    } cases[] = {
        {"unclosed brace", "kv5500.dxd", "\n*Feature: Broken\n{\n*Option: A\n", "/kv5500.dxd\":"},
        {"NUL bytes", "kv5500_paper.dxi", std::string(kNulFeature, sizeof kNulFeature - 1), "NUL byte at offset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = CopyOfSample();
        WriteHostFile(folder + "/" + c.file, ReadHostFile(folder + "/" + c.file) + c.appended);
        ExpectRefusedAndNothingChanged(folder, c.expected);
        EXPECT_NE(Run({"install", folder, "Second Printer"}).err.find(c.file), std::string::npos);
        fs::remove_all(folder);
    }
}

// A file far larger than its kind can be (a sparse file of 1 GB, which
// costs no disk) is refused by its size as it is come to, before it is read,
// staged or copied: a description text beyond the parser's bound, any other
// file (the printer description, the help file) beyond the bound of every
// driver file. The install stops there, before it reaches a file named after
// it in driver.ini that is missing.
TEST_F(InstallChecksTest, AnOversizedFileIsRefusedByItsSizeAlone)
{
    const struct {
        const char* file;
        const char* missingLater;
        const char* said;  // after the file's path; null: the description's words
    } cases[] = {
        {"kv5500_paper.dxi", "kv5500_finishing.dxi", nullptr},
        {"kv5500.dxdt", "kv5500.dxds", nullptr},
        {"kv5500.ppd", "kv5500.dxd", "\"kv5500.ppd\" named in driver.ini is larger than 256 MB"},
        {"kv5500.chm", "res_5101.bmp", "\"kv5500.chm\" named in driver.ini is larger than 256 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string folder = CopyOfSample();
        const std::string path = folder + "/" + c.file;
        const std::string bytes = ReadHostFile(path);
        fs::remove(path);
        WriteHostFile(path, bytes);
        fs::resize_file(path, std::uintmax_t{1} << 30);
        fs::remove(folder + "/" + c.missingLater);
        ExpectRefusedAndNothingChanged(folder, c.said != nullptr
                                                   ? std::string(c.said) + ", more than any file of a driver needs; "
                                                                          "nothing was installed: \"" + path + "\""
                                                   : "the driver's description does not load, nothing was "
                                                     "installed: \"" + path + "\" is larger than 16 MB");
        fs::remove_all(folder);
    }
}

// Files each within the bound of their kind that together hold more than a
// driver needs (two sparse files of 255 MB beside the sample's own) are
// refused by their sizes, before any of them is read or copied.
TEST_F(InstallChecksTest, FilesLargerTogetherThanADriverNeedsAreRefusedByTheirSizes)
{
    const std::string folder = CopyOfSample();
    for (const char* file : {"kv5500.ppd", "kv5500.chm"}) {
        const std::string path = folder + "/" + file;
        const std::string bytes = ReadHostFile(path);
        fs::remove(path);
        WriteHostFile(path, bytes);
        fs::resize_file(path, std::uintmax_t{255} << 20);
    }
    ExpectRefusedAndNothingChanged(folder, "the files named in driver.ini hold more than 512 MB together (");
    EXPECT_NE(Run({"install", folder, "Second Printer"})
                  .err.find("), more than a driver needs; nothing was installed: \"" + folder + "\""),
              std::string::npos);
}

// A driver of more files than the program may hold open at once is
// installed whole: its files are checked and copied one at a time.
TEST_F(InstallChecksTest, ADriverOfMoreFilesThanMayBeOpenAtOnceIsInstalled)
{
    const std::string folder = CopyOfSample();
    std::string manifest = ReadHostFile(folder + "/driver.ini") + "[Driver]\n";
    for (int i = 0; i < 100; ++i) {
        const std::string name = "extra" + std::to_string(i) + ".dat";
        WriteHostFile(folder + "/" + name, name);
        manifest += "Dependent=" + name + "\n";
    }
    WriteHostFile(folder + "/driver.ini", manifest);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const hosttest::RunningHost child = hosttest::StartHost({"install", folder, "Second Printer"}, Root(), io_);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(child.startError.empty()) << child.startError;
    const ProcessResult r = hosttest::Wait(child);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(ReadHostFile(InstalledFile("extra0.dat")), "extra0.dat");
    EXPECT_EQ(ReadHostFile(InstalledFile("extra99.dat")), "extra99.dat");
    EXPECT_NE(Output({"list"}).find("Second Printer"), std::string::npos);
}

TEST_F(InstallChecksTest, OnlyRegularFilesAreInstalled)
{
    const struct {
        const char* name;
        const char* file;
        const char* expected;
    } cases[] = {
        {"FIFO", "kv5500.cfg", "\"kv5500.cfg\" named in driver.ini is a FIFO"},
        {"link to a device", "kvbidi.exe", "\"kvbidi.exe\" named in driver.ini is a device"},
        {"link to a FIFO", "kv5500.dxdm", "\"kv5500.dxdm\" named in driver.ini is a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = CopyOfSample();
        const std::string path = folder + "/" + c.file;
        fs::remove(path);
        if (std::string(c.name) == "FIFO") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (std::string(c.name) == "link to a device") {
            fs::create_symlink("/dev/zero", path);
        } else {
            ASSERT_EQ(::mkfifo((io_ + "/fifo").c_str(), 0600), 0);
            fs::create_symlink(io_ + "/fifo", path);
        }
        ExpectRefusedAndNothingChanged(folder, c.expected);
        fs::remove_all(folder);
        fs::remove(io_ + "/fifo");
    }
}

}  // namespace
