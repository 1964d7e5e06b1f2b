// Every form the spooler holds and every paper the document sheet's Paper
// Size list offers, with Show Common Forms on and off, a form a user added
// for all users and one of the user's own: each prints at its own size on
// every road that can ask for it (an application's devmode by its number and
// by its form name, the sheet, print --set, set and a favorite saved and
// loaded, the device data model's paper item), the sheet's devmode naming
// the form it prints as the core writes it, and Ghostscript measures every
// sheet. The sheet opened over the application's devmode, `options`, `set`
// and the device data model name the paper the job prints, a common form
// too while the printer shows no common forms (which then cannot be chosen
// anew). A form no list offers (larger or smaller than the printer's custom
// size) is refused by number and by name, said, and the paper stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "job_effects.h"
#include "public_fields.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"
#include "win/devmode.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

struct PaperRoad {
    const char* name;
    short number;             // the form's place in the spooler's list; 0 for a local form
    const char16_t* formName;
    std::int32_t width, length;  // micrometres
    const char* option;          // the Paper Size list's option; null where no list offers it
};

// A row on a printer that shows the spooler's common forms, or one that
// does not.
struct PaperRoadCase {
    PaperRoad row;
    bool commonFormsShown;
};

// The spooler's built-in forms in its order, the form a user added for all
// users (the 44th) and the user's local form.
const PaperRoad kPaperRoads[] = {
    {"Letter", 1, u"Letter", 215900, 279400, "Letter"},
    {"LetterSmall", 2, u"Letter Small", 215900, 279400, "KVC_2"},
    {"Tabloid", 3, u"Tabloid", 279400, 431800, "Tabloid"},
    {"Ledger", 4, u"Ledger", 431800, 279400, nullptr},
    {"Legal", 5, u"Legal", 215900, 355600, "Legal"},
    {"Statement", 6, u"Statement", 139700, 215900, "Statement"},
    {"Executive", 7, u"Executive", 184150, 266700, "Executive"},
    {"A3", 8, u"A3", 297000, 420000, "A3"},
    {"A4", 9, u"A4", 210000, 297000, "A4"},
    {"A4Small", 10, u"A4 Small", 210000, 297000, "KVC_10"},
    {"A5", 11, u"A5", 148000, 210000, "A5"},
    {"B4Jis", 12, u"B4 (JIS)", 257000, 364000, "B4"},
    {"B5Jis", 13, u"B5 (JIS)", 182000, 257000, "B5"},
    {"Folio", 14, u"Folio", 215900, 330200, "KVC_14"},
    {"Quarto", 15, u"Quarto", 215000, 275000, "KVC_15"},
    {"Form10x14", 16, u"10x14", 254000, 355600, "KVC_16"},
    {"Form11x17", 17, u"11x17", 279400, 431800, "KVC_17"},
    {"Note", 18, u"Note", 215900, 279400, "KVC_18"},
    {"Envelope9", 19, u"Envelope #9", 98425, 225425, "KVC_19"},
    {"Envelope10", 20, u"Envelope #10", 104775, 241300, "Env10"},
    {"Envelope11", 21, u"Envelope #11", 114300, 263525, "KVC_21"},
    {"Envelope12", 22, u"Envelope #12", 120650, 279400, "KVC_22"},
    {"Envelope14", 23, u"Envelope #14", 127000, 292100, "KVC_23"},
    {"CSizeSheet", 24, u"C size sheet", 431800, 558800, nullptr},
    {"DSizeSheet", 25, u"D size sheet", 558800, 863600, nullptr},
    {"ESizeSheet", 26, u"E size sheet", 863600, 1117600, nullptr},
    {"EnvelopeDL", 27, u"Envelope DL", 110000, 220000, "EnvDL"},
    {"EnvelopeC5", 28, u"Envelope C5", 162000, 229000, "EnvC5"},
    {"EnvelopeC3", 29, u"Envelope C3", 324000, 458000, nullptr},
    {"EnvelopeC4", 30, u"Envelope C4", 229000, 324000, "KVC_30"},
    {"EnvelopeC6", 31, u"Envelope C6", 114000, 162000, "KVC_31"},
    {"EnvelopeC65", 32, u"Envelope C65", 114000, 229000, "KVC_32"},
    {"EnvelopeB4", 33, u"Envelope B4", 250000, 353000, "KVC_33"},
    {"EnvelopeB5", 34, u"Envelope B5", 176000, 250000, "KVC_34"},
    {"EnvelopeB6", 35, u"Envelope B6", 176000, 125000, nullptr},
    {"Envelope", 36, u"Envelope", 110000, 230000, "KVC_36"},
    {"EnvelopeMonarch", 37, u"Envelope Monarch", 98425, 190500, "EnvMonarch"},
    {"Envelope6And3Quarters", 38, u"6 3/4 Envelope", 92075, 165100, nullptr},
    {"USStdFanfold", 39, u"US Std Fanfold", 377825, 279400, nullptr},
    {"GermanStdFanfold", 40, u"German Std Fanfold", 215900, 304800, "KVC_40"},
    {"GermanLegalFanfold", 41, u"German Legal Fanfold", 215900, 330200, "KVC_41"},
    {"B4Iso", 42, u"B4 (ISO)", 250000, 353000, "KVC_42"},
    {"JapanesePostcard", 43, u"Japanese Postcard", 100000, 148000, "Postcard"},
    {"SharedCard", 44, u"Card 5x7", 127000, 177800, "KVC_44"},
    {"LocalLabel", 0, u"Label 4x6", 101600, 152400, "KVL_1"},
};

