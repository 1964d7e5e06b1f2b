// A devmode as an application fills it: its public fields name the paper
// (dmPaperSize, or a custom size by dmPaperSize 256 with dmPaperWidth and
// dmPaperLength), marked in dmFields. The core driver takes that paper, the
// plug-in's settings follow it when they are read and when the sheet opens
// on the devmode (its controls and dialogs show it), the sheet's OK hands
// back public fields that agree with the settings, and the printed job is
// on that paper as Ghostscript draws it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "job_effects.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

// dmFields bits of the paper's public fields.
constexpr std::uint32_t kPaperSizeBit = 0x2, kPaperLengthBit = 0x4, kPaperWidthBit = 0x8;

struct ApplicationPaper {
    const char* name;
    std::vector<std::string> fields;  // public:FIELD=VALUE, as the application sets them
    std::uint32_t bits;               // the dmFields bits it marks them with
    const char* paperSize;            // the plug-in's PaperSize then
    const char* width;                // the public dmPaperWidth then (tenths of a millimetre)
    const char* length;               // and dmPaperLength
    const char* customWidth;          // the plug-in's CustomPageWidth for a custom size, else null
    const char* customLength;
    int sheetWidth;                   // the printed sheet, in points
    int sheetHeight;
    // What the sheet shows of the paper: a line of its listing.
    const char* shown;
    const char* script;  // opens the paper's dialog, where there is one, then OK
    // The form OK names in the plug-in's block (the application leaves it
    // empty).
    const char* formName;
};

const ApplicationPaper kPapers[] = {
    {"Legal", {"public:dmPaperSize=5"}, kPaperSizeBit, "Legal", "2159", "3556", nullptr, nullptr, 612, 1008,
     "ComboBox enabled \"Legal\" CMB_T013_PaperSize", "list\nok\n", "Legal"},
    {"Custom5x7",
     {"public:dmPaperSize=256", "public:PaperWidth=1270", "public:PaperLength=1778"},
     kPaperSizeBit | kPaperWidthBit | kPaperLengthBit, "SpecifySize", "1270", "1778", "1270", "1778", 360, 504,
     "Edit enabled \"177.8\" SPN_D034_CustomPageLength",
     "select CMB_T013_PaperSize Custom Size\nclick RB_D021_Millimeter\nlist\nok\nok\n", "Custom Page Size"},
};

class ApplicationDevmodeTest : public hosttest::SamplePrinterHostTest,
                               public testing::WithParamInterface<ApplicationPaper> {
protected:
    // The devmode file as the application leaves it: the core driver's new
    // devmode with the paper's public fields set and marked.
    std::string ApplicationDevmode()
    {
        const ApplicationPaper& paper = GetParam();
        const std::string file = File(std::string(paper.name) + ".dm");
        std::vector<std::string> args = {"core-options", kSamplePrinter, "--devmode", file};
        args.insert(args.end(), paper.fields.begin(), paper.fields.end());
        const std::string set = Output(args);
        const std::size_t at = set.find("  DMFields: ");
        EXPECT_NE(at, std::string::npos) << set;
        const std::uint32_t fields = static_cast<std::uint32_t>(std::stoul(set.substr(at + 12))) | paper.bits;
        Output({"core-options", kSamplePrinter, "--devmode", file, "public:DMFields=" + std::to_string(fields)});
        return file;
    }

    // The paper's fields of the devmode as the core driver shows them, and the
    // plug-in's settings of it, agree with the row.
    void ExpectPaperOf(const std::string& devmode)
    {
        const ApplicationPaper& paper = GetParam();
        const std::string options = Output({"options", kSamplePrinter, "PaperSize", "--devmode", devmode});
        EXPECT_THAT(options, HasSubstr(std::string("(list): ") + paper.paperSize + "  ["));
        const std::string core = Output({"core-options", kSamplePrinter, "--devmode", devmode});
        EXPECT_THAT(core, HasSubstr(std::string("  PaperWidth: ") + paper.width + "\n"));
        EXPECT_THAT(core, HasSubstr(std::string("  PaperLength: ") + paper.length + "\n"));
        if (paper.customWidth != nullptr) {
            const std::string width = Output({"options", kSamplePrinter, "CustomPageWidth", "--devmode", devmode});
            EXPECT_THAT(width, HasSubstr(std::string("(number): ") + paper.customWidth + "\n"));
            const std::string length = Output({"options", kSamplePrinter, "CustomPageLength", "--devmode", devmode});
            EXPECT_THAT(length, HasSubstr(std::string("(number): ") + paper.customLength + "\n"));
        }
    }
};

TEST_P(ApplicationDevmodeTest, TheApplicationsPaperIsTheSettingsPaperAndThePrintedPaper)
{
    const ApplicationPaper& paper = GetParam();
    const std::string devmode = ApplicationDevmode();
    ExpectPaperOf(devmode);

    const ProcessResult printed =
        Run({"print", kSamplePrinter, std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps",
             File("job.ps"), "--devmode", devmode});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const hosttest::DrawnJob drawn = hosttest::DrawJob(testsupport::ReadHostFile(File("job.ps")), File("drawn"));
    ASSERT_TRUE(drawn.failure.empty()) << drawn.failure;
    ASSERT_FALSE(drawn.sheets.empty());
    for (const hosttest::DrawnSheet& sheet : drawn.sheets) {
        EXPECT_EQ(sheet.width, paper.sheetWidth);
        EXPECT_EQ(sheet.height, paper.sheetHeight);
    }
}

TEST_P(ApplicationDevmodeTest, TheSheetShowsTheApplicationsPaperAndOkKeepsItInTheSettingsAndThePublicFields)
{
    const ApplicationPaper& paper = GetParam();
    const std::string devmode = ApplicationDevmode();
    const std::string asTheApplicationLeftIt = testsupport::ReadHostFile(devmode);
    const ProcessResult sheet = Sheet(paper.script, {.devmode = devmode});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err << sheet.out;
    EXPECT_THAT(sheet.out, HasSubstr(paper.shown));
    EXPECT_THAT(sheet.out, HasSubstr("result ok\n"));
    ExpectPaperOf(devmode);
    // OK wrote the plug-in's own side into the devmode's block.
    EXPECT_TRUE(testsupport::ReadHostFile(devmode) != asTheApplicationLeftIt) << "OK left the devmode file as it was";
    EXPECT_EQ(DevmodeValue(devmode, "SelectedFormName"), paper.formName);
    if (paper.customWidth != nullptr) {
        EXPECT_EQ(DevmodeValue(devmode, "CustomPageWidth"), paper.customWidth);
        EXPECT_EQ(DevmodeValue(devmode, "CustomPageLength"), paper.customLength);
    }
}

INSTANTIATE_TEST_SUITE_P(Papers, ApplicationDevmodeTest, testing::ValuesIn(kPapers),
                         [](const testing::TestParamInfo<ApplicationPaper>& info) { return info.param.name; });

}  // namespace
