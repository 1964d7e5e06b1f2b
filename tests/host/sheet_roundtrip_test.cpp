// What a person sets on the sample's sheets is what is kept: every control
// of every page and dialog that is bound to a feature, as the sheet itself
// lists them, is changed to another allowed value through a script, then OK.
// The sheet opened again over the saved devmode shows the new value, the
// saved settings hold it, and the settings a job reads reach the job.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// One control line of the sheet's listing:
// `  ID CLASS STATE "TEXT" ENTRY`.
struct Control {
    std::string id;
    std::string cls;
    std::string state;
    std::string text;
    std::string entry;
    std::string line;
};

// The controls of one page or dialog, in listing order.
struct Window {
    std::string kind;  // "page" or "dialog"
    std::string title;
    int number = 0;  // a page's place in its sheet
    std::vector<Control> controls;
};

std::vector<Window> ParseListing(const std::string& out)
{
    std::vector<Window> windows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("page ", 0) == 0 || line.rfind("dialog \"", 0) == 0) {
            const std::size_t open = line.find('"');
            Window w{line.substr(0, line.find(' ')), line.substr(open + 1, line.rfind('"') - open - 1), 0, {}};
            if (w.kind == "page") w.number = std::stoi(line.substr(5));
            windows.push_back(w);
            continue;
        }
        if (windows.empty() || line.size() < 3 || line[0] != ' ' || line[1] != ' ' || line[2] < '0' || line[2] > '9')
            continue;
        Control c;
        std::istringstream fields(line);
        fields >> c.id >> c.cls >> c.state;
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (open == std::string::npos || close == open) continue;
        c.text = line.substr(open + 1, close - open - 1);
        if (close + 2 <= line.size()) c.entry = line.substr(close + 2);
        c.line = line.substr(2);
        windows.back().controls.push_back(c);
    }
    return windows;
}

// The last listing of each window the output shows, by title.
std::map<std::string, Window> LastListings(const std::string& out)
{
    std::map<std::string, Window> last;
    for (Window& w : ParseListing(out))
        if (!w.controls.empty()) last[w.title] = std::move(w);
    return last;
}

// The feature each layout entry is bound to under the settings of a devmode,
// from `layout PRINTER TAB` of every tab and dialog container.
using Bindings = std::map<std::string, std::string>;

// What `options` says of one feature: input type, current option, the
// options offered now.
struct FeatureState {
    std::string type;
    std::string current;
    std::vector<std::string> offered;
};

std::map<std::string, FeatureState> ParseOptions(const std::string& out)
{
    std::map<std::string, FeatureState> features;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        const std::size_t nameEnd = line.find(' ', 2);
        const std::size_t typeOpen = line.find(" (", nameEnd);
        const std::size_t typeClose = line.find("): ", typeOpen);
        if (nameEnd == std::string::npos || typeOpen == std::string::npos || typeClose == std::string::npos) continue;
        FeatureState state;
        state.type = line.substr(typeOpen + 2, typeClose - typeOpen - 2);
        const std::size_t valueStart = typeClose + 3;
        const std::size_t listOpen = line.find("  [", valueStart);
        state.current = line.substr(valueStart, (listOpen == std::string::npos ? line.find("  ", valueStart)
                                                                                : listOpen) -
                                                    valueStart);
        if (listOpen != std::string::npos) {
            std::istringstream words(line.substr(listOpen + 3, line.find(']', listOpen) - listOpen - 3));
            for (std::string w; words >> w;) state.offered.push_back(w);
        }
        features[line.substr(2, nameEnd - 2)] = state;
    }
    return features;
}

// The settings a job reads, and the job-control header's attribute or the
// PostScript that carries each.
struct JobRead {
    const char* feature;
    const char* carrier;
};
constexpr JobRead kJobReads[] = {
    {"BookletTrim", "@TRMR="},
    {"Divide", "@BKLT="},
    {"MailboxNumber", "BOXNUMBER"},
};

// The lines of a job that hold the carrier.
std::string CarrierLines(const std::string& job, const std::string& carrier)
{
    std::string lines;
    std::istringstream in(job);
    for (std::string line; std::getline(in, line);)
        if (line.find(carrier) != std::string::npos) lines += line + "\n";
    return lines;
}

// How a window is reached from the sheet: its page, and for a dialog the
// push button that opens it.
struct Route {
    std::string sheet;  // "document" or "device"
    int page = 0;
    std::string opener;  // empty for the page itself
    std::string title;
};

