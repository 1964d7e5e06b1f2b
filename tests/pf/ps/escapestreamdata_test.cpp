// The rendering side of the hand-over file: the job's file read, parsed
// into the document state and deleted; a file that does not parse whole is
// a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddihook.h"
#include "documentinfo.h"
#include "escape.h"
#include "handoverfile.h"
#include "jobdatablock.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "win/files.h"
#include "win/spooler.h"

namespace Kvpf {
namespace {

class StreamTestPdev : public COemPDEVPS {
public:
    CDeviceModelMgrPS* GetSettingsAccessor() override { return nullptr; }
};

class StreamDataTest : public testsupport::MachineTest {
protected:
    // Each step needs the one before it: the driver for the printer, the printer for the job, and
    // the printer with the job number for the path of the hand-over file.
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_NO_THROW(testsupport::TempFolder()) << "the user's temporary folder exists";
        testsupport::InstallDriver(u"Stream Driver", {{u"stream.dxd", "*% stream\r\n"}});
        printer_ = testsupport::AddPrinter(u"Stream Printer", u"Stream Driver");
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"Letter"), nullptr, nullptr};
        job_ = StartDocPrinterW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&doc));
        ASSERT_NE(job_, 0u);
        ASSERT_TRUE(GetHandOverFilePath(printer_.get(), job_, path_));
        pdev_.documentInfo_ = std::make_unique<DocumentInfoPS>();
        devobj_.pdevOEM = &pdev_;
        devobj_.hPrinter = printer_.get();
    }
    void TearDown() override
    {
        EndDocPrinter(printer_.get());
        // The printer is closed here because the member's own destructor would run only after the
        // base class has taken its environment down.
        printer_.reset();
        MachineTest::TearDown();
    }
    static std::vector<BYTE> Block(const std::string& block2005)
    {
        JobDataBlockWriter writer;
        writer.AddRecord(kJobDataTagBlock2005, block2005);
        return writer.Finish();
    }
    std::string Stored2005() const
    {
        const auto& bytes = pdev_.documentInfo_->jobSettings.block2005;
        return std::string(bytes.begin(), bytes.end());
    }

    win::ScopedPrinter printer_;
    DWORD job_ = 0;
    std::u16string path_;
    StreamTestPdev pdev_;
    DEVOBJ devobj_{};
};

TEST_F(StreamDataTest, JobsFileIsReadIntoTheDocumentAndDeleted)
{
    const std::vector<BYTE> block = Block("from the dialog");
    ASSERT_TRUE(WriteHandOverFile(path_, block.data(), static_cast<DWORD>(block.size())));
    CEscapeStreamData stream;
    // Receive is given no path. It has to work it out from devobj_.hPrinter and the job number,
    // and so arrive at the same path_ that SetUp computed.
    EXPECT_TRUE(stream.Receive(&devobj_, job_));
    EXPECT_EQ(Stored2005(), "from the dialog");
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(StreamDataTest, NoFileForTheJobChangesNothing)
{
    CEscapeStreamData stream;
    EXPECT_TRUE(stream.Receive(&devobj_, job_));
    // ReadAndDeleteFile has three kinds of result: 0 when there is no file, -1 when the file does
    // not parse whole, and otherwise the number of bytes read. For Receive a missing file is still
    // a success.
    EXPECT_EQ(stream.ReadAndDeleteFile(nullptr, pdev_.documentInfo_.get(), path_), 0);
    EXPECT_TRUE(Stored2005().empty());
    EXPECT_FALSE(stream.Receive(&devobj_, job_ + 50)) << "a job the spooler does not know";
}

TEST_F(StreamDataTest, FileThatDoesNotParseWholeFailsAndIsDeleted)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<BYTE> noEnd = Block("partial");
    noEnd.resize(noEnd.size() - 8);
    // The empty file has to give -1 and not 0, since 0 would mean that no file was there. The
    // second case lacks only the 8 bytes of its end record.
    const Case cases[] = {
        {"empty file", {}},
        {"no end record", noEnd},
        {"not a block", std::vector<BYTE>(64, 0x41)},
    };
    CEscapeStreamData stream;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because reading deletes the file even when parsing fails.
        ASSERT_TRUE(WriteHandOverFile(path_, c.bytes.data(), static_cast<DWORD>(c.bytes.size())));
        EXPECT_EQ(stream.ReadAndDeleteFile(nullptr, pdev_.documentInfo_.get(), path_), -1);
        EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // The same stream object reads a sound file after three failures, so a failure must leave
    // nothing behind in it.
    const std::vector<BYTE> good = Block("whole");
    ASSERT_TRUE(WriteHandOverFile(path_, good.data(), static_cast<DWORD>(good.size())));
    EXPECT_EQ(stream.ReadAndDeleteFile(nullptr, pdev_.documentInfo_.get(), path_),
              static_cast<std::int32_t>(good.size()));
}

}  // namespace
}  // namespace Kvpf
