// The forms command of the host program tried as a new user would: a local
// form added in millimetres shows in the printer's paper sizes with its
// display text, a common form goes to the spooler and away again, and bad
// requests are refused with the right exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job_effects.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::ProcessResult;

using hosttest::kSamplePrinter;

using FormsCommandTest = hosttest::SamplePrinterHostTest;

TEST_F(FormsCommandTest, LocalFormInMillimetresBecomesAPaperSizeOption)
{
    Output({"setting", "measure", "0"});
    const std::string added = Output({"forms", kSamplePrinter, "add", "Photo", "100", "150", "local"});
    EXPECT_NE(added.find("KVL_1"), std::string::npos) << added;

    const std::string options = Output({"options", kSamplePrinter, "PaperSize"});
    EXPECT_NE(options.find("    KVL_1 \"Photo (100 x 150 mm)\"\n"), std::string::npos) << options;
    EXPECT_LT(options.find("    KVL_1 "), options.find("    SpecifySize ")) << "forms come before the custom size";

    const std::string listed = Output({"forms", kSamplePrinter});
    EXPECT_NE(listed.find("Local forms (1):\n  KVL_1  \"Photo\"  100 x 150 mm  \"Photo (100 x 150 mm)\""),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("Access to the spooler's forms: 3"), std::string::npos) << listed;

    const std::string set = Output({"set", kSamplePrinter, "PaperSize", "KVL_1", "--devmode", io_ + "/photo.dm"});
    EXPECT_NE(set.find("dmPaperSize=256 PaperWidth=1000 PaperLength=1500"), std::string::npos) << set;
}

// A local form of 100 x 150 mm prints on its own paper, 283 x 425 points,
// on every road a person chooses it by, and going to and from it, or to and
// from a custom size (5 x 7 in, 360 x 504), keeps each one's size; the core
// driver's settings show the form's size as the plug-in's do.
TEST_F(FormsCommandTest, ALocalFormPrintsItsOwnSizeOnEveryRoad)
{
    Output({"setting", "measure", "0"});
    Output({"forms", kSamplePrinter, "add", "MyForm", "100", "150", "local"});
    Output({"set-value", kSamplePrinter, "CustomPageWidth", "1270"});
    Output({"set-value", kSamplePrinter, "CustomPageLength", "1778"});
    struct Step {
        const char* road;
        std::vector<std::vector<std::string>> commands;  // run before the print
        std::vector<std::string> printSets;              // print --set
        int width, height;                               // the printed paper, in points
        const char* plugInPaper;                         // PaperSize after the print's settings
    };
    const std::string script = File("form-script.txt");
    WriteHostFile(script, "select CMB_T013_PaperSize MyForm (100 x 150 mm)\nok\n");
    const Step steps[] = {
        {"set", {{"set", kSamplePrinter, "PaperSize", "KVL_1"}}, {}, 283, 425, "KVL_1"},
        {"the stored devmode that carries it", {}, {}, 283, 425, "KVL_1"},
        {"set to the custom size from it", {{"set", kSamplePrinter, "PaperSize", "SpecifySize"}}, {}, 360, 504,
         "SpecifySize"},
        {"set back from the custom size", {{"set", kSamplePrinter, "PaperSize", "KVL_1"}}, {}, 283, 425, "KVL_1"},
        {"print --set over a stored devmode that carries it", {}, {"PaperSize=KVL_1"}, 283, 425, "KVL_1"},
        {"favorite load",
         {{"favorite", kSamplePrinter, "save", "Form"},
          {"set", kSamplePrinter, "PaperSize", "A5"},
          {"favorite", kSamplePrinter, "load", "Form"}},
         {},
         283,
         425,
         "KVL_1"},
        {"set to A5 from it", {{"set", kSamplePrinter, "PaperSize", "A5"}}, {}, 420, 595, "A5"},
        {"print --set from A5", {}, {"PaperSize=KVL_1"}, 283, 425, "KVL_1"},
        {"the sheet's Basic tab", {{"sheet", kSamplePrinter, "document", "--script", script}}, {}, 283, 425, "KVL_1"},
    };
    for (const Step& step : steps) {
        for (const std::vector<std::string>& command : step.commands) Output(command);
        std::vector<std::string> print = {"print", kSamplePrinter,
                                          std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps",
                                          File("form.ps")};
        for (const std::string& set : step.printSets) print.insert(print.end(), {"--set", set});
        Output(print);
        const hosttest::DrawnJob drawn = hosttest::DrawJob(ReadHostFile(File("form.ps")), File("form-drawn"));
        const std::string unmet =
            hosttest::UnmetEffect(hosttest::PaperOf(step.width, step.height), "", drawn, drawn);
        EXPECT_EQ(unmet, "") << step.road;
        if (!step.printSets.empty()) continue;
        // The settings the next job starts from: the plug-in's paper, and the
        // core driver's page size with its public fields.
        EXPECT_NE(Output({"options", kSamplePrinter, "PaperSize"}).find(std::string("(list): ") + step.plugInPaper +
                                                                         "  ["),
                  std::string::npos)
            << step.road;
        const std::string core = Output({"core-options", kSamplePrinter});
        const bool form = std::string(step.plugInPaper) == "KVL_1";
        if (form || std::string(step.plugInPaper) == "SpecifySize") {
            EXPECT_NE(core.find("  PageSize \"Paper Size\": CustomPageSize  ["), std::string::npos) << step.road;
            EXPECT_NE(core.find("  dmFormName: (none)\n"), std::string::npos) << step.road;
            EXPECT_NE(core.find(form ? "  PaperWidth: 1000\n" : "  PaperWidth: 1270\n"), std::string::npos)
                << step.road << core;
        } else {
            EXPECT_NE(core.find("  dmFormName: A5\n"), std::string::npos) << step.road << core;
        }
    }
}

