// Changing every control of a page or dialog of the sample's sheets bound to
// a feature, and finding the changes again: the parsing of the sheet's,
// `options`' and `values`' listings, the step that changes each control to
// another allowed value, and the run that makes the changes, presses OK and
// compares what the sheet opened again, the saved settings and the printed
// job hold with what the sheet showed at OK.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "job_effects.h"
#include "run_process.h"
#include "sample_host_fixture.h"

namespace hosttest {

// One control line of the sheet's listing: `  ID CLASS STATE "TEXT" ENTRY`,
// with --geometry followed by ` @X,Y,W,H ...`, which the entry leaves out.
struct ListedControl {
    std::string id;
    std::string cls;
    std::string state;
    std::string text;
    std::string entry;
    std::string line;
    // The texts of the `    item #N "TEXT"` lines below the control (a list's
    // or combo box's choices, listed with --geometry), item N at N.
    std::vector<std::string> items;
};

// Whether the listing shows the control dimmed or hidden: no step reaches it.
inline bool DimmedOrHidden(const ListedControl& c)
{
    return c.state.rfind("disabled", 0) == 0 || c.state.rfind("hidden", 0) == 0;
}

// The controls of one page or dialog as one listing shows them.
struct ListedWindow {
    std::string kind;  // "page" or "dialog"
    std::string title;
    std::vector<ListedControl> controls;
    int number = 0;  // a page's place in its sheet, 1 the first
};

inline std::vector<ListedWindow> ParseSheetListing(const std::string& out)
{
    std::vector<ListedWindow> windows;
    std::istringstream lines(out);
    // The control the item lines that follow belong to: the one listed on the
    // line just before them.
    ListedControl* itemsOf = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (itemsOf != nullptr && line.rfind("    item #", 0) == 0) {
            const std::size_t open = line.find('"');
            itemsOf->items.push_back(open == std::string::npos ? std::string()
                                                               : line.substr(open + 1, line.rfind('"') - open - 1));
            continue;
        }
        itemsOf = nullptr;
        if (line.rfind("page ", 0) == 0 || line.rfind("dialog \"", 0) == 0) {
            const std::size_t open = line.find('"');
            windows.push_back({line.substr(0, line.find(' ')), line.substr(open + 1, line.rfind('"') - open - 1), {},
                               line[0] == 'p' ? std::atoi(line.c_str() + 5) : 0});
            continue;
        }
        if (windows.empty() || line.size() < 3 || line[0] != ' ' || line[1] != ' ' || line[2] < '0' || line[2] > '9')
            continue;
        ListedControl c;
        std::istringstream fields(line);
        fields >> c.id >> c.cls >> c.state;
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (open == std::string::npos || close == open) continue;
        c.text = line.substr(open + 1, close - open - 1);
        // " ENTRY" (none for a control without one), then any geometry.
        const std::string rest = line.substr(close + 1, line.find(" @", close) - close - 1);
        if (!rest.empty()) c.entry = rest.substr(1);
        c.line = line.substr(2);
        windows.back().controls.push_back(c);
        itemsOf = &windows.back().controls.back();
    }
    return windows;
}

// A run of the sheet through pages 1 to 30 (with the options given, e.g.
// "--geometry"), which lists each page the sheet has; the step past its last
// page is refused.
inline ProcessResult ListEveryPage(const std::string& machineRoot, const std::string& io, const std::string& sheet,
                                   const std::vector<std::string>& options = {})
{
    std::string pages;
    for (int i = 1; i <= 30; ++i) pages += "page #" + std::to_string(i) + "\n";
    testsupport::WriteHostFile(io + "/pages.txt", pages + "cancel\n");
    std::vector<std::string> args = {"sheet", kSamplePrinter, sheet, "--script", io + "/pages.txt"};
    args.insert(args.end(), options.begin(), options.end());
    return RunHost(args, machineRoot, io);
}

// The last listing of each window of a run, by kind and title: what the
// window showed when the run ended or left it.
inline std::map<std::string, ListedWindow> LastListings(const std::string& out)
{
    std::map<std::string, ListedWindow> last;
    for (ListedWindow& w : ParseSheetListing(out))
        if (!w.controls.empty()) last[w.kind + " " + w.title] = std::move(w);
    return last;
}

// What `options` says of a feature: input type, current option, the
// options offered now.
struct OfferedFeature {
    std::string type;
    std::string current;
    std::vector<std::string> offered;
};

