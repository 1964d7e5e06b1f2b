// The document-monitor link over the client library's stand-in (built in
// samples/outside/, installed here as its installer would: the tool file,
// the library and the HKLM key naming them). The stand-in writes every call
// and the blocks it was handed to C:\ProgramData\KvpfOutside\docmon.log.
#include "devinfo/docmon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "jobinforecord.h"
#include "machine/machine.h"
#include "support/build_paths.h"
#include "support/machine_fixture.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace Kvpf {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test starts on a machine where the client is not installed. The first test relies on this
// for its "no key" case; the others call InstallClient before anything else.
class DocMonTest : public testsupport::MachineTest {
protected:
    void TearDown() override
    {
        // This runs after every test, also one that never called JobInfo, so JobInfoRelease has to
        // cope with a record that JobInfoCreate has not seen. It comes before the machine itself
        // is torn down.
        JobInfoRelease(jobInfo_);
        MachineTest::TearDown();
    }

    // The stand-in of the variant ("qdmapi", "qdmapi_old", "qdmapi_broken").
    void InstallClient(const std::string& build)
    {
        const std::string folder = testsupport::HostPath(u"C:\\Program Files\\Pellwood\\DocMon");
        std::filesystem::create_directories(folder);
        const std::string library = testsupport::BuildTreePath(("samples/outside/" + build + ".so").c_str());
        // Overwriting lets one test install a second variant over the first, as the binding test
        // does with "qdmapi_broken" and then "qdmapi". The file is stored as QdmApi.so, while the
        // registry value below names QdmApi.dll.
        std::filesystem::copy_file(library, folder + "/QdmApi.so", std::filesystem::copy_options::overwrite_existing);
        testsupport::WriteFile(u"C:\\Program Files\\Pellwood\\DocMon\\DocMon.exe", "tool");
        HKEY created = nullptr;
        // The key goes into the 32-bit registry view, so it is found only by a reader that asks
        // for that view. A second install opens the existing key and replaces its values. A failed
        // assertion leaves just this helper, not the calling test.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quorra\\Pellwood\\Client\\DocMon", 0, nullptr, 0,
                                  KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        win::ScopedKey key(created);
        // A null name sets the key's default value, which holds the tool's path; the library's
        // path has a value of its own.
        SetText(key.get(), nullptr, u"C:\\Program Files\\Pellwood\\DocMon\\DocMon.exe");
        SetText(key.get(), u"QdmApi", u"C:\\Program Files\\Pellwood\\DocMon\\QdmApi.dll");
    }
    static void SetText(HKEY key, const char16_t* name, const std::u16string& text)
    {
        // The length is in bytes and counts the terminator: a text of 3 characters is written as
        // (3 + 1) * 2 = 8 bytes.
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * 2)),
                  ERROR_SUCCESS);
    }
    static std::string Log()
    {
        const std::string path = testsupport::HostPath(u"C:\\ProgramData\\KvpfOutside\\docmon.log");
        // No log file yet reads as an empty log, so checks that something was not called also hold
        // when the library never ran.
        return std::filesystem::exists(path) ? ReadHostFile(path) : std::string();
    }
    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        // The search goes on one character after each hit, so overlapping hits count too: "aa" is
        // found twice in "aaa".
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    // A job's information as the print path collects it.
    JobInfoRecord& JobInfo(const char* jobType)
    {
        JobInfoCreate(jobInfo_);
        JobInfoSetDefaults(jobInfo_);
        JobInfoSetString(jobInfo_, kJobInfoPortName, "LPT1:");
        JobInfoSetString(jobInfo_, kJobInfoPrinterName, "Office C5500");
        JobInfoSetString(jobInfo_, kJobInfoUserName, "ann");
        JobInfoSetString(jobInfo_, kJobInfoDocumentName, "letterhead");
        JobInfoSetString(jobInfo_, kJobInfoDestination, "letterhead");
        JobInfoSetString(jobInfo_, kJobInfoJobType, jobType);
        return jobInfo_;
    }
    // Start, submit, show when submitted, reset: the callers' order.
    DocMonJobRecord RunJob(JobInfoRecord& info)
    {
        DocMonJobRecord record;
        DocMonJobInit(record);
        // A job that could not be started is not submitted, but it still goes through the reset
        // below.
        if (DocMonJobStart(record, info, model_)) DocMonJobSubmit(record);
        // The copy is taken before the reset, so the tests judge the record as the submission left
        // it. They read its submitted and destination fields, not its handle, which belongs to a
        // job that is over.
        const DocMonJobRecord seen = record;
        // The record keeps the handle as a number, which is widened to pointer size before it
        // becomes a HANDLE again. The refused-submission test gets its missing "exec " line from
        // this condition.
        if (record.submitted != 0) DocMonExec(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(record.handle)));
        DocMonJobReset(record);
        return seen;
    }

    JobInfoRecord jobInfo_;
    testsupport::MapDeviceModelMgr model_;
};

