// The spooler's document events on the PostScript road: GDI raises them, the
// host's core driver hands them to the UI plug-in of each printer context,
// and the UI plug-in talks to the rendering plug-in by private escapes and
// hands over the job data by escape, hand-over file or separate job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/coredriver/coredriver.h"
#include "machine/machine.h"
#include "print_fixture.h"
#include "spooler/spoolerblock.h"
#include "win/gdi.h"
#include "win/modules.h"
#include "win/scoped.h"
#include "win/spooler.h"
#include "win/threads.h"

namespace {

using namespace printtest;
using host::coredriver::ContextReport;
using host::coredriver::DescribeDocumentEvents;

// The tests print or make a context, then compare the report the core driver kept of it: its
// events in order, one text line for each escape, and notes. Most checks are on the text of those
// lines, so a change in their wording shows up here.
class DocumentEventsTest : public PrintFixture {
protected:
    // The escapes of the context that begin with `start`.
    static std::vector<std::string> Escapes(const ContextReport& context, const std::string& start)
    {
        // rfind with position 0 can match at the start alone, which makes it a prefix test. The
        // lines keep the order in which the escapes were made.
        std::vector<std::string> found;
        for (const std::string& line : context.escapes)
            if (line.rfind(start, 0) == 0) found.push_back(line);
        return found;
    }

    // Returns 0 when the job cannot be read. Spooler priorities run from 1 to 99, so that cannot
    // pass for a real one.
    DWORD Priority(DWORD jobId)
    {
        const Kvpf::SpoolerBlock block = Kvpf::ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
            return GetJobW(printer_.get(), jobId, 1, buffer, capacity, needed);
        });
        // `job` points into `block`, so the priority has to be read while the block is alive.
        const auto* job = block.As<JOB_INFO_1W>();
        return job != nullptr ? job->Priority : 0;
    }
};

TEST_F(DocumentEventsTest, ThreePageJobTalksToTheRenderingPluginAndLeavesNoObject)
{
    const Job job = Print(Request({}, letter_));
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    ASSERT_EQ(job.result.contexts.size(), 1u);
    const ContextReport& context = job.result.contexts.front();
    // The number after an event's name is its answer, and "x3" folds the three page starts into
    // one entry. The filter lacks 11, the escape event, as no mutex exists here.
    EXPECT_EQ(DescribeDocumentEvents(context.events),
              "QUERYFILTER 1,4,5,6,10,13,14; CREATEDCPRE 1; STARTDOC 1; STARTDOCPOST 1; STARTPAGE 1 x3; DELETEDC 1");
    EXPECT_EQ(Escapes(context, "'FPDl'"), (std::vector<std::string>{"'FPDl' {1, 0}, 8 bytes -> 1"}));
    const std::vector<std::string> devmode = Escapes(context, "'FPDm' request 4");
    ASSERT_EQ(devmode.size(), 2u) << "the size, then the data";
    EXPECT_NE(devmode[0].find("(size)"), std::string::npos) << devmode[0];
    // Compares the last word of both lines, the answer, so the test does not depend on how large
    // the DEVMODE is.
    EXPECT_EQ(devmode[1].substr(devmode[1].rfind(' ')), devmode[0].substr(devmode[0].rfind(' ')))
        << "the same size both times";
    EXPECT_EQ(Escapes(context, "'FPDm' request 2").size(), 1u);
    const std::vector<std::string> jobData = Escapes(context, "'FPDj'");
    // Asserted before indexing: on another count the test stops here instead of reading an element
    // that may not exist.
    ASSERT_EQ(jobData.size(), 1u);
    EXPECT_NE(jobData[0].find("records 0x1002 0x2001 -> 1"), std::string::npos) << jobData[0];
    EXPECT_EQ(Escapes(context, "'FPDm' request 5 (size)").size(), 1u) << "the settings once per document";
    EXPECT_EQ(Count(job.spool, "%%Page: "), 3u);
    // Every object let go of its reference on the plug-in, which is unloaded.
    EXPECT_EQ(GetModuleHandleW(u"uiplugin.dll"), nullptr);
}

TEST_F(DocumentEventsTest, EscapeEventsAreAskedForWhileTheDeviceDataModelMutexExists)
{
    // Held in the test's own scope, so it exists during the whole of Print(), including the filter
    // query that opens the context's events.
    win::ScopedKernelHandle mutex(CreateMutexW(nullptr, TRUE, u"Local\\Mutex for DDM IF"));
    ASSERT_TRUE(mutex);
    const Job job = Print(Request({}, letter_));
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    ASSERT_FALSE(job.result.contexts.empty());
    // The first 32 characters are the filter entry up to its semicolon. It differs from the usual
    // list by the 11.
    EXPECT_EQ(DescribeDocumentEvents(job.result.contexts.front().events).substr(0, 32),
              "QUERYFILTER 1,4,5,6,10,11,13,14;");
}

