// The words of the roads that change settings: each message of `set`,
// `print --set`, a kept devmode printed, `change`, `check`, a favorite
// loaded, the device data model and the sheet's message boxes names a
// setting and its value as the sheet names them (no keyword where a name
// exists), keeps its sentences apart, and blames the setting or unit that
// made a change.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// A token that reads as a keyword rather than a word: a capital, a digit or
// an underscore inside it ("OutputBin", "CenterTrayALT", "Staple1").
bool LooksLikeKeyword(const std::string& token)
{
    for (std::size_t i = 1; i < token.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        const unsigned char before = static_cast<unsigned char>(token[i - 1]);
        if (c == '_' || (std::isdigit(c) && std::isalpha(before)) || (std::isupper(c) && std::islower(before)))
            return true;
    }
    return false;
}

std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (const char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '%') {
            token += c;
        } else if (!token.empty()) {
            tokens.push_back(token);
            token.clear();
        }
    }
    return tokens;
}

// The keywords the printer's settings have and the words their display
// names use, from the `options` listing: `  KEY "NAME" (TYPE): VALUE  [A B]`.
struct Vocabulary {
    std::set<std::string> keywords;
    std::set<std::string> nameWords;
};

Vocabulary VocabularyOf(const std::string& listing)
{
    Vocabulary vocabulary;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        const std::size_t keyEnd = line.find(' ', 2);
        if (keyEnd == std::string::npos) continue;
        vocabulary.keywords.insert(line.substr(2, keyEnd - 2));
        if (line.compare(keyEnd, 2, " \"") == 0) {
            const std::size_t close = line.find('"', keyEnd + 2);
            for (const std::string& word : Tokens(line.substr(keyEnd + 2, close - keyEnd - 2)))
                vocabulary.nameWords.insert(word);
        }
        const std::size_t open = line.find("  [");
        const std::size_t close = line.find(']', open);
        if (open != std::string::npos && close != std::string::npos)
            for (const std::string& option : Tokens(line.substr(open + 3, close - open - 3)))
                vocabulary.keywords.insert(option);
    }
    return vocabulary;
}

// What a road says to a person: the message boxes (up to their answer),
// the lines after "drvhost COMMAND: " and "Plug-in: ", a box's lines, the
// rules' sentences. Records that name settings by their keywords for
// scripts (FEATURE=OPTION, the refusal's message id, the command that shows
// a state) are left out.
std::string SaidOf(const std::string& output)
{
    std::string said;
    std::istringstream lines(output);
    bool inBox = false;
    for (std::string line; std::getline(lines, line);) {
        const bool sentence = line.rfind("drvhost ", 0) == 0 || line.rfind("Plug-in: ", 0) == 0 ||
                              line.rfind("message: ", 0) == 0 ||
                              line.rfind("  | ", 0) == 0 || line.find(" was changed to ") != std::string::npos;
        if (line.find("message \"") != std::string::npos) inBox = true;
        if (!inBox && !sentence) continue;
        if (line.find(" -> ") != std::string::npos) inBox = false;
        if (const std::size_t hint = line.find("; its state: drvhost options"); hint != std::string::npos)
            line.erase(hint);
        std::string kept;
        for (std::istringstream words(line); words;) {
            std::string word;
            if (!(words >> word)) break;
            if (word.find('=') != std::string::npos || word.rfind("WARNING_", 0) == 0) continue;
            kept += word + " ";
        }
        said += kept + "\n";
    }
    return said;
}

class RoadWordsTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string Letter() const { return std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps"; }
};

