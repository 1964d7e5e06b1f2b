// A document on one device: the core driver's output held back until the
// job's header can go in front of it, the flush at the first page, at the
// size mark or at the end of a document without pages, and what the
// spooler receives in each case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "devmodehandler.h"
#include "machine/machine.h"
#include "privatedevmode.h"
#include "support/debuglog.h"
#include "win/spooler.h"

namespace {

using rendertest::CoreCalls;

// Drives the plug-in the way the core driver does, through its hooks and its WritePrinter, and
// compares three records: the calls passed on to the core, the events the recording functions log,
// and the bytes that arrive at the spooler. Bytes written after the start of a document collect in
// the document's buffer. A flush fires the job header, sends the buffer after it and turns on
// pass-through, so that later writes go straight on. Devices, functions and job settings have to
// survive or restart around that one switch.
class RenderDocumentTest : public rendertest::RenderDeviceTest {
protected:
    // The recording functions go in after the start of the document, because each start makes the
    // device's functions anew and would drop any put there earlier.
    void StartWithRecording()
    {
        ASSERT_TRUE(StartDocument());
        UseRecordingFunctions();
    }

    // Resets the plug-in's device to a new one, as the core does on
    // ResetDC, and goes on with the new one.
    void ResetToNewDevice()
    {
        // The copy shares the printer and the public devmode with the old device. Only pdevOEM
        // differs once EnablePDEV has made the new plug-in device.
        DEVOBJ fresh = devobj_;
        DRVENABLEDATA core = rendertest::CoreEntryPoints();
        PDEVOEM pdev = nullptr;
        ASSERT_EQ(plugin_->EnablePDEV(&fresh, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &pdev), S_OK);
        fresh.pdevOEM = pdev;
        // The reset has to run while both devices exist: it carries the open document over from
        // the old one, which may be disabled only afterwards.
        ASSERT_EQ(plugin_->ResetPDEV(&devobj_, &fresh), S_OK);
        ASSERT_EQ(plugin_->DisablePDEV(&devobj_), S_OK);
        // devobj_ keeps its address as a member, so the tests and the surface go on with the same
        // pointer and find the new device behind it. A failed assertion above leaves only this
        // helper, which is why callers check HasFatalFailure.
        devobj_ = fresh;
        surface_.dhpdev = &devobj_;
    }

