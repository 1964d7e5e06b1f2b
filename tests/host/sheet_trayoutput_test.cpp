// drvhost sheet on the sample's Tray Output tab: the output-bin text names
// the bin the settings print to and follows a finishing choice that needs
// another bin; its button opens the advanced paper selection dialog with
// the paper-size combo box, the paper summary and the zoom text, which
// scales the paper to the output paper (short on PostScript, with both
// paper names on PLW).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetTrayOutputTest : public hosttest::SamplePrinterHostTest {
protected:
    // A fresh machine whose settings the `set` commands (feature, option)
    // made; false when one is refused.
    bool StartWith(const std::vector<std::vector<std::string>>& sets)
    {
        TearDown();
        SetUp();
        for (const std::vector<std::string>& set : sets)
            if (Run({"set", kSamplePrinter, set[0], set[1]}).exitCode != 0) return false;
        return true;
    }
    // Every listing line of the control bound to the entry, in order.
    static std::vector<std::string> LinesOf(const std::string& out, const std::string& entry)
    {
        std::vector<std::string> lines;
        for (std::size_t at = out.find(" " + entry + "\n"); at != std::string::npos;
             at = out.find(" " + entry + "\n", at + 1)) {
            const std::size_t start = out.find_first_not_of(' ', out.rfind('\n', at) + 1);
            lines.push_back(out.substr(start, at - start));
        }
        return lines;
    }
};

TEST_F(SheetTrayOutputTest, TheOutputBinTextFollowsAFinishingChoiceThatNeedsAnotherBin)
{
    const ProcessResult r = Sheet(
        "page Tray Output\npage Finishing\nanswer ok\nselect CMB_T004_Staple 1 Staple\npage Tray Output\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LinesOf(r.out, "TXT_T016_OutputBin"),
              (std::vector<std::string>{"1601 Static enabled \"Prints face down into the center tray, alternate side.\"",
                                        "1601 Static enabled \"Prints face down into the finisher tray.\""}))
        << r.out;
}

TEST_F(SheetTrayOutputTest, TheAdvancedPaperSelectionShowsThePaperItsSummaryAndTheZoom)
{
    const ProcessResult r = Sheet(
        "page Tray Output\nclick BTN_T016_AdvancedPaperSelection\nselect CMB_D007_PaperSize A4\nlist\nok\n"
        "page Basic\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("dialog \"Advanced Paper Selection\""), std::string::npos) << r.out;
    // Its zoom is that of the output paper size, dimmed while the pages are
    // not fitted to it.
    EXPECT_EQ(LinesOf(r.out, "TXT_D007_ZoomInfo").back(), "1704 Static disabled \"100%\"");
    EXPECT_EQ(LinesOf(r.out, "EDT_D007_PaperSummary").back(),
              "1703 Edit enabled \"Paper Size: A4 | Paper Color: White | Paper Type: Printer Default\"");
    EXPECT_NE(r.out.find("closed \"Advanced Paper Selection\" IDOK"), std::string::npos) << r.out;
    // The choice made in the dialog is the job's paper.
    EXPECT_EQ(LinesOf(r.out, "CMB_T013_PaperSize").back(), "1021 ComboBox enabled \"A4\"");
}


TEST_F(SheetTrayOutputTest, TheZoomTextScalesThePaperToTheOutputPaper)
{
    // PostScript: the output paper and the fit are chosen on the Paper
    // Output tab, the paper in the dialog. A3 onto A4 compares the imageable
    // areas (12 point margins on both): Letter onto A4 gives 97%, A3 70%
    // rather than the 71% of the sheets themselves.
    ProcessResult r = Sheet("page Paper Output\nclick CHK_T003_FitToNewPage\nselect CMB_T003_OutputPaperSize A4\n"
                            "page Tray Output\nclick BTN_T016_AdvancedPaperSelection\nselect CMB_D007_PaperSize A3\n"
                            "list\nok\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LinesOf(r.out, "TXT_D007_ZoomInfo"),
              (std::vector<std::string>{"1704 Static enabled \"97%\"", "1704 Static enabled \"70%\""}))
        << r.out;

    // PLW: both papers' names without their sizes, joined by text 13500,
    // then the zoom through the format 13502: the application's zoom while
    // it is set, else the scale of the printable areas.
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "PDLKind", "PLW"}).exitCode, 0);
    r = Sheet("page Tray Output\nclick BTN_T016_AdvancedPaperSelection\nselect CMB_D007_PaperSize A3\n"
              "select CMB_D007_OutputPaperSize A4\nlist\nok\npage Basic\nclick CHK_T013_ApplicationZoom\n"
              "page Tray Output\nclick BTN_T016_AdvancedPaperSelection\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(LinesOf(r.out, "TXT_D007_ZoomInfo"),
              (std::vector<std::string>{"1704 Static enabled \"Letter (100%)\"",
                                        "1704 Static enabled \"A3 to A4 (100%)\"",
                                        "1704 Static enabled \"A3 to A4 (70%)\""}))
        << r.out;
}

}  // namespace

