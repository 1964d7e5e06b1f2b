// ResetDCW on the PostScript road: the devmode an application resets its
// context with reaches the host's core driver and the rendering plug-in, and
// the UI plug-in's document events work with it from then on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/coredriver/coredriver.h"
#include "print_fixture.h"
#include "win/gdi.h"

namespace {

using namespace printtest;

class ResetDcTest : public PrintFixture {
protected:
    // The job's header in front of the PostScript and the duplex feature the
    // core driver wrote, without the lines a job of its own always varies in.
    static std::string Settled(const std::string& spool)
    {
        std::string kept;
        const std::string header = spool.substr(0, spool.find("%!PS"));
        std::size_t at = 0;
        while (at < header.size()) {
            std::size_t end = header.find('\n', at);
            if (end == std::string::npos) end = header.size();
            const std::string line = header.substr(at, end - at);
            if (line.find("JCID=") == std::string::npos && line.find("TIME=") == std::string::npos &&
                line.find("DATE=") == std::string::npos)
                kept += line + "\n";
            at = end + 1;
        }
        return kept + Between(spool, "%%BeginFeature: *Duplex", "%%EndFeature");
    }
};

TEST_F(ResetDcTest, TheResetDevmodeIsWhatTheCoreTheRendererAndTheEventsWorkWith)
{
    const Settings duplex{{"Duplex", "None"}};
    const Job plain = Print(Request({}, letter_));
    const Job wanted = Print(Request(duplex, letter_));
    ASSERT_TRUE(plain.result.failure.empty() && wanted.result.failure.empty()) << plain.result.failure
                                                                                  << wanted.result.failure;
    ASSERT_NE(Settled(plain.spool), Settled(wanted.spool)) << "the settings must show in the job";

    // The context is made with the plain devmode and reset with the other
    // before its document starts.
    host::coredriver::PrintRequest request = Request({}, letter_);
    const std::vector<BYTE> other = Request(duplex, letter_).devmode;
    int reset = -1;
    request.beforeStartDoc = [&](HDC dc) {
        reset = ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(other.data())) == dc ? 1 : 0;
    };
    const Job job = Print(request);
    ASSERT_EQ(reset, 1);
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    EXPECT_EQ(Settled(job.spool), Settled(wanted.spool));
    EXPECT_EQ(Count(job.spool, "%%Page: "), 3u);
    ASSERT_EQ(job.result.contexts.size(), 1u);
    // The UI plug-in heard the reset (it asks for RESETDCPOST only).
    EXPECT_EQ(host::coredriver::DescribeDocumentEvents(job.result.contexts.front().events),
              "QUERYFILTER 1,4,5,6,10,13,14; CREATEDCPRE 1; RESETDCPOST 1; STARTDOC 1; STARTDOCPOST 1; "
              "STARTPAGE 1 x3; DELETEDC 1");
}

}  // namespace