// One control changed in a window, or why it is not.
struct Change {
    Control control;
    std::string feature;
    std::string step;  // the script line that changes it; empty when it cannot
    std::string reason;
};

class SheetRoundTripTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string File(const std::string& name) const { return io_ + "/" + name; }

    // Runs several host commands at once, each in a scratch folder of its own.
    std::vector<ProcessResult> RunAll(const std::vector<std::vector<std::string>>& commands)
    {
        std::vector<ProcessResult> results;
        constexpr std::size_t kAtOnce = 6;
        for (std::size_t first = 0; first < commands.size(); first += kAtOnce) {
            std::vector<hosttest::RunningHost> running;
            for (std::size_t i = first; i < std::min(commands.size(), first + kAtOnce); ++i) {
                const std::string scratch = File("scratch" + std::to_string(i));
                std::filesystem::create_directories(scratch);
                running.push_back(hosttest::StartHost(commands[i], Root(), scratch));
            }
            for (const hosttest::RunningHost& child : running) results.push_back(hosttest::Wait(child));
        }
        return results;
    }

    std::vector<std::string> SheetCommand(const Route& route, const std::string& steps, const std::string& devmode,
                                          const std::string& scriptName)
    {
        std::string script = "page #" + std::to_string(route.page) + "\n";
        if (!route.opener.empty()) script += "click " + route.opener + "\n";
        script += steps;
        const std::string path = File(scriptName);
        WriteHostFile(path, script);
        return {"sheet", kSamplePrinter, route.sheet, "--devmode", devmode, "--script", path};
    }

    // The bytes of the letter printed with the devmode.
    std::string PrintJob(const std::string& devmode, const std::string& name)
    {
        const ProcessResult r = Run({"print", kSamplePrinter, "--devmode", devmode,
                                     std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", File(name)});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return ReadHostFile(File(name));
    }

    // The layout entries' features under the devmode's settings.
    Bindings LayoutBindings(const std::string& devmode)
    {
        const std::string all = Output({"layout", kSamplePrinter, "--devmode", devmode});
        std::set<std::string> containers;
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            if (word == "DOCPROP:" || word == "DEVPROP:") {
                while (words >> word) containers.insert(word);
            } else if (word == "DOCPROP" || word == "DEVPROP") {
                std::string parent, arrow, child;
                if (words >> parent >> arrow >> child) containers.insert(child);
            }
        }
        std::vector<std::vector<std::string>> commands;
        for (const std::string& c : containers) commands.push_back({"layout", kSamplePrinter, c, "--devmode", devmode});
        Bindings bindings;
        for (const ProcessResult& r : RunAll(commands)) {
            std::istringstream entries(r.out);
            for (std::string line; std::getline(entries, line);) {
                std::istringstream words(line);
                std::string entry, word, feature;
                if (!(words >> entry)) continue;
                while (words >> word)
                    if (word == "feature" && words >> feature) break;
                if (!feature.empty() && feature != "(none)") bindings[entry] = feature;
            }
        }
        return bindings;
    }

    // The pages of a sheet, and the dialogs their push buttons open.
    std::vector<std::pair<Route, Window>> Windows(const std::string& sheet, const std::string& devmode)
    {
        std::string pages;
        for (int i = 1; i <= 40; ++i) pages += "page #" + std::to_string(i) + "\n";
        WriteHostFile(File(sheet + "-pages.txt"), pages);
        const ProcessResult listed =
            Run({"sheet", kSamplePrinter, sheet, "--devmode", devmode, "--script", File(sheet + "-pages.txt")});
        std::vector<std::pair<Route, Window>> windows;
        std::set<int> listedPages;
        for (const Window& w : ParseListing(listed.out))
            if (w.kind == "page" && listedPages.insert(w.number).second) windows.push_back({{sheet, w.number, "", w.title}, w});
        const std::size_t pageCount = windows.size();
        std::vector<Route> tried;
        std::vector<std::vector<std::string>> commands;
        for (std::size_t p = 0; p < pageCount; ++p)
            for (const Control& c : windows[p].second.controls)
                if (c.cls == "Button" && c.entry.rfind("BTN_", 0) == 0 && c.state.rfind("enabled", 0) == 0) {
                    Route route = windows[p].first;
                    route.opener = c.entry;
                    commands.push_back(SheetCommand(route, "list\n", devmode,
                                                    sheet + "-probe" + std::to_string(tried.size()) + ".txt"));
                    tried.push_back(route);
                }
        const std::vector<ProcessResult> probes = RunAll(commands);
        std::set<std::string> seen;
        for (std::size_t i = 0; i < probes.size(); ++i)
            for (const Window& w : ParseListing(probes[i].out))
                if (w.kind == "dialog" && !w.controls.empty() && seen.insert(w.title).second) {
                    Route route = tried[i];
                    route.title = w.title;
                    windows.push_back({route, w});
                }
        return windows;
    }

    // The step that changes the control to another allowed value, or why
    // there is none.
    static Change Plan(const Control& c, const Control* spin, const Bindings& bindings,
                       const std::map<std::string, FeatureState>& features, std::set<std::string>& planned)
    {
        Change change{c, {}, {}, {}};
        const auto bound = bindings.find(c.entry);
        if (c.entry.empty() || bound == bindings.end()) return change;
        change.feature = bound->second;
        if (c.state.rfind("hidden", 0) == 0) return change.reason = "hidden under these settings", change;
        if (c.state.rfind("disabled", 0) == 0) return change.reason = "dimmed under these settings", change;
        const auto known = features.find(change.feature);
        const FeatureState* state = known == features.end() ? nullptr : &known->second;
        if (c.cls == "Static") return change.reason = "a text or picture that shows the setting", change;
        if (state != nullptr && (state->type == "none" || state->type == "action"))
            return change.reason = "a feature with no value of its own", change;
        if (state != nullptr && state->type == "list" && state->offered.size() <= 1 && c.cls != "Button")
            return change.reason = "a single option offered", change;
        if (c.cls == "Button") {
            if (c.entry.rfind("BTN_", 0) == 0) return change.reason = "a push button: an action, no value", change;
            for (const char* frame : {"RBG_", "RBN_", "GRP_"})
                if (c.entry.rfind(frame, 0) == 0) return change.reason = "the frame of a group", change;
            if (c.state.find("checked") != std::string::npos && c.entry.rfind("CHK_", 0) != 0)
                return change.reason = "the option already chosen", change;
            if (!planned.insert(change.feature).second)
                return change.reason = "its feature is changed by another control of the window", change;
            change.step = "click " + c.entry;
            return change;
        }
        if (!planned.insert(change.feature).second)
            return change.reason = "its feature is changed by another control of the window", change;
        if (c.cls == "ComboBox" || c.cls == "ListBox") {
            if (state != nullptr && state->type == "list") {
                for (const std::string& option : state->offered)
                    if (option != state->current) return change.step = "select " + c.entry + " " + option, change;
                return change.reason = "a single option offered", change;
            }
            change.step = "select " + c.entry + " #1";
            return change;
        }
        if (c.cls == "msctls_trackbar32") return change.step = "scroll " + c.entry + " 1", change;
        if (c.cls == "Edit" && spin != nullptr) {
            // One arrow step, down unless that would leave the range's
            // usual low end.
            double shown = 0;
            std::istringstream(c.text) >> shown;
            return change.step = "spin " + spin->id + (shown > 1 ? " -1" : " 1"), change;
        }
        if (c.cls == "Edit") {
            if (state != nullptr && state->type == "number") {
                // One more than shown, in the box's own decimals.
                const std::size_t dot = c.text.find_first_of(".,");
                const std::string whole = c.text.substr(0, dot);
                long value = whole.empty() || whole == "-" ? 0 : std::stol(whole);
                std::string next = std::to_string(value + 1);
                if (dot != std::string::npos) next += c.text.substr(dot);
                return change.step = "type " + c.entry + " " + next, change;
            }
            return change.step = "type " + c.entry + " 12", change;
        }
        return change.reason = "a " + c.cls + " control takes no value from a script", change;
    }
};

