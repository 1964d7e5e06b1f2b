// The paper the host's core driver takes from an application's devmode, as
// a core driver reads the paper fields: a marked width and length before the
// number, a number of any form the spooler holds, a form name, and never a
// field left unmarked. Each row is taken as the core takes it (the fields it
// then writes, the notes it says) and printed, the sheet's size measured by
// Ghostscript.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "e2e/print_fixture.h"
#include "host/coredriver/corepaper.h"
#include "host/coredriver/corepublicdevmode.h"
#include "host/coredriver/dscdocument.h"
#include "job_effects.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "win/devmode.h"

namespace {

using namespace printtest;
using ::testing::HasSubstr;

constexpr DWORD kPaperBits = DM_PAPERSIZE | DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH;

// One page, drawn nowhere near the edges of any paper.
constexpr char kOnePage[] =
    "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n72 72 moveto 100 100 lineto stroke\n%%Trailer\n%%EOF\n";

struct PaperRow {
    const char* name;
    short number = 0;
    short width = 0, length = 0;      // tenths of a millimetre
    const char16_t* formName = u"";  // the form name the devmode holds
    DWORD marks = 0;                 // of the paper bits, the ones marked
    // What the core takes: its page size, the fields as it writes them, the
    // sheet printed (points), and a note said of the paper (empty: none).
    const char* pageSize;
    short takenNumber;
    const char* takenForm;
    DWORD takenBits;
    int sheetWidth, sheetHeight;
    const char* note = "";
};

// The devmode's own paper before the row's fields: Letter, its number and
// form name marked, as the core lays out a new devmode.
const PaperRow kPaperRows[] = {
    {.name = "NumberOfAPageSize", .number = 5, .marks = DM_PAPERSIZE, .pageSize = "Legal", .takenNumber = 5,
     .takenForm = "Legal", .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612, .sheetHeight = 1008},
    {.name = "NumberOfAFormOfAPageSizesSize", .number = 2, .marks = DM_PAPERSIZE, .pageSize = "Letter",
     .takenNumber = 2, .takenForm = "Letter Small", .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612,
     .sheetHeight = 792},
    {.name = "NumberOfAFormOutsideTheDataFile", .number = 14, .marks = DM_PAPERSIZE, .pageSize = "CustomPageSize",
     .takenNumber = 14, .takenForm = "Folio", .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612,
     .sheetHeight = 936},
    {.name = "NumberOfAUsersForm", .number = 44, .marks = DM_PAPERSIZE, .pageSize = "CustomPageSize",
     .takenNumber = 44, .takenForm = "Card 5x7", .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 360,
     .sheetHeight = 504},
    {.name = "NumberOfNoForm", .number = 999, .marks = DM_PAPERSIZE, .pageSize = "Letter", .takenNumber = 1,
     .takenForm = "Letter", .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612, .sheetHeight = 792,
     .note = "dmPaperSize 999 is no paper of the printer: the paper stays Letter"},
    {.name = "NumberOfAFormTooLarge", .number = 24, .marks = DM_PAPERSIZE, .pageSize = "Letter", .takenNumber = 1,
     .takenForm = "Letter", .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612, .sheetHeight = 792,
     .note = "dmPaperSize 24 (the form \"C size sheet\") is no paper of the printer (it is 431.8 x 558.8 mm"},
    {.name = "SizeAlone", .width = 1500, .length = 2000, .marks = DM_PAPERWIDTH | DM_PAPERLENGTH,
     .pageSize = "CustomPageSize", .takenNumber = DMPAPER_USER, .takenForm = "",
     .takenBits = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, .sheetWidth = 425, .sheetHeight = 567},
    {.name = "SizeOfAPageSizeAlone", .width = 2159, .length = 3556, .marks = DM_PAPERWIDTH | DM_PAPERLENGTH,
     .pageSize = "Legal", .takenNumber = 5, .takenForm = "Legal", .takenBits = DM_PAPERSIZE | DM_FORMNAME,
     .sheetWidth = 612, .sheetHeight = 1008},
    {.name = "SizeOverTheNumber", .number = 1, .width = 1500, .length = 2000, .marks = kPaperBits & ~DM_FORMNAME,
     .pageSize = "CustomPageSize", .takenNumber = DMPAPER_USER, .takenForm = "",
     .takenBits = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, .sheetWidth = 425, .sheetHeight = 567,
     .note = "dmPaperWidth 1500 and dmPaperLength 2000 ask 150 x 200 mm, which a core driver takes over dmPaperSize 1 "
             "(the form \"Letter\"): the custom size of 150 x 200 mm is taken"},
    {.name = "SizeOfTheNumbersForm", .number = 14, .width = 2159, .length = 3302, .marks = kPaperBits & ~DM_FORMNAME,
     .pageSize = "CustomPageSize", .takenNumber = 14, .takenForm = "Folio", .takenBits = DM_PAPERSIZE | DM_FORMNAME,
     .sheetWidth = 612, .sheetHeight = 936},
    {.name = "UserSize", .number = DMPAPER_USER, .width = 1500, .length = 2000, .marks = kPaperBits & ~DM_FORMNAME,
     .pageSize = "CustomPageSize", .takenNumber = DMPAPER_USER, .takenForm = "",
     .takenBits = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, .sheetWidth = 425, .sheetHeight = 567},
    // A size of the user's own stays one, whatever paper has its size.
    {.name = "UserSizeOfAPageSizesSize", .number = DMPAPER_USER, .width = 2159, .length = 2794,
     .marks = kPaperBits & ~DM_FORMNAME, .pageSize = "CustomPageSize", .takenNumber = DMPAPER_USER, .takenForm = "",
     .takenBits = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, .sheetWidth = 612, .sheetHeight = 792},
    {.name = "UserSizeUnmarked", .number = DMPAPER_USER, .width = 1500, .length = 2000, .marks = DM_PAPERSIZE,
     .pageSize = "Letter", .takenNumber = 1, .takenForm = "Letter", .takenBits = DM_PAPERSIZE | DM_FORMNAME,
     .sheetWidth = 612, .sheetHeight = 792,
     .note = "dmPaperSize 256 asks a size of the user's own, and dmFields does not mark its width and length: the "
             "paper stays Letter"},
    {.name = "UserSizeLengthUnmarked", .number = DMPAPER_USER, .width = 1500, .length = 2000,
     .marks = DM_PAPERSIZE | DM_PAPERWIDTH, .pageSize = "Letter", .takenNumber = 1, .takenForm = "Letter",
     .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612, .sheetHeight = 792,
     .note = "dmPaperSize 256 asks a size of the user's own, and dmFields does not mark its length"},
    // A width and length left unmarked beside a number are not read.
    {.name = "NumberBesideAnUnmarkedSize", .number = 5, .width = 1500, .length = 2000, .marks = DM_PAPERSIZE,
     .pageSize = "Legal", .takenNumber = 5, .takenForm = "Legal", .takenBits = DM_PAPERSIZE | DM_FORMNAME,
     .sheetWidth = 612, .sheetHeight = 1008},
    {.name = "FormNameOfAPageSize", .formName = u"Legal", .marks = DM_FORMNAME, .pageSize = "Legal",
     .takenNumber = 5, .takenForm = "Legal", .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612,
     .sheetHeight = 1008},
    {.name = "FormNameOfAFormOutsideTheDataFile", .formName = u"German Legal Fanfold", .marks = DM_FORMNAME,
     .pageSize = "CustomPageSize", .takenNumber = 41, .takenForm = "German Legal Fanfold",
     .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612, .sheetHeight = 936},
    {.name = "FormNameOfAFormOfAPageSizesSize", .formName = u"Note", .marks = DM_FORMNAME, .pageSize = "Letter",
     .takenNumber = 18, .takenForm = "Note", .takenBits = DM_PAPERSIZE | DM_FORMNAME, .sheetWidth = 612,
     .sheetHeight = 792},
};

class CorePaperTest : public PrintFixture, public ::testing::WithParamInterface<PaperRow> {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (HasFatalFailure()) return;
        // A form a user added: the spooler's 44th.
        ASSERT_EQ(Run({"forms", kSamplePrinter, "add", "Card 5x7", "127", "177.8", "common"}).exitCode, 0);
        core_ = host::OpenPostScriptCore(printer_.get(), kSamplePrinter);
        devmode_.resize(sizeof(DEVMODEW) + machine::CoreDevmodeSize(core_.get()));
        ASSERT_TRUE(machine::InitCoreDevmode(core_.get(), Devmode(), Size()));
        host::ResolveInitialDefaults(printer_.get(), core_.get(), Devmode(), Size());
        host::TakeApplicationDevmode(printer_.get(), core_.get(), Devmode(), Size());
        ASSERT_EQ(Devmode()->dmPaperSize, 1) << "Letter, the first standard paper";
        ASSERT_EQ(Devmode()->dmFields & kPaperBits, DWORD{DM_PAPERSIZE | DM_FORMNAME});
    }

    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
    DWORD Size() const { return static_cast<DWORD>(devmode_.size()); }