inline std::map<std::string, OfferedFeature> ParseOptionsListing(const std::string& out)
{
    std::map<std::string, OfferedFeature> features;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        const std::size_t nameEnd = line.find(' ', 2);
        if (nameEnd == std::string::npos) continue;
        // `  NAME "DISPLAY NAME" (TYPE): ...`: the type follows the display
        // name's closing quote, as the name may hold brackets of its own
        // ("Staple Position (1 Staple)").
        const std::size_t nameClose =
            line.compare(nameEnd + 1, 1, "\"") == 0 ? line.find("\" (", nameEnd + 2) : std::string::npos;
        const std::size_t typeOpen = nameClose != std::string::npos ? nameClose + 1 : line.find(" (", nameEnd);
        const std::size_t typeClose = line.find("): ", typeOpen);
        if (typeOpen == std::string::npos || typeClose == std::string::npos) continue;
        OfferedFeature f;
        f.type = line.substr(typeOpen + 2, typeClose - typeOpen - 2);
        const std::size_t valueStart = typeClose + 3;
        const std::size_t listOpen = line.find("  [", valueStart);
        f.current = line.substr(valueStart, listOpen == std::string::npos ? std::string::npos : listOpen - valueStart);
        if (listOpen != std::string::npos) {
            std::istringstream words(line.substr(listOpen + 3, line.find(']', listOpen) - listOpen - 3));
            for (std::string w; words >> w;) f.offered.push_back(w);
        }
        features[line.substr(2, nameEnd - 2)] = f;
    }
    return features;
}

// `values`: each plug-in feature's value text, from the first store that
// lists it.
inline std::map<std::string, std::string> ParseValuesListing(const std::string& out)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        const std::size_t colon = line.find(": ");
        const std::size_t value = line.find(" value ", colon);
        if (colon == std::string::npos || value == std::string::npos) continue;
        const std::size_t end = line.rfind(", ");
        values.emplace(line.substr(2, colon - 2),
                       line.substr(value + 7, end > value ? end - value - 7 : std::string::npos));
    }
    return values;
}

// The features a job reads, and what in the job carries each: the lines
// holding the text must differ from the fresh job's.
struct JobCarrier {
    const char* feature;
    const char* text;
};
inline constexpr JobCarrier kJobCarriers[] = {
    {"PaperSize", "*PageSize"},       {"Duplex", "*Duplex"},       {"OutputColor", "*ColorModel"},
    {"Copies", "NumCopies"},          {"BookletTrim", "@TRMR="},   {"Divide", "@BKLT="},
    {"MailboxNumber", "BOXNUMBER"},   {"JobType", "@JOTY="},       {"Staple", "@STPL="},
};

// Settings that by design change no printed job, each with its reason: a
// control bound to one is not printed on its own. Keep it short and
// reviewed; a control that changes nothing and is not here fails.
struct SettingWithReason {
    const char* feature;
    const char* reason;
};
inline constexpr SettingWithReason kSettingsChangingNoJob[] = {
    {"OutputBin",
     "the output-bin rules give the tray from the finishing settings, on the page at once: the box shows that "
     "tray, and a tray chosen against them is moved back (OutputTrayRuleTest follows it to the job)"},
    // The colour profiles serve the host system's colour matching before the
    // page reaches the driver: the description gives them no invocation and
    // the PostScript job carries none of them.
    {"ProFileSettings", "colour matching with profile files is the host system's, done before the job is written"},
    {"ProfileInputImage", "the input image's profile serves the host system's colour matching, not the job"},
    {"ProfileMonitor", "the monitor's profile serves the host system's colour matching, not the job"},
    // A background form is named for the document monitor, which lists the
    // job under that name; the device's job data carry no name of it.
    {"FormName",
     "the background form's name goes with the job's information to the document monitor, which lists the job under "
     "it (StartedJobTest.FormJobReachesTheMonitorUnderTheFormsName), not into the printed data"},
    {"FormFolder",
     "the folder the form file dialogs (Browse, Register Form) open in, which Browse fills with the folder of the file "
     "chosen: the job carries no folder"},
    // The TrueType choice decides whether the printer's substitution table
    // replaces a TrueType face the document names: the sample letter names
    // none and a fresh printer's table is empty.
    {"TTOption",
     "it decides only whether the printer's font substitution table replaces a TrueType face, and the sample letter "
     "has none (FontSubstitutionPrintTest follows it to the job)"},
    // The header/footer dialog's list chooses the item whose printing and
    // place the dialog's other controls show and change.
    {"HFPrintedItems",
     "the item the Header/Footer dialog's list has chosen, whose printing and place the dialog's double-click and "
     "position buttons change: those settings are what the job prints"},
    // The font setup's size is a PCL printer's: its device data hand it on
    // (item 385); a PostScript printer dims the dialog's button, since the
    // PostScript job names the fonts of all its text.
    {"FontSetupNotAppFontSize",
     "the size of a PCL printer's text that names no font, handed on by its device data; the PostScript job the "
     "rendering writes names its fonts, and a PostScript printer dims the button"},
};

// The reason of a list (an array or a vector, which may be empty) for the
// feature; null when the list has none.
template <typename List>
const char* ReasonFor(const List& list, const std::string& feature)
{
    for (const SettingWithReason& row : list)
        if (feature == row.feature) return row.reason;
    return nullptr;
}

inline std::string LinesHolding(const std::string& job, const std::string& text)
{
    std::string lines;
    std::istringstream in(job);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) lines += line + "\n";
    return lines;
}

// A change of one control, or why there is none.
struct PlannedChange {
    std::string window;  // the key of LastListings
    ListedControl control;
    std::string feature;
    std::string step;
    std::string reason;
};

