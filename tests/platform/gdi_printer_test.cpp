// Printer contexts: made over the printer driver registered for the
// printer's driver name, documents that reach both the spooler and the
// driver's device, escapes, capabilities, device fonts and the journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/gdi.h"
#include "machine/machine.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/docevent.h"
#include "win/gdi.h"
#include "win/spooler.h"

namespace {

constexpr const char16_t* kGdiDriver = u"Test Page Driver";
constexpr const char16_t* kGdiPrinter = u"Office Printer";

// What the devices of the test driver were told, in order.
struct DeviceLog {
    std::vector<std::string> calls;
    std::u16string printerName;
    bool hadDevmode = false;
    // ResetDCW: the devices refuse a devmode while this is set (with
    // ERROR_NOT_SUPPORTED), and take the resolution of one they accept.
    bool refuseReset = false;
    // Kept here and not in the device, so an accepted Reset is seen by the next Surface call and
    // the test can share the value.
    int dpiX = 300;
};

class RecordingDevice : public machine::PrinterDevice {
public:
    explicit RecordingDevice(std::shared_ptr<DeviceLog> log) : log_(std::move(log)) {}
    ~RecordingDevice() override { log_->calls.push_back("closed"); }
    machine::PrinterSurface Surface() const override
    {
        machine::PrinterSurface s;
        // The two resolutions differ on purpose, so mixing up the axes shows. 2550 / 300 is 8.5
        // inches and 6600 / 600 is 11. The margins are even: 50 + 2450 + 50 = 2550 and 100 + 6400
        // + 100 = 6600.
        s.dpiX = log_->dpiX;
        s.dpiY = 600;
        s.physicalWidth = 2550;
        s.physicalHeight = 6600;
        s.offsetX = 50;
        s.offsetY = 100;
        s.printableWidth = 2450;
        s.printableHeight = 6400;
        return s;
    }
    bool StartDoc(const std::u16string& name, DWORD jobId) override
    {
        // The job number is logged too, so a test can check that the driver got the same job
        // StartDocW returned.
        log_->calls.push_back("StartDoc " + machine::ToUtf8(name) + " " + std::to_string(jobId));
        return true;
    }
    bool StartPage() override
    {
        log_->calls.push_back("StartPage");
        return true;
    }
    bool SendPage() override
    {
        log_->calls.push_back("SendPage");
        return true;
    }
    // Ending and aborting arrive through the same call, and the log keeps them apart by its text.
    bool EndDoc(bool aborted) override
    {
        log_->calls.push_back(aborted ? "EndDoc aborted" : "EndDoc");
        return true;
    }
    int Escape(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize) override
    {
        // 'FPDj' answers the sum of its input bytes in its first output byte.
        if (code != 0x4650446A) return 0;
        int sum = 0;
        for (DWORD i = 0; i < inputSize; ++i) sum += static_cast<const BYTE*>(input)[i];
        // The output is written only if there is room for a byte; the sum is cut to its low 8
        // bits.
        if (outputSize > 0) static_cast<BYTE*>(output)[0] = static_cast<BYTE>(sum);
        // One more than the input size, so that the result cannot be confused with the size
        // itself: three bytes in give 4.
        return static_cast<int>(inputSize) + 1;
    }
    std::vector<machine::PrinterDeviceFont> DeviceFonts() const override { return {{u"Courier", 0}, {u"Helvetica", NTM_PS_OPENTYPE}}; }
    bool Reset(const DEVMODEW* devmode) override
    {
        // Logged before the refusal, so an attempt that fails is still visible in the log.
        log_->calls.push_back("Reset copies " + std::to_string(devmode->dmCopies));
        if (log_->refuseReset) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return false;
        }
        // Taken over only once the devmode is accepted; a refused one leaves the resolution as it
        // was.
        log_->dpiX = devmode->dmPrintQuality;
        return true;
    }

private:
    std::shared_ptr<DeviceLog> log_;
};