    DWORD lastWritten_ = 0;
    HRESULT Write(const std::string& bytes)
    {
        // The odd start value shows whether the plug-in stored a count: a 0 read afterwards was
        // really written by the call.
        lastWritten_ = 0xFFFF;
        return plugin_->WritePrinter(&devobj_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                     &lastWritten_);
    }
};

TEST_F(RenderDocumentTest, OutputBeforeTheFirstPageFollowsTheHeader)
{
    StartWithRecording();
    EXPECT_EQ(CoreCalls(), std::vector<std::string>{"StartDoc"});
    ASSERT_EQ(CoreWrite("%!PS-Adobe-3.0\r\n"), S_OK);
    ASSERT_EQ(CoreWrite("%%EndProlog\r\n"), S_OK);
    EXPECT_TRUE(events_.empty()) << "nothing is fired before the first page";
    // The first line is 14 characters and the second 11, each with a CR and LF: 16 + 13 = 29 bytes
    // held.
    EXPECT_EQ(Document()->buffer.Used(), 29u);

    ASSERT_TRUE(Kvpf::HookDrvSendPage(&surface_));
    const std::vector<std::string> flushed = {"a:StartDoc(Report," + std::to_string(jobId_) + ")", "a:BeginStream",
                                              "a:BeginStreamLate", "a:JobHeader"};
    EXPECT_EQ(events_, flushed);
    EXPECT_TRUE(Document()->passThrough);
    EXPECT_EQ(Document()->buffer.Used(), 0u);

    ASSERT_EQ(CoreWrite("page 2\r\n"), S_OK);
    ASSERT_TRUE(Kvpf::HookDrvSendPage(&surface_));
    EXPECT_EQ(events_.size(), flushed.size()) << "later pages pass straight through";
    EXPECT_EQ(CoreCalls(), (std::vector<std::string>{"StartDoc", "SendPage", "SendPage"}));
    // The header stands once, in front of bytes that were written before it was fired, and the
    // second page's bytes follow without another one.
    EXPECT_EQ(SpoolBytes(), "<header>%!PS-Adobe-3.0\r\n%%EndProlog\r\npage 2\r\n");
}

TEST_F(RenderDocumentTest, LongPrologIsWrittenOutAtTheSizeMark)
{
    StartWithRecording();
    const std::string chunk(0x100000, 'p');
    // Three chunks make 0x300000 bytes, under the mark of 0x3FF000. The fourth brings the total to
    // 0x400000 and so flushes without any page being sent.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Write(chunk), S_OK);
    EXPECT_FALSE(Document()->passThrough) << "3 MiB stay below the mark";
    ASSERT_EQ(Write(chunk), S_OK);
    EXPECT_EQ(lastWritten_, chunk.size());
    EXPECT_TRUE(Document()->passThrough) << "the write that passes 0x3FF000 bytes flushes";
    ASSERT_EQ(Write("tail"), S_OK);
    const std::string spool = SpoolBytes();
    // 8 bytes of "<header>", the four chunks, and 4 bytes of "tail". The two substrings below
    // check the seams, where a lost or doubled byte would show.
    ASSERT_EQ(spool.size(), 8 + 4 * chunk.size() + 4);
    EXPECT_EQ(spool.substr(0, 9), "<header>p");
    EXPECT_EQ(spool.substr(spool.size() - 5), "ptail");
}

TEST_F(RenderDocumentTest, OneLargeWriteGrowsTheBufferInOneStep)
{
    StartWithRecording();
    EXPECT_EQ(Document()->buffer.Capacity(), 0x10000u);
    ASSERT_EQ(Write(std::string(300 * 1024, 'x')), S_OK);
    // The starting 64 KiB doubled gives 128, 256 and then 512 KiB, the first of these sizes that
    // holds 300 KiB.
    EXPECT_EQ(Document()->buffer.Capacity(), 512u * 1024);
    EXPECT_EQ(Document()->buffer.Used(), 300u * 1024);
}

TEST_F(RenderDocumentTest, DocumentWithoutAPageReachesTheSpoolerAtItsEnd)
{
    StartWithRecording();
    ASSERT_EQ(CoreWrite("%!PS\r\n"), S_OK);
    DWORD result = 0;
    // The end of the stream is announced before the end of the document, with no page sent in
    // between, so nothing but the document's end is left to bring the held bytes out.
    ASSERT_EQ(plugin_->Command(&devobj_, PSINJECT_ENDSTREAM, nullptr, 0, &result), S_OK);
    ASSERT_TRUE(Kvpf::HookDrvEndDoc(&surface_, 0));
    EXPECT_EQ(CoreCalls(), (std::vector<std::string>{"StartDoc", "EndDoc"}));
    EXPECT_TRUE(Document()->endOfDocument);
    EXPECT_EQ(SpoolBytes(), "<header>%!PS\r\n<trailer>") << "header, what was held back, then the trailer";
}

TEST_F(RenderDocumentTest, EndOfDocumentAlwaysReachesTheCoreDriver)
{
    // A start of document without a name makes no document state.
    EXPECT_FALSE(Kvpf::HookDrvStartDoc(&surface_, nullptr, jobId_));
    // The core is told of the end even though the plug-in has no document of its own to finish.
    // Only a missing surface stops the call, since there is no device to pass it to.
    EXPECT_TRUE(Kvpf::HookDrvEndDoc(&surface_, 0));
    EXPECT_EQ(CoreCalls(), std::vector<std::string>{"EndDoc"});
    EXPECT_FALSE(Kvpf::HookDrvEndDoc(nullptr, 0));
}

TEST_F(RenderDocumentTest, LaterDocumentStartsBufferedWithEmptyJobSettings)
{
    StartWithRecording();
    ASSERT_TRUE(Kvpf::HookDrvSendPage(&surface_));
    ASSERT_TRUE(Kvpf::HookDrvEndDoc(&surface_, 0));
    // This reference is read again after the second start, so the test relies on the document
    // object staying in place and being emptied rather than replaced.
    Kvpf::JobSettings& settings = Document()->jobSettings;
    ASSERT_TRUE(Document()->hasJobSettings);
    settings.oemData = {1, 2, 3};
    Kvpf::JobInfoSetString(settings.record, Kvpf::kJobInfoJobControlText, "first job");

    ASSERT_TRUE(StartDocument(u"Second"));
    EXPECT_FALSE(Document()->passThrough);
    EXPECT_FALSE(Document()->hasJobSettings) << "the second document's data comes after its start";
    EXPECT_TRUE(settings.oemData.empty());
    EXPECT_STREQ(Kvpf::JobInfoGetString(settings.record, Kvpf::kJobInfoJobControlText), "");
    EXPECT_NE(Pdev()->functions_, nullptr) << "the functions are made anew";
}

TEST_F(RenderDocumentTest, RefusedFlushFailsThePageThatCausedIt)
{
    ASSERT_TRUE(StartDocument());
    // With an empty header the first spooler write of the flush is the held output itself.
    // Otherwise the single fault armed below would be used up on the header.
    UseRecordingFunctions().header.clear();  // the spooler's refusal meets the held-back output
    ASSERT_EQ(CoreWrite("%!PS\r\n"), S_OK);
    machine::SetFault("WritePrinter", ERROR_DISK_FULL, 1);
    EXPECT_FALSE(Kvpf::HookDrvSendPage(&surface_));
    EXPECT_EQ(CoreCalls(), std::vector<std::string>{"StartDoc"}) << "the core's page is not sent";
}

TEST_F(RenderDocumentTest, RefusedFlushFailsTheWriteThatCausedIt)
{
    ASSERT_TRUE(StartDocument());
    UseRecordingFunctions().header.clear();
    // This fills the buffer exactly to the mark, so that the one byte written next is what goes
    // past it and causes the flush.
    ASSERT_EQ(Write(std::string(0x3FF000, 'p')), S_OK);
    machine::SetFault("WritePrinter", ERROR_DISK_FULL, 1);
    EXPECT_EQ(Write("x"), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    // The failed write reports no bytes taken.
    EXPECT_EQ(lastWritten_, 0u);
}

TEST_F(RenderDocumentTest, PassThroughReportsTheSpoolersError)
{
    StartWithRecording();
    ASSERT_TRUE(Kvpf::HookDrvSendPage(&surface_));
    // The fault is armed after the flush, which would otherwise consume it. It covers one call, so
    // "x" fails and "y" gets through: an error in pass-through does not end the document.
    machine::SetFault("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(Write("x"), HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(Write("y"), S_OK);
    EXPECT_EQ(lastWritten_, 1u);
}

TEST_F(RenderDocumentTest, BufferThatCannotGrowTakesNothingAndLosesNothing)
{
    // The old heap scope is ended first, because a plain assignment would build the new one while
    // the old one still stood. Both steps come before the document starts, so that its buffer is
    // taken from the small heap.
    heap_.reset();
    heap_ = std::make_unique<rendertest::PrivateHeapScope>(0x30000);
    StartWithRecording();
    ASSERT_EQ(Write(std::string(0x8000, 'a')), S_OK);
    // The buffer would have to hold 0x8000 + 0x40000 = 0x48000 bytes, more than the whole heap of
    // 0x30000, so growing must fail.
    EXPECT_EQ(Write(std::string(0x40000, 'b')), E_OUTOFMEMORY);
    EXPECT_EQ(lastWritten_, 0u);
    EXPECT_EQ(Document()->buffer.Used(), 0x8000u);
    // One more byte makes 0x8001, which fits the first 0x10000 bytes of capacity, so this write
    // needs no growth and succeeds after the refused one.
    ASSERT_EQ(Write("c"), S_OK);
    ASSERT_TRUE(Kvpf::HookDrvSendPage(&surface_));
    EXPECT_EQ(SpoolBytes(), "<header>" + std::string(0x8000, 'a') + "c");
}

TEST_F(RenderDocumentTest, WritesOutsideADocument)
{
    struct Case {
        const char* name;
        PDEVOBJ devobj;
        const char* bytes;
        DWORD size;
        HRESULT result;
    };
    // The first three rows succeed although no document is open, so the arguments are looked at
    // before the document is. Only a real write, with a device and bytes, meets the missing
    // document.
    const Case cases[] = {
        {"no device", nullptr, "x", 1, S_OK},
        {"no bytes", &devobj_, nullptr, 1, S_OK},
        {"size 0", &devobj_, "x", 0, S_OK},
        {"no document yet", &devobj_, "x", 1, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD written = 99;
        EXPECT_EQ(plugin_->WritePrinter(c.devobj, const_cast<char*>(c.bytes), c.size, &written), c.result);
        // The caller's count is left untouched in all four cases, the successful ones included.
        EXPECT_EQ(written, 99u);
    }
}

TEST_F(RenderDocumentTest, JobTheUiPluginCreatedPrintsNothing)
{
    StartWithRecording();
    Pdev()->uiCreatedJob_ = 1;
    ASSERT_EQ(Write("%!PS\r\n"), S_OK);
    // All 6 bytes are reported as written although they are dropped, so the core sees an ordinary
    // success and carries on with the job.
    EXPECT_EQ(lastWritten_, 6u);
    EXPECT_EQ(system_->WriteSpool("header", 6), S_OK);
    ASSERT_TRUE(Kvpf::HookDrvSendPage(&surface_));
    ASSERT_TRUE(Kvpf::HookDrvEndDoc(&surface_, 0));
    EXPECT_EQ(SpoolBytes(), "");
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "a:JobHeader"), 0);
}

TEST_F(RenderDocumentTest, DisablingTheDeviceForgetsItAsCurrentDevice)
{
    ASSERT_TRUE(StartDocument());
    PDEVOBJ current = nullptr;
    ASSERT_EQ(system_->GetDevObj(&current), S_OK);
    EXPECT_EQ(current, &devobj_);
    ASSERT_EQ(plugin_->DisablePDEV(&devobj_), S_OK);
    // The plug-in's device is gone after DisablePDEV, so the stale pointer must not stay in
    // devobj_.
    devobj_.pdevOEM = nullptr;
    EXPECT_EQ(system_->GetDevObj(&current), E_FAIL);
}

TEST_F(RenderDocumentTest, ResetKeepsTheHeldOutputWithTheNewDevice)
{
    StartWithRecording();
    ASSERT_EQ(CoreWrite("%!PS\r\n"), S_OK);
    ResetToNewDevice();
    if (HasFatalFailure()) return;
    EXPECT_EQ(events_.back(), "a:Attach") << "the functions follow the new device";
    ASSERT_EQ(CoreWrite("page\r\n"), S_OK);
    ASSERT_TRUE(Kvpf::HookDrvSendPage(&surface_));
    // Bytes held before the reset and bytes written after it come out in order behind a single
    // header.
    EXPECT_EQ(SpoolBytes(), "<header>%!PS\r\npage\r\n");
}

TEST_F(RenderDocumentTest, ResetKeepsTheOemData)
{
    ASSERT_TRUE(StartDocument());
    // The length is given because the text contains NULs: 7 bytes for the first string, 15 for the
    // second and 1 for the closing NUL. Without it the string would end after "Duplex".
    const std::string pairs("Duplex\0DuplexLongEdge\0\0", 23);
    Document()->jobSettings.oemData.assign(pairs.begin(), pairs.end());
    ResetToNewDevice();
    if (HasFatalFailure()) return;
    const std::vector<BYTE>& kept = Document()->jobSettings.oemData;
    EXPECT_EQ(std::string(kept.begin(), kept.end()), pairs) << "the pairs are stored again from themselves";
}

}  // namespace

namespace {

class RenderHookTest : public rendertest::RenderDeviceTest {};

TEST_F(RenderHookTest, FailedStartOfDocumentDoesNotReachTheCoreDriver)
{
    // Without a public devmode no function can be bound to the device.
    devobj_.pPublicDM = nullptr;
    // The start fails before the core is called, so the core never has a document open that the
    // plug-in knows nothing of.
    EXPECT_FALSE(StartDocument());
    EXPECT_TRUE(CoreCalls().empty());
    EXPECT_EQ(Pdev()->functions_, nullptr);
}

TEST_F(RenderHookTest, EscapesThePluginDoesNotServeGoToTheCoreDriver)
{
    ASSERT_TRUE(StartDocument());
    char input[4] = {};
    // The 7 is the core's own answer, handed back unchanged.
    EXPECT_EQ(Kvpf::HookDrvEscape(&surface_, 0x1234, sizeof input, input, 0, nullptr), 7u);
    EXPECT_EQ(CoreCalls(), (std::vector<std::string>{"StartDoc", "Escape"}));
    EXPECT_EQ(Kvpf::HookDrvEscape(nullptr, 0x1234, sizeof input, input, 0, nullptr), 0u);
    EXPECT_EQ(CoreCalls().size(), 2u) << "an escape without a device is not passed on";
}

TEST_F(RenderHookTest, DevmodeCopyTakesOnlyThisDriversBlocks)
{
    const DWORD size = Kvpf::CDevmodeHandler(printer_.get(), 2, Kvpf::kCorePostScript).GetOemDevmodeSize();
    ASSERT_GE(size, Kvpf::kOemDevmodeHeaderSize);
    // Each block gets a correct size and version and its own fill byte, so the signature alone
    // decides whether it is taken, and the comparison shows which block is held.
    auto block = [size](DWORD signature, BYTE fill) {
        std::vector<BYTE> bytes(size, fill);
        const DWORD header[3] = {size, signature, Kvpf::CDevmodeHandler::GetDriverVersion()};
        std::memcpy(bytes.data(), header, sizeof header);
        return bytes;
    };
    const std::vector<BYTE> kept = block(Kvpf::kOemDevmodeSignature, 1);
    ASSERT_TRUE(Pdev()->SetPrivateDevmode(kept.data()));

    const std::vector<BYTE> foreign = block(0x12345678, 2);
    EXPECT_FALSE(Pdev()->CopyPrivateDevmode(foreign.data()));
    EXPECT_EQ(std::memcmp(Pdev()->GetPrivateDevmode(), kept.data(), size), 0) << "the kept copy stays";

    const std::vector<BYTE> ours = block(Kvpf::kOemDevmodeSignature, 3);
    EXPECT_TRUE(Pdev()->CopyPrivateDevmode(ours.data()));
    EXPECT_EQ(std::memcmp(Pdev()->GetPrivateDevmode(), ours.data(), size), 0);
}

TEST_F(RenderHookTest, DevmodeRequests)
{
    EXPECT_EQ(plugin_->DevMode(OEMDM_SIZE, nullptr), E_INVALIDARG);
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer_.get();
    ASSERT_EQ(plugin_->DevMode(OEMDM_SIZE, &param), S_OK);
    EXPECT_EQ(param.cbBufSize, Kvpf::CDevmodeHandler(printer_.get(), 2, Kvpf::kCorePostScript).GetOemDevmodeSize());
    // The size request also leaves the printer known to the system object.
    EXPECT_EQ(system_->DevmodePrinter(), printer_.get());
    EXPECT_EQ(plugin_->DevMode(7, &param), E_FAIL);
}

}  // namespace

namespace {

class RenderStartDocLogTest : public rendertest::RenderDeviceTest {
protected:
    // The log's state belongs to the process, so it is reset here to keep this test's mask and
    // profile path from reaching later tests.
    void TearDown() override
    {
        Kvpf::CLog::ResetProcessState();
        RenderDeviceTest::TearDown();
    }
};

TEST_F(RenderStartDocLogTest, StartOfDocumentIsLoggedUnderItsMaskBit)
{
    struct Case {
        const char* mask;
        bool logged;
    };
    // The two masks differ only in bit 0x100000, so that bit decides whether the start of a
    // document is logged.
    for (const Case& c : {Case{"0x100001", true}, Case{"0x1", false}}) {
        SCOPED_TRACE(c.mask);
        Kvpf::CLog::ResetProcessState();
        const std::string log = Host(testsupport::UserDebugLogPath());
        // The case that logs runs first. Its file has to go, or its text would be found again in
        // the case that must log nothing.
        std::filesystem::remove(log);
        WriteHostFile(Host(u"C:\\drv\\kv.cfg"), std::string("[Log]\r\nLog=") + c.mask + "\r\n");
        Kvpf::CLog::SetProfilePath(u"C:\\drv\\kv.cfg");
        ASSERT_TRUE(StartDocument());
        // With the bit off there may be no file at all, which counts as an empty log.
        const std::string text = std::filesystem::exists(log) ? ReadHostFile(log) : "";
        EXPECT_EQ(text.find("<PS::OEMStartDoc> in") != std::string::npos, c.logged) << text;
        EXPECT_EQ(text.find("<PublicDevmode>") != std::string::npos, c.logged) << text;
    }
}

}  // namespace