// Where each dialog (`dialog "TITLE"`) or sheet of a dialog's own (`sheet
// "TITLE"`) opened in a sheet's output starts, and its title.
inline std::vector<std::pair<std::size_t, std::string>> OpenedWindows(const std::string& out)
{
    std::vector<std::pair<std::size_t, std::string>> opened;
    for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
        if (out.compare(at, 8, "dialog \"") == 0 || out.compare(at, 7, "sheet \"") == 0) {
            const std::size_t open = out.find('"', at);
            opened.push_back({at, out.substr(open + 1, out.find('"', open + 1) - open - 1)});
        }
        if (out.find('\n', at) == std::string::npos) break;
    }
    return opened;
}

// How many windows an opener's steps open: each step one, but for a click
// that shows a menu, whose item chosen next opens it.
inline std::size_t WindowsOpenedBy(const std::vector<std::string>& opener)
{
    const auto chooses = std::count_if(opener.begin(), opener.end(),
                                       [](const std::string& s) { return s.rfind("choose ", 0) == 0; });
    return opener.size() - static_cast<std::size_t>(chooses);
}

// Binds each radio button the listing shows after the frame of its group to
// the group's feature: the layout binds the frame only.
inline void BindRadioButtons(const ListedWindow& window, std::map<std::string, std::string>& bindings)
{
    std::string group;
    for (const ListedControl& c : window.controls) {
        if (c.entry.rfind("RBN_", 0) == 0 || c.entry.rfind("RBG_", 0) == 0)
            group = bindings.count(c.entry) != 0 ? bindings.at(c.entry) : std::string();
        else if (c.entry.rfind("RB_", 0) == 0 && !group.empty())
            bindings.emplace(c.entry, group);
        else
            group.clear();
    }
}

// A window whose controls are changed: the page itself (no opener), or a
// dialog opened from it by the opener's steps.
struct ChangedWindow {
    std::vector<std::string> opener;
    ListedWindow listing;
};

// What a run of changes found: the controls not kept although changed
// ("WINDOW: ENTRY"), the values shown at OK and not found again ("WINDOW:
// ENTRY reopened|values|options", "job FEATURE"), and the reasons to print.
struct ChangeCheck {
    std::vector<std::string> heldBack;
    std::vector<std::string> lost;
    std::string notChanged;
    std::string notLost;
    // The controls whose change the sheet kept ("WINDOW: ENTRY"), each with
    // the step that changed it, and the job of the devmode the run kept (on
    // the document sheet; "" when nothing the job reads was changed).
    std::map<std::string, std::string> kept;
    std::string job;
    // The job of the settings the run started from (on the document sheet),
    // printed once for every comparison with it.
    std::string freshJob;
    // Every control of the windows ("WINDOW: ENTRY"), changed or not.
    std::set<std::string> listed;
};

class SheetChangeTest : public SamplePrinterHostTest {
protected:
    // The job printed into the file `name` (see JobOf).
    std::string PrintJob(const std::string& devmode, const std::string& name)
    {
        const ProcessResult r = PrintJobWith(devmode, name, {});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return JobOf(r, name);
    }

    // What the print `r` into the file `name` made, so that two prints of the
    // same settings are the same: on the PostScript core's road the job
    // without the lines of its header that give the date and time it was
    // made; on the Unidrv core's road what the plug-in drew on the
    // application's context (the renderer stand-in's file numbers the job).
    std::string JobOf(const ProcessResult& r, const std::string& name) const
    {
        if (unidrvRoad_) {
            std::string drawn;
            std::istringstream lines(r.out.substr(std::min(r.out.find("Drawn on the application's context:"),
                                                           r.out.size())));
            for (std::string line; std::getline(lines, line) && (drawn.empty() || line.rfind("  ", 0) == 0);)
                drawn += line + "\n";
            return drawn;
        }
        std::string job = ReadHostFile(File(name));
        for (const char* clock : {"@PJL COMMENT DATE=", "@PJL COMMENT TIME="}) {
            const std::size_t at = job.find(clock);
            if (at != std::string::npos) job.erase(at, job.find('\n', at) - at);
        }
        return job;
    }

    // The job of the devmode (none, "": the user's default devmode) with the
    // settings given ("FEATURE=OPTION") made as an application makes them,
    // into the file `name`.
    ProcessResult PrintJobWith(const std::string& devmode, const std::string& name,
                               const std::vector<std::string>& sets)
    {
        return Run(PrintArgs(devmode, name, sets));
    }

    // PrintJob over the user's default devmode as a command kept on the kept
    // machine `state`, which the test's machine is: the job and the machine
    // the print leaves (it numbers the jobs) are made once for the build's
    // tests.
    std::string KeptPrintJob(const std::string& name, const std::string& state)
    {
        std::string printed;
        const ProcessResult r = RunToKeptState(
            "printed",
            {.args = PrintArgs("", name, {}), .inputs = {LetterDocument()}, .outputs = {File(name)}, .state = state},
            printed);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return JobOf(r, name);
    }

