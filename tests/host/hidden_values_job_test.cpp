// A value the constraints hide is kept, and no job uses it: at a job's start
// it takes its feature's default, on every road that prints (the user's
// default, a devmode file kept before a unit was removed, `print --set`,
// and the rendering plug-in's own start of an application's job), and the
// road says so once, naming the settings that hide it. `options` lists the
// kept value with what a job takes beside it, in the sentences `print`
// says.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sheet_change_check.h"

namespace {

using hosttest::LinesHolding;
using hosttest::ProcessResult;

constexpr const char* kFinishingHidden =
    "Booklet Finishing: Fold and Staple was changed to Off, as it is not available with Page Layout: Normal.";
constexpr const char* kTrimUnused =
    "Booklet Trim: On was changed to Off, as it is not available with Page Layout: Normal, Fold: Off.";

class HiddenValuesJobTest : public hosttest::SheetChangeTest {
protected:
    // The sentences a command said after "drvhost print: " (print) or in a
    // listing's "a job takes ...: " note (options), one each.
    static std::multiset<std::string> Sentences(const std::string& text, const std::string& lead)
    {
        std::multiset<std::string> sentences;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t at = line.find(lead);
            if (at == std::string::npos) continue;
            const std::size_t start = lead == "drvhost print: " ? at + lead.size() : line.find(": ", at) + 2;
            if (line.find(" was changed to ", start) != std::string::npos) sentences.insert(line.substr(start));
        }
        return sentences;
    }

    static std::size_t Count(const std::multiset<std::string>& sentences, const std::string& sentence)
    {
        return sentences.count(sentence);
    }
};

// Each road that prints leaves the hidden booklet finishing out of the job
// and says it once; the job writes the finishing as a normal job does.
TEST_F(HiddenValuesJobTest, AHiddenValueIsNotWrittenToTheJobOnAnyRoadAndTheRoadSaysSo)
{
    for (const auto& [feature, option] : {std::pair{"Finisher", "CFinisherBooklet"}, {"TrimmerSquareFold", "True"}})
        ASSERT_EQ(Run({"set", kSamplePrinter, feature, option}).exitCode, 0);
    // A booklet folded, stapled and trimmed, kept while the duplex unit was
    // installed.
    const std::string booklet = File("booklet.dm");
    for (const auto& [feature, option] :
         {std::pair{"PageLayout", "Booklet"}, {"BookletFinishing", "FoldAndStaple"}, {"BookletTrim", "On"}})
        ASSERT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", booklet}).exitCode, 0);
    const std::string normal = File("normal.dm");
    ASSERT_EQ(Run({"set", kSamplePrinter, "BookletFinishing", "Off", "--devmode", normal}).exitCode, 0);
    // On a normal layout the booklet finishing is hidden: kept, and said so.
    const ProcessResult kept = Run({"set", kSamplePrinter, "BookletFinishing", "FoldAndStaple"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_NE(kept.err.find("Booklet Finishing is hidden by the settings it depends on"), std::string::npos)
        << kept.err;

    struct Road {
        const char* name;
        std::string devmode;
        std::vector<std::string> sets;
        std::vector<std::string> said;
        bool twoSided;
    };
    const auto check = [&](const Road& road) {
        SCOPED_TRACE(road.name);
        const ProcessResult r = PrintJobWith(road.devmode, "job.prn", road.sets);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::multiset<std::string> said = Sentences(r.err, "drvhost print: ");
        for (const std::string& sentence : road.said) EXPECT_EQ(Count(said, sentence), 1u) << r.err;
        const std::string job = JobOf(r, "job.prn");
        const std::string finishing = LinesHolding(job, "%%BeginFeature: *BookletFinishing ");
        EXPECT_NE(finishing, "");
        EXPECT_EQ(finishing.find("FoldAndStaple"), std::string::npos) << finishing;
        EXPECT_EQ(LinesHolding(job, "@TRMR="), "@PJL SET JOBATTR=\"@TRMR=0\"\r\n");
        // The sheets as Ghostscript ends the job with them.
        EXPECT_EQ(PageDeviceAfter(job, "pxlmono", "currentpagedevice /Duplex get {(two)} {(one)} ifelse print\n"),
                  road.twoSided ? "two" : "one");
    };
    check({"the user's default devmode", "", {}, {kFinishingHidden}, true});
    check({"print --set", normal, {"BookletFinishing=FoldAndStaple"}, {kFinishingHidden}, true});
    ASSERT_EQ(Run({"set", kSamplePrinter, "DuplexOption", "False", "--devmode", File("unused.dm")}).exitCode, 0);
    check({"a booklet kept before the duplex unit was removed", booklet, {}, {kFinishingHidden, kTrimUnused}, false});
    // The kept values stay kept.
    EXPECT_EQ(hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, "BookletFinishing"}))
                  .at("BookletFinishing")
                  .current,
              "FoldAndStaple");
    EXPECT_EQ(hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, "PageLayout", "--devmode", booklet}))
                  .at("PageLayout")
                  .current,
              "Booklet");
}