// The paper of the devmode the roads start from.
constexpr int kLetterWidth = 612, kLetterLength = 792;

// A length in micrometres in points, as the sheet Ghostscript draws has it.
int Points(std::int32_t micrometres) { return static_cast<int>(std::lround(micrometres * 72.0 / 25400.0)); }

std::vector<PaperRoadCase> Cases(bool commonFormsShown)
{
    std::vector<PaperRoadCase> cases;
    for (const PaperRoad& row : kPaperRoads) cases.push_back({row, commonFormsShown});
    return cases;
}

std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; *text != 0; ++text) out += static_cast<char>(*text);  // the forms' names are ASCII
    return out;
}

// A spooler form of no paper size of the core: the list offers it only while
// the printer shows common forms.
bool IsCommonForm(const PaperRoad& row) { return row.option != nullptr && std::string(row.option).starts_with("KVC_"); }

// The Paper Size list's name of the paper a devmode asking for the row
// prints: the form's name (the user's local form with its size in inches),
// Letter where the row's paper is refused.
std::string ShownName(const PaperRoad& row)
{
    if (row.option == nullptr) return "Letter";
    return row.number != 0 ? Utf8(row.formName) : Utf8(row.formName) + " (4 x 6 in)";
}

class PaperRoadTest : public hosttest::SamplePrinterHostTest, public ::testing::WithParamInterface<PaperRoadCase> {
protected:
    // The machine every row starts from, made once for the build's tests:
    // the printer shows common forms or not, a user added "Card 5x7" for all
    // users and "Label 4x6" for themself, and the devmode files the roads
    // start from print Letter one-sided (an envelope refuses two-sided
    // printing).
    void MakeMachine()
    {
        const char* shown = GetParam().commonFormsShown ? "On" : "Off";
        const std::vector<hosttest::KeptCommand> made = {
            {.args = {"set", kSamplePrinter, "pfsst_DisplayUserSize", shown}},
            {.args = {"forms", kSamplePrinter, "add", "Card 5x7", "127", "177.8", "common"}},
            {.args = {"forms", kSamplePrinter, "add", "Label 4x6", "101.6", "152.4", "local"}},
            {.args = {"set", kSamplePrinter, "Duplex", "None"}},
            {.args = {"set", kSamplePrinter, "Duplex", "None", "--devmode", File("plain.dm")},
             .outputs = {File("plain.dm")}}};
        for (hosttest::KeptCommand command : made) {
            command.state = state_;
            const ProcessResult r = RunToKeptState("paper-roads", command, state_);
            ASSERT_EQ(r.exitCode, 0) << command.args[0] << ": " << r.err;
        }
    }

    // Runs the commands together; each must succeed.
    std::vector<ProcessResult> Together(const std::vector<std::vector<std::string>>& commands, const char* round)
    {
        std::vector<ProcessResult> results = hosttest::RunHostsTogether(commands, Root(), File(round));
        for (std::size_t i = 0; i < results.size(); ++i)
            EXPECT_EQ(results[i].exitCode, 0) << round << ": " << commands[i][0] << ": " << results[i].err;
        return results;
    }

    std::vector<std::string> Print(const std::string& devmode, const std::string& job)
    {
        std::vector<std::string> args = {"print", kSamplePrinter, File("page.ps"), File(job)};
        if (!devmode.empty()) args.insert(args.end(), {"--devmode", devmode});
        return args;
    }

    // The size of every sheet of the job against the row's, or why not.
    std::string SheetsOf(const std::string& job, int width, int length)
    {
        const hosttest::DrawnJob drawn = hosttest::DrawJob(testsupport::ReadHostFile(File(job)), File(job + "-drawn"));
        if (!drawn.failure.empty()) return job + ": " + drawn.failure;
        if (drawn.sheets.empty()) return job + ": no sheet";
        for (const hosttest::DrawnSheet& sheet : drawn.sheets)
            if (std::abs(sheet.width - width) > 1 || std::abs(sheet.height - length) > 1)
                return job + ": " + std::to_string(sheet.width) + " x " + std::to_string(sheet.height) +
                       " points, not " + std::to_string(width) + " x " + std::to_string(length);
        return {};
    }