    // The printing preferences of the installed printer opened and OK, as a
    // person first has them: the machine made once for the build's tests,
    // the name of its kept state in `reached`.
    ProcessResult OpenThePreferencesAndOk(std::string& reached)
    {
        return RunToKeptState("preferences-ok", KeptSheet("ok\n", {}, ""), reached);
    }

    // What Ghostscript prints of the page device it ends the job with, on
    // the device given: the job's PostScript (from "%!PS" to the trailer's
    // escape) after the printer's resident procedures, then `query`; or why
    // it could not run the job.
    std::string PageDeviceAfter(const std::string& job, const std::string& device, const std::string& query)
    {
        if (std::system("gs --version > /dev/null 2>&1") != 0) return "no Ghostscript (scripts/setup.sh installs it)";
        const std::size_t start = job.find("%!PS");
        const std::size_t end = job.find("\x1B%-12345X", start);
        WriteHostFile(File("job.ps"), job.substr(start, end == std::string::npos ? std::string::npos : end - start));
        WriteHostFile(File("device.ps"), query);
        const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=" + device + " -sOutputFile=/dev/null " +
                                    std::string(KVPF_SOURCE_DIR) + "/samples/printer/gs/resident.ps " +
                                    File("job.ps") + " " + File("device.ps") + " > " + File("gs.log") + " 2>&1";
        const int status = std::system(command.c_str());
        std::string out = ReadHostFile(File("gs.log"));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return status == 0 ? out : "failed: " + out;
    }

