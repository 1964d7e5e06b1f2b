// A devmode as an application fills it: its public fields name the paper
// (dmPaperSize, or a custom size by dmPaperSize 256 with dmPaperWidth and
// dmPaperLength), marked in dmFields. The core driver takes that paper, the
// plug-in's settings follow it when they are read and when the sheet opens
// on the devmode (its controls and dialogs show it), the sheet's OK hands
// back public fields that agree with the settings, and the printed job is
// on that paper as Ghostscript draws it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "job_effects.h"
#include "public_fields.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"
#include "win/devmode.h"

namespace {

using hosttest::FieldValue;
using hosttest::kSamplePrinter;
using hosttest::WritePublicFields;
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

namespace {

// One public field as an application writes it into the devmode's bytes:
// its value (a number, or a form name) and the dmFields bits it marks and
// clears, each printed job then checked by what Ghostscript is given and,
// where the drawing cannot show it, by the job's text.
// What the drawing of a job shows besides the effects of job_effects.h.
enum class Drawn { Nothing, TurnedQuarter, HalfSize };

struct ApplicationField {
    const char* name;
    std::vector<FieldValue> values;
    const char16_t* formName;  // null: dmFormName left as it is
    std::uint32_t marks;
    std::uint32_t clears;
    std::vector<hosttest::ExpectedEffect> effects;
    Drawn drawn = Drawn::Nothing;
};

// The standard paper number of Legal.
constexpr short kLegalPaper = 5;

constexpr std::uint32_t kPaperBits = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME;

// letter.ps: three pages within a printable area's frame, blue headings.
const ApplicationField kApplicationFields[] = {
    {"PaperNumber", {{offsetof(DEVMODEW, dmPaperSize), kLegalPaper}}, nullptr, DM_PAPERSIZE,
     kPaperBits & ~DM_PAPERSIZE, {hosttest::PaperOf(612, 1008), hosttest::Request("*PageSize Legal")}},
    {"FormName", {}, u"A5", DM_FORMNAME, kPaperBits & ~DM_FORMNAME,
     {hosttest::PaperOf(420, 595), hosttest::Request("*PageSize A5")}},
    {"Custom5x7In",
     {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
      {offsetof(DEVMODEW, dmPaperWidth), 1270},
      {offsetof(DEVMODEW, dmPaperLength), 1778}},
     nullptr, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DM_FORMNAME,
     {hosttest::PaperOf(360, 504), hosttest::Request("*CustomPageSize")}},
    {"LocalFormByName", {}, u"MyForm", DM_FORMNAME, kPaperBits & ~DM_FORMNAME,
     {hosttest::PaperOf(283, 425), hosttest::Request("*CustomPageSize")}},
    {"Landscape", {{offsetof(DEVMODEW, dmOrientation), DMORIENT_LANDSCAPE}}, nullptr, DM_ORIENTATION, 0, {},
     Drawn::TurnedQuarter},
    {"TwoCopies", {{offsetof(DEVMODEW, dmCopies), 2}, {offsetof(DEVMODEW, dmCollate), DMCOLLATE_TRUE}}, nullptr,
     DM_COPIES | DM_COLLATE, 0, {hosttest::SheetsDrawn(6), hosttest::Request("<</NumCopies 2 /Collate true>>")}},
    {"CollateOff", {{offsetof(DEVMODEW, dmCopies), 2}, {offsetof(DEVMODEW, dmCollate), DMCOLLATE_FALSE}}, nullptr,
     DM_COPIES | DM_COLLATE, 0, {hosttest::SheetsDrawn(6), hosttest::Request("<</NumCopies 2 /Collate false>>")}},
    // The profile's default is two-sided on the long edge.
    {"DuplexShortEdge", {{offsetof(DEVMODEW, dmDuplex), DMDUP_HORIZONTAL}}, nullptr, DM_DUPLEX, 0,
     {hosttest::Request("%%BeginFeature: *Duplex DuplexTumble\r\n")}},
    // The profile's default colour is black and white.
    {"Colour", {{offsetof(DEVMODEW, dmColor), DMCOLOR_COLOR}}, nullptr, DM_COLOR, 0,
     {hosttest::ColourInk(), hosttest::Request("%%BeginFeature: *ColorModel CMYK\r\n")}},
    // The third of the data file's paper sources, Tray2, by the number the
    // core's device capabilities give it.
    {"SourceTray2", {{offsetof(DEVMODEW, dmDefaultSource), DMBIN_USER + 3}}, nullptr, DM_DEFAULTSOURCE, 0,
     {hosttest::Request("%%BeginFeature: *InputSlot Tray2\r\n")}},
    {"Resolution1200",
     {{offsetof(DEVMODEW, dmPrintQuality), 1200}, {offsetof(DEVMODEW, dmYResolution), 1200}}, nullptr,
     DM_PRINTQUALITY | DM_YRESOLUTION, 0, {hosttest::Request("%%BeginFeature: *Resolution 1200dpi\r\n")}},
    {"HalfScale", {{offsetof(DEVMODEW, dmScale), 50}}, nullptr, DM_SCALE, 0, {}, Drawn::HalfSize},
};

// How the application's devmode reaches the job: as the application left
// it without the plug-in's block (the core driver's new devmode), over a
// devmode with the plug-in's default block (`devmode default`), or after
// the printing preferences' sheet was opened over the first and closed
// with OK.
enum class Road { WithoutBlock, DefaultBlock, AfterSheetOk };

class ApplicationFieldsTest : public hosttest::SamplePrinterHostTest,
                              public testing::WithParamInterface<ApplicationField> {
protected:
    // The local form and the two base devmodes, the same for every row:
    // made once for the build's tests, with the machine each command leaves.
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        std::string state;
        const hosttest::KeptCommand commands[] = {
            {.args = {"forms", kSamplePrinter, "add", "MyForm", "100", "150", "local"}},
            {.args = {"core-options", kSamplePrinter, "--devmode", File("without-block.dm"), "public:Copies=1"},
             .outputs = {File("without-block.dm")}},
            {.args = {"devmode", kSamplePrinter, "default", File("default-block.dm")},
             .outputs = {File("default-block.dm")}},
        };
        for (hosttest::KeptCommand command : commands) {
            command.state = state;
            const ProcessResult r = RunToKeptState("application-fields", command, state);
            ASSERT_EQ(r.exitCode, 0) << command.args[0] << ": " << r.err;
        }
        state_ = state;
    }

