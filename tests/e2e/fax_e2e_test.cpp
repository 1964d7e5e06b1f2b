// Fax jobs as an application prints them: the fax helper library's stand-in
// (samples/outside/faxhelper.cpp) asked at the start of the document, in
// each of its variants, and the cover sheet it describes drawn in front of
// the document and run in Ghostscript.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "print_fixture.h"
#include "support/convert.h"
#include "win/docevent.h"
#include "win/msgbox.h"
#include "win/shell.h"

namespace {

using printtest::Settings;

// Prints a letter as a fax job under different set-ups and judges the outcome from the job's
// spool, its recorded document events, the helper library's log and the message boxes shown. The
// fixture sets the printer up for fax before each test; a test then changes a machine setting, a
// stored value or a fault, prints, and reads the results. That order matters, because the change
// must be in place before the job starts. A refused job must show both a job ID of 0 and a start
// event that returned -1.
const Settings kFaxJob = {{"JobType", "Fax"}};
// The page is 595 by 842 points. The origin moves to the top left corner and y is flipped to grow
// downwards, then 0.12 makes one unit 1/600 inch (72 / 600), so half an inch is 300 units or 36
// points.
constexpr char kCoverHead[] =
    "%%DFax Cover Sheet\r\nsave\r\n<</PageSize [595 842]>>setpagedevice\r\n0 842 translate\r\n1.00 -1.00 scale\r\n"
    "0.12 0.12 scale\r\n";

class FaxJobTest : public printtest::PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the printer is used.
        if (HasFatalFailure()) return;
        // Kind 7 keeps the value in the printer data, so it holds for the jobs a test prints
        // without being part of their settings.
        const hosttest::ProcessResult r = Run({"set-value", printtest::kSamplePrinter, "FaxModule", "True", "--kind", "7"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Tests count the boxes of their own job, so the log has to start empty.
        machine::ResetMessageBoxes();
    }
    void TearDown() override
    {
        // Clears faults here as well, since a failed ASSERT can leave a test before its own
        // clean-up.
        machine::ClearFaults();
        PrintFixture::TearDown();
    }

    std::string FaxLog() { return ReadHostFile(Root() + "/drive_c/ProgramData/KvpfOutside/fax.log"); }

    // Tells at which event the job was refused: the caller names the event, and a result of -1 for
    // it in the job's first context counts as a refusal. A job without contexts gives false, so
    // false alone does not prove that the job printed.
    static bool StartDocFailed(const printtest::Job& job, int event)
    {
        if (job.result.contexts.empty()) return false;
        for (const auto& record : job.result.contexts.front().events)
            if (record.event == event && record.result == -1) return true;
        return false;
    }

    // Ghostscript's page boxes of the job from its cover sheet on: one
    // "%%BoundingBox" line a page; the interpreter's output when it failed.
    std::vector<std::string> PageBoxes(const std::string& spool, std::string& failure)
    {
        std::vector<std::string> boxes;
        // Cutting from the cover sheet drops the PJL header in front of it, which is not
        // PostScript.
        const std::size_t start = spool.find("%%DFax Cover Sheet");
        if (start == std::string::npos) {
            failure = "no cover sheet in the job";
            return boxes;
        }
        // The escape sequence that ends the PostScript part is PJL's as well. Without one, the
        // rest of the spool is taken.
        const std::size_t end = spool.find("\x1B%-12345X", start);
        const std::string job = Root() + "/fax.ps", log = Root() + "/fax-gs.log";
        WriteHostFile(job, spool.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Ghostscript runs its files in order in one interpreter, so resident.ps comes before the
        // job. The bbox device reports on the error stream, hence the redirection of both streams
        // into the log.
        const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + std::string(KVPF_SOURCE_DIR) +
                                    "/samples/printer/gs/resident.ps " + job + " > " + log + " 2>&1";
        const int status = std::system(command.c_str());
        const std::string output = ReadHostFile(log);
        // A PostScript error is looked for in the text as well as in the exit status. An empty
        // output becomes "failed", because callers read an empty string as success.
        if (status != 0 || output.find("Error") != std::string::npos) failure = output.empty() ? "failed" : output;
        // The tag with its colon and the space after it is 15 characters, so "%%BoundingBox: 36
        // 500 300 734" yields "36 500 300 734". The device's %%HiResBoundingBox lines do not
        // match, as their percent signs are not directly before "BoundingBox".
        for (std::size_t at = output.find("%%BoundingBox:"); at != std::string::npos;
             at = output.find("%%BoundingBox:", at + 1))
            boxes.push_back(output.substr(at + 15, output.find('\n', at) - at - 15));
        return boxes;
    }
};

TEST_F(FaxJobTest, CoverSheetPagePrecedesTheDocumentAndRunsInGhostscript)
{
    if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript (scripts/setup.sh)";
    const printtest::Job job = Print(Request(kFaxJob, letter_));
    ASSERT_NE(job.result.jobId, 0u) << job.result.failure;

    const std::size_t cover = job.spool.find("%%DFax Cover Sheet");
    ASSERT_NE(cover, std::string::npos);
    // The size is reduced by one to leave out the terminating null, which the spool does not
    // contain.
    EXPECT_EQ(job.spool.compare(cover, sizeof kCoverHead - 1, kCoverHead), 0) << job.spool.substr(cover, 200);
    EXPECT_LT(cover, job.spool.find("%!PS")) << "the cover sheet goes in front of the document";
    EXPECT_NE(job.spool.find("@PJL JOB MODE=DIRECTFAX"), std::string::npos);

    std::string failure;
    const std::vector<std::string> boxes = PageBoxes(job.spool, failure);
    EXPECT_EQ(failure, "");
    // Fatal, because the next step reads the first box.
    ASSERT_EQ(boxes.size(), 4u) << "the cover sheet and the letter's three pages";
    // The cover's text starts half an inch from the left edge.
    int left = 0, bottom = 0, right = 0, top = 0;
    ASSERT_EQ(std::sscanf(boxes[0].c_str(), "%d %d %d %d", &left, &bottom, &right, &top), 4) << boxes[0];
    // Half an inch is 36 points; the range leaves room for the shape of the first glyph.
    EXPECT_GE(left, 34);
    EXPECT_LE(left, 40);
    EXPECT_GT(right, left);
    // One and a half inches are 108 points, which puts the block's top at 734. The limit of 712
    // allows for the gap above the letters.
    EXPECT_GT(top, 842 - 130) << "the first block sits one and a half inches from the top";

    const std::string log = FaxLog();
    EXPECT_NE(log.find("SetHelpFax "), std::string::npos) << log;
    // Only the first hex digit is compared, so the low flags may vary here; the phonebook test
    // checks the whole value.
    EXPECT_NE(log.find("StartDocFaxEx flags=0x3"), std::string::npos) << log;
    EXPECT_NE(log.find("FreeAllocatedMemory_Fax"), std::string::npos) << log;
}

// What becomes of a fax job under each variant of the library.
struct FaxVariantCase {
    const char* name;
    std::vector<std::string> install;  // outside-install arguments; empty: as installed
    std::vector<std::pair<const char*, const char*>> settings;
    // Decides two checks: a job ID other than 0, and no refusal at STARTDOC.
    bool printed;
    bool cover;
    const char* logHas;    // null: no call reached the library
    const char* logLacks;  // a call that must not have been made
};

// Inherits the fax set-up, so a row's install arguments run after the printer was set up and act
// on the library that is already there.
class FaxVariantTest : public FaxJobTest, public ::testing::WithParamInterface<FaxVariantCase> {};

TEST_P(FaxVariantTest, FaxJob)
{
    const FaxVariantCase& c = GetParam();
    if (!c.install.empty()) {
        const hosttest::ProcessResult r = Run(c.install);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    for (const auto& [name, value] : c.settings) ASSERT_TRUE(machine::SetSetting(name, value));
    const printtest::Job job = Print(Request(kFaxJob, letter_));
    // Reset straight after the job, so that no check below runs with the row's settings still in
    // force.
    for (const auto& [name, value] : c.settings) machine::SetSetting(name, "");

    EXPECT_EQ(job.result.jobId != 0, c.printed) << job.result.failure;
    // These variants all fail at STARTDOC, before the job starts; a cover sheet that cannot be
    // drawn fails later, at STARTDOCPOST.
    EXPECT_EQ(StartDocFailed(job, DOCUMENTEVENT_STARTDOC), !c.printed);
    EXPECT_EQ(job.spool.find("%%DFax Cover Sheet") != std::string::npos, c.cover);
    const std::string log = FaxLog();
    if (c.logHas == nullptr) {
        EXPECT_EQ(log, "");
    } else {
        EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
    }
    if (c.logLacks != nullptr) {
        // This is a substring search: a row that forbids "StartDocFax" also forbids
        // "StartDocFaxEx".
        EXPECT_EQ(log.find(c.logLacks), std::string::npos) << log;
    }
}

// The rows follow the order of the library calls: a refused help file must stop the job before any
// StartDocFax call, while a cancelled dialog has reached StartDocFaxEx but must not be followed by
// the call that frees memory.
INSTANTIATE_TEST_SUITE_P(
    Variants, FaxVariantTest,
    ::testing::Values(
        FaxVariantCase{"WithoutCoverSheetPrintsTheDocumentAlone", {}, {{"fax_cover", "none"}}, true, false,
                    "StartDocFaxEx", nullptr},
        FaxVariantCase{"CancelledDialogFailsTheJob", {}, {{"fax_result", "2"}}, false, false, "StartDocFaxEx",
                    "FreeAllocatedMemory_Fax"},
        FaxVariantCase{"RefusedHelpFileFailsTheJob", {}, {{"fax_help", "0"}}, false, false, "SetHelpFax",
                    "StartDocFax"},
        FaxVariantCase{"LibraryWithoutPrintEntryPointsFailsTheJob", {"outside-install", "fax", "bare"}, {}, false,
                    false, "SetHelpFax", "StartDocFax"},
        FaxVariantCase{"MissingLibraryFailsTheJob", {"outside-install", "--remove", "fax"}, {}, false, false, nullptr,
                    nullptr}),
    [](const ::testing::TestParamInfo<FaxVariantCase>& info) { return std::string(info.param.name); });

TEST_F(FaxJobTest, PhonebookExpansionAddsItsFlag)
{
    const hosttest::ProcessResult r =
        Run({"set-value", printtest::kSamplePrinter, "PhonebookExpansion", "True", "--kind", "7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const printtest::Job job = Print(Request(kFaxJob, letter_));
    ASSERT_NE(job.result.jobId, 0u) << job.result.failure;
    // Always 0x20, PostScript 0x10, Letter paper by default (the machine's
    // US measure) 0x08, the extended call 0x04, expansion 0x02.
    const std::string log = FaxLog();
    // 0x20 + 0x10 + 0x08 + 0x04 + 0x02 = 0x3E; without the expansion the sum would be 0x3C.
    EXPECT_NE(log.find("StartDocFaxEx flags=0x3E"), std::string::npos) << log;
}

TEST_F(FaxJobTest, CoverSheetWithoutAPageFailsTheJobWithAMessage)
{
    // The page is drawn on a memory context; without one there is no page,
    // and the fax must not go out without the cover sheet it asked for.
    machine::SetFault("CreateCompatibleDC", ERROR_NOT_ENOUGH_MEMORY, -1);
    const printtest::Job job = Print(Request(kFaxJob, letter_));
    machine::ClearFaults();
    // The log is copied before the reset, which empties it.
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    machine::ResetMessageBoxes();

    EXPECT_EQ(job.result.jobId, 0u) << "no fax without its cover sheet";
    // The refusal comes at the event after the start of the document, not at STARTDOC as for a
    // cancelled dialog.
    EXPECT_TRUE(StartDocFailed(job, DOCUMENTEVENT_STARTDOCPOST));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(Kvpf::WideToUtf8(boxes[0].text).find("cover sheet could not be made"), std::string::npos)
        << Kvpf::WideToUtf8(boxes[0].text);
}

TEST_F(FaxJobTest, MonitorGetsTheFaxKindAndTheFirstTwoLinesOfTheAnswer)
{
    ASSERT_EQ(Run({"outside-install", "docmon"}).exitCode, 0);
    // Three lines: the first two name the fax for the monitor, the third is
    // the destination attribute that makes the job a fax for it.
    ASSERT_TRUE(machine::SetSetting("fax_text", "To Ann\\nFrom Bob\\n@PJL SET JOBATTR=\"@DESE=0312345678\""));
    const printtest::Job job = Print(Request({{"JobType", "Fax"}, {"UseDocumentMonitor", "On"}}, letter_));
    machine::SetSetting("fax_text", "");
    ASSERT_NE(job.result.jobId, 0u) << job.result.failure;

    const std::string log = ReadHostFile(Root() + "/drive_c/ProgramData/KvpfOutside/docmon.log");
    const std::size_t record = log.find("dataex");
    ASSERT_NE(record, std::string::npos) << log;
    // Cut down to the one record, so that a match cannot come from another line of the log.
    const std::string line = log.substr(record, log.find('\n', record) - record);
    // The spaces on both sides keep a longer number, such as 60, from matching.
    EXPECT_NE(line.find(" kind=6 "), std::string::npos) << line;
    EXPECT_NE(line.find("fax1=To Ann fax2=From Bob "), std::string::npos) << line;
}

}  // namespace

namespace {

// The user's fax folder as the driver finds it: below the user's documents.
std::u16string FaxFolder()
{
    WCHAR documents[MAX_PATH] = {};
    // An empty result stands for failure; the caller asserts on it before building paths.
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents) != S_OK) return {};
    return std::u16string(documents) + u"\\KVPF Printer Data\\Fax Phone Book";
}

}  // namespace

TEST_F(FaxJobTest, OneTimeFileIsSentInsteadOfThePromptOnlyFromTheFaxFolder)
{
    const std::u16string folder = FaxFolder();
    ASSERT_FALSE(folder.empty());
    const std::u16string inside = folder + u"\\onetime.txt";
    // Begins with the fax folder's path but leads out of it through "..", so comparing only the
    // start of the path would accept it.
    const std::u16string outside = folder + u"\\..\\onetime.txt";
    // The same file as the one above, spelled without "..": the last component of the folder is
    // cut off and the file name put in its place.
    const std::u16string beside = folder.substr(0, folder.rfind(u'\\')) + u"\\onetime.txt";
    const std::string text = "@PJL SET JOBATTR=\"@DESE=0399990000\"\n";
    WriteHostFile(Host(inside), text);
    // The file has to exist, so that the refusal is due to its place and not to a missing file.
    WriteHostFile(Host(beside), text);

    // The name lives in the user's store (kind 2), outside the devmode.
    const auto setName = [&](const std::u16string& name) {
        const hosttest::ProcessResult r = Run(
            {"set-value", printtest::kSamplePrinter, "FileNameOneTime", Kvpf::WideToUtf8(name), "--kind", "2"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    setName(inside);
    const printtest::Job sent = Print(Request(kFaxJob, letter_));
    ASSERT_NE(sent.result.jobId, 0u) << sent.result.failure;
    EXPECT_NE(sent.spool.find("@DESE=0399990000"), std::string::npos) << "the file's text goes with the job";
    // The log is searched for the shorter name, which covers both forms of the call.
    EXPECT_EQ(FaxLog().find("StartDocFax"), std::string::npos) << "no fax prompt: " << FaxLog();
    EXPECT_FALSE(std::filesystem::exists(Host(inside))) << "a one-time file is sent once";
    EXPECT_TRUE(machine::MessageBoxLog().empty());

    setName(outside);
    // The settings are the same as for the first job; only the stored file name differs.
    const printtest::Job refused = Print(Request(kFaxJob, letter_));
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    machine::ResetMessageBoxes();
    EXPECT_EQ(refused.result.jobId, 0u) << "a file outside the fax folder fails the job";
    EXPECT_TRUE(StartDocFailed(refused, DOCUMENTEVENT_STARTDOC));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(Kvpf::WideToUtf8(boxes[0].text).find("not a file of your fax folder"), std::string::npos)
        << Kvpf::WideToUtf8(boxes[0].text);
    // Read through the direct path, this shows that the refused job left the file's text
    // unchanged, whereas a file that was sent is removed.
    EXPECT_EQ(ReadHostFile(Host(beside)), text) << "nothing is deleted";
    EXPECT_EQ(FaxLog().find("StartDocFax"), std::string::npos) << "no prompt for a refused file";
}