// A folder installed on the printer's sheet leaves no tray the folder cannot
// take: the document sheet opens on the tray a job would go to, and the
// first change a person makes (a colour mode) asks nothing about a tray.
TEST_F(SheetTrayOutputTest, TheTrayFollowsAFinisherInstalledOnThePrintersSheetBeforeAnyChange)
{
    const std::string device = io_ + "/device.txt";
    // Finisher C, then four steps: with booklet unit, A, D, D with folder.
    WriteHostFile(device,
                  "page Configuration\ndblclick 2601 Finisher\ndblclick 2601 Finisher\ndblclick 2601 Finisher\n"
                  "dblclick 2601 Finisher\npage Device Options\nok\n");
    const ProcessResult installed = Run({"sheet", kSamplePrinter, "device", "--script", device});
    ASSERT_EQ(installed.exitCode, 0) << installed.err << installed.out;
    ASSERT_NE(installed.out.find("node \"Finisher: Finisher D with Folder\""), std::string::npos) << installed.out;

    const ProcessResult r = Sheet("select CMB_T001_OutputColor #1\npage Paper Output\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("message \""), std::string::npos) << r.out;
    EXPECT_EQ(LinesOf(r.out, "CMB_T003_OutputBin").front(), "1110 ComboBox enabled \"Center Tray\"") << r.out;
    const std::string kept = Output({"options", kSamplePrinter, "OutputBin"});
    EXPECT_NE(kept.find("(list): CenterTray "), std::string::npos) << kept;
}

// Each tray as a person chooses it on the Paper Output tab of the printing
// preferences, OK: the message names the tray and why it is not kept (the
// settings that choose the tray, or the unit that is not installed), a tray
// that is kept reaches the job, and a tray the rules name that this model
// lacks (a folder's own tray) is neither said as "unknown" nor kept behind
// the tray the page shows.
TEST_F(SheetTrayOutputTest, ATrayChosenIsKeptOrTheMessageNamesItAndTheReason)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> setup;  // `set` commands
        const char* script;
        const char* said;  // the message and its answer ("" none)
        const char* kept;  // the OutputBin `options` shows
        const char* job;   // in the printed job ("" not printed)
    };
    const Case cases[] = {
        {"overruled by the finisher",
         {},
         "page Paper Output\nanswer ok\nselect CMB_T003_OutputBin Center Tray\nok\n",
         "message \"Settings Changed\": Setting Output Tray to Center Tray conflicts with these settings:\n"
         "Finisher: Finisher C\n\nThe following settings were changed to match them:\n"
         "Output Tray: Center Tray (Alternate)\n -> ok\n",
         "CenterTrayALT",
         "*OutputBin Lower"},
        {"a mailbox of the installed unit",
         {{"MailboxUnit", "Mailbox4"}},
         "page Paper Output\nselect CMB_T003_OutputBin Mailbox 3\nok\n",
         "",
         "MainBin3",
         "*OutputBin Mailbox3"},
        {"a fold whose tray the model lacks",
         {{"Finisher", "DFinisherFold"}, {"TriFoldOutputTray", "True"}, {"PaperSize", "A4"}},
         "page Finishing\nclick BTN_T004_Folding\nclick 2316\nok\npage Paper Output\nok\n",
         "",
         "CenterTray",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartWith(c.setup));
        const ProcessResult r = Sheet(c.script);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        if (*c.said != '\0')
            EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        else
            EXPECT_EQ(r.out.find("message \""), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("unknown"), std::string::npos) << r.out;
        const std::string kept = Output({"options", kSamplePrinter, "OutputBin"});
        EXPECT_NE(kept.find(std::string("(list): ") + c.kept + "  ["), std::string::npos) << kept;
        if (*c.job == '\0') continue;
        const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
        ASSERT_EQ(Run({"print", kSamplePrinter, letter, io_ + "/tray.prn"}).exitCode, 0);
        EXPECT_NE(ReadHostFile(io_ + "/tray.prn").find(c.job), std::string::npos);
    }
    // The command line's Z-fold keeps the tray the settings read back with,
    // rather than failing on a tray the model lacks.
    const ProcessResult folded = Run({"set", kSamplePrinter, "FoldingType", "ZTriFoldSingleInside"});
    EXPECT_EQ(folded.exitCode, 0) << folded.out << folded.err;
    EXPECT_EQ(folded.err.find("FoldTray"), std::string::npos) << folded.err;
}