    // The document the jobs print.
    static std::string LetterDocument() { return std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps"; }

    // The words of PrintJobWith.
    std::vector<std::string> PrintArgs(const std::string& devmode, const std::string& name,
                                       const std::vector<std::string>& sets) const
    {
        std::vector<std::string> args = {"print", kSamplePrinter};
        if (!devmode.empty()) args.insert(args.end(), {"--devmode", devmode});
        // The renderer asks for the header/footer at the end of each page.
        if (unidrvRoad_) args.insert(args.end(), {"--core", "unidrv", "--overlay", "0=0,0,1"});
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), {LetterDocument(), File(name)});
        return args;
    }

    // The jobs are printed through the Unidrv core (a PCL or PLW printer's
    // road), not the PostScript core.
    bool unidrvRoad_ = false;

    // Runs each drvhost command (the printer's name follows its first word,
    // "--devmode DEVMODE" the rest) on the devmode, or with none ("") on the
    // user's default devmode.
    void RunOnDevmode(const std::vector<std::vector<std::string>>& commands, const std::string& devmode)
    {
        for (const std::vector<std::string>& command : commands) {
            std::vector<std::string> args = {command.front(), kSamplePrinter};
            args.insert(args.end(), command.begin() + 1, command.end());
            if (!devmode.empty()) args.insert(args.end(), {"--devmode", devmode});
            const ProcessResult r = Run(args);
            ASSERT_EQ(r.exitCode, 0) << command.front() << ": " << r.out << r.err;
        }
    }

    // The feature each layout entry below `entry` (a tab or dialog) is bound
    // to under the devmode's settings.
    std::map<std::string, std::string> Bindings(const std::string& devmode, const std::string& entry)
    {
        std::map<std::string, std::string> bindings;
        std::istringstream entries(Output(OnDevmode({"layout", kSamplePrinter, entry}, devmode)));
        for (std::string line; std::getline(entries, line);) {
            std::istringstream words(line);
            std::string entry, word, feature;
            if (!(words >> entry)) continue;
            while (words >> word)
                if (word == "feature" && words >> feature) break;
            if (!feature.empty() && feature != "(none)") bindings.emplace(entry, feature);
        }
        return bindings;
    }

    // The step that changes the control to another allowed value, or why
    // there is none. `planned` holds the features already changed in the
    // run.
    static PlannedChange Plan(const std::string& window, const ListedControl& c, const ListedControl* spin,
                              const std::map<std::string, std::string>& bindings,
                              const std::map<std::string, OfferedFeature>& features, std::set<std::string>& planned)
    {
        PlannedChange change{window, c, {}, {}, {}};
        const auto bound = bindings.find(c.entry);
        if (c.entry.empty() || bound == bindings.end()) return change;
        change.feature = bound->second;
        const auto known = features.find(change.feature);
        const OfferedFeature* f = known == features.end() ? nullptr : &known->second;
        const auto why = [&](const char* reason) {
            change.reason = reason;
            return change;
        };
        if (c.state.rfind("hidden", 0) == 0) return why("hidden under these settings");
        if (c.state.rfind("disabled", 0) == 0) return why("dimmed under these settings");
        if (c.cls == "Static" || c.cls == "msctls_updown32") return why("shows the setting, takes no input");
        if (c.cls == "Button") {
            if (c.entry.rfind("BTN_", 0) == 0) return why("a push button: an action, no value");
            for (const char* frame : {"RBG_", "RBN_", "GRP_"})
                if (c.entry.rfind(frame, 0) == 0) return why("the frame of a group");
            if (c.state.find("checked") != std::string::npos && c.entry.rfind("CHK_", 0) != 0)
                return why("the option already chosen");
        }
        if (f != nullptr && (f->type == "none" || f->type == "action")) return why("a feature with no value");
        if (f != nullptr && f->type == "list" && f->offered.size() <= 1 && c.cls != "Button")
            return why("a single option offered");
        if (!planned.insert(change.feature).second) return why("another control of the run changes its feature");
        if (c.cls == "Button") {
            change.step = "click " + c.entry;
        } else if (c.cls == "ComboBox" || c.cls == "ListBox") {
            change.step = "select " + c.entry + " #1";
            if (f != nullptr && f->type == "list")
                for (const std::string& option : f->offered)
                    if (option != f->current) {
                        change.step = "select " + c.entry + " " + option;
                        break;
                    }
        } else if (c.cls == "msctls_trackbar32") {
            change.step = "scroll " + c.entry + " 1";
        } else if (c.cls == "Edit" && spin != nullptr) {
            double shown = 0;
            std::istringstream(c.text) >> shown;
            change.step = "spin " + spin->id + (shown > 1 ? " -1" : " 1");
        } else if (c.cls == "Edit") {
            // One more than shown, in the box's own decimals.
            const std::size_t dot = c.text.find_first_of(".,");
            const std::string whole = c.text.substr(0, dot);
            const bool number = !whole.empty() && whole.find_first_not_of("-0123456789") == std::string::npos;
            std::string next = number ? std::to_string(std::stol(whole) + 1) : "12";
            if (number && dot != std::string::npos) next += c.text.substr(dot);
            change.step = "type " + c.entry + " " + next;
        } else {
            planned.erase(change.feature);
            return why("a control a script cannot set");
        }
        return change;
    }

    // The job of a walk does what its controls were set to: each row of
    // `rows` for a control of the windows the walk changed (its key "WINDOW:
    // ENTRY", the window "page TITLE" or "dialog TITLE"; dialogs of one
    // title with other controls have rows of their own) is checked on the
    // job of all the run's changes, drawn once (and the job it started from,
    // for an effect that compares with it); a row of the faults list
    // (`faults`, by the row's key) whose job does what was set fails, so
    // that it is taken off. A row whose control the run did not change and
    // keep fails too: the table names what the walk does.
    template <std::size_t N, typename Faults>
    void ExpectEffects(const EffectRow (&rows)[N], const Faults& faults, const std::vector<std::string>& windows,
                       const ChangeCheck& check)
    {
        JobDrawings drawings(File("drawn"));
        std::vector<std::string> lost;
        std::string said;
        for (const EffectRow& row : rows) {
            const std::string key = row.key;
            if (std::none_of(windows.begin(), windows.end(),
                             [&](const std::string& w) { return key.rfind(w + ": ", 0) == 0; }) ||
                check.listed.count(key) == 0)
                continue;
            if (check.kept.count(key) == 0 || check.job.empty()) {
                lost.push_back(key + ": not changed and kept by the run, so not printed");
                continue;
            }
            CheckEffect(key + " (" + check.kept.at(key) + ")", row.effect, ReasonFor(faults, key), check.job,
                        check.freshJob, drawings, lost, said);
        }
        std::cout << "Controls whose job is not yet what was set:\n" << said;
        std::string found;
        for (const std::string& line : lost) found += "  " + line + "\n";
        EXPECT_TRUE(lost.empty()) << "controls whose job is not what was set:\n" << found;
    }

    // Prints why the controls not changed were not, and compares what was
    // not kept with the lists expected.
    static void ExpectKept(ChangeCheck& check, const std::string& title, std::vector<std::string> heldBack,
                           std::vector<std::string> lost)
    {
        std::cout << "Controls of \"" << title << "\" not changed, and why:\n" << check.notChanged;
        for (std::vector<std::string>* list : {&check.heldBack, &heldBack, &check.lost, &lost})
            std::sort(list->begin(), list->end());
        EXPECT_EQ(check.heldBack, heldBack) << "controls the script changes but the sheet does not keep";
        EXPECT_EQ(check.lost, lost) << "values kept at OK but not found again\n" << check.notLost;
    }

    // Changes every control of the windows bound to a feature (`bindings`,
    // by layout entry) in one run of the sheet, then OK; and finds each
    // change again. The run goes over the printing preferences as a person
    // changes them: the sheet opened without a devmode file, whose OK keeps
    // the user's default devmode that the sheet opened again, `options`,
    // `values` and `print` then read.
    void ChangeEveryControl(const std::string& sheet, int pageNumber, const std::vector<ChangedWindow>& windows,
                            const std::map<std::string, std::string>& bindings, ChangeCheck& result)
    {
        const std::string pageStep = "page #" + std::to_string(pageNumber) + "\n";
        const std::map<std::string, OfferedFeature> freshOptions =
            ParseOptionsListing(Output({"options", kSamplePrinter}));
        const std::map<std::string, std::string> freshValues = ParseValuesListing(Output({"values", kSamplePrinter}));
        // The preferences the run starts from are gone once it keeps its
        // changes: their job is printed first, and each run made again
        // starts from the machine as it was.
        if (sheet == "document") result.freshJob = PrintJob("", "fresh.prn");
        KeepMachineAs("walk-start");
        std::string& notChanged = result.notChanged;
        std::string& notLost = result.notLost;
        std::vector<std::string>& heldBack = result.heldBack;
        std::vector<std::string>& lost = result.lost;
        // Every window's changes in one run: the page's, then each dialog
        // opened, changed and closed with OK; then the sheet's OK.
        std::vector<PlannedChange> plan;
        std::vector<std::vector<std::string>> steps(windows.size());  // per window, its change steps
        // A feature is changed once in the run: a page's box and its dialog's
        // box of one feature would otherwise take each other's change back.
        std::set<std::string> planned;
        for (std::size_t w = 0; w < windows.size(); ++w) {
            const ListedWindow& window = windows[w].listing;
            const std::string key = window.kind + " " + window.title;
            for (std::size_t i = 0; i < window.controls.size(); ++i) {
                const ListedControl& c = window.controls[i];
                if (!c.entry.empty()) result.listed.insert(key + ": " + c.entry);
                const ListedControl* spin =
                    i + 1 < window.controls.size() && window.controls[i + 1].cls == "msctls_updown32"
                        ? &window.controls[i + 1]
                        : nullptr;
                PlannedChange change = Plan(key, c, spin, bindings, freshOptions, planned);
                if (change.feature.empty()) continue;
                if (!change.step.empty()) steps[w].push_back(change.step);
                plan.push_back(change);
            }
        }
        // The controls of dialog `w` the start dimmed that the run's changes
        // enabled, as the run's last listing of it shows them (a watermark's
        // picture once its type is a picture), are what a person fills in
        // next: each is planned and added to the dialog's steps. Whether
        // any was.
        const auto ChangeWhatTheRunEnabled = [&](std::size_t w, const std::map<std::string, ListedWindow>& listed) {
            const std::string key = windows[w].listing.kind + " " + windows[w].listing.title;
            const auto shown = listed.find(key);
            if (shown == listed.end()) return false;
            const std::vector<ListedControl>& now = shown->second.controls;
            bool enabled = false;
            for (std::size_t i = 0; i < now.size(); ++i) {
                const ListedControl& c = now[i];
                if (DimmedOrHidden(c)) continue;
                // A control listed again later: that line is its state.
                if (std::any_of(now.begin() + static_cast<std::ptrdiff_t>(i) + 1, now.end(),
                                [&](const ListedControl& d) { return d.id == c.id && d.entry == c.entry; }))
                    continue;
                const auto waiting = std::find_if(plan.begin(), plan.end(), [&](const PlannedChange& p) {
                    return p.window == key && p.control.entry == c.entry && p.control.id == c.id && p.step.empty() &&
                           p.reason == "dimmed under these settings";
                });
                if (waiting == plan.end()) continue;
                const ListedControl* spin =
                    i + 1 < now.size() && now[i + 1].cls == "msctls_updown32" ? &now[i + 1] : nullptr;
                const PlannedChange change = Plan(key, c, spin, bindings, freshOptions, planned);
                if (change.step.empty()) continue;
                waiting->step = change.step;
                waiting->reason.clear();
                steps[w].push_back(change.step);
                enabled = true;
            }
            return enabled;
        };
        // A step the sheet refuses is dropped and the run made again; a dialog
        // that cannot be reached, or refuses its OK, is left out whole.
        std::set<std::string> refused;
        std::vector<bool> dropped(windows.size(), false);
        ProcessResult run;
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::vector<std::pair<std::string, std::size_t>> lines = {{pageStep, 0}};
            for (std::size_t w = 0; w < windows.size(); ++w) {
                if (dropped[w] || (w > 0 && steps[w].empty())) continue;
                for (const std::string& step : windows[w].opener) lines.push_back({step, w});
                // Each change listed: where a step is refused, what the
                // window showed just before it says which later steps its
                // changes dimmed as well.
                for (const std::string& step : steps[w]) {
                    lines.push_back({"answer ok", w});
                    lines.push_back({step, w});
                    lines.push_back({"list", w});
                }
                // The dialog's OK, then that of each dialog it was opened from.
                if (w > 0) lines.insert(lines.end(), {{"list", w}, {"ok", w}});
                for (std::size_t outer = 1; w > 0 && outer < WindowsOpenedBy(windows[w].opener); ++outer)
                    lines.push_back({"ok", w});
            }
            lines.insert(lines.end(), {{pageStep, 0}, {"list", 0}, {"ok", 0}});
            std::string script;
            for (const auto& [line, w] : lines) script += line.back() == '\n' ? line : line + "\n";
            if (attempt > 0) PutMachineBackAs("walk-start");
            run = Sheet(script, {.kind = sheet});
            bool again = false;
            const std::map<std::string, ListedWindow> beforeOk = LastListings(run.out);
            for (std::size_t w = 1; w < windows.size(); ++w) {
                if (dropped[w] || run.out.find("stayed \"" + windows[w].listing.title + "\"") == std::string::npos)
                    continue;
                // A dialog that refuses its OK: the controls the start dimmed
                // and the run's changes enabled (a watermark's picture once
                // its type is a picture) are what a person fills in next, so
                // they are changed too and the run made again; a dialog with
                // none is left out whole.
                again = true;
                if (!ChangeWhatTheRunEnabled(w, beforeOk)) dropped[w] = true;
            }
            const std::size_t at = run.err.find("script line ");
            if (!again && at != std::string::npos) {
                const std::size_t number = std::stoul(run.err.substr(at + 12));
                if (number == 0 || number > lines.size()) break;
                const auto& [failed, w] = lines[number - 1];
                const auto step = std::find(steps[w].begin(), steps[w].end(), failed);
                // A change that opened a dialog of its own sends the next steps
                // there: the change before the refused step is the one to drop.
                const bool dialogOpened =
                    OpenedWindows(run.out).size() > (w == 0 ? 0 : WindowsOpenedBy(windows[w].opener));
                if (step != steps[w].end() && !dialogOpened) {
                    // The steps after it whose controls the window showed
                    // dimmed or hidden then are refused with it, rather than
                    // one run each.
                    const std::string key = windows[w].listing.kind + " " + windows[w].listing.title;
                    const auto shown = beforeOk.find(key);
                    std::vector<std::string> dimmed;
                    for (auto later = std::next(step); shown != beforeOk.end() && later != steps[w].end(); ++later) {
                        const auto planned = std::find_if(plan.begin(), plan.end(), [&](const PlannedChange& p) {
                            return p.window == key && p.step == *later;
                        });
                        if (planned == plan.end()) continue;
                        const std::vector<ListedControl>& now = shown->second.controls;
                        const auto last = std::find_if(now.rbegin(), now.rend(), [&](const ListedControl& c) {
                            return c.entry == planned->control.entry && c.id == planned->control.id;
                        });
                        if (last != now.rend() && DimmedOrHidden(*last)) dimmed.push_back(*later);
                    }
                    refused.insert(failed);
                    steps[w].erase(step);
                    for (const std::string& later : dimmed) {
                        refused.insert(later);
                        steps[w].erase(std::find(steps[w].begin(), steps[w].end(), later));
                    }
                    // A dialog's controls the changes before the step
                    // enabled are changed in the next run too, as where
                    // the dialog refuses its OK below.
                    if (w > 0) ChangeWhatTheRunEnabled(w, beforeOk);
                    again = true;
                } else if (w > 0 && std::find(windows[w].opener.begin(), windows[w].opener.end(), failed) !=
                                        windows[w].opener.end()) {
                    again = dropped[w] = true;
                } else {
                    // A step that goes elsewhere than the script expects (a
                    // change that opened a dialog of its own): the change
                    // before it is dropped.
                    for (std::size_t back = number - 1; back-- > 0 && !again;) {
                        if (lines[back].first == "answer ok") continue;
                        const auto& [line, in] = lines[back];
                        const auto earlier = std::find(steps[in].begin(), steps[in].end(), line);
                        if (earlier == steps[in].end()) continue;
                        refused.insert(line);
                        steps[in].erase(earlier);
                        again = true;
                    }
                    if (!again && w > 0) again = dropped[w] = true;
                }
            }
            if (!again) break;
        }
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        for (const PlannedChange& change : plan)
            if (change.step.empty())
                notChanged += change.window + ": " + change.control.entry + " (" + change.feature +
                              "): " + change.reason + "\n";
        const std::map<std::string, ListedWindow> atOk = LastListings(run.out);

        // Opened again: the page and each dialog the run changed, listed, then
        // left with Cancel.
        std::string reopenScript = pageStep;
        for (std::size_t w = 1; w < windows.size(); ++w) {
            if (dropped[w] || steps[w].empty()) continue;
            for (const std::string& step : windows[w].opener) reopenScript += step + "\n";
            for (std::size_t open = 0; open < WindowsOpenedBy(windows[w].opener); ++open) reopenScript += "cancel\n";
        }
        reopenScript += pageStep + "list\ncancel\n";
        const ProcessResult reopened = Sheet(reopenScript, {.kind = sheet});
        ASSERT_EQ(reopened.exitCode, 0) << reopened.out << reopened.err;
        const std::map<std::string, ListedWindow> again = LastListings(reopened.out);
        const std::map<std::string, OfferedFeature> savedOptions =
            ParseOptionsListing(Output({"options", kSamplePrinter}));
        const std::map<std::string, std::string> savedValues = ParseValuesListing(Output({"values", kSamplePrinter}));

        const auto lineOf = [](const std::map<std::string, ListedWindow>& listings, const PlannedChange& change) {
            const auto window = listings.find(change.window);
            if (window == listings.end()) return std::string("(window not listed)");
            // A dialog's listings follow one heading, the one at its opening
            // first: the last line of the control is what it showed at the end.
            const std::vector<ListedControl>& controls = window->second.controls;
            for (auto c = controls.rbegin(); c != controls.rend(); ++c)
                if (c->entry == change.control.entry && c->id == change.control.id) return c->line;
            return std::string("(control not listed)");
        };
        std::set<std::string> changedFeatures;
        // The features whose saved value differs from the fresh one.
        std::set<std::string> keptFeatures;
        for (const PlannedChange& change : plan) {
            if (change.step.empty()) continue;
            const std::string name = change.window + ": " + change.control.entry;
            const bool windowDropped = std::any_of(windows.begin(), windows.end(), [&](const auto& w) {
                return dropped[static_cast<std::size_t>(&w - windows.data())] &&
                       change.window == w.listing.kind + " " + w.listing.title;
            });
            const std::string last = lineOf(atOk, change);
            const bool stepRefused = refused.count(change.step) != 0 || windowDropped;
            if (stepRefused || last == change.control.line) {
                heldBack.push_back(name);
                notChanged += name + " (" + change.feature + "): " +
                              (windowDropped  ? "the dialog refuses its OK after the changes, or cannot be opened"
                               : stepRefused ? "the sheet refuses the step"
                                             : "the other changes take it back") + "\n";
                continue;
            }
            changedFeatures.insert(change.feature);
            result.kept.emplace(name, change.step);
            // (a) The reopened sheet shows what the control showed at OK.
            const std::string reopenedLine = lineOf(again, change);
            if (reopenedLine != last) lost.push_back(name + " reopened");
            // (b) The saved settings hold a value other than the fresh one.
            const auto value = savedValues.find(change.feature);
            const auto option = savedOptions.find(change.feature);
            const bool inValues = value != savedValues.end() && freshValues.count(change.feature) != 0;
            if (inValues && value->second == freshValues.at(change.feature))
                lost.push_back(name + " values");
            else if (!inValues && option != savedOptions.end() && freshOptions.count(change.feature) != 0 &&
                     option->second.current == freshOptions.at(change.feature).current)
                lost.push_back(name + " options");
            if (lost.empty() || lost.back().rfind(name, 0) != 0 || lost.back() == name + " reopened")
                keptFeatures.insert(change.feature);
            if (reopenedLine != last || (!lost.empty() && lost.back().rfind(name, 0) == 0))
                notLost += name + " by \"" + change.step + "\": shown at OK " + last + ", reopened " + reopenedLine +
                           "\n";
        }
        // (c) The features the job reads reach the job.
        const bool jobReads = std::any_of(std::begin(kJobCarriers), std::end(kJobCarriers),
                                          [&](const JobCarrier& c) { return changedFeatures.count(c.feature) != 0; });
        std::string job;
        if (jobReads && sheet == "document") {
            job = PrintJob("", "changed.prn");
            for (const JobCarrier& carrier : kJobCarriers)
                if (changedFeatures.count(carrier.feature) != 0)
                    if (LinesHolding(job, carrier.text) == LinesHolding(result.freshJob, carrier.text))
                        lost.push_back(std::string("job ") + carrier.feature);
        }
        // (d) Each setting kept changes the printed job: the job of all the
        // changes differs from the same job with that one setting taken back
        // to its fresh value. One print of all the changes, then one per
        // setting, compared byte for byte (a job printed twice is the same).
        if (sheet == "document") {
            ExpectEachChangeReachesTheJob(keptFeatures, freshValues, freshOptions, job, result);
            result.job = job;
        }
    }

    void ExpectEachChangeReachesTheJob(const std::set<std::string>& changedFeatures,
                                       const std::map<std::string, std::string>& freshValues,
                                       const std::map<std::string, OfferedFeature>& freshOptions, std::string& job,
                                       ChangeCheck& result)
    {
        for (const std::string& feature : changedFeatures) {
            // The carriers' lines are compared with the fresh job above.
            if (std::any_of(std::begin(kJobCarriers), std::end(kJobCarriers),
                            [&](const JobCarrier& c) { return feature == c.feature; }))
                continue;
            if (const char* reason = ReasonFor(kSettingsChangingNoJob, feature)) {
                result.notChanged += "job " + feature + ": changes no job by design: " + reason + "\n";
                continue;
            }
            const auto value = freshValues.find(feature);
            const auto option = freshOptions.find(feature);
            if (value == freshValues.end() && option == freshOptions.end()) continue;
            std::string before = value != freshValues.end() ? value->second : option->second.current;
            // `values` quotes a text.
            if (before.size() >= 2 && before.front() == '"' && before.back() == '"')
                before = before.substr(1, before.size() - 2);
            if (job.empty()) job = PrintJob("", "changed.prn");
            const ProcessResult r = PrintJobWith("", "without.prn", {feature + "=" + before});
            // A job's devmode cannot carry a per-user setting, nor take some
            // values back (an empty text): said, not compared.
            if (r.exitCode != 0) {
                result.notChanged += "job " + feature + ": not compared, the job with " + feature + "=" + before +
                                     " is refused: " + r.err;
                continue;
            }
            if (JobOf(r, "without.prn") == job) result.lost.push_back("job " + feature);
        }
    }
};

}  // namespace hosttest