class RecordingDriver : public machine::PrinterDriver {
public:
    explicit RecordingDriver(std::shared_ptr<DeviceLog> log) : log_(std::move(log)) {}
    // Makes a new device for a context, and every device writes to the same log. When refuse is
    // set it fails with its own error, which CreateDCW is expected to pass on.
    std::unique_ptr<machine::PrinterDevice> Open(HANDLE printer, const std::u16string& name,
                                                 const DEVMODEW* devmode) override
    {
        if (refuse) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        EXPECT_NE(printer, nullptr);
        log_->printerName = name;
        log_->hadDevmode = devmode != nullptr;
        return std::make_unique<RecordingDevice>(log_);
    }
    // The reset events go into the devices' log, with the copies of the
    // devmode they carry.
    int DocumentEvent(HANDLE, HDC, int event, ULONG, void* input, ULONG, void*) override
    {
        if (event == DOCUMENTEVENT_RESETDCPRE || event == DOCUMENTEVENT_RESETDCPOST) {
            // For the reset events the input points to a devmode pointer and not to the devmode,
            // hence the extra step.
            const DEVMODEW* devmode = *static_cast<PDEVMODEW*>(input);
            log_->calls.push_back(std::string(event == DOCUMENTEVENT_RESETDCPRE ? "RESETDCPRE" : "RESETDCPOST") +
                                  " copies " + std::to_string(devmode->dmCopies));
        }
        // No filter: every event comes.
        return DOCUMENTEVENT_UNSUPPORTED;
    }
    bool refuse = false;

private:
    std::shared_ptr<DeviceLog> log_;
};

// Fixture with one printer whose driver is the recording one. Each test opens its contexts with
// Open and must delete them, because TearDown compares the number of contexts with the one taken
// in SetUp.
class PrinterDcTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // The driver is installed before the printer that names it.
        testsupport::InstallDriver(kGdiDriver, {{u"model.dxd", "x"}});
        printer_ = testsupport::AddPrinter(kGdiPrinter, kGdiDriver);
        driver_ = std::make_shared<RecordingDriver>(log_);
        // Spelled in other letter case than kGdiDriver. The contexts still open, so the name is
        // matched without regard to case.
        machine::RegisterPrinterDriver(u"test page DRIVER", driver_);
        dcsBefore_ = machine::GdiObjectCount(machine::GdiObjectKind::DeviceContext);
    }
    void TearDown() override
    {
        // Registering null under the name removes the driver, so it does not carry over to another
        // test.
        machine::RegisterPrinterDriver(kGdiDriver, nullptr);
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::DeviceContext), dcsBefore_);
        // Closed by hand while the machine is still up, since members are destroyed only after
        // TearDown has run.
        printer_.reset();
        MachineTest::TearDown();
    }
    static HDC Open() { return CreateDCW(u"WINSPOOL", kGdiPrinter, nullptr, nullptr); }
    // The structure only points at the name, so the text must outlive it; the tests pass literals.
    static DOCINFOW Document(const char16_t* name)
    {
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = name;
        return doc;
    }
    std::vector<std::string> Calls(HDC dc)
    {
        std::vector<std::string> calls;
        for (const machine::DcCall& c : machine::DcJournal(dc)) calls.push_back(c.call + " " + std::to_string(c.result));
        return calls;
    }

    std::shared_ptr<DeviceLog> log_ = std::make_shared<DeviceLog>();
    std::shared_ptr<RecordingDriver> driver_;
    win::ScopedPrinter printer_;
    std::size_t dcsBefore_ = 0;
};