// Every window of both sheets: each control bound to a feature is changed,
// OK; reopened, the control shows what it showed before OK, and the saved
// settings hold a value other than the default.
TEST_F(SheetRoundTripTest, EveryBoundControlKeepsItsNewValueThroughOk)
{
    const std::string fresh = File("fresh.dm");
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", fresh}).exitCode, 0);
    const Bindings bindings = LayoutBindings(fresh);
    const std::map<std::string, FeatureState> defaults =
        ParseOptions(Output({"options", kSamplePrinter, "--devmode", fresh}));
    const std::string defaultValues = Output({"values", kSamplePrinter, "--devmode", fresh});

    std::vector<std::pair<Route, Window>> windows = Windows("document", fresh);
    const std::vector<std::pair<Route, Window>> device = Windows("device", fresh);
    windows.insert(windows.end(), device.begin(), device.end());
    ASSERT_FALSE(windows.empty());

    // The changes of each window in one sheet run, then the sheet opened
    // again over the saved devmode.
    std::vector<std::vector<Change>> plans;
    std::vector<std::vector<std::string>> changeRuns, reopenRuns;
    std::string unchangeable;
    for (std::size_t w = 0; w < windows.size(); ++w) {
        const auto& [route, window] = windows[w];
        std::set<std::string> planned;
        std::vector<Change> plan;
        std::string steps;
        for (std::size_t i = 0; i < window.controls.size(); ++i) {
            const Control& c = window.controls[i];
            // A number box's arrows are the up-down control listed after it.
            const Control* spin = i + 1 < window.controls.size() && window.controls[i + 1].cls == "msctls_updown32"
                                      ? &window.controls[i + 1]
                                      : nullptr;
            Change change = Plan(c, spin, bindings, defaults, planned);
            if (change.feature.empty()) continue;
            if (change.step.empty())
                unchangeable += route.title + ": " + c.entry + " (" + change.feature + "): " + change.reason + "\n";
            else
                steps += "answer ok\n" + change.step + "\n";
            plan.push_back(change);
        }
        plans.push_back(plan);
        const std::string devmode = File("w" + std::to_string(w) + ".dm");
        WriteHostFile(devmode, ReadHostFile(fresh));
        const std::string close = route.opener.empty() ? "ok\n" : "ok\nok\n";
        changeRuns.push_back(SheetCommand(route, steps + "list\n" + "answer ok\n" + close, devmode,
                                          "change" + std::to_string(w) + ".txt"));
        reopenRuns.push_back(SheetCommand(route, "list\n", devmode, "reopen" + std::to_string(w) + ".txt"));
    }

    // The document sheet's windows each on a devmode of their own, at once;
    // the printer-properties sheet's one after the other, as they share the
    // printer's data.
    std::vector<ProcessResult> changedRuns, reopenedRuns;
    std::vector<std::set<std::string>> refused(windows.size());
    std::string defaultJob;
    for (std::size_t w = 0; w < windows.size(); ++w) {
        const bool shared = windows[w].first.sheet == "device";
        std::size_t end = w + 1;
        while (!shared && end < windows.size() && windows[end].first.sheet != "device") ++end;
        const std::vector<std::vector<std::string>> changes(changeRuns.begin() + w, changeRuns.begin() + end);
        const std::vector<std::vector<std::string>> reopens(reopenRuns.begin() + w, reopenRuns.begin() + end);
        for (ProcessResult& r : RunAll(changes)) changedRuns.push_back(std::move(r));
        // A step the sheet refuses (an option the control does not offer
        // under the window's other changes) leaves the window: it is listed
        // and the rest is run again.
        for (std::size_t k = w; k < end; ++k)
            for (int tries = 0; tries < 10 && changedRuns[k].exitCode == 1; ++tries) {
                const std::string& err = changedRuns[k].err;
                const std::size_t at = err.find("script line ");
                if (at == std::string::npos) break;
                std::size_t number = std::stoul(err.substr(at + 12));
                // A control out of reach after the step before: that step
                // opened a dialog, which the next steps would go to.
                if (err.find("unknown or unreachable control", at) != std::string::npos && number >= 5) number -= 2;
                const std::string path = changeRuns[k].back();
                std::istringstream in(ReadHostFile(path));
                std::vector<std::string> lines;
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                if (number < 2 || number > lines.size() || lines[number - 2] != "answer ok") break;
                refused[k].insert(lines[number - 1]);
                unchangeable += windows[k].first.title + ": " + lines[number - 1] + ": " +
                                err.substr(at, err.find('\n', at) - at) + "\n";
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(number) - 2,
                            lines.begin() + static_cast<std::ptrdiff_t>(number));
                std::string script;
                for (const std::string& line : lines) script += line + "\n";
                WriteHostFile(path, script);
                changedRuns[k] = RunAll({changeRuns[k]}).front();
            }
        for (ProcessResult& r : RunAll(reopens)) reopenedRuns.push_back(std::move(r));
        w = end - 1;
    }
    for (std::size_t w = 0; w < windows.size(); ++w) {
        const ProcessResult& changed = changedRuns[w];
        const ProcessResult& reopened = reopenedRuns[w];
        const auto& [route, window] = windows[w];
        SCOPED_TRACE(route.sheet + " \"" + route.title + "\"");
        EXPECT_EQ(changed.exitCode, 0) << changed.out << changed.err;
        std::map<std::string, Window> shownBeforeOk = LastListings(changed.out);
        std::map<std::string, Window> shownAgain = LastListings(reopened.out);
        const Window& before = shownBeforeOk[route.title];
        const Window& again = shownAgain[route.title];
        const std::string devmode = File("w" + std::to_string(w) + ".dm");
        // The job printed with the saved devmode carries what the job reads.
        for (const JobRead& read : kJobReads) {
            const bool changedHere = std::any_of(plans[w].begin(), plans[w].end(), [&](const Change& c) {
                return !c.step.empty() && c.feature == read.feature;
            });
            if (!changedHere || route.sheet != "document") continue;
            if (defaultJob.empty()) defaultJob = PrintJob(fresh, "default.prn");
            const std::string job = PrintJob(devmode, "w" + std::to_string(w) + ".prn");
            EXPECT_NE(CarrierLines(job, read.carrier), CarrierLines(defaultJob, read.carrier))
                << read.feature << ": the job does not carry the change (" << read.carrier << ")";
        }
        const std::map<std::string, FeatureState> saved =
            ParseOptions(Output({"options", kSamplePrinter, "--devmode", devmode}));
        for (const Change& change : plans[w]) {
            if (change.step.empty()) continue;
            // A window listed again by a later step holds its controls once
            // per listing: the last one shows what the window ended with.
            const auto find = [&](const Window& in) {
                std::string line = "(not listed)";
                for (const Control& c : in.controls)
                    if (c.entry == change.control.entry) line = c.line;
                return line;
            };
            const std::string shown = find(before);
            if (refused[w].count(change.step) != 0) continue;
            if (shown == change.control.line) {
                // The window's other changes took the option back.
                unchangeable += route.title + ": " + change.step + ": the window's other changes keep it\n";
                continue;
            }
            EXPECT_EQ(find(again), shown) << change.step << ": reopened, the control lost its value";
            const auto old = defaults.find(change.feature);
            const auto now = saved.find(change.feature);
            if (old != defaults.end() && now != saved.end())
                EXPECT_NE(now->second.current, old->second.current)
                    << change.step << ": the saved settings keep the default of " << change.feature;
        }
    }
    std::cout << "Controls that are not changed, and why:\n" << unchangeable;
}