TEST_F(DocumentEventsTest, InformationContextRegistersNothing)
{
    // Registered by hand because the test makes its own context, and kept so that the report can
    // be read after that context is gone.
    auto driver = host::coredriver::RegisterCoreDriver(printer_.get());
    // Built from a pair of char pointers, each char becoming one char16_t. That is enough for a
    // plain ASCII printer name.
    const std::u16string name(kSamplePrinter, kSamplePrinter + std::char_traits<char>::length(kSamplePrinter));
    const std::vector<BYTE> devmode = Request({}, letter_).devmode;
    win::ScopedDc ic(CreateICW(u"WINSPOOL", name.c_str(), nullptr, devmode.data()));
    ASSERT_TRUE(ic) << GetLastError() << " " << (driver->Log().empty() ? "" : driver->Log().front());
    DOCINFOW document{static_cast<int>(sizeof(DOCINFOW)), u"ic", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(ic.get(), &document), SP_ERROR) << "an information context prints nothing";
    // Deleting the context raises DELETEDC, so it has to happen before the report is read or the
    // last event would be missing.
    ic.reset();
    const std::vector<ContextReport> contexts = driver->Contexts();
    ASSERT_EQ(contexts.size(), 1u);
    // CREATEDCPRE answers 1 and no object handles the later events.
    EXPECT_EQ(DescribeDocumentEvents(contexts.front().events),
              "QUERYFILTER 1,4,5,6,10,13,14; CREATEDCPRE 1; DELETEDC 0");
}

TEST_F(DocumentEventsTest, PrintHostHandsTheJobDataOverByFileOrBySeparateJob)
{
    struct Case {
        const char* name;
        bool sharedNetwork;
        DWORD despooling;
        std::size_t contexts;
    };
    // The last column is the number of printer contexts expected. A second one appears when the
    // job data travels as a separate job, which takes both a shared network printer and a
    // despooling setting of 1.
    const Case cases[] = {
        {"local printer: hand-over file", false, 1, 1},
        {"shared network printer, despooling 0: hand-over file", true, 0, 1},
        {"shared network printer, despooling 1: separate job", true, 1, 2},
    };
    for (const Case& c : cases) {
        // Each round sets both values, since the printer keeps what the round before left. Both
        // have to stand before Print() makes the context.
        ASSERT_TRUE(machine::SetPrinterConnection(u"Sample Printer", c.sharedNetwork));
        SetPrinterNumber(u"EMFDespoolingSetting", c.despooling);
        host::coredriver::PrintRequest request = Request({}, letter_);
        request.printHost = true;
        const Job job = Print(request);
        ASSERT_TRUE(job.result.failure.empty()) << c.name << ": " << job.result.failure;
        // Has to stop the test on a wrong count, because the second context is indexed below.
        ASSERT_EQ(job.result.contexts.size(), c.contexts) << c.name;
        const ContextReport& application = job.result.contexts.front();
        // On this road the job data goes by the hand-over file the notes speak of, so the escape
        // that would carry it must not appear on this context.
        EXPECT_TRUE(Escapes(application, "'FPDj'").empty()) << c.name << ": no 'FPDj' on the application's context";
        ASSERT_EQ(application.notes.size(), 2u) << c.name;
        EXPECT_EQ(application.notes[0].rfind("hand-over file ", 0), 0u) << c.name << ": " << application.notes[0];
        EXPECT_EQ(application.notes[1], "the rendering plug-in read the hand-over file (none left)") << c.name;
        EXPECT_EQ(Count(job.spool, "%%Page: "), 3u) << c.name;
        if (c.contexts == 2) {
            const ContextReport& separate = job.result.contexts[1];
            EXPECT_NE(separate.printer, application.printer) << "its own printer handle";
            // 99 is the highest priority the spooler knows.
            EXPECT_EQ(Priority(separate.jobId), 99u);
            // The separate job starts a single page, although the printed document has three.
            EXPECT_EQ(DescribeDocumentEvents(separate.events),
                      "QUERYFILTER 1,4,5,6,10,13,14; CREATEDCPRE 1; STARTDOC 1; STARTDOCPOST 1; STARTPAGE 1; "
                      "DELETEDC 1");
            ASSERT_EQ(Escapes(separate, "'FPDn'").size(), 1u);
            EXPECT_NE(Escapes(separate, "'FPDn'")[0].find(".fif -> 1"), std::string::npos);
            // The job data escape missing from the application's context is made on this one
            // instead.
            EXPECT_EQ(Escapes(separate, "'FPDj'").size(), 1u);
        }
    }
}