TEST_F(DocMonTest, TheLibraryIsBoundOnlyWhenInstalledAndComplete)
{
    // Starting at 1 shows that OpenDocMonEx itself writes 0 when no client is installed, instead
    // of leaving the variable alone.
    int error = 1;
    EXPECT_EQ(OpenDocMonEx(0, error), nullptr) << "no key";
    EXPECT_EQ(error, 0);

    InstallClient("qdmapi_broken");
    EXPECT_EQ(OpenDocMonEx(0, error), nullptr);
    EXPECT_EQ(error, kDocMonMissingEntry);
    // The missing entry has to be noticed while binding, before the library's init is called.
    EXPECT_THAT(Log(), Not(HasSubstr("init")));

    InstallClient("qdmapi");
    machine::SetSetting("docmon_init", "null");
    EXPECT_EQ(OpenDocMon(0), nullptr);
    // The reference taken for the refused handle was given back.
    EXPECT_FALSE(DocMonHasNewerRecord());

    // Without the tool file the client is not installed.
    machine::SetSetting("docmon_init", "");
    // The library and the key stay in place; only the file that the key's default value names is
    // gone.
    std::filesystem::remove(testsupport::HostPath(u"C:\\Program Files\\Pellwood\\DocMon\\DocMon.exe"));
    EXPECT_EQ(OpenDocMon(0), nullptr);
}

