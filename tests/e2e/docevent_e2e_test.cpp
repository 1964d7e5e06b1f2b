// The spooler's document events on the PostScript road: GDI raises them, the
// host's core driver hands them to the UI plug-in of each printer context,
// and the UI plug-in talks to the rendering plug-in by private escapes and
// hands over the job data by escape, hand-over file or separate job.
#include <gtest/gtest.h>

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

class DocumentEventsTest : public PrintFixture {
protected:
    // The escapes of the context that begin with `start`.
    static std::vector<std::string> Escapes(const ContextReport& context, const std::string& start)
    {
        std::vector<std::string> found;
        for (const std::string& line : context.escapes)
            if (line.rfind(start, 0) == 0) found.push_back(line);
        return found;
    }

    DWORD Priority(DWORD jobId)
    {
        const Kvpf::SpoolerBlock block = Kvpf::ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
            return GetJobW(printer_.get(), jobId, 1, buffer, capacity, needed);
        });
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
    EXPECT_EQ(DescribeDocumentEvents(context.events),
              "QUERYFILTER 1,4,5,6,10,13,14; CREATEDCPRE 1; STARTDOC 1; STARTDOCPOST 1; STARTPAGE 1 x3; DELETEDC 1");
    EXPECT_EQ(Escapes(context, "'FPDl'"), (std::vector<std::string>{"'FPDl' {1, 0}, 8 bytes -> 1"}));
    const std::vector<std::string> devmode = Escapes(context, "'FPDm' request 4");
    ASSERT_EQ(devmode.size(), 2u) << "the size, then the data";
    EXPECT_NE(devmode[0].find("(size)"), std::string::npos) << devmode[0];
    EXPECT_EQ(devmode[1].substr(devmode[1].rfind(' ')), devmode[0].substr(devmode[0].rfind(' ')))
        << "the same size both times";
    EXPECT_EQ(Escapes(context, "'FPDm' request 2").size(), 1u);
    const std::vector<std::string> jobData = Escapes(context, "'FPDj'");
    ASSERT_EQ(jobData.size(), 1u);
    EXPECT_NE(jobData[0].find("records 0x1002 0x2001 -> 1"), std::string::npos) << jobData[0];
    EXPECT_EQ(Escapes(context, "'FPDm' request 5 (size)").size(), 1u) << "the settings once per document";
    EXPECT_EQ(Count(job.spool, "%%Page: "), 3u);
    // Every object let go of its reference on the plug-in, which is unloaded.
    EXPECT_EQ(GetModuleHandleW(u"uiplugin.dll"), nullptr);
}

TEST_F(DocumentEventsTest, EscapeEventsAreAskedForWhileTheDeviceDataModelMutexExists)
{
    win::ScopedKernelHandle mutex(CreateMutexW(nullptr, TRUE, u"Local\\Mutex for DDM IF"));
    ASSERT_TRUE(mutex);
    const Job job = Print(Request({}, letter_));
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    ASSERT_FALSE(job.result.contexts.empty());
    EXPECT_EQ(DescribeDocumentEvents(job.result.contexts.front().events).substr(0, 32),
              "QUERYFILTER 1,4,5,6,10,11,13,14;");
}

TEST_F(DocumentEventsTest, InformationContextRegistersNothing)
{
    auto driver = host::coredriver::RegisterCoreDriver(printer_.get());
    const std::u16string name(kSamplePrinter, kSamplePrinter + std::char_traits<char>::length(kSamplePrinter));
    const std::vector<BYTE> devmode = Request({}, letter_).devmode;
    win::ScopedDc ic(CreateICW(u"WINSPOOL", name.c_str(), nullptr, devmode.data()));
    ASSERT_TRUE(ic) << GetLastError() << " " << (driver->Log().empty() ? "" : driver->Log().front());
    DOCINFOW document{static_cast<int>(sizeof(DOCINFOW)), u"ic", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(ic.get(), &document), SP_ERROR) << "an information context prints nothing";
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
    const Case cases[] = {
        {"local printer: hand-over file", false, 1, 1},
        {"shared network printer, despooling 0: hand-over file", true, 0, 1},
        {"shared network printer, despooling 1: separate job", true, 1, 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(machine::SetPrinterConnection(u"Sample Printer", c.sharedNetwork));
        SetPrinterNumber(u"EMFDespoolingSetting", c.despooling);
        host::coredriver::PrintRequest request = Request({}, letter_);
        request.printHost = true;
        const Job job = Print(request);
        ASSERT_TRUE(job.result.failure.empty()) << c.name << ": " << job.result.failure;
        ASSERT_EQ(job.result.contexts.size(), c.contexts) << c.name;
        const ContextReport& application = job.result.contexts.front();
        EXPECT_TRUE(Escapes(application, "'FPDj'").empty()) << c.name << ": no 'FPDj' on the application's context";
        ASSERT_EQ(application.notes.size(), 2u) << c.name;
        EXPECT_EQ(application.notes[0].rfind("hand-over file ", 0), 0u) << c.name << ": " << application.notes[0];
        EXPECT_EQ(application.notes[1], "the rendering plug-in read the hand-over file (none left)") << c.name;
        EXPECT_EQ(Count(job.spool, "%%Page: "), 3u) << c.name;
        if (c.contexts == 2) {
            const ContextReport& separate = job.result.contexts[1];
            EXPECT_NE(separate.printer, application.printer) << "its own printer handle";
            EXPECT_EQ(Priority(separate.jobId), 99u);
            EXPECT_EQ(DescribeDocumentEvents(separate.events),
                      "QUERYFILTER 1,4,5,6,10,13,14; CREATEDCPRE 1; STARTDOC 1; STARTDOCPOST 1; STARTPAGE 1; "
                      "DELETEDC 1");
            ASSERT_EQ(Escapes(separate, "'FPDn'").size(), 1u);
            EXPECT_NE(Escapes(separate, "'FPDn'")[0].find(".fif -> 1"), std::string::npos);
            EXPECT_EQ(Escapes(separate, "'FPDj'").size(), 1u);
        }
    }
}

}  // namespace