    // The plug-in's settings of the devmode: every feature `options` lists
    // (the first line, which names the file, left out).
    std::string SettingsOf(const std::string& devmode)
    {
        const std::string listed = Output({"options", kSamplePrinter, "--devmode", devmode});
        return listed.substr(listed.find('\n') + 1);
    }
    std::string KeptSettingsOf(const std::string& devmode)
    {
        const ProcessResult r =
            KeptRun({.args = {"options", kSamplePrinter, "--devmode", devmode}, .inputs = {devmode}, .state = state_});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out.substr(r.out.find('\n') + 1);
    }

    // The job letter.ps prints with the devmode, and what was said.
    ProcessResult Print(const std::string& devmode, const std::string& job)
    {
        return Run({"print", kSamplePrinter, std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", job,
                    "--devmode", devmode});
    }
    std::string KeptJobOf(const std::string& devmode, const std::string& job)
    {
        const ProcessResult r =
            KeptRun({.args = {"print", kSamplePrinter, std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps",
                              job, "--devmode", devmode},
                     .inputs = {devmode},
                     .outputs = {job},
                     .state = state_});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return testsupport::ReadHostFile(job);
    }

    std::string state_;

    // The base devmode of the road with the row's fields written into its
    // public part, as an application writes them.
    std::string ApplicationDevmode(Road road)
    {
        const ApplicationField& row = GetParam();
        const std::string file = File(std::string(row.name) + ".dm");
        WritePublicFields(File(road == Road::DefaultBlock ? "default-block.dm" : "without-block.dm"), file,
                          row.values, row.formName, row.marks, row.clears);
        return file;
    }

    // Prints letter.ps with the devmode and says what of the row the job
    // does not do (empty: all of it).
    std::string UnmetOnPaper(const std::string& devmode, const std::string& label)
    {
        const ApplicationField& row = GetParam();
        const std::string job = File(label + ".ps");
        const ProcessResult printed = Run({"print", kSamplePrinter,
                                           std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", job,
                                           "--devmode", devmode});
        if (printed.exitCode != 0) return "print failed: " + printed.err;
        const std::string text = testsupport::ReadHostFile(job);
        const hosttest::DrawnJob drawn = hosttest::DrawJob(text, File(label + "-drawn"));
        std::string unmet;
        for (const hosttest::ExpectedEffect& effect : row.effects) {
            const std::string why = hosttest::UnmetEffect(effect, text, drawn, drawn);
            if (!why.empty()) unmet += why + "; ";
        }
        if (row.drawn == Drawn::Nothing) return unmet;
        if (!drawn.failure.empty() || drawn.sheets.empty()) return unmet + "not drawn: " + drawn.failure;
        // The page's frame (504 x 684 points on the portrait letter sheet).
        const hosttest::DrawnSheet& first = drawn.sheets.front();
        const int wide = first.right - first.left, high = first.top - first.bottom;
        if (row.drawn == Drawn::TurnedQuarter && !(first.inked && wide > high))
            unmet += "the page is not turned a quarter: its ink is " + std::to_string(wide) + " x " +
                     std::to_string(high) + " points; ";
        if (row.drawn == Drawn::HalfSize && !(first.inked && wide < 300 && high < 380))
            unmet += "the page is not at half its size: its ink is " + std::to_string(wide) + " x " +
                     std::to_string(high) + " points; ";
        return unmet;
    }
};

TEST_P(ApplicationFieldsTest, TheFieldAnApplicationMarksIsWhatThePaperShowsOnEveryRoad)
{
    const ApplicationField& row = GetParam();
    EXPECT_EQ(UnmetOnPaper(ApplicationDevmode(Road::WithoutBlock), "without-block"), "")
        << row.name << " in a devmode without the plug-in's block";
    EXPECT_EQ(UnmetOnPaper(ApplicationDevmode(Road::DefaultBlock), "default-block"), "")
        << row.name << " in a devmode with the plug-in's default block";
    const std::string edited = ApplicationDevmode(Road::AfterSheetOk);
    const ProcessResult sheet = Sheet("ok\n", {.devmode = edited});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err << sheet.out;
    EXPECT_EQ(UnmetOnPaper(edited, "after-sheet-ok"), "") << row.name << " after the sheet's OK";
}

// A field an application writes without marking it is not taken: the
// core driver keeps its own value, and the plug-in reads that value, as
// `options` lists it, and the job prints it; the sheet's OK keeps the
// core's value, marked, so that the devmode then reads and prints as the
// devmode without the field does after the sheet's OK.
TEST_P(ApplicationFieldsTest, AFieldTheApplicationDoesNotMarkIsTakenNeitherByThePlugInNorByThePage)
{
    const ApplicationField& row = GetParam();
    const std::string base = File("default-block.dm");
    const std::string unmarked = File(std::string(row.name) + "-unmarked.dm");
    WritePublicFields(base, unmarked, row.values, row.formName, 0, row.marks);
    EXPECT_EQ(SettingsOf(unmarked), KeptSettingsOf(base)) << row.name << " unmarked";
    const ProcessResult printed = Print(unmarked, File("unmarked.ps"));
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.err, "") << row.name << " unmarked is nothing the drivers refuse";
    EXPECT_TRUE(testsupport::ReadHostFile(File("unmarked.ps")) == KeptJobOf(base, File("base.ps")))
        << row.name << " unmarked prints otherwise than the devmode without it";