TEST_F(DocMonTest, TwoOpenHandlesShareOneLoadedLibrary)
{
    InstallClient("qdmapi");
    HANDLE first = OpenDocMon(0);
    HANDLE second = OpenDocMon(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // CloseDocMon returns 1 for a handle it closed and 0 once no library is bound.
    // DocMonHasNewerRecord serves here as the probe for whether the library is still loaded.
    EXPECT_EQ(CloseDocMon(first), 1);
    EXPECT_TRUE(DocMonHasNewerRecord()) << "still loaded for the second handle";
    EXPECT_EQ(CloseDocMon(second), 1);
    EXPECT_FALSE(DocMonHasNewerRecord());
    EXPECT_EQ(CloseDocMon(second), 0) << "nothing bound any more";
    // Only the library is shared: each open makes its own init call and each of the first two
    // closes its own uninit. The third close adds no line to the log.
    EXPECT_EQ(Count(Log(), "init 0 -> "), 2u);
    EXPECT_EQ(Count(Log(), "uninit "), 2u);
}

TEST_F(DocMonTest, AFormJobIsAnnouncedWithItsRecordAndShownAfterSubmission)
{
    InstallClient("qdmapi");
    model_.options["StapleInMenu"] = "Staple1";
    model_.options["DelayedPrintTime"] = "0";
    JobInfoRecord& info = JobInfo("Form");
    const DocMonJobRecord record = RunJob(info);
    EXPECT_EQ(record.submitted, 1);
    const std::string log = Log();
    // The log line is checked in two pieces so that the value after "time=" stays open. Kind 8 is
    // what DocMonJobKind gives for "Form".
    EXPECT_THAT(log, HasSubstr(" size=608 count=1 port=LPT1: printer=Office C5500 user=ann dest=812 kind=8 time="));
    EXPECT_THAT(log, HasSubstr(" jobid=JOB1 doc=letterhead fax1= fax2= staple=1 delay=0 field11=letterhead\n"));
    EXPECT_THAT(log, HasSubstr("exec "));
    EXPECT_THAT(log, HasSubstr("uninit "));
    // The submission writes its identifier back into the caller's job information, where it
    // outlasts the reset in RunJob. The part after the dot is the job id seen in the log.
    EXPECT_STREQ(JobInfoGetString(info, kJobInfoDocMonJobId), "CLIENT7.JOB1");
}

TEST_F(DocMonTest, ALibraryWithoutTheNewerEntryGetsTheOlderRecord)
{
    InstallClient("qdmapi_old");
    // The destination line is the last one, without a line feed.
    JobInfoRecord& info = JobInfo("Fax");
    // The second line starts with the @DESE attribute, which makes this fax kind 6 instead of 1.
    JobInfoSetString(info, kJobInfoJobControlText, "@PJL SET A=1\n@PJL SET JOBATTR=\"@DESE=0312345678\"");
    const DocMonJobRecord record = RunJob(info);
    EXPECT_EQ(record.destination.kind, 6u);
    EXPECT_EQ(record.submitted, 1);
    // The older record has another size and layout than the newer one, 1196 bytes against 608. It
    // also carries kind=1, although the job's own destination has kind 6.
    EXPECT_THAT(Log(), HasSubstr(" size=1196 count=1 style=2 port=LPT1: printer=Office C5500 first=536 dest=660 kind=1 "
                                 "jobid=JOB1 doc=letterhead\n"));
}

TEST_F(DocMonTest, ARefusedSubmissionIsNotShown)
{
    InstallClient("qdmapi");
    machine::SetSetting("docmon_submit", "0");
    const DocMonJobRecord record = RunJob(JobInfo("NormalPrint"));
    EXPECT_EQ(record.submitted, 0);
    EXPECT_EQ(record.destination.kind, 0u);
    EXPECT_THAT(Log(), Not(HasSubstr("exec ")));
    // The handle is closed after a refusal as well.
    EXPECT_THAT(Log(), HasSubstr("uninit "));
}

TEST(DocMonRecordTest, JobKindsAndDelayedStarts)
{
    struct Kind {
        const char* jobType;
        const char* jobControl;
        std::uint32_t kind;
    };
    // The job type alone settles the kind, except for "Fax", where the job control text decides. A
    // line that begins with the @DESE attribute gives 6. With @DEST, or with a space ahead of @PJL
    // as in the last case, the kind is 1.
    const Kind kinds[] = {
        {"SecurePrint", "", 3}, {"SamplePrint", "", 4},   {"DelayedPrint", "", 5},
        {"SaveToMailBox", "", 9}, {"Form", "", 8},        {"NormalPrint", "", 0},
        {"Fax", "@PJL SET JOBATTR=\"@DESE=1\"\n", 6},     {"Fax", "@PJL SET JOBATTR=\"@DEST=1\"\n", 1},
        {"Fax", " @PJL SET JOBATTR=\"@DESE=1\"", 1},
    };
    for (const Kind& k : kinds) EXPECT_EQ(DocMonJobKind(k.jobType, k.jobControl), k.kind) << k.jobType << k.jobControl;

    struct Delay {
        std::uint32_t now;  // seconds since midnight
        // The hour is in the high byte and the minute in the low byte: 0x1730 is 0x17 = 23 and
        // 0x30 = 48, so 23:48.
        std::uint16_t start;
        std::uint32_t delay;
    };
    constexpr std::uint32_t k2350 = 23 * 3600 + 50 * 60;
    constexpr std::uint32_t k2348 = 23 * 3600 + 48 * 60;
    // A start minute that has passed moves to the next day: 23:48 is second 85680 and 23:50 is
    // 85800, so the delay is 85680 - 85800 + 86400 = 86280. Thirty seconds into the start minute
    // the difference is -30, which has to give 0 and not almost a full day.
    const Delay delays[] = {
        {k2350, 0x1730, 86280},     // past today: tomorrow
        {k2348, 0x1730, 0},         // the start minute itself
        {k2348 + 30, 0x1730, 0},    // within it: never negative
        {10 * 3600, 0x0B00, 3600},  // later today
        {10 * 3600, 0x0A3C, 0},     // "10:60" is no time of day: no start time
    };
    for (const Delay& d : delays) EXPECT_EQ(DocMonDelaySeconds(d.now, d.start), d.delay) << d.now;
}

}  // namespace
}  // namespace Kvpf