    win::ScopedInterface<IPrintCoreHelperPS> core_;
    std::vector<BYTE> devmode_;
};

TEST_P(CorePaperTest, TheCoreTakesThePaperAsACoreDriverReadsTheFieldsAndPrintsIt)
{
    const PaperRow& row = GetParam();
    DEVMODEW* devmode = Devmode();
    if (row.number != 0) devmode->dmPaperSize = row.number;
    if (row.width != 0) devmode->dmPaperWidth = row.width;
    if (row.length != 0) devmode->dmPaperLength = row.length;
    std::memset(devmode->dmFormName, 0, sizeof devmode->dmFormName);
    std::memcpy(devmode->dmFormName, row.formName, std::char_traits<char16_t>::length(row.formName) * 2);
    devmode->dmFields = (devmode->dmFields & ~kPaperBits) | row.marks;
    const std::vector<BYTE> given = devmode_;

    const std::vector<std::string> notes = host::TakeApplicationDevmode(printer_.get(), core_.get(), devmode, Size());
    std::string said;
    for (const std::string& note : notes) said += note + "\n";
    if (*row.note != '\0')
        EXPECT_THAT(said, HasSubstr(row.note));
    else
        EXPECT_EQ(said, "");
    EXPECT_EQ(host::ReadCoreOptions(core_.get(), nullptr, 0)["PageSize"], row.pageSize);
    EXPECT_EQ(devmode->dmPaperSize, row.takenNumber);
    EXPECT_EQ(machine::ToUtf8(std::u16string(devmode->dmFormName)), row.takenForm);
    EXPECT_EQ(devmode->dmFields & kPaperBits, row.takenBits);

    // The fields as the core wrote them name the same paper again, and the
    // job prints it: the application's devmode printed as drvhost prints
    // one, the plug-in's settings read from it.
    EXPECT_EQ(host::TakeApplicationDevmode(printer_.get(), core_.get(), devmode, Size()), std::vector<std::string>{});
    EXPECT_EQ(host::ReadCoreOptions(core_.get(), nullptr, 0)["PageSize"], row.pageSize);
    const std::string file = Root() + "/application.dm";
    WriteHostFile(file, std::string(given.begin(), given.end()));
    host::coredriver::PrintRequest request;
    request.printerName = kSamplePrinter;
    request.documentName = u"page.ps";
    request.content.document = host::coredriver::ParseDscDocument(kOnePage);
    request.devmode = host::SettingsSession(kSamplePrinter, file).Devmode();
    const Job job = Print(request);
    ASSERT_TRUE(job.result.failure.empty()) << job.result.failure;
    const hosttest::DrawnJob drawn = hosttest::DrawJob(job.spool, Root() + "/drawn");
    ASSERT_TRUE(drawn.failure.empty()) << drawn.failure;
    ASSERT_EQ(drawn.sheets.size(), 1u);
    EXPECT_EQ(drawn.sheets[0].width, row.sheetWidth);
    EXPECT_EQ(drawn.sheets[0].height, row.sheetHeight);
}

INSTANTIATE_TEST_SUITE_P(Papers, CorePaperTest, ::testing::ValuesIn(kPaperRows),
                         [](const ::testing::TestParamInfo<PaperRow>& info) { return std::string(info.param.name); });

}  // namespace