// The tray list where it is offered: while the rules override every tray a
// person could choose (the finisher's tray whatever is chosen, the mailboxes
// not installed) its tip says so, with the settings that decide and the
// tray kept, and `options` says the same; once a choice is kept (a mailbox
// of the installed unit becomes the output method) the tip is the list's
// name again.
TEST_F(SheetTrayOutputTest, ATrayListWhoseEveryChoiceTheRulesOverrideSaysSoWhereItIsOffered)
{
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> setup;  // `set` commands
        const char* tip;                              // "" the list's name alone
    } cases[] = {
        {"the finisher decides",
         {},
         "Output Tray follows these settings: Finisher: Finisher C. Any other choice becomes Center Tray "
         "(Alternate)."},
        {"no finisher",
         {{"Finisher", "None"}},
         "Output Tray follows these settings: Finisher: Not Installed. Any other choice becomes Center Tray."},
        {"a mailbox can be chosen", {{"MailboxUnit", "Mailbox4"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartWith(c.setup));
        const ProcessResult r = Sheet("page Paper Output\ntip CMB_T003_OutputBin\ncancel\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        const std::string tip = *c.tip != '\0' ? c.tip : "Output Tray";
        EXPECT_NE(r.out.find("tip CMB_T003_OutputBin: " + tip + "\n"), std::string::npos) << r.out;
        const std::string options = Output({"options", kSamplePrinter, "OutputBin"});
        if (*c.tip != '\0')
            EXPECT_NE(options.find("]  overruled: " + tip + "\n"), std::string::npos) << options;
        else
            EXPECT_EQ(options.find("overruled"), std::string::npos) << options;
    }
}

// Each tray the output tray list offers is one a job goes to once chosen:
// a tray that one output method sends the job to (the side tray face up,
// the inner tray's upper part face down) chooses that method, and another
// tray chosen after it leaves the method for the printer's default; a
// mailbox's tray is offered only with the mailbox unit, as its output
// method is, and `options` says why for each tray it does not offer.
TEST_F(SheetTrayOutputTest, EveryTrayTheListOffersIsKeptOnceChosen)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> setup;  // `set` commands
        const char* tray;                              // the list's item chosen
        const char* kept;                              // OutputBin then
        const char* method;                            // OutputMethod then
        const char* job;                               // in the printed job
    };
    const Case cases[] = {
        {"the side tray, face up", {{"SideOutputTray", "True"}}, "Side Tray", "SideTray", "FaceUp",
         "*OutputBin Side"},
        {"the upper inner tray, face down", {{"Finisher", "None"}, {"InnerOutputTray", "True"}}, "Inner Tray (Upper)",
         "CenterTrayUpper", "FaceDown", "*OutputBin InnerUpper"},
        {"the lower inner tray after the upper one",
         {{"Finisher", "None"}, {"InnerOutputTray", "True"}, {"OutputBin", "CenterTrayUpper"}}, "Inner Tray (Lower)",
         "CenterTrayLower", "None", "*OutputBin InnerLower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartWith(c.setup));
        const ProcessResult r =
            Sheet(std::string("page Paper Output\nselect CMB_T003_OutputBin ") + c.tray + "\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("message \""), std::string::npos) << r.out;
        EXPECT_NE(Output({"options", kSamplePrinter, "OutputBin"}).find(std::string("(list): ") + c.kept + "  ["),
                  std::string::npos);
        EXPECT_NE(Output({"options", kSamplePrinter, "OutputMethod"}).find(std::string("(list): ") + c.method + "  ["),
                  std::string::npos);
        const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
        const ProcessResult printed = Run({"print", kSamplePrinter, letter, io_ + "/tray.prn"});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_EQ(printed.err.find("Output Tray"), std::string::npos) << printed.err;
        EXPECT_NE(ReadHostFile(io_ + "/tray.prn").find(c.job), std::string::npos);
    }

    // Without the mailbox unit neither list offers a mailbox, and `options`
    // names the units for each tray it does not offer.
    ASSERT_TRUE(StartWith({}));
    const ProcessResult r = Sheet("page Paper Output\ncancel\n", {.extra = {"--geometry"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("\"Mailbox 1\""), std::string::npos) << r.out;
    const std::string trays = Output({"options", kSamplePrinter, "OutputBin"});
    EXPECT_NE(trays.find("    MainBin1 \"Mailbox 1\"  hidden by Mailbox Unit: Not Installed, Mailbox: Not Installed\n"),
              std::string::npos)
        << trays;
    EXPECT_NE(trays.find("    CenterTrayALT \"Center Tray (Alternate)\"\n"), std::string::npos) << trays;
    const std::string sources = Output({"options", kSamplePrinter, "InputBin"});
    EXPECT_NE(sources.find("    Interposer \"Interposer\"  hidden by Separators/Covers Tray: Not Installed\n"),
              std::string::npos)
        << sources;
    EXPECT_NE(sources.find("    EnvelopeTray \"Envelope Tray\"  hidden by Envelope Tray: Not Installed\n"),
              std::string::npos)
        << sources;
}