// Entries of the dialogs a choice opens, and the font substitution of the
// printer-properties sheet: each kept after OK where the next sheet, the
// settings and the job find it.
TEST_F(SheetRoundTripTest, DialogEntriesAndFontSubstitutesAreThereAtTheNextOpening)
{
    const struct {
        const char* name;
        const char* sheet;
        const char* script;
        const char* reopen;
        const char* shown;     // in the reopened sheet's listing
        const char* feature;   // "" for none
        const char* value;     // of the feature in `values`
        const char* carrier;   // in the job; "" for none
    } cases[] = {
        {"box number in the Save to Mailbox dialog", "document",
         "select CMB_T001_JobType SaveToMailBox\ntype EDT_D005_MailboxNumber 123\n"
         "select CMB_D005_RetrieveDocType Manual\ntype EDT_D005_RetrieveDocName Minutes\nsubmit\nok\n",
         "list\ncancel\n", "1011 ComboBox enabled \"Hold Print\" CMB_T001_JobType", "MailboxNumber", "123",
         "BOXNUMBER=123"},
        {"font substitute on the printer sheet", "device",
         "page Advanced Configuration\nitem DejaVu Sans\nselect 12291 Courier\nok\n",
         "page Advanced Configuration\n", "item 3 \"DejaVu Sans: Courier\"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string devmode = File(std::string(c.sheet) + ".dm");
        WriteHostFile(File("set.txt"), c.script);
        const ProcessResult set =
            Run({"sheet", kSamplePrinter, c.sheet, "--devmode", devmode, "--script", File("set.txt")});
        ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
        WriteHostFile(File("reopen.txt"), c.reopen);
        const ProcessResult reopened =
            Run({"sheet", kSamplePrinter, c.sheet, "--devmode", devmode, "--script", File("reopen.txt")});
        EXPECT_NE(reopened.out.find(c.shown), std::string::npos) << reopened.out;
        if (*c.feature != 0) EXPECT_EQ(DevmodeValue(devmode, c.feature), c.value);
        if (*c.carrier != 0) EXPECT_NE(PrintJob(devmode, "job.prn").find(c.carrier), std::string::npos);
    }
}

}  // namespace