    std::string state_;
};

TEST_P(PaperRoadTest, ThePaperPrintsAtItsOwnSizeOnEveryRoadThatAsksForIt)
{
    const PaperRoad& row = GetParam().row;
    MakeMachine();
    if (HasFatalFailure()) return;
    testsupport::WriteHostFile(File("page.ps"), "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
                                                "100 100 moveto 200 200 lineto stroke\n%%Trailer\n%%EOF\n");
    // A paper some list offers prints by any road that asks for it; the
    // list offers a common form to choose only while the printer shows them.
    const bool offered = row.option != nullptr;
    const bool listed = offered && (GetParam().commonFormsShown || !IsCommonForm(row));
    const int width = offered ? Points(row.width) : kLetterWidth;
    const int length = offered ? Points(row.length) : kLetterLength;

    // An application's devmode asks the paper by its number (a local form:
    // its size, dmPaperSize 256) and by its form's name.
    const std::string plain = File("plain.dm");
    if (row.number != 0)
        hosttest::WritePublicFields(plain, File("number.dm"), {{offsetof(DEVMODEW, dmPaperSize), row.number}},
                                    nullptr, DM_PAPERSIZE, DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH);
    else
        hosttest::WritePublicFields(plain, File("number.dm"),
                                    {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
                                     {offsetof(DEVMODEW, dmPaperWidth), static_cast<short>(row.width / 100)},
                                     {offsetof(DEVMODEW, dmPaperLength), static_cast<short>(row.length / 100)}},
                                    nullptr, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DM_FORMNAME);
    hosttest::WritePublicFields(plain, File("name.dm"), {}, row.formName, DM_FORMNAME,
                                DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
    // The sheet opened over each: its Paper Size lists and the paper
    // summary name the paper, and its OK keeps it.
    testsupport::WriteHostFile(File("look.txt"), "page #2\nlist\nok\n");
    for (const char* file : {"number", "name"})
        testsupport::WriteHostFile(File(std::string(file) + "-ok.dm"),
                                   testsupport::ReadHostFile(File(std::string(file) + ".dm")));
    std::vector<std::vector<std::string>> first = {
        Print(File("number.dm"), "number.prn"),
        Print(File("name.dm"), "name.prn"),
        {"sheet", kSamplePrinter, "document", "--devmode", File("number-ok.dm"), "--script", File("look.txt")},
        {"sheet", kSamplePrinter, "document", "--devmode", File("name-ok.dm"), "--script", File("look.txt")},
        {"options", kSamplePrinter, "PaperSize", "--devmode", File("number.dm")}};
    const std::string script = File("choose.txt");
    if (listed) {
        // The sheet's list, set and the device data model's paper item (by
        // the form's number, into the user's default devmode).
        testsupport::WriteHostFile(script, std::string("select CMB_T013_PaperSize ") + row.option + "\nok\n");
        for (const char* file : {"sheet.dm", "set.dm"})
            testsupport::WriteHostFile(File(file), testsupport::ReadHostFile(plain));
        first.push_back({"sheet", kSamplePrinter, "document", "--devmode", File("sheet.dm"), "--script", script});
        first.push_back({"set", kSamplePrinter, "PaperSize", row.option, "--devmode", File("set.dm")});
        std::vector<std::string> printSet = Print(plain, "print-set.prn");
        printSet.insert(printSet.end(), {"--set", std::string("PaperSize=") + row.option});
        first.push_back(printSet);
        if (row.number != 0)
            first.push_back({"ddm", kSamplePrinter, "set", "8=" + std::to_string(row.number), "--commit"});
    }
    const std::vector<ProcessResult> asked = Together(first, "first");
    for (const ProcessResult& printed : {asked[0], asked[1]}) {
        const bool saysRefused = printed.err.find("is no paper of the printer") != std::string::npos ||
                                 printed.err.find("names a form the printer cannot print") != std::string::npos;
        EXPECT_EQ(saysRefused, !offered) << printed.err;
    }
    EXPECT_EQ(SheetsOf("number.prn", width, length), "");
    EXPECT_EQ(SheetsOf("name.prn", width, length), "");
    const std::string shown = ShownName(row);
    for (const ProcessResult& sheet : {asked[2], asked[3]}) {
        EXPECT_THAT(sheet.out, HasSubstr("ComboBox enabled \"" + shown + "\" CMB_T013_PaperSize\n"));
        EXPECT_THAT(sheet.out, HasSubstr("ComboBox enabled \"" + shown + "\" ICB_T003_PaperSize\n"));
        EXPECT_THAT(sheet.out, HasSubstr("\"Paper Size: " + shown + " | "));
    }
    // `options` names the paper as current and among the options offered.
    const std::string current = offered ? row.option : "Letter";
    EXPECT_THAT(asked[4].out, HasSubstr("(list): " + current + "  ["));
    EXPECT_THAT(asked[4].out, HasSubstr("\n    " + current + " \""));

    std::vector<std::vector<std::string>> then = {Print(File("number-ok.dm"), "number-ok.prn"),
                                                  Print(File("name-ok.dm"), "name-ok.prn")};
    if (offered) {
        // set over the devmode takes the paper in force again; the device
        // data model reads the paper's number from it.
        testsupport::WriteHostFile(File("again.dm"), testsupport::ReadHostFile(File("number.dm")));
        then.push_back({"set", kSamplePrinter, "PaperSize", row.option, "--devmode", File("again.dm")});
        if (row.number != 0) then.push_back({"ddm", kSamplePrinter, "get", "8", "--devmode", File("number.dm")});
    }
    const std::vector<ProcessResult> after = Together(then, "after the sheet");
    EXPECT_EQ(SheetsOf("number-ok.prn", width, length), "");
    EXPECT_EQ(SheetsOf("name-ok.prn", width, length), "");
    if (offered && row.number != 0)
        EXPECT_THAT(after[3].out, HasSubstr("\n  8 integer " + std::to_string(row.number) + "\n"));
    if (offered) {
        Together({Print(File("again.dm"), "again.prn")}, "again");
        EXPECT_EQ(SheetsOf("again.prn", width, length), "");
    }
    if (offered && !listed) {
        // A common form the printer does not show cannot be chosen anew,
        // and saying so changes nothing.
        testsupport::WriteHostFile(File("hidden.dm"), testsupport::ReadHostFile(plain));
        const ProcessResult refused =
            Run({"set", kSamplePrinter, "PaperSize", row.option, "--devmode", File("hidden.dm")});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_THAT(refused.err, HasSubstr(std::string("PaperSize has no option \"") + row.option + "\" now"));
        EXPECT_TRUE(testsupport::ReadHostFile(File("hidden.dm")) == testsupport::ReadHostFile(plain));
    }
    if (!listed) return;

    EXPECT_EQ(SheetsOf("print-set.prn", width, length), "");
    const std::vector<ProcessResult> kept =
        Together({Print(File("sheet.dm"), "sheet.prn"), {"core-options", kSamplePrinter, "--devmode", File("sheet.dm")},
                  {"favorite", kSamplePrinter, "save", "Paper", "--devmode", File("set.dm")},
                  Print("", "ddm.prn")},
                 "kept");
    EXPECT_EQ(SheetsOf("sheet.prn", width, length), "");
    if (row.number != 0) EXPECT_EQ(SheetsOf("ddm.prn", width, length), "");
    // The sheet's devmode names the form it prints as the core writes it:
    // its number and name marked, the width and length not.
    const std::string& fields = kept[1].out;
    if (row.number != 0) {
        EXPECT_THAT(fields, HasSubstr("  dmPaperSize: " + std::to_string(row.number) + "\n"));
        EXPECT_THAT(fields, HasSubstr("  dmFormName: " + Utf8(row.formName) + "\n"));
        const std::size_t at = fields.find("  DMFields: ");
        ASSERT_NE(at, std::string::npos) << fields;
        const unsigned long bits = std::stoul(fields.substr(at + 12));
        EXPECT_EQ(bits & (DM_PAPERSIZE | DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH),
                  static_cast<unsigned long>(DM_PAPERSIZE | DM_FORMNAME))
            << fields;
    } else {
        EXPECT_THAT(fields, HasSubstr("  dmPaperSize: 256\n"));
    }

    // The favorite, loaded into a devmode of another paper, prints it.
    testsupport::WriteHostFile(File("favorite.dm"), testsupport::ReadHostFile(plain));
    Together({{"favorite", kSamplePrinter, "load", "Paper", "--devmode", File("favorite.dm")}}, "load");
    Together({Print(File("favorite.dm"), "favorite.prn")}, "favorite");
    EXPECT_EQ(SheetsOf("favorite.prn", width, length), "");
}

std::string CaseName(const ::testing::TestParamInfo<PaperRoadCase>& info) { return info.param.row.name; }

INSTANTIATE_TEST_SUITE_P(Forms, PaperRoadTest, ::testing::ValuesIn(Cases(true)), CaseName);
INSTANTIATE_TEST_SUITE_P(CommonFormsHidden, PaperRoadTest, ::testing::ValuesIn(Cases(false)), CaseName);

}  // namespace