TEST_F(FormsCommandTest, ALocalFormStaysSelectedWhenAnEarlierFormIsDeleted)
{
    Output({"forms", kSamplePrinter, "add", "First", "100", "150", "local"});
    Output({"forms", kSamplePrinter, "add", "Second", "120", "170", "local"});
    const std::string file = io_ + "/second.dm";
    Output({"set", kSamplePrinter, "PaperSize", "KVL_2", "--devmode", file});
    EXPECT_NE(Output({"options", kSamplePrinter, "PaperSize", "--devmode", file}).find("(list): KVL_2 "),
              std::string::npos);

    // "Second" is now the first local form, KVL_1.
    Output({"forms", kSamplePrinter, "delete", "First"});
    const std::string options = Output({"options", kSamplePrinter, "PaperSize", "--devmode", file});
    EXPECT_NE(options.find("(list): KVL_1 "), std::string::npos) << options;
    EXPECT_NE(options.find("    KVL_1 \"Second"), std::string::npos) << options;
}

TEST_F(FormsCommandTest, CommonFormIsAddedToTheSpoolerAndDeleted)
{
    const std::string added = Output({"forms", kSamplePrinter, "add", "Card 10x15", "100", "150", "common"});
    EXPECT_NE(added.find("the common form KVC_"), std::string::npos) << added;
    const std::string listed = Output({"forms", kSamplePrinter});
    EXPECT_NE(listed.find("Common forms (1):\n  KVC_"), std::string::npos) << listed;

    ProcessResult again = Run({"forms", kSamplePrinter, "add", "card 10X15", "100", "150", "common"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;

    Output({"forms", kSamplePrinter, "delete", "Card 10x15"});
    EXPECT_NE(Output({"forms", kSamplePrinter}).find("Common forms (0):"), std::string::npos);
}

TEST_F(FormsCommandTest, BadRequestsAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"forms"}, 2, "usage"},
        {{"forms", kSamplePrinter, "rename", "A"}, 2, "unknown forms action"},
        {{"forms", kSamplePrinter, "add", "Photo", "0", "150", "local"}, 2, "width must be a positive number"},
        {{"forms", kSamplePrinter, "add", "Photo", "100", "x", "local"}, 2, "length must be a positive number"},
        {{"forms", kSamplePrinter, "add", "Photo", "0.0001", "150", "local"}, 2, "width must be a positive number"},
        {{"forms", kSamplePrinter, "add", "Photo", "0x10", "150", "local"}, 2, "written in decimal"},
        {{"forms", kSamplePrinter, "add", "Photo", "100", "1e3", "local"}, 2, "written in decimal"},
        {{"forms", kSamplePrinter, "add", "Photo", "-100", "150", "local"}, 2, "written in decimal"},
        {{"forms", kSamplePrinter, "add", "Two\nLines", "100", "150", "local"}, 2, "control code 10"},
        {{"forms", kSamplePrinter, "add", "Esc\x1b", "100", "150", "local"}, 2, "control code 27"},
        {{"forms", kSamplePrinter, "add", "Bad\xff", "100", "150", "local"}, 2, "byte offset 3 of \"Bad\\xFF\" begins no character"},
        {{"forms", kSamplePrinter, "add", "Photo", "100", "150", "shared"}, 2, "say local or common"},
        {{"forms", kSamplePrinter, "add", "Photo", "100", "150"}, 2, "usage"},
        // A devmode naming the paper by its name gets the printer's paper: a
        // form cannot take a name the printer shows for a paper (a paper
        // size's keyword, its form's name or the name a list shows, the
        // core's page sizes included) or that of a form of the spooler, case
        // ignored.
        {{"forms", kSamplePrinter, "add", "Letter", "100", "150", "local"}, 1,
         "a local form cannot be named \"Letter\": the printer shows a paper or a form of the spooler by that name"},
        {{"forms", kSamplePrinter, "add", "a4", "100", "150", "local"}, 1, "a local form cannot be named \"a4\""},
        {{"forms", kSamplePrinter, "add", "Env10", "100", "150", "local"}, 1, "a local form cannot be named \"Env10\""},
        {{"forms", kSamplePrinter, "add", "German Legal Fanfold", "100", "150", "local"}, 1,
         "a local form cannot be named \"German Legal Fanfold\""},
        {{"forms", kSamplePrinter, "add", "SRA3", "100", "150", "local"}, 1, "a local form cannot be named \"SRA3\""},
        {{"forms", kSamplePrinter, "add", "sra3", "100", "150", "common"}, 1, "a common form cannot be named \"sra3\""},
        {{"forms", kSamplePrinter, "add", "Legal (8.5 x 14 in)", "100", "150", "local"}, 1,
         "a local form cannot be named \"Legal (8.5 x 14 in)\""},
        {{"forms", kSamplePrinter, "add", "12x18", "100", "150", "common"}, 1, "a common form cannot be named \"12x18\""},
        {{"forms", kSamplePrinter, "add", "Tabloid (11 x 17 in)", "100", "150", "local"}, 1,
         "a local form cannot be named \"Tabloid (11 x 17 in)\""},
        // A form no paper list would offer: outside the printer's custom
        // size, one way or the other.
        {{"forms", kSamplePrinter, "add", "Card", "90", "50", "local"}, 1,
         "a form of 90 x 50 mm would be offered by no paper list: the printer takes forms 98.1 to 319.9 mm wide and "
         "139.7 to 1199.7 mm long"},
        {{"forms", kSamplePrinter, "add", "Card", "100", "1200", "common"}, 1,
         "a form of 100 x 1200 mm would be offered by no paper list"},
        {{"forms", kSamplePrinter, "add", "Card", "320", "450", "local"}, 1,
         "a form of 320 x 450 mm would be offered by no paper list"},
        {{"forms", kSamplePrinter, "delete", "Nothing"}, 1, "no local or common form named \"Nothing\""},
        {{"forms", "No Such Printer"}, 1, "No Such Printer"},
    };
    for (const Case& c : cases) {
        ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