// An application's escapes during a document printed from the print host
// for 32-bit applications: those that ask for no answer and that the device
// takes are kept with the spooled document and played to the later
// rendering where they came, so the job is the one printed without the
// print host; a question ('FPDm', even without an output buffer) and a code
// the device does not take are answered and never kept.
TEST_F(DocumentEventsTest, EscapesThatAskNoAnswerReachTheLaterRenderingWhereTheyCame)
{
    enum class At { BeforeFirstPage, InFirstPage, AfterFirstPage, AfterLastPage };
    constexpr DWORD kText = 0x4650446F, kQuery = 0x4650446D, kUnknown = 0x4650447A;  // 'FPDo' 'FPDm' 'FPDz'
    // The rows stand in the order they are sent, and must stay so: the expected notes are built
    // from this table in order. Point 105 is followed through the job: a text for each page end is
    // set before page 1, replaced in page 1, emptied before page 2 and set again after page 3,
    // when no page end is left to use it.
    const struct {
        At at;
        DWORD code;
        WORD point;        // 'FPDo': the injection point of its text
        const char* text;  // 'FPDo': the text; else the first DWORD's request
        const char* kept;  // the print host's note after the answer; null: not kept
        const char* played;
    } sent[] = {
        {At::BeforeFirstPage, kText, 17, "%setup-mark\r\n", "kept before the first page", "played before page 1"},
        {At::BeforeFirstPage, kText, 105, "%every-page-end\r\n", "kept before the first page", "played before page 1"},
        {At::InFirstPage, kText, 105, "%first-page-end\r\n", "kept in page 1", "played in page 1"},
        {At::InFirstPage, kQuery, 0, "5", nullptr, nullptr},
        {At::InFirstPage, kUnknown, 0, "1", nullptr, nullptr},
        {At::AfterFirstPage, kText, 105, "", "kept after page 1", "played before page 2"},
        {At::AfterFirstPage, kText, 102, "%later-page-setup\r\n", "kept after page 1", "played before page 2"},
        {At::AfterLastPage, kText, 105, "%too-late\r\n", "kept after page 3", "played before the document's end"},
    };
    const auto send = [&](HDC dc, At at) {
        for (const auto& escape : sent) {
            if (escape.at != at) continue;
            // An escape other than 'FPDo' sends eight bytes, the request number in the first and
            // zeros after it.
            std::vector<BYTE> input(8, 0);
            if (escape.code == kText) {
                // The chunk header (first chunk, version 0x10000, point) and
                // the terminated text.
                input.assign(12, 0);
                // Version 0x10000 is stored low byte first at bytes 4 to 7, so its single 1 falls
                // on byte 6. Point 105 becomes 0x69, 0x00 at bytes 8 and 9.
                input[6] = 1;
                input[8] = static_cast<BYTE>(escape.point & 0xFF);
                input[9] = static_cast<BYTE>(escape.point >> 8);
                // The + 1 takes the terminator along, so even the empty text sends 13 bytes.
                input.insert(input.end(), escape.text, escape.text + std::strlen(escape.text) + 1);
            } else {
                input[0] = static_cast<BYTE>(std::atoi(escape.text));
            }
            // No output buffer: that marks an escape which asks for no answer. Its return value is
            // not looked at here, because the context's report holds the answer.
            ExtEscape(dc, static_cast<int>(escape.code), static_cast<int>(input.size()),
                      reinterpret_cast<LPCSTR>(input.data()), 0, nullptr);
        }
    };
    struct Printed {
        std::string postScript;
        ContextReport context;
    };
    // Prints the same document with the same escapes on either road, so that a difference between
    // the two results comes from the road and not from the input.
    const auto print = [&](bool printHost) {
        auto driver = host::coredriver::RegisterCoreDriver(printer_.get());
        const host::coredriver::PrintRequest request = Request({}, letter_);
        driver->SetContent(request.content);
        // Leaves the report of this run's context as the first one, which is what is read at the
        // end.
        driver->ClearContexts();
        // Sets the print host's command line for one run and sets it back in the destructor, so
        // the early return below is covered too. Being declared before `dc`, it is destroyed after
        // it, and the context lives wholly under that command line.
        struct PrintHost {
            explicit PrintHost(bool played) : played(played)
            {
                if (played) machine::SetProcessCommandLine(host::coredriver::kPrintHostCommandLine);
            }
            ~PrintHost()
            {
                if (played) machine::SetProcessCommandLine(u"");
            }
            bool played;
        } host(printHost);
        if (printHost) driver->RenderNextLater();
        const std::u16string name(kSamplePrinter, kSamplePrinter + std::char_traits<char>::length(kSamplePrinter));
        win::ScopedDc dc(CreateDCW(u"WINSPOOL", name.c_str(), nullptr,
                                   reinterpret_cast<const DEVMODEW*>(request.devmode.data())));
        Printed printed;
        // EXPECT with a return of its own, because the ASSERT macros need a function returning
        // void and this lambda returns a value.
        EXPECT_TRUE(dc);
        if (!dc) return printed;
        DOCINFOW document{static_cast<int>(sizeof(DOCINFOW)), u"escapes", nullptr, nullptr, 0};
        const int job = StartDocW(dc.get(), &document);
        EXPECT_GT(job, 0);
        send(dc.get(), At::BeforeFirstPage);
        for (int page = 1; page <= 3; ++page) {
            EXPECT_GT(StartPage(dc.get()), 0);
            if (page == 1) send(dc.get(), At::InFirstPage);
            EXPECT_GT(EndPage(dc.get()), 0);
            if (page == 1) send(dc.get(), At::AfterFirstPage);
        }
        send(dc.get(), At::AfterLastPage);
        EXPECT_GT(EndDoc(dc.get()), 0);
        // The context is deleted before the spool file and the reports are read, so that both are
        // complete.
        dc.reset();
        const std::string spool = ReadHostFile(machine::SpoolFilePath(static_cast<DWORD>(job)));
        // Drops what precedes the PostScript header. If there is none, find gives npos, min turns
        // that into the length and substr returns an empty string, which the ASSERT after both
        // runs catches; npos itself would make substr throw.
        printed.postScript = spool.substr(std::min(spool.size(), spool.find("%!PS-Adobe")));
        const std::vector<ContextReport> contexts = driver->Contexts();
        EXPECT_FALSE(contexts.empty());
        if (!contexts.empty()) printed.context = contexts.front();
        return printed;
    };
    const Printed direct = print(false), later = print(true);
    ASSERT_FALSE(direct.postScript.empty());
    // The first position at which the two jobs differ, used for the message alone. The
    // four-iterator form stops at the end of the shorter one, so the index is valid for both
    // substr calls.
    const std::size_t differs =
        std::mismatch(later.postScript.begin(), later.postScript.end(), direct.postScript.begin(),
                      direct.postScript.end())
            .first -
        later.postScript.begin();
    // Compared as a bool so that a failure prints 120 characters from the difference on and not
    // two whole jobs.
    EXPECT_TRUE(later.postScript == direct.postScript)
        << "the print host's job differs from the one printed without it at \""
        << later.postScript.substr(differs, 120) << "\" (without: \"" << direct.postScript.substr(differs, 120)
        << "\")";
    // The texts are where they were sent: the setup once, the first page's
    // end on page 1 alone, the later pages' setup on pages 2 and 3, and the
    // one after the last page nowhere.
    EXPECT_EQ(Count(Between(direct.postScript, "%%BeginSetup", "%%EndSetup"), "%setup-mark"), 1u);
    EXPECT_EQ(Count(direct.postScript, "%first-page-end"), 1u);
    EXPECT_EQ(Count(direct.postScript, "%every-page-end"), 0u) << "replaced in page 1";
    // Set after page 1 and never replaced, so it appears once on page 2 and once on page 3.
    EXPECT_EQ(Count(direct.postScript, "%later-page-setup"), 2u);
    EXPECT_EQ(Count(direct.postScript, "%too-late"), 0u);
    // What each road's report says of the application's escapes.
    std::vector<std::string> kept, played, noted;
    // The two rows with null texts add nothing, which leaves six notes on each list.
    for (const auto& escape : sent) {
        if (escape.kept != nullptr) kept.push_back(escape.kept);
        if (escape.played != nullptr) played.push_back(escape.played);
    }
    // Cuts the note out of a report line: from one ending in ", kept in page 1" it takes "kept in
    // page 1". Lines without such a note are left out.
    const auto notes = [](const ContextReport& context, const std::string& word) {
        std::vector<std::string> found;
        for (const std::string& line : context.escapes) {
            const std::size_t at = line.find(", " + word + " ");
            if (at != std::string::npos) found.push_back(line.substr(at + 2));
        }
        return found;
    };
    EXPECT_TRUE(notes(direct.context, "kept").empty());
    EXPECT_TRUE(notes(direct.context, "played").empty());
    // Comparing vectors checks the order as well: the escapes are kept in the order sent and
    // played in that same order.
    EXPECT_EQ(notes(later.context, "kept"), kept);
    EXPECT_EQ(notes(later.context, "played"), played);
    for (const std::string& line : later.context.escapes) {
        // The prefix also matches a request 5 made by the UI plug-in itself, which must not be
        // kept either.
        if (line.rfind("'FPDm' request 5", 0) == 0 || line.rfind("'FPDz'", 0) == 0)
            EXPECT_EQ(line.find("kept"), std::string::npos) << line;
        // An answer of 0 means that the device does not take the code. The prefix test before it
        // ensures the line is longer than the five characters cut off.
        if (line.rfind("'FPDz'", 0) == 0) EXPECT_EQ(line.substr(line.size() - 5), " -> 0") << line;
    }
}

}  // namespace