TEST_F(PrinterDcTest, DocumentReachesTheSpoolerAndTheDriverInOrder)
{
    const HDC dc = Open();
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(log_->printerName, kGdiPrinter);
    // A printer context is an ordinary OBJ_DC, unlike a memory context.
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));

    DOCINFOW doc = Document(u"Quarterly report");
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    for (int page = 0; page < 2; ++page) {
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);

    // StartDoc comes first and carries the spooler's job number, then one StartPage and SendPage
    // pair for each of the two pages, then a plain EndDoc.
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"StartDoc Quarterly report " + std::to_string(job), "StartPage",
                                                     "SendPage", "StartPage", "SendPage", "EndDoc"}));
    // The spooler holds the finished job under the document's name.
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(printer_.get(), static_cast<DWORD>(job), 1, buffer.data(), 4096, &needed));
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pDocument), u"Quarterly report");
    // The status is a set of flags, so the one bit is tested and others may be set.
    EXPECT_NE(info->Status & JOB_STATUS_PRINTED, 0u);

    const std::vector<machine::DcCall> journal = machine::DcJournal(dc);
    // One StartDocW, two StartPage and EndPage pairs, and one EndDoc.
    ASSERT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[0].call, "StartDocW");
    EXPECT_EQ(journal[0].text, u"Quarterly report");
    EXPECT_EQ(journal[0].result, job);
    EXPECT_EQ(journal[5].call, "EndDoc");
    EXPECT_TRUE(DeleteDC(dc));
    // Deleting the context also destroys the driver's device.
    EXPECT_EQ(log_->calls.back(), "closed");
}