    const std::string baseAfterOk = File("base-ok.dm");
    testsupport::WriteHostFile(baseAfterOk, testsupport::ReadHostFile(base));
    hosttest::KeptCommand sheet = KeptSheet("ok\n", {.devmode = baseAfterOk}, state_);
    sheet.outputs = {baseAfterOk};
    ASSERT_EQ(KeptRun(sheet).exitCode, 0);
    const ProcessResult ok = Sheet("ok\n", {.devmode = unmarked});
    ASSERT_EQ(ok.exitCode, 0) << ok.err << ok.out;
    EXPECT_EQ(SettingsOf(unmarked), SettingsOf(baseAfterOk)) << row.name << " unmarked after the sheet's OK";
    ASSERT_EQ(Print(unmarked, File("unmarked-ok.ps")).exitCode, 0);
    EXPECT_TRUE(testsupport::ReadHostFile(File("unmarked-ok.ps")) == KeptJobOf(base, File("base.ps")))
        << row.name << " unmarked prints otherwise after the sheet's OK";
}

INSTANTIATE_TEST_SUITE_P(Fields, ApplicationFieldsTest, testing::ValuesIn(kApplicationFields),
                         [](const testing::TestParamInfo<ApplicationField>& info) { return info.param.name; });

}  // namespace