TEST_F(RoadWordsTest, EveryRoadNamesSettingsAsTheSheetDoesAndBlamesWhatMadeTheChange)
{
    const std::string devmode = File("kept.dm");
    const std::string job = File("job.prn");
    using Commands = std::vector<std::vector<std::string>>;
    // A booklet kept while the finisher had its booklet unit.
    const Commands bookletKept = {{"set", kSamplePrinter, "Finisher", "CFinisherBooklet"},
                                  {"set", kSamplePrinter, "PageLayout", "Booklet", "--devmode", devmode},
                                  {"set", kSamplePrinter, "BookletFinishing", "FoldAndStaple", "--devmode", devmode}};
    Commands bookletUnitRemoved = bookletKept;
    bookletUnitRemoved.push_back({"set", kSamplePrinter, "Finisher", "CFinisher"});
    Commands favoriteOfABooklet = bookletKept;
    favoriteOfABooklet.push_back({"favorites", kSamplePrinter, "save", "Booklet", "--devmode", devmode});
    favoriteOfABooklet.push_back({"set", kSamplePrinter, "Finisher", "None"});
    const struct {
        const char* road;
        Commands setup;
        std::vector<std::string> command;
        std::string script;  // the sheet's, for the sheet's row
        std::vector<std::string> said;
        std::vector<std::string> notSaid;
    } cases[] = {
        {"set: a tray the finishing overrules",
         {},
         {"set", kSamplePrinter, "OutputBin", "TopTray"},
         "",
         {"message \"Settings Changed\": Setting Output Tray to Finisher Top Tray conflicts with these settings: "
          "Punch: Off. The following settings were changed to match them: Output Tray: Center Tray (Alternate)\n"},
         {}},
        {"set: a value kept where it is dimmed",
         {},
         {"set", kSamplePrinter, "SheetsPerSubsets", "7", "--devmode", devmode},
         "",
         {"drvhost set: Sheets per Subset is dimmed by the settings it depends on"},
         {}},
        {"check: a refusal's list of two settings",
         {},
         {"check", kSamplePrinter, "JobType", "Fax"},
         "",
         {"with the following settings: Fax Module: Not Installed, Fax Kit 2: Not Installed\""},
         {}},
        {"print --set: a tray the finishing overrules",
         {},
         {"print", kSamplePrinter, "--set", "OutputBin=TopTray", Letter(), job},
         "",
         {"drvhost print: message \"Settings Changed\": Setting Output Tray to Finisher Top Tray conflicts with "
          "these settings: Punch: Off. The following"},
         {}},
        {"print: a kept booklet after the booklet unit is removed",
         bookletUnitRemoved,
         {"print", kSamplePrinter, "--devmode", devmode, Letter(), job},
         "",
         {"drvhost print: Booklet Finishing: Fold and Staple was changed to Off, as it is not available with "
          "Finisher: Finisher C.\n",
          "drvhost print: Output Tray: Booklet Tray was changed to Center Tray (Alternate), as the output tray "
          "follows Booklet Finishing: Off.\n"},
         {"follows Staple"}},
        {"print: a kept inner tray after the inner output tray is removed",
         {{"set", kSamplePrinter, "Finisher", "None"},
          {"set", kSamplePrinter, "InnerOutputTray", "True"},
          {"set", kSamplePrinter, "Copies", "2", "--devmode", devmode},
          {"set", kSamplePrinter, "InnerOutputTray", "False"}},
         {"print", kSamplePrinter, "--devmode", devmode, Letter(), job},
         "",
         {"drvhost print: Output Tray: Inner Tray (Lower) was changed to Center Tray, as the output tray follows "
          "Inner Output Tray: Not Installed.\n"},
         {"Offset"}},
        {"change: a tray the finishing overrules",
         {},
         {"change", kSamplePrinter, "OutputBin", "TopTray"},
         "",
         {"  | Setting Output Tray to Finisher Top Tray conflicts with these settings:\n", "  | Punch: Off\n"},
         {}},
        {"favorite load: a booklet's tray the printer without a finisher lacks",
         favoriteOfABooklet,
         {"favorite", kSamplePrinter, "load", "Booklet", "--devmode", File("loaded.dm")},
         "",
         {"Booklet Finishing: Fold and Staple was changed to Off, as it is not available with Finisher: Not "
          "Installed.\n"},
         // The tray the favorite asked was refused: the file's own tray is
         // no choice of the person's.
         {"Setting Output Tray to Center Tray (Alternate)"}},
        {"device data model: a kept booklet read after the booklet unit is removed",
         bookletUnitRemoved,
         {"ddm", kSamplePrinter, "--devmode", devmode, "get", "8"},
         "",
         {"Plug-in: Device data model: Output Tray: Booklet Tray was changed to Center Tray (Alternate), as the "
          "output tray follows Booklet Finishing: Off.\n"},
         {}},
        {"sheet: a tray the finishing overrules",
         {},
         {},
         "page Paper Output\nanswer ok\nselect CMB_T003_OutputBin Finisher Top Tray\ncancel\n",
         {"message \"Settings Changed\": Setting Output Tray to Finisher Top Tray conflicts with these settings:\n"
          "Punch: Off\n"},
         {}},
    };
    const Vocabulary vocabulary = VocabularyOf(Output({"options", kSamplePrinter}));
    ASSERT_TRUE(vocabulary.keywords.count("OutputBin") && vocabulary.keywords.count("CenterTrayALT"));
    KeepMachineAs("start");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        PutMachineBackAs("start");
        for (const std::vector<std::string>& step : c.setup) ASSERT_EQ(Run(step).exitCode, 0) << step[2];
        const ProcessResult r = c.script.empty() ? Run(c.command) : Sheet(c.script);
        const std::string output = r.out + r.err;
        for (const std::string& text : c.said) EXPECT_NE(output.find(text), std::string::npos) << output;
        for (const std::string& text : c.notSaid) EXPECT_EQ(output.find(text), std::string::npos) << output;
        const std::string said = SaidOf(output);
        ASSERT_FALSE(said.empty()) << output;
        for (const std::string& token : Tokens(said))
            if (LooksLikeKeyword(token) && vocabulary.keywords.count(token) && !vocabulary.nameWords.count(token))
                ADD_FAILURE() << "the keyword " << token << " where the sheet shows a name:\n" << said;
    }
}

}  // namespace
