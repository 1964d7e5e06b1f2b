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
#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"
#include "win/devmode.h"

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

namespace {

// One public field as an application writes it into the devmode's bytes:
// its value (a number, or a form name) and the dmFields bits it marks and
// clears, each printed job then checked by what Ghostscript is given and,
// where the drawing cannot show it, by the job's text.
struct FieldValue {
    std::size_t offset;  // in DEVMODEW
    short number;
};

// The devmode file `from` with the values written into its public part and
// its dmFields bits marked and cleared, as an application writes them,
// kept as `to`.
void WritePublicFields(const std::string& from, const std::string& to, const std::vector<FieldValue>& values,
                       const char16_t* formName, std::uint32_t marks, std::uint32_t clears)
{
    std::string bytes = testsupport::ReadHostFile(from);
    ASSERT_GE(bytes.size(), sizeof(DEVMODEW));
    DEVMODEW devmode{};
    std::memcpy(&devmode, bytes.data(), sizeof devmode);
    auto* raw = reinterpret_cast<char*>(&devmode);
    for (const FieldValue& value : values) std::memcpy(raw + value.offset, &value.number, sizeof value.number);
    if (formName != nullptr) {
        std::memset(devmode.dmFormName, 0, sizeof devmode.dmFormName);
        std::memcpy(devmode.dmFormName, formName, std::char_traits<char16_t>::length(formName) * sizeof(char16_t));
    }
    devmode.dmFields = (devmode.dmFields | marks) & ~clears;
    std::memcpy(bytes.data(), &devmode, sizeof devmode);
    testsupport::WriteHostFile(to, bytes);
}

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
    }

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

INSTANTIATE_TEST_SUITE_P(Fields, ApplicationFieldsTest, testing::ValuesIn(kApplicationFields),
                         [](const testing::TestParamInfo<ApplicationField>& info) { return info.param.name; });

}  // namespace