// The rendering plug-in's own start of a job (an application's print, which
// no command prepared) leaves the hidden value out as well.
TEST_F(HiddenValuesJobTest, TheRenderingPlugInsJobStartLeavesAHiddenValueOut)
{
    ASSERT_EQ(Run({"set", kSamplePrinter, "Finisher", "CFinisherBooklet"}).exitCode, 0);
    // Kept as it is given, and said to be no job's.
    const ProcessResult kept = Run({"set-value", kSamplePrinter, "BookletFinishing", "Fold"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(kept.err, "drvhost set-value: BookletFinishing=Fold is kept, but a job takes BookletFinishing=Off: "
                        "Booklet Finishing: Fold was changed to Off, as it is not available with Page Layout: "
                        "Normal.\n");
    const std::string prepared = Output({"prepare", kSamplePrinter});
    EXPECT_NE(prepared.find("job-start rule: BookletFinishing Fold -> Off: Booklet Finishing: Fold was changed to Off, "
                            "as it is not available with Page Layout: Normal.\n"),
              std::string::npos)
        << prepared;
    // Shown, the value is the job's.
    ASSERT_EQ(Run({"set", kSamplePrinter, "PageLayout", "Booklet"}).exitCode, 0);
    EXPECT_EQ(Output({"prepare", kSamplePrinter}).find("BookletFinishing"), std::string::npos);
}

// `options` is where a person reads what a job will take: a kept value a
// job does not use is listed with what the job takes and why, in the very
// sentences `print` says, and a value the job uses has no note.
TEST_F(HiddenValuesJobTest, OptionsSaysWhatAJobTakesWhereTheKeptValueDiffers)
{
    for (const auto& [feature, option] : {std::pair{"Finisher", "CFinisherBooklet"}, {"TrimmerSquareFold", "True"}})
        ASSERT_EQ(Run({"set", kSamplePrinter, feature, option}).exitCode, 0);
    // A stapled job kept while the finisher was installed; the hidden
    // finishing and the trim of a job that folds nothing.
    const std::string stapled = File("stapled.dm"), normal = File("normal.dm");
    for (const auto& [feature, option] : {std::pair{"StapleInMenu", "Staple1"}, {"TonerSave", "On"}})
        ASSERT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", stapled}).exitCode, 0);
    for (const auto& [feature, option] : {std::pair{"BookletFinishing", "FoldAndStaple"}, {"BookletTrim", "On"}})
        ASSERT_EQ(Run({"set", kSamplePrinter, feature, option, "--devmode", normal}).exitCode, 0);

    struct Case {
        const char* name;
        std::string devmode;
        std::vector<std::pair<std::string, std::string>> notes;  // feature, what the job takes: why
    };
    const auto check = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        const std::string listed = Output({"options", kSamplePrinter, "--devmode", c.devmode});
        const ProcessResult printed = PrintJobWith(c.devmode, "job.prn", {});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_EQ(Sentences(listed, "  a job takes "), Sentences(printed.err, "drvhost print: "))
            << listed << printed.err;
        const auto line = [&](const std::string& feature) {
            const std::size_t at = listed.find("  " + feature + " \"");
            return at == std::string::npos ? std::string() : listed.substr(at, listed.find('\n', at) - at);
        };
        for (const auto& [feature, note] : c.notes)
            EXPECT_NE(line(feature).find("  a job takes " + note), std::string::npos) << line(feature);
        // A value the job uses has no note.
        EXPECT_EQ(line("TonerSave").find("a job takes"), std::string::npos) << line("TonerSave");
    };
    check({"a booklet finishing hidden, a trim with nothing folded", normal,
           {{"BookletFinishing", std::string("Off: ") + kFinishingHidden}, {"BookletTrim", std::string("Off: ") + kTrimUnused}}});
    ASSERT_EQ(Run({"set", kSamplePrinter, "Finisher", "None"}).exitCode, 0);
    check({"a staple kept before the finisher was removed", stapled,
           {{"StapleInMenu", "Off: Staple: 1 Staple was changed to Off, as it is not available with Finisher: Not "
                             "Installed."}}});
    // The listing changes nothing that is kept.
    const auto listed = hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, "--devmode", stapled}));
    EXPECT_EQ(listed.at("StapleInMenu").current, "Staple1");
}

}  // namespace