namespace {

// A devmode a hostile caller hands over: values no setting has (outside a
// setting's range, or no paper, form or choice of the printer), or a block
// the driver cannot read as its own. Each is refused or brought into range
// and said (which field, what it held, what is taken instead), by
// `options`, `print` and the sheet alike, the sheet before its OK writes
// anything; the job does what the public fields it marks ask within the
// ranges, and after the sheet's OK the devmode holds what was taken: it
// prints the same, and nothing is said of it any more.
enum class Damage { None, CoreSignature, PublicPartOnly, OlderPluginBlock, ForeignPluginBlock, CutShortPluginBlock,
                    DamagedPluginBlockSize };

struct HostileDevmode {
    const char* name;
    std::vector<FieldValue> values;
    const char16_t* formName = nullptr;  // null: dmFormName left as it is
    std::uint32_t marks = 0;
    std::uint32_t clears = 0;
    Damage damage = Damage::None;
    std::vector<std::string> said;  // on the error stream of options, core-options and print, and by the sheet
    std::vector<hosttest::ExpectedEffect> effects;
    std::vector<std::string> shown = {};  // lines of core-options: the fields as the job takes them
};

// The base devmode is the core's new one: Letter (the machine's U.S.
// measure), two-sided on the long edge and black and white (the profile's
// defaults), 600 dpi, the first paper source, its form name "Letter" marked.
const hosttest::ExpectedEffect kLetter = hosttest::PaperOf(612, 792);
// letter.ps's frame upright on the portrait letter sheet, 53 points from
// each edge: a page laid out landscape falls off the sheet.
const hosttest::ExpectedEffect kUpright = hosttest::InkInside(50, 50, 50, 50);
const char* const kLetterStays = ": the paper stays Letter";
const char* const kDefaultsTaken = ": the plug-in's settings start from their defaults";

std::string PaperRefused(const char* held) { return std::string(held) + " is no paper of the printer" + kLetterStays; }

std::string FormRefused(const char* name)
{
    return std::string("dmFormName \"") + name + "\" names no paper of the printer and no form it offers" + kLetterStays;
}

// Every field whose values are a list of choices holding one value no
// choice has.
std::vector<FieldValue> EveryListField(short value)
{
    return {{offsetof(DEVMODEW, dmOrientation), value}, {offsetof(DEVMODEW, dmDuplex), value},
            {offsetof(DEVMODEW, dmColor), value},       {offsetof(DEVMODEW, dmTTOption), value},
            {offsetof(DEVMODEW, dmDefaultSource), value}, {offsetof(DEVMODEW, dmPrintQuality), value}};
}
constexpr std::uint32_t kListFields =
    DM_ORIENTATION | DM_DUPLEX | DM_COLOR | DM_TTOPTION | DM_DEFAULTSOURCE | DM_PRINTQUALITY;

std::vector<std::string> EveryListFieldRefused(const std::string& value)
{
    return {"dmOrientation " + value + " is no value of Orientation (1 portrait, 2 landscape): portrait is taken",
            "dmDuplex " + value +
                " is no value of two-sided printing (1 one-sided, 2 on the long edge, 3 on the short edge): 2-Sided "
                "Printing stays Long Edge",
            "dmColor " + value +
                " is no value of colour (1 black and white, 2 colour): Color Mode stays Black and White",
            "dmTTOption " + value +
                " is no value of the TrueType fonts' handling (1 as pictures, 2 sent to the printer, 3 the printer's "
                "fonts in their place, 4 sent as outlines): 3 is taken",
            // The sources the printer offers an application (DC_BINS): not
            // the interposer and the envelope tray, which are not installed.
            "dmDefaultSource " + value +
                " is no paper source of the printer (256 Auto Select, 257 Auto Select by Type and Color, 258 Tray 1, "
                "259 Tray 2, 260 Tray 3, 261 Tray 4, 262 Bypass Tray): Paper Source stays Auto Select",
            "dmPrintQuality " + value +
                " is no resolution of the printer (600 dpi, 1200 dpi): Resolution stays 600 dpi"};
}

const std::vector<hosttest::ExpectedEffect> kListFieldsKept = {
    kUpright, hosttest::NoColourInk(), hosttest::Request("%%BeginFeature: *Duplex DuplexNoTumble\r\n"),
    hosttest::Request("%%BeginFeature: *ColorModel Gray\r\n"), hosttest::Request("%%BeginFeature: *Resolution 600dpi\r\n"),
    hosttest::Request("%%BeginFeature: *InputSlot AutoSelect\r\n"), hosttest::Request("mysetup [0.12 0 0 -0.12 ")};

const HostileDevmode kHostileDevmodes[] = {
    {.name = "Copies32767", .values = {{offsetof(DEVMODEW, dmCopies), 32767}}, .marks = DM_COPIES,
     .said = {"dmCopies 32767 is no value of Copies (a whole number from 1 to 999): 999 is taken"},
     .effects = {hosttest::Request("<</NumCopies 999 ")}, .shown = {"  Copies: 999\n"}},
    {.name = "CopiesZero", .values = {{offsetof(DEVMODEW, dmCopies), 0}}, .marks = DM_COPIES,
     .said = {"dmCopies 0 is no value of Copies (a whole number from 1 to 999): 1 is taken"},
     .effects = {hosttest::SheetsDrawn(3)}, .shown = {"  Copies: 1\n"}},
    {.name = "CopiesNegative", .values = {{offsetof(DEVMODEW, dmCopies), -5}}, .marks = DM_COPIES,
     .said = {"dmCopies -5 is no value of Copies (a whole number from 1 to 999): 1 is taken"},
     .effects = {hosttest::SheetsDrawn(3)}, .shown = {"  Copies: 1\n"}},
    {.name = "ScaleZero", .values = {{offsetof(DEVMODEW, dmScale), 0}}, .marks = DM_SCALE,
     .said = {"dmScale 0 is no value of SpecifyZoomValue (a whole number from 25 to 400): 25 is taken"},
     .effects = {hosttest::Request("mysetup [0.03 0 0 -0.03 ")}, .shown = {"  AppZoomValue: 25\n"}},
    {.name = "Scale5000", .values = {{offsetof(DEVMODEW, dmScale), 5000}}, .marks = DM_SCALE,
     .said = {"dmScale 5000 is no value of SpecifyZoomValue (a whole number from 25 to 400): 400 is taken"},
     .effects = {hosttest::Request("mysetup [0.48 0 0 -0.48 ")}, .shown = {"  AppZoomValue: 400\n"}},
    {.name = "ScaleNegative", .values = {{offsetof(DEVMODEW, dmScale), -10}}, .marks = DM_SCALE,
     .said = {"dmScale -10 is no value of SpecifyZoomValue (a whole number from 25 to 400): 25 is taken"},
     .effects = {hosttest::Request("mysetup [0.03 0 0 -0.03 ")}, .shown = {"  AppZoomValue: 25\n"}},
    {.name = "CustomPaperTooLong",
     .values = {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
                {offsetof(DEVMODEW, dmPaperWidth), 2100},
                {offsetof(DEVMODEW, dmPaperLength), 32767}},
     .marks = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH,
     .said = {"dmPaperLength 32767 is no value of CustomPageLength (a whole number from 1397 to 11997): 11997 is "
              "taken"},
     .effects = {hosttest::PaperOf(595, 3401)}, .shown = {"  PaperLength: 11997\n", "  dmPaperSize: 256\n"}},
    {.name = "CustomPaperTooWide",
     .values = {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
                {offsetof(DEVMODEW, dmPaperWidth), 32767},
                {offsetof(DEVMODEW, dmPaperLength), 2970}},
     .marks = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH,
     .said = {"dmPaperWidth 32767 is no value of CustomPageWidth (a whole number from 981 to 3199): 3199 is taken"},
     .effects = {hosttest::PaperOf(907, 842)}, .shown = {"  PaperWidth: 3199\n"}},
    // Paper numbers of no paper the printer offers: with the form name
    // marked beside them, it names the paper; without, the paper stays.
    {.name = "PaperNumber999WithFormName", .values = {{offsetof(DEVMODEW, dmPaperSize), 999}},
     .formName = u"Legal", .marks = DM_PAPERSIZE | DM_FORMNAME,
     .said = {"dmPaperSize 999 is no paper of the printer: Legal, which dmFormName names, is taken"},
     .effects = {hosttest::PaperOf(612, 1008), hosttest::Request("*PageSize Legal")}},
    {.name = "PaperNumberZero", .values = {{offsetof(DEVMODEW, dmPaperSize), 0}}, .marks = DM_PAPERSIZE,
     .clears = DM_FORMNAME, .said = {PaperRefused("dmPaperSize 0")}, .effects = {kLetter}},
    {.name = "PaperNumberNegative", .values = {{offsetof(DEVMODEW, dmPaperSize), -1}}, .marks = DM_PAPERSIZE,
     .clears = DM_FORMNAME, .said = {PaperRefused("dmPaperSize -1")}, .effects = {kLetter}},
    // A standard paper number whose form the spooler has and the data file
    // has no page size of: the form prints at its own size, by the custom
    // size's road.
    {.name = "PaperNumberOfAFormOutsideTheDataFile", .values = {{offsetof(DEVMODEW, dmPaperSize), 41}},
     .marks = DM_PAPERSIZE, .clears = DM_FORMNAME,
     .effects = {hosttest::PaperOf(612, 936), hosttest::Request("%%BeginFeature: *CustomPageSize")}},
    // A form of the spooler too large for the custom size.
    {.name = "PaperNumberOfAFormTooLarge", .values = {{offsetof(DEVMODEW, dmPaperSize), 25}},
     .marks = DM_PAPERSIZE, .clears = DM_FORMNAME,
     .said = {"dmPaperSize 25 (the form \"D size sheet\") is no paper of the printer (it is 558.8 x 863.6 mm, and "
              "the printer's custom size takes 98.1 to 320 mm wide and 139.7 to 1199.8 mm long): the paper stays "
              "Letter"},
     .effects = {kLetter}},
    {.name = "PaperNumber9999", .values = {{offsetof(DEVMODEW, dmPaperSize), 9999}}, .marks = DM_PAPERSIZE,
     .clears = DM_FORMNAME, .said = {PaperRefused("dmPaperSize 9999")}, .effects = {kLetter}},
    {.name = "PaperNumber32767", .values = {{offsetof(DEVMODEW, dmPaperSize), 32767}}, .marks = DM_PAPERSIZE,
     .clears = DM_FORMNAME, .said = {PaperRefused("dmPaperSize 32767")},
     .effects = {kLetter, hosttest::Request("%%BeginFeature: *PageSize Letter\r\n")}},
    // A size of the user's own is read from its width and length only where
    // dmFields marks them.
    {.name = "CustomSizeUnmarked",
     .values = {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
                {offsetof(DEVMODEW, dmPaperWidth), 1500},
                {offsetof(DEVMODEW, dmPaperLength), 2000}},
     .marks = DM_PAPERSIZE, .clears = DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH,
     .said = {std::string("dmPaperSize 256 asks a size of the user's own, and dmFields does not mark its width and "
                          "length") +
              kLetterStays},
     .effects = {kLetter}, .shown = {"  dmPaperSize: 1\n"}},
    {.name = "CustomWidthNegative",
     .values = {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
                {offsetof(DEVMODEW, dmPaperWidth), -100},
                {offsetof(DEVMODEW, dmPaperLength), 2970}},
     .marks = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, .clears = DM_FORMNAME,
     .said = {std::string("dmPaperSize 256 asks a size of the user's own, and dmPaperWidth -100 is no width") +
              kLetterStays},
     .effects = {kLetter}},
    {.name = "CustomWidthZero",
     .values = {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
                {offsetof(DEVMODEW, dmPaperWidth), 0},
                {offsetof(DEVMODEW, dmPaperLength), 2970}},
     .marks = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, .clears = DM_FORMNAME,
     .said = {std::string("dmPaperSize 256 asks a size of the user's own, and dmPaperWidth 0 is no width") +
              kLetterStays},
     .effects = {kLetter}},
    // Form names of no form: one deleted, one of another user's local
    // forms, one never made.
    {.name = "FormNameOfADeletedForm", .formName = u"Gone", .marks = DM_FORMNAME, .clears = DM_PAPERSIZE,
     .said = {FormRefused("Gone")}, .effects = {kLetter}, .shown = {"  dmFormName: Letter\n", "  dmPaperSize: 1\n"}},
    {.name = "FormNameOfAnotherUsersForm", .formName = u"Theirs", .marks = DM_FORMNAME, .clears = DM_PAPERSIZE,
     .said = {FormRefused("Theirs")}, .effects = {kLetter}},
    {.name = "FormNameOfNoForm", .values = {{offsetof(DEVMODEW, dmPaperSize), 999}}, .formName = u"Nope",
     .marks = DM_PAPERSIZE | DM_FORMNAME,
     .said = {"dmPaperSize 999 is no paper of the printer: the paper is left to dmFormName \"Nope\"",
              FormRefused("Nope")},
     .effects = {kLetter}},
    // The printer's resolutions are the same across and down: a pair of two
    // is none of them, and the one across prints.
    {.name = "ResolutionPairThePrinterLacks",
     .values = {{offsetof(DEVMODEW, dmPrintQuality), 1200}, {offsetof(DEVMODEW, dmYResolution), 600}},
     .marks = DM_PRINTQUALITY | DM_YRESOLUTION,
     .said = {"dmPrintQuality 1200 with dmYResolution 600 is no resolution of the printer (600 dpi, 1200 dpi): 1200 "
              "dpi is taken"},
     .effects = {hosttest::Request("%%BeginFeature: *Resolution 1200dpi\r\n")},
     .shown = {"  PrintQuality: 1200\n", "  YResolution: 1200\n"}},
    {.name = "CollateUnknown", .values = {{offsetof(DEVMODEW, dmCopies), 2}, {offsetof(DEVMODEW, dmCollate), 7}},
     .marks = DM_COPIES | DM_COLLATE,
     .said = {"dmCollate 7 is no value of Collate (0 off, 1 on): on is taken"},
     .effects = {hosttest::SheetsDrawn(6), hosttest::Request("<</NumCopies 2 /Collate true>>")}},
    // Every list field at once: zero, a negative, an unknown and the
    // largest number, none a choice of the printer.
    {.name = "EveryListFieldZero", .values = EveryListField(0), .marks = kListFields,
     .said = EveryListFieldRefused("0"), .effects = kListFieldsKept},
    // A negative quality is a level of quality, which a y resolution
    // marked beside it would name.
    {.name = "EveryListFieldNegative", .values = EveryListField(-1), .marks = kListFields, .clears = DM_YRESOLUTION,
     .said = EveryListFieldRefused("-1"), .effects = kListFieldsKept},
    {.name = "EveryListFieldUnknown",
     .values = {{offsetof(DEVMODEW, dmOrientation), 5}, {offsetof(DEVMODEW, dmDuplex), 7},
                {offsetof(DEVMODEW, dmColor), 9}, {offsetof(DEVMODEW, dmTTOption), 9},
                {offsetof(DEVMODEW, dmDefaultSource), 999}, {offsetof(DEVMODEW, dmPrintQuality), 700}},
     .marks = kListFields,
     .said = {"dmOrientation 5 is no value of Orientation", "dmDuplex 7 is no value of two-sided printing",
              "dmColor 9 is no value of colour", "dmTTOption 9 is no value of the TrueType fonts' handling",
              "dmDefaultSource 999 is no paper source of the printer",
              "dmPrintQuality 700 is no resolution of the printer"},
     .effects = kListFieldsKept},
    {.name = "EveryListField32767", .values = EveryListField(32767), .marks = kListFields,
     .said = EveryListFieldRefused("32767"), .effects = kListFieldsKept},
    // The core's defaults: A4, one-sided, colour; the public fields ask for
    // Legal, two copies, two-sided on the long edge, black and white.
    {.name = "DamagedCoreData",
     .values = {{offsetof(DEVMODEW, dmPaperSize), kLegalPaper},
                {offsetof(DEVMODEW, dmCopies), 2},
                {offsetof(DEVMODEW, dmDuplex), DMDUP_VERTICAL},
                {offsetof(DEVMODEW, dmColor), DMCOLOR_MONOCHROME}},
     .marks = DM_PAPERSIZE | DM_COPIES | DM_DUPLEX | DM_COLOR, .damage = Damage::CoreSignature,
     .said = {"the core driver's data in it cannot be read: the core's settings start from their defaults and the "
              "public fields it marks"},
     .effects = {hosttest::PaperOf(612, 1008), hosttest::SheetsDrawn(6), hosttest::NoColourInk(),
                 hosttest::Request("%%BeginFeature: *Duplex DuplexNoTumble\r\n")}},
    {.name = "PublicPartOnly",
     .values = {{offsetof(DEVMODEW, dmPaperSize), kLegalPaper}, {offsetof(DEVMODEW, dmCopies), 2}},
     .marks = DM_PAPERSIZE | DM_COPIES, .damage = Damage::PublicPartOnly,
     .said = {"it holds only the public part (dmDriverExtra 0), no core driver's data: the core's settings start from "
              "their defaults and the public fields it marks, and the plug-in's settings from theirs"},
     .effects = {hosttest::PaperOf(612, 1008), hosttest::SheetsDrawn(6)}},
    // A block with the watermark DRAFT, written by an earlier driver version
    // or another plug-in, cut short or with a damaged size: its watermark is
    // not read, on print as in the settings, and its public fields still
    // win.
    {.name = "OlderPluginBlock", .values = {{offsetof(DEVMODEW, dmCopies), 2}}, .marks = DM_COPIES,
     .damage = Damage::OlderPluginBlock,
     .said = {"the plug-in's block is of another driver version or header (version 0x01000000, this driver's "
              "0x63060000): the plug-in's conversion carries none of its settings over, every one takes its default"},
     .effects = {hosttest::SheetsDrawn(6)}},
    {.name = "ForeignPluginBlock", .values = {{offsetof(DEVMODEW, dmCopies), 2}}, .marks = DM_COPIES,
     .damage = Damage::ForeignPluginBlock,
     .said = {std::string("the private block behind the core driver's data is another plug-in's (signature "
                          "\"ABCD\"), not this driver's plug-in's") +
              kDefaultsTaken},
     .effects = {hosttest::SheetsDrawn(6)}},
    {.name = "CutShortPluginBlock", .values = {{offsetof(DEVMODEW, dmCopies), 2}}, .marks = DM_COPIES,
     .damage = Damage::CutShortPluginBlock, .said = {"the plug-in's block is cut short: its header gives "},
     .effects = {hosttest::SheetsDrawn(6)}},
    {.name = "DamagedPluginBlockSize", .values = {{offsetof(DEVMODEW, dmCopies), 2}}, .marks = DM_COPIES,
     .damage = Damage::DamagedPluginBlockSize,
     .said = {"the plug-in's block has a damaged size field (5 bytes, its copy "}, .effects = {hosttest::SheetsDrawn(6)}},
};

// Damages the devmode file in place: the core's data begins at dmSize with
// its signature, and its size, at offset 114, leads to the plug-in's block
// (size, signature, version, then their copies).
void DamageDevmode(const std::string& file, Damage damage)
{
    if (damage == Damage::None) return;
    std::string bytes = testsupport::ReadHostFile(file);
    DEVMODEW devmode{};
    ASSERT_GE(bytes.size(), sizeof devmode);
    std::memcpy(&devmode, bytes.data(), sizeof devmode);
    const std::size_t core = devmode.dmSize;
    const auto word = [&](std::size_t at, std::uint32_t value) {
        ASSERT_LE(at + 4, bytes.size());
        std::memcpy(bytes.data() + at, &value, 4);
    };
    const auto driverExtra = [&](std::uint16_t extra) {
        std::memcpy(bytes.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, sizeof extra);
        bytes.resize(core + extra);
    };
    std::uint16_t coreSize = 0;
    std::memcpy(&coreSize, bytes.data() + core + 114, 2);
    const std::size_t block = core + coreSize;
    switch (damage) {
    case Damage::CoreSignature: bytes.replace(core, 4, "XXXX"); break;
    case Damage::PublicPartOnly: driverExtra(0); break;
    case Damage::OlderPluginBlock:
        word(block + 8, 0x01000000);
        word(block + 20, 0x01000000);
        break;
    case Damage::ForeignPluginBlock:
        word(block + 4, 0x41424344);
        word(block + 16, 0x41424344);
        break;
    case Damage::CutShortPluginBlock: driverExtra(static_cast<std::uint16_t>(devmode.dmDriverExtra - 100)); break;
    case Damage::DamagedPluginBlockSize: word(block, 5); break;
    case Damage::None: break;
    }
    testsupport::WriteHostFile(file, bytes);
}

bool HasBlock(Damage damage) { return damage != Damage::None && damage != Damage::CoreSignature; }

class HostileDevmodeTest : public hosttest::SamplePrinterHostTest,
                           public testing::WithParamInterface<HostileDevmode> {
protected:
    // What the devmode's job does of the row, each effect met (empty: all).
    std::string UnmetInJob(const std::string& devmode, const std::string& label, ProcessResult& printed)
    {
        const std::string job = File(label + ".ps");
        printed = Run({"print", kSamplePrinter, std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", job,
                       "--devmode", devmode});
        if (printed.exitCode != 0) return "print failed: " + printed.err;
        const std::string text = testsupport::ReadHostFile(job);
        const HostileDevmode& row = GetParam();
        // Drawn only where the drawing is asked (not the 999 copies).
        const bool draw = std::any_of(row.effects.begin(), row.effects.end(), hosttest::SeenInTheDrawing);
        const hosttest::DrawnJob drawn = draw ? hosttest::DrawJob(text, File(label + "-drawn")) : hosttest::DrawnJob{};
        std::string unmet;
        for (const hosttest::ExpectedEffect& effect : row.effects)
            if (const std::string why = hosttest::UnmetEffect(effect, text, drawn, drawn); !why.empty())
                unmet += why + "; ";
        // A watermark the settings do not read is not printed, and the other
        // way.
        const ProcessResult options = Run({"options", kSamplePrinter, "wmName", "--devmode", devmode});
        const bool watermarked = options.out.find("(text): DRAFT\n") != std::string::npos;
        if ((text.find("\nDrawWatermark") != std::string::npos) != watermarked)
            unmet += "the settings read the watermark " + std::string(watermarked ? "DRAFT" : "none") +
                     ", and the job prints " + (watermarked ? "none" : "it") + "; ";
        if (HasBlock(row.damage) && watermarked) unmet += "the block's watermark is read; ";
        return unmet;
    }
};

TEST_P(HostileDevmodeTest, WhatTheDevmodeAsksThatNoSettingHasOrCannotBeReadIsSaidOnEveryRoadAndThePublicFieldsStillWin)
{
    const HostileDevmode& row = GetParam();
    // The base devmode, the same for the rows of a kind, and the forms the
    // rows name (one deleted, one of another user), on a machine made once
    // for the build's tests.
    const std::string base = File("base.dm");
    std::string state;
    std::vector<hosttest::KeptCommand> made = {
        {.args = {"forms", kSamplePrinter, "add", "Gone", "100", "150", "local"}},
        {.args = {"forms", kSamplePrinter, "delete", "Gone"}},
        {.args = {"setting", "user", "Other"}},
        {.args = {"forms", kSamplePrinter, "add", "Theirs", "100", "150", "local"}},
        {.args = {"setting", "user", "User"}},
        {.args = {"core-options", kSamplePrinter, "--devmode", base, "public:Copies=1"}, .outputs = {base}}};
    if (HasBlock(row.damage)) made.back().args = {"set", kSamplePrinter, "wmName", "DRAFT", "--devmode", base};
    for (hosttest::KeptCommand command : made) {
        command.state = state;
        const ProcessResult r = RunToKeptState("hostile-devmode", command, state);
        ASSERT_EQ(r.exitCode, 0) << command.args[0] << ": " << r.err;
    }
    const std::string devmode = File(std::string(row.name) + ".dm");
    WritePublicFields(base, devmode, row.values, row.formName, row.marks, row.clears);
    DamageDevmode(devmode, row.damage);
    const std::string asGiven = testsupport::ReadHostFile(devmode);

    // The settings and the job agree on what was taken, and both say it;
    // core-options shows the fields the job takes.
    const ProcessResult options = Run({"options", kSamplePrinter, "wmName", "--devmode", devmode});
    ASSERT_EQ(options.exitCode, 0) << options.err;
    const ProcessResult core = Run({"core-options", kSamplePrinter, "--devmode", devmode});
    ASSERT_EQ(core.exitCode, 0) << core.err;
    for (const std::string& line : row.shown) EXPECT_THAT(core.out, HasSubstr(line));
    ProcessResult printed;
    EXPECT_EQ(UnmetInJob(devmode, "job", printed), "");
    for (const std::string& said : row.said) {
        EXPECT_THAT(options.err, HasSubstr(said));
        EXPECT_THAT(core.err, HasSubstr(said));
        EXPECT_THAT(printed.err, HasSubstr(said));
    }

    // The sheet says it too, as it opens, before its OK keeps the devmode
    // with what was taken: it then prints the same, and nothing is said.
    const ProcessResult sheet = Sheet("ok\n", {.devmode = devmode});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err << sheet.out;
    for (const std::string& said : row.said) EXPECT_THAT(sheet.err + sheet.out, HasSubstr(said));
    EXPECT_TRUE(testsupport::ReadHostFile(devmode) != asGiven) << "the sheet's OK kept nothing";
    ProcessResult again;
    EXPECT_EQ(UnmetInJob(devmode, "after-sheet-ok", again), "") << "after the sheet's OK";
    EXPECT_EQ(again.err, "") << "after the sheet's OK";
}

INSTANTIATE_TEST_SUITE_P(Devmodes, HostileDevmodeTest, testing::ValuesIn(kHostileDevmodes),
                         [](const testing::TestParamInfo<HostileDevmode>& info) { return info.param.name; });

// core-options names the devmode file in its notes as every message quotes a
// path: a control byte in the name is written out, never sent to the
// terminal.
class CoreOptionsNotesTest : public hosttest::SamplePrinterHostTest {};

TEST_F(CoreOptionsNotesTest, TheDevmodeFileIsQuotedAsEveryPathIs)
{
    const std::string base = File("base.dm");
    Output({"core-options", kSamplePrinter, "--devmode", base, "public:Copies=1"});
    const std::string named = File("copies\x1b[31m.dm");
    WritePublicFields(base, named, {{offsetof(DEVMODEW, dmCopies), 0}}, nullptr, DM_COPIES, 0);
    const ProcessResult shown = Run({"core-options", kSamplePrinter, "--devmode", named});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_THAT(shown.err, HasSubstr("copies\\x1B[31m.dm\": dmCopies 0 is no value of Copies (a whole number from 1 "
                                     "to 999): 1 is taken\n"));
    EXPECT_EQ(shown.err.find('\x1b'), std::string::npos) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("  Copies: 1\n"));
}

}  // namespace