TEST_F(PrinterDcTest, CallsOutOfOrderAreRefused)
{
    struct Step {
        const char* name;
        int (*call)(HDC);
    };
    // The four functions share one signature, which allows a single loop to check them all.
    const Step endPage{"EndPage", EndPage}, startPage{"StartPage", StartPage}, endDoc{"EndDoc", EndDoc},
        abortDoc{"AbortDoc", AbortDoc};
    const HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    // Without a document nothing but StartDocW goes.
    for (const Step& step : {endPage, startPage, endDoc, abortDoc}) {
        SCOPED_TRACE(step.name);
        SetLastError(0);
        EXPECT_EQ(step.call(dc), SP_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    DOCINFOW doc = Document(u"twice");
    ASSERT_GT(StartDocW(dc, &doc), 0);
    EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
    // The document is open but no page is, so there is nothing to end yet.
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    // The log holds StartDoc and StartPage from the two accepted calls; the refused ones never
    // reached the driver.
    EXPECT_EQ(log_->calls.size(), 2u);
    DOCINFOW tooSmall = doc;
    tooSmall.cbSize = 4;
    EXPECT_EQ(StartDocW(dc, &tooSmall), SP_ERROR);
    DeleteDC(dc);
}

TEST_F(PrinterDcTest, AbortingOrDeletingWithADocumentOpenTellsTheDriverItWasAborted)
{
    // The two passes differ only in how the document is dropped; the log must come out the same.
    for (bool viaAbort : {true, false}) {
        SCOPED_TRACE(viaAbort);
        log_->calls.clear();
        const HDC dc = Open();
        DOCINFOW doc = Document(u"dropped");
        const int job = StartDocW(dc, &doc);
        ASSERT_GT(job, 0);
        ASSERT_GT(StartPage(dc), 0);
        if (viaAbort) {
            EXPECT_GT(AbortDoc(dc), 0);
            // After an abort no document is left to end.
            EXPECT_EQ(EndDoc(dc), SP_ERROR);
        }
        EXPECT_TRUE(DeleteDC(dc));
        // The first entry contains a job number that changes, so it is compared with itself and
        // only the rest is really checked. The abort appears once, even when AbortDoc is followed
        // by DeleteDC.
        EXPECT_EQ(log_->calls, (std::vector<std::string>{log_->calls[0], "StartPage", "EndDoc aborted", "closed"}));
        // An aborted document leaves no job behind.
        DWORD needed = 0;
        std::vector<BYTE> buffer(4096);
        EXPECT_FALSE(GetJobW(printer_.get(), static_cast<DWORD>(job), 1, buffer.data(), 4096, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST_F(PrinterDcTest, EscapesGoToTheDriverAndOtherContextsSupportNone)
{
    const HDC dc = Open();
    const char input[3] = {1, 2, 3};
    char output[1] = {0};
    // The device adds 1 + 2 + 3 = 6 into the output and returns 3 + 1 = 4.
    EXPECT_EQ(ExtEscape(dc, 0x4650446A, 3, input, 1, output), 4);
    EXPECT_EQ(output[0], 6);
    // The device answers 0 for a code it does not know.
    EXPECT_EQ(ExtEscape(dc, 0x12345678, 0, nullptr, 0, nullptr), 0);
    // A negative size is refused with -1, yet the call is still journalled, which makes the three
    // entries expected below.
    EXPECT_EQ(ExtEscape(dc, 0x4650446A, -1, input, 0, nullptr), -1);
    const std::vector<machine::DcCall> journal = machine::DcJournal(dc);
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].flags, 0x4650446Au);
    EXPECT_EQ(journal[0].input, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(journal[0].result, 4);

    const HDC memory = CreateCompatibleDC(nullptr);
    // There is no printer driver behind a memory context, so the same escape gives 0. After
    // deletion the result is also 0, and only the error tells the two apart.
    EXPECT_EQ(ExtEscape(memory, 0x4650446A, 3, input, 1, output), 0);
    DeleteDC(memory);
    EXPECT_EQ(ExtEscape(memory, 0x4650446A, 3, input, 1, output), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    DeleteDC(dc);
}

TEST_F(PrinterDcTest, CapabilitiesComeFromTheDriversDevice)
{
    const HDC dc = Open();
    struct Cap {
        int index;
        int value;
    };
    // Most values come straight from Surface. HORZSIZE is worked out in millimetres: 2450 / 300 *
    // 25.4 is about 207.4, cut to 207.
    for (const Cap& cap : {Cap{TECHNOLOGY, DT_RASPRINTER}, Cap{LOGPIXELSX, 300}, Cap{LOGPIXELSY, 600},
                           Cap{HORZRES, 2450}, Cap{VERTRES, 6400}, Cap{PHYSICALWIDTH, 2550},
                           Cap{PHYSICALHEIGHT, 6600}, Cap{PHYSICALOFFSETX, 50}, Cap{PHYSICALOFFSETY, 100},
                           Cap{HORZSIZE, 207}, Cap{BITSPIXEL, 1}, Cap{NUMCOLORS, 2}}) {
        EXPECT_EQ(GetDeviceCaps(dc, cap.index), cap.value) << cap.index;
    }
    DeleteDC(dc);
}

// Device fonts by full name, PostScript OpenType faces marked.
int CALLBACK CollectDeviceFonts(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM lParam)
{
    // Returning 1 goes on with the enumeration, so fonts that are not pure device fonts are
    // skipped without ending it.
    if ((type & DEVICE_FONTTYPE) == 0 || (type & TRUETYPE_FONTTYPE) != 0) return 1;
    // The LOGFONTW is the first member of an ENUMLOGFONTW, which is what gives access to the full
    // name.
    std::u16string name = reinterpret_cast<const ENUMLOGFONTW*>(lf)->elfFullName;
    if ((reinterpret_cast<const NEWTEXTMETRICW*>(tm)->ntmFlags & NTM_PS_OPENTYPE) != 0) name += u" [OpenType]";
    // The caller passes the address of its vector through lParam; it only has to live until the
    // enumeration returns.
    reinterpret_cast<std::vector<std::u16string>*>(lParam)->push_back(name);
    return 1;
}

TEST_F(PrinterDcTest, DeviceFontsAreEnumeratedOnThePrinterContextOnly)
{
    const HDC dc = Open();
    std::vector<std::u16string> fonts;
    EnumFontFamiliesW(dc, nullptr, CollectDeviceFonts, reinterpret_cast<LPARAM>(&fonts));
    EXPECT_EQ(fonts, (std::vector<std::u16string>{u"Courier", u"Helvetica [OpenType]"}));
    // An information context named by the printer alone enumerates them too.
    const HDC information = CreateICW(nullptr, kGdiPrinter, nullptr, nullptr);
    ASSERT_NE(information, nullptr);
    std::vector<std::u16string> informationFonts;
    EnumFontFamiliesW(information, nullptr, CollectDeviceFonts, reinterpret_cast<LPARAM>(&informationFonts));
    EXPECT_EQ(informationFonts, fonts);
    DeleteDC(information);
    // Text on the printer is measured and journalled.
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"abc", 3, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_TRUE(TextOutW(dc, 100, 200, u"abc", 3));
    EXPECT_EQ(machine::DcJournal(dc).back().call, "TextOutW");

    const HDC screen = GetDC(nullptr);
    std::vector<std::u16string> screenFonts;
    EnumFontFamiliesW(screen, nullptr, CollectDeviceFonts, reinterpret_cast<LPARAM>(&screenFonts));
    // The callback drops fonts that do not belong to a device, so an empty list means the screen
    // offered none of the printer's.
    EXPECT_TRUE(screenFonts.empty());
    ReleaseDC(nullptr, screen);
    DeleteDC(dc);
}

TEST_F(PrinterDcTest, ContextIsNotMadeWithoutAPrinterOrADriverThatTakesIt)
{
    struct Case {
        const char* name;
        const char16_t* printer;
        bool unregister;
        bool refuse;
        DWORD error;
    };
    const Case cases[] = {
        {"unknown printer", u"No Such Printer", false, false, ERROR_INVALID_PRINTER_NAME},
        {"no printer named", u"", false, false, ERROR_INVALID_PARAMETER},
        {"no driver registered", kGdiPrinter, true, false, ERROR_UNKNOWN_PRINTER_DRIVER},
        {"driver refuses", kGdiPrinter, false, true, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, so a driver removed or made to refuse in one does not affect
        // the next.
        machine::RegisterPrinterDriver(kGdiDriver, c.unregister ? nullptr : driver_);
        driver_->refuse = c.refuse;
        SetLastError(0);
        EXPECT_EQ(CreateDCW(u"WINSPOOL", c.printer, nullptr, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(PrinterDcTest, SpoolerFailureFailsStartDocWithoutReachingTheDriver)
{
    const HDC dc = Open();
    // Fails one call only: the second StartDocW below succeeds on the same context, so the failed
    // attempt left nothing open.
    machine::SetFault("StartDocPrinterW", ERROR_DISK_FULL, 1);
    DOCINFOW doc = Document(u"full");
    EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    // The spooler is asked first, so the driver hears nothing of a document the spooler would not
    // take.
    EXPECT_TRUE(log_->calls.empty());
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
}

}  // namespace

TEST_F(PrinterDcTest, ResetHandsTheDevmodeToTheDeviceBetweenItsEventsOrFailsAsTheDeviceDid)
{
    const HDC dc = Open();
    ASSERT_NE(dc, nullptr) << GetLastError();
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    // dmFields names the members that carry a value.
    devmode.dmFields = DM_COPIES | DM_PRINTQUALITY;
    devmode.dmCopies = 3;
    devmode.dmPrintQuality = 1200;
    log_->calls.clear();

    // Success returns the same handle, so the context is changed in place and not replaced.
    ASSERT_EQ(ResetDCW(dc, &devmode), dc) << GetLastError();
    // The driver hears of the reset before and after the device does, each time with the devmode's
    // 3 copies.
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"RESETDCPRE copies 3", "Reset copies 3", "RESETDCPOST copies 3"}));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 1200) << "the surface of the device's new settings";

    // A devmode the device refuses fails the reset with its error; the
    // context keeps its settings and the user interface hears no RESETDCPOST.
    log_->calls.clear();
    log_->refuseReset = true;
    devmode.dmCopies = 5;
    // Unlike the 1200 already accepted, so it would show below if the refused devmode had been
    // taken over.
    devmode.dmPrintQuality = 600;
    SetLastError(0);
    EXPECT_EQ(ResetDCW(dc, &devmode), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"RESETDCPRE copies 5", "Reset copies 5"}));
    // Still the resolution of the first reset, because the device returned before storing the new
    // one.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 1200);
    EXPECT_TRUE(DeleteDC(dc));
}