namespace {

// A devmode a hostile caller hands over: values outside the settings'
// ranges, or a block the driver cannot read as its own. Each is refused or
// brought into range and said, by `options` and `print` alike (and by the
// sheet, where the plug-in takes the value), and the job does what the
// public fields it marks ask within the ranges.
enum class Damage { None, CoreSignature, OlderPluginBlock, ForeignPluginBlock };

struct HostileDevmode {
    const char* name;
    std::vector<FieldValue> values;
    std::uint32_t marks;
    Damage damage;
    const char* said;  // on the error stream of options and print
    std::vector<hosttest::ExpectedEffect> effects;
    bool sheetSays;  // the sheet says it too
};

const HostileDevmode kHostileDevmodes[] = {
    {"Copies32767", {{offsetof(DEVMODEW, dmCopies), 32767}}, DM_COPIES, Damage::None,
     "dmCopies 32767 is no value of Copies (a whole number from 1 to 999): 999 is taken",
     {hosttest::Request("<</NumCopies 999 ")}, true},
    {"CopiesZero", {{offsetof(DEVMODEW, dmCopies), 0}}, DM_COPIES, Damage::None,
     "dmCopies 0 is no value of Copies (a whole number from 1 to 999): 1 is taken", {hosttest::SheetsDrawn(3)},
     false},
    {"CopiesNegative", {{offsetof(DEVMODEW, dmCopies), -5}}, DM_COPIES, Damage::None,
     "dmCopies -5 is no value of Copies (a whole number from 1 to 999): 1 is taken", {hosttest::SheetsDrawn(3)},
     false},
    {"CustomPaperTooLong",
     {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
      {offsetof(DEVMODEW, dmPaperWidth), 2100},
      {offsetof(DEVMODEW, dmPaperLength), 32767}},
     DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, Damage::None,
     "dmPaperLength 32767 is no value of CustomPageLength (a whole number from 1397 to 11997): 11997 is taken",
     {hosttest::PaperOf(595, 3401)}, false},
    // The core's defaults: A4, one-sided, colour; the public fields ask for
    // Legal, two copies, two-sided on the long edge, black and white.
    {"DamagedCoreData",
     {{offsetof(DEVMODEW, dmPaperSize), kLegalPaper},
      {offsetof(DEVMODEW, dmCopies), 2},
      {offsetof(DEVMODEW, dmDuplex), DMDUP_VERTICAL},
      {offsetof(DEVMODEW, dmColor), DMCOLOR_MONOCHROME}},
     DM_PAPERSIZE | DM_COPIES | DM_DUPLEX | DM_COLOR, Damage::CoreSignature,
     "the core driver's data in it cannot be read: the core's settings start from their defaults and the public "
     "fields it marks",
     {hosttest::PaperOf(612, 1008), hosttest::SheetsDrawn(6), hosttest::NoColourInk(),
      hosttest::Request("%%BeginFeature: *Duplex DuplexNoTumble\r\n")},
     false},
    // A block with the watermark DRAFT, written by an earlier driver version
    // or another plug-in: its watermark is not read, on print as in the
    // settings, and its public fields still win.
    {"OlderPluginBlock", {{offsetof(DEVMODEW, dmCopies), 2}}, DM_COPIES, Damage::OlderPluginBlock,
     "the plug-in's block is of another driver version or header (version 0x05000000, this driver's 0x63060000)",
     {hosttest::SheetsDrawn(6)}, false},
    {"ForeignPluginBlock", {{offsetof(DEVMODEW, dmCopies), 2}}, DM_COPIES, Damage::ForeignPluginBlock,
     "the private block behind the core driver's data is not this driver's plug-in's", {hosttest::SheetsDrawn(6)},
     false},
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
    if (damage == Damage::CoreSignature) {
        bytes.replace(core, 4, "XXXX");
    } else {
        std::uint16_t coreSize = 0;
        std::memcpy(&coreSize, bytes.data() + core + 114, 2);
        const std::size_t block = core + coreSize;
        if (damage == Damage::OlderPluginBlock) {
            word(block + 8, 0x05000000);
            word(block + 20, 0x05000000);
        } else {
            word(block + 4, 0x41424344);
            word(block + 16, 0x41424344);
        }
    }
    testsupport::WriteHostFile(file, bytes);
}

class HostileDevmodeTest : public hosttest::SamplePrinterHostTest,
                           public testing::WithParamInterface<HostileDevmode> {};

TEST_P(HostileDevmodeTest, WhatTheDevmodeAsksOutsideTheRangesOrCannotBeReadIsSaidAndThePublicFieldsStillWin)
{
    const HostileDevmode& row = GetParam();
    // The base devmode, the same for the rows of a kind: made once for the
    // build's tests.
    const std::string base = File("base.dm");
    hosttest::KeptCommand made{.args = {"core-options", kSamplePrinter, "--devmode", base, "public:Copies=1"},
                               .outputs = {base}};
    if (row.damage == Damage::OlderPluginBlock || row.damage == Damage::ForeignPluginBlock)
        made.args = {"set", kSamplePrinter, "wmName", "DRAFT", "--devmode", base};
    std::string state;
    const ProcessResult madeBase = RunToKeptState("hostile-devmode", made, state);
    ASSERT_EQ(madeBase.exitCode, 0) << madeBase.err;
    const std::string devmode = File(std::string(row.name) + ".dm");
    WritePublicFields(base, devmode, row.values, nullptr, row.marks, 0);
    DamageDevmode(devmode, row.damage);

    // The settings and the job agree on what was taken.
    const ProcessResult options = Run({"options", kSamplePrinter, "wmName", "--devmode", devmode});
    ASSERT_EQ(options.exitCode, 0) << options.err;
    EXPECT_THAT(options.err, HasSubstr(row.said));
    const ProcessResult printed = Run({"print", kSamplePrinter,
                                       std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps",
                                       File("job.ps"), "--devmode", devmode});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_THAT(printed.err, HasSubstr(row.said));
    const std::string job = testsupport::ReadHostFile(File("job.ps"));
    // Drawn only where the drawing is asked (not the 999 copies).
    const bool draw = std::any_of(row.effects.begin(), row.effects.end(), hosttest::SeenInTheDrawing);
    const hosttest::DrawnJob drawn = draw ? hosttest::DrawJob(job, File("drawn")) : hosttest::DrawnJob{};
    for (const hosttest::ExpectedEffect& effect : row.effects)
        EXPECT_EQ(hosttest::UnmetEffect(effect, job, drawn, drawn), "");
    // A watermark the settings do not read is not printed, and the other way.
    const bool watermarked = options.out.find("(text): DRAFT\n") != std::string::npos;
    EXPECT_EQ(job.find("\nDrawWatermark") != std::string::npos, watermarked) << options.out;
    if (row.damage == Damage::OlderPluginBlock || row.damage == Damage::ForeignPluginBlock)
        EXPECT_FALSE(watermarked) << options.out;

    if (!row.sheetSays) return;
    const ProcessResult sheet = Sheet("ok\n", {.devmode = devmode});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err << sheet.out;
    EXPECT_THAT(sheet.out, HasSubstr(std::string("Plug-in: Devmode: ") + row.said + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Devmodes, HostileDevmodeTest, testing::ValuesIn(kHostileDevmodes),
                         [](const testing::TestParamInfo<HostileDevmode>& info) { return info.param.name; });

}  // namespace
