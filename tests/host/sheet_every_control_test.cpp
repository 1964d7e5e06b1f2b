// What a person sets on the sample's sheets is what is kept: on each page
// every control the sheet lists bound to a feature is changed to another
// allowed value in one script run, then OK, on the sheet opened as a person
// opens it (the printing preferences over the user's default devmode, the
// printer's properties over the printer's settings). The sheet opened again shows what the controls showed at the end
// of that run, `values` (or `options`, for the core's features) holds a
// value other than the fresh one, and the features a job reads reach the
// printed job. A control that cannot change is listed with the reason; the
// ones that a step the sheet refuses or the constraints hold back are
// compared against a short expected list, so that a new silent loss fails.
// One test per page, so that ctest runs the pages side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "job_effects.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "sheet_change_check.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ChangedWindow;
using hosttest::ListedWindow;
using hosttest::ParseSheetListing;
using hosttest::ProcessResult;

// One page of a sheet; the test checks that the sheet lists it so.
struct SheetPage {
    const char* sheet;
    int number;
    const char* title;
    const char* name;
    // Controls that are not kept although the script changes them, each as
    // "WINDOW: ENTRY": the sheet refuses the step, or the other changes of
    // the run take the value back. A new entry here is a silent loss.
    std::vector<std::string> heldBack;
    // Values the sheet shows at OK that are not found again: "WINDOW:
    // ENTRY reopened" (the reopened sheet shows another value), "... values"
    // or "... options" (the saved settings hold the fresh value), "job
    // FEATURE" (the job carries the fresh value). Each is a fault of the
    // sample or the sheet still to be mended; a new one fails the test.
    std::vector<std::string> lost;
    // drvhost commands run on the starting settings before the sheet opens
    // (the printer's name follows the first word, "--devmode FILE" the
    // rest).
    std::vector<std::vector<std::string>> start = {};
};

class SheetEveryControlTest : public hosttest::SheetChangeTest, public ::testing::WithParamInterface<SheetPage> {};

// What the page's changes do to the job of all of them, by control (the
// walk's change: a list's next choice, a box one up or down, a check box
// clicked), beyond differing from the fresh job.
// The fresh job is the one of the printing preferences a new user has: the
// letter's three pages, 2-sided, black and white (OutputColor=Gray), on
// Letter from the automatic tray; against it the pages' places and the
// ink's moves are seen.
const hosttest::EffectRow kPageControlEffects[] = {
    {"page Basic: CMB_T013_PaperSize", hosttest::PaperOf(842, 1191)},  // A3
    // Two copies of the three pages.
    {"page Basic: SPN_T013_Copies", hosttest::SheetsDrawn(6)},
    {"page Basic: CMB_T001_OutputColor", hosttest::ColourInk()},  // Auto: the letter's blue heading
    {"page Basic: RB_T001_Simplex", hosttest::Request("%%BeginFeature: *Duplex None\r\n<</Duplex false>> setpagedevice")},
    {"page Basic: CMB_T001_InputBin", hosttest::Request("%%BeginFeature: *InputSlot AutoTypeColor\r\n")},
    {"page Paper Output: ICB_T003_PaperSize", hosttest::PaperOf(842, 1191)},  // A3
    {"page Paper Output: ICB_T003_InputBin", hosttest::Request("%%BeginFeature: *InputSlot AutoTypeColor\r\n")},
    {"page Paper Output: CMB_T003_Offset",
     hosttest::Request("%%BeginFeature: *Jog OffsetPerPage\r\n<</Jog 3 /JogEachPage true>>")},
    {"page Finishing: CMB_T004_Staple",
     hosttest::Request("%%BeginFeature: *StapleLocation Single\r\n<</Staple 3 /StapleDetails <</Type 1 /StapleCount 1>> "
                       ">> setpagedevice")},
    {"page Finishing: CMB_T004_Punch",
     hosttest::Request("%%BeginFeature: *Punch 2Hole\r\n<</Punch 1 /PunchDetails <</HoleCount 2>> >> setpagedevice")},
    // The three pages as a booklet (with two pages a sheet) are the two
    // sides of one sheet: the first page above the blank last one on the
    // front, the third above the second on the back.
    {"page Layout: CMB_T005_BookletLayout", hosttest::SheetsDrawn(2)},
    {"page Layout: CMB_T005_BookletLayout", hosttest::PagesPlaced(1, 2, {1, 0, 3, 2})},
    {"page Layout: ICB_T005_MultipleUp", hosttest::SheetsDrawn(2)},
    {"page Quality: CMB_T006_Resolution", hosttest::Request("%%BeginFeature: *Resolution 1200dpi\r\n")},
    {"page Color: CMB_T009_OutputColor", hosttest::ColourInk()},  // Auto
    {"page Tray Output: CMB_T016_InputBin", hosttest::Request("%%BeginFeature: *InputSlot AutoTypeColor\r\n")},
};

// Controls whose job is not yet what was set, each with the fault. A row
// here whose job does what was set fails, so that the row is taken off.
const std::vector<hosttest::SettingWithReason> kPageControlEffectFaults = {};

TEST_P(SheetEveryControlTest, EveryBoundControlChangedKeepsItsValueThroughOkIntoTheSettingsAndTheJob)
{
    const SheetPage& page = GetParam();
    // No devmode file: the sheet opens over the user's default devmode (the
    // printing preferences) or the printer's own settings, and its OK keeps
    // them there, where the commands after it read them.
    const std::string fresh;
    RunOnDevmode(page.start, fresh);
    if (HasFatalFailure()) return;

    // The page as it opens, then OK: the settings as an OK that changes
    // nothing keeps them (the mark the preferences' OK sets, the output tray
    // of the installed finisher), which the run's changes are compared with.
    const std::string pageStep = "page #" + std::to_string(page.number) + "\n";
    const ProcessResult opened = Sheet(pageStep + "ok\n", {.devmode = fresh, .kind = page.sheet});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    const std::vector<ListedWindow> shown = ParseSheetListing(opened.out);
    const auto pageListing = std::find_if(shown.begin(), shown.end(), [&](const ListedWindow& w) {
        return w.kind == "page" && w.title == page.title && !w.controls.empty();
    });
    ASSERT_NE(pageListing, shown.end()) << "the sheet lists page " << page.number << " as \"" << page.title << "\"\n"
                                        << opened.out;
    // The page alone: the dialogs its buttons open have a test each
    // (sheet_every_dialog_test.cpp), and one run through all of them costs
    // minutes.
    const std::vector<ChangedWindow> windows = {{{}, *pageListing}};

    const std::string tab = [&] {
        std::istringstream roots(Output({"layout", kSamplePrinter}));
        std::string line, word;
        for (int n = 0; std::getline(roots, line);) {
            std::istringstream words(line);
            words >> word;
            if (word != std::string(std::string(page.sheet) == "document" ? "DOCPROP:" : "DEVPROP:")) continue;
            while (words >> word)
                if (++n == page.number) return word;
        }
        return std::string();
    }();
    hosttest::ChangeCheck check;
    std::map<std::string, std::string> bindings = Bindings(fresh, tab);
    hosttest::BindRadioButtons(*pageListing, bindings);
    ChangeEveryControl(page.sheet, page.number, windows, bindings, check);
    if (HasFatalFailure()) return;
    ExpectKept(check, page.title, page.heldBack, page.lost);
    ExpectEffects(kPageControlEffects, kPageControlEffectFaults, {"page " + std::string(page.title)}, check);
}

const SheetPage kSheetPages[] = {
    // The run starts from the zoom that fits the paper to the output paper
    // (the zoom box read-only): a person prints at another zoom by ticking
    // the application's zoom, then typing the zoom into the box it opens.
    {"document", 1, "Basic", "Basic", {"page Basic: CMB_T013_JobType"}, {}, {{"set", "ApplicationZoom", "Off"}}},
    // The side tray installed offers face-up output, which leaves there.
    {"document", 2, "Paper Output", "PaperOutput", {"page Paper Output: CMB_T003_SelectFavoriteName"}, {},
     {{"set", "SideOutputTray", "True"}}},
    // The fresh finisher has no folding unit: the fold list and the Z-fold
    // of half sheets are dimmed, and no step reaches them.
    {"document", 3, "Finishing", "Finishing", {}, {}},
    {"document", 4, "Layout", "Layout",
     {"page Layout: EDT_T006_Watermark", "page Layout: SLD_T005_AppZoomValue"},
     {}},
    {"document", 5, "Quality", "Quality", {}, {}},
    {"document", 6, "Color", "Colour", {}, {}},
    {"document", 7, "Notification", "Notification", {}, {}},
    {"document", 8, "Advanced", "Advanced", {}, {}},
    {"document", 9, "Special Pages", "SpecialPages", {}, {}},
    {"document", 10, "Watermark", "Watermark", {"page Watermark: LST_T014_Watermark"}, {}},
    {"document", 11, "Tray Output", "TrayOutput", {}, {}},
    {"device", 1, "Device Options", "DeviceOptions", {}, {}},
    {"device", 2, "Configuration", "Configuration", {},
     {"page Configuration: LST_D032_InstallableOptionList reopened", "page Configuration: LST_D032_InstallableOptionList values"}},
    {"device", 3, "Advanced Configuration", "AdvancedConfiguration", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Pages, SheetEveryControlTest, ::testing::ValuesIn(kSheetPages),
                         [](const ::testing::TestParamInfo<SheetPage>& info) {
                             return std::string(info.param.sheet) + info.param.name;
                         });

// The Configuration tab's list of installed options changes a setting by
// the double-click its note asks for, not by the selection the page's walk
// makes: every row is selected, its tip read and double-clicked once in one
// run of the printer's properties, then OK. Every row shows a setting. A row
// the printer's profile locks (Hard Disk) says so in its tip and in the box
// its double-click shows, and changes nothing; a row no setting of the
// driver depends on says so in its tip; any other row's tip is the row, and
// its double-click changes it. The sheet opened again shows the rows as they
// were at OK, and the printer's settings hold what each row shows then (a
// row changed by another's double-click included: the mailbox unit and the
// mailbox the device reports are one). A row the other installed options dim
// says why, in its tip and at its double-click.
class InstalledOptionsListTest : public hosttest::SheetChangeTest {};

TEST_F(InstalledOptionsListTest, EveryRowDoubleClickedStepsItsSettingAndOkKeepsIt)
{
    const std::string listed = Output({"options", kSamplePrinter});
    const std::map<std::string, hosttest::OfferedFeature> fresh = hosttest::ParseOptionsListing(listed);
    ASSERT_EQ(fresh.count("InstallableOptionList"), 1u) << listed;
    const std::vector<std::string>& features = fresh.at("InstallableOptionList").offered;
    // The rows of the list in each listing of the Configuration page, in order.
    const auto rowsOf = [&](const ProcessResult& r) {
        std::vector<std::vector<std::string>> listings;
        for (const ListedWindow& window : ParseSheetListing(r.out))
            if (window.kind == "page" && window.title == "Configuration")
                for (const hosttest::ListedControl& c : window.controls)
                    if (c.entry == "LST_D032_InstallableOptionList") listings.push_back(c.items);
        return listings;
    };
    const ProcessResult opened = Sheet("page Configuration\nlist\ncancel\n", {.extra = {"--geometry"}, .kind = "device"});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    const std::vector<std::string> before = rowsOf(opened).back();
    ASSERT_EQ(before.size(), features.size()) << opened.out;

    // The rows no setting depends on say so; the phone book's row says the
    // one thing it acts on.
    std::set<std::string> forInformation = {"Controller Version", "Memory",       "Coil Punch",
                                            "Cancel Gloss Limitation", "Speed Mode", "Laser Marker",
                                            "High Capacity Feeder", "Stacker"};
    for (int mailbox = 1; mailbox <= 10; ++mailbox)
        forInformation.insert("Mailbox " + std::to_string(mailbox) + " Permitted");
    const std::string phoneBook = "Phone Book Expansion is told to the fax helper as a fax job starts: no other "
                                  "setting of the printer driver depends on it.";
    const std::string locked = "Hard Disk is locked at Installed by the printer's profile: it cannot be changed here.";
    std::string script = "page Configuration\n";
    std::vector<std::string> tips;
    for (std::size_t row = 0; row < before.size(); ++row) {
        const std::size_t colon = before[row].find(": ");
        ASSERT_NE(colon, std::string::npos) << before[row] << ": shows no setting";
        const std::string name = before[row].substr(0, colon);
        script += "select LST_D032_InstallableOptionList #" + std::to_string(row) +
                  "\ntip LST_D032_InstallableOptionList\nanswer ok\ndblclick LST_D032_InstallableOptionList " + name +
                  "\nlist\n";
        tips.push_back(name == "Hard Disk"                ? locked
                       : name == "Phone Book Expansion" ? phoneBook
                       : forInformation.count(name)     ? name + " is kept for the device's information: no setting of "
                                                             "the printer driver depends on it."
                                                         : before[row]);
    }
    const ProcessResult run = Sheet(script + "ok\n", {.extra = {"--geometry"}, .kind = "device"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("message \"Setting Locked\": " + locked + " -> ok\n"), std::string::npos) << run.out;
    const std::vector<std::vector<std::string>> steps = rowsOf(run);
    ASSERT_EQ(steps.size(), before.size() + 1) << run.out;
    const std::vector<std::string>& atOk = steps.back();
    const ProcessResult reopened =
        Sheet("page Configuration\nlist\ncancel\n", {.extra = {"--geometry"}, .kind = "device"});
    ASSERT_EQ(reopened.exitCode, 0) << reopened.err;
    const std::vector<std::string> again = rowsOf(reopened).back();
    const std::map<std::string, hosttest::OfferedFeature> kept =
        hosttest::ParseOptionsListing(Output({"options", kSamplePrinter}));

    std::vector<std::string> lost;
    std::size_t tipAt = 0;
    for (std::size_t row = 0; row < before.size(); ++row) {
        const std::string& feature = features[row];
        tipAt = run.out.find("tip LST_D032_InstallableOptionList: ", tipAt);
        const std::string tip = tipAt == std::string::npos ? "(no tip)"
                                                           : run.out.substr(tipAt + 36, run.out.find('\n', tipAt) -
                                                                                            tipAt - 36);
        if (tipAt != std::string::npos) ++tipAt;
        // The row's tip was read before its own double-click: the row as it
        // showed then, where another row's double-click changed it.
        if (tip != tips[row] && tip != steps[row][row]) lost.push_back(before[row] + ": its tip is " + tip);
        const bool stepped = steps[row + 1][row] != steps[row][row];
        if (stepped == (tips[row] == locked)) lost.push_back(before[row] + ": the double-click steps it: " +
                                                             (stepped ? "yes" : "no"));
        if (atOk[row].find("unknown") != std::string::npos) lost.push_back(atOk[row] + ": an option without a name");
        if (row >= again.size() || again[row] != atOk[row])
            lost.push_back(atOk[row] + ": reopened " + (row < again.size() ? again[row] : "(no row)"));
        const bool shownChanged = atOk[row] != before[row];
        const bool keptChanged = kept.count(feature) == 0 || kept.at(feature).current != fresh.at(feature).current;
        if (shownChanged != keptChanged)
            lost.push_back(atOk[row] + ": the settings hold " +
                           (kept.count(feature) != 0 ? kept.at(feature).current : std::string("nothing")));
    }
    std::string found;
    for (const std::string& line : lost) found += "  " + line + "\n";
    EXPECT_TRUE(lost.empty()) << "rows that do not say or keep what they show:\n" << found;

    // Without a finisher its punch unit is dimmed: the tip and the box of a
    // double-click say why.
    Output({"set", kSamplePrinter, "Finisher", "None"});
    const ProcessResult dimmed =
        Sheet("page Configuration\nselect LST_D032_InstallableOptionList #1\ntip LST_D032_InstallableOptionList\n"
              "answer ok\ndblclick LST_D032_InstallableOptionList Punch Unit\ncancel\n",
              {.kind = "device"});
    ASSERT_EQ(dimmed.exitCode, 0) << dimmed.err << dimmed.out;
    const std::string why = "Punch Unit is not available with Finisher: Not Installed.";
    EXPECT_NE(dimmed.out.find("tip LST_D032_InstallableOptionList: " + why + "\n"), std::string::npos) << dimmed.out;
    EXPECT_NE(dimmed.out.find("message \"Setting Not Available\": " + why + " -> ok\n"), std::string::npos)
        << dimmed.out;
}

// The items of the common tree pages (the Advanced tab of the printing
// preferences, the Advanced Configuration tab of the printer's properties):
// each item a person can reach is changed alone from the fresh settings
// through the editor the page shows for it (its list's next choice, its
// number one step, its check box), then OK; the sheet opened again shows
// the item as it was at OK, and the job printed then differs from the fresh
// one and does what the item's row of kTreeItemEffects says. An item whose
// editor is dimmed says why in the editor's tip; an item that changes no
// job by design is on the reviewed list below with its reason; what is
// still to be mended is each page's expected list, so that a new silent
// loss fails. A page's items are walked in groups (the tree's
// order cut into `groups` runs of neighbours), a test each, so that ctest
// runs the groups side by side.
struct TreeItemPage {
    const char* sheet;
    int number;
    const char* title;
    const char* name;
    // "ITEM: held back" (the step is refused or taken back), "ITEM:
    // reopened" (the sheet opened again shows another value), "ITEM: job"
    // (the job is the fresh one), "ITEM: BOX typed" (a number typed into a
    // box of the dialog the item's choice opens that the settings do not
    // hold), for the check box beside an item "ITEM (check box): ...".
    std::vector<std::string> lost;
    int groups = 1;
};

// One group of a tree page's items: of `count` items cut into `groups` runs
// of neighbours, run `group` (from 0), the items from First up to End.
struct ItemGroup {
    int group;
    int groups;
    std::size_t First(std::size_t count) const { return count * Whole(group) / Whole(groups); }
    std::size_t End(std::size_t count) const { return count * Whole(group + 1) / Whole(groups); }
    static std::size_t Whole(int n) { return static_cast<std::size_t>(n); }
};

// Each page's groups, one case each.
struct TreeItemGroup {
    const TreeItemPage* page;
    ItemGroup items;
};

template <std::size_t N>
std::vector<TreeItemGroup> GroupsOf(const TreeItemPage (&pages)[N])
{
    std::vector<TreeItemGroup> groups;
    for (const TreeItemPage& page : pages)
        for (int g = 0; g < page.groups; ++g) groups.push_back({&page, {g, page.groups}});
    return groups;
}

// "documentAdvanced3" for the third group of a page of several.
std::string GroupName(const TreeItemPage& page, const ItemGroup& items)
{
    return std::string(page.sheet) + page.name + (items.groups > 1 ? std::to_string(items.group + 1) : std::string());
}

// The entry of an expected list ("ITEM: WHAT", "ITEM (check box): WHAT")
// names one of the items.
bool NamesOneOf(const std::string& entry, const std::set<std::string>& items)
{
    const std::string item = entry.substr(0, std::min(entry.find(": "), entry.find(" (check box)")));
    return items.count(item) != 0;
}

// Items whose change by design reaches no printed job, by the name the tree
// shows, each with its reason.
const hosttest::SettingWithReason kTreeItemsChangingNoJob[] = {
    {"Constraint Warnings", "whether the sheet warns of a setting the constraints change: the sheet's, not the job's"},
    {"Units", "the unit the sheets show sizes in; the job carries sizes in its own units"},
    {"Get Device Status", "the sheet asks the device for its status while it is open: nothing goes with the job"},
    {"Get Installed Options from the Device",
     "the sheet asks the device for its installed options when the properties open: nothing goes with the job"},
    {"Devmode Emulation",
     "whether the printer's properties keep the settings in the older devmode's layout for older programs: the job "
     "is the same"},
    {"Show Common Forms",
     "whether the paper lists offer the forms saved for all users: a job prints on the paper chosen from them "
     "(SheetCustomFormTest follows a shared form into the job's paper)"},
    {"E-mail Notification",
     "the mail is the document monitor's: with an address the job's information carries it to the monitor "
     "(drvhost jobinfo), not the printed data"},
    {"Paper in Tray 1", "the paper the device reports in the tray, shown beside the tray in the paper source lists: "
                        "the job names the tray"},
    {"Paper in Tray 2", "the paper the device reports in the tray, shown beside the tray in the paper source lists"},
    {"Paper in Tray 3", "the paper the device reports in the tray, shown beside the tray in the paper source lists"},
    {"DejaVu Sans", "the font substitution of a TrueType face the sample letter does not use "
                    "(FontSubstitutionPrintTest follows a substitution to the job)"},
    {"DejaVu Sans Mono", "the font substitution of a TrueType face the sample letter does not use"},
    {"DejaVu Serif", "the font substitution of a TrueType face the sample letter does not use"},
};

// One item as the tree page lists it: `  item LEVEL "TEXT" [disabled]
// [hidden] [changed]`.
struct TreeItemLine {
    std::string name;  // the text before ": "
    std::string text;
    bool hidden = false;
};

// The items of each listing of a tree page in the output, in order.
std::vector<std::vector<TreeItemLine>> TreeItemListings(const std::string& out)
{
    std::vector<std::vector<TreeItemLine>> listings;
    bool inListing = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  item ", 0) != 0) {
            inListing = false;
            continue;
        }
        if (!inListing) listings.emplace_back();
        inListing = true;
        const std::size_t open = line.find('"'), close = line.rfind('"');
        if (open == std::string::npos || close == open) continue;
        TreeItemLine item;
        item.text = line.substr(open + 1, close - open - 1);
        item.name = item.text.substr(0, item.text.find(": "));
        item.hidden = line.find("[hidden]", close) != std::string::npos;
        listings.back().push_back(item);
    }
    return listings;
}

const TreeItemLine* FindItem(const std::vector<TreeItemLine>& items, const std::string& name)
{
    for (const TreeItemLine& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

// A change of one item: the step on its editor, from the settings made by
// the start commands.
struct TreeItemChange {
    std::string item;
    std::string label;  // the item, or the item and "(check box)"
    std::string step;
    std::vector<std::vector<std::string>> start;
};

// Items that act only together with another setting, changed in that state
// (drvhost commands run on the fresh settings, as SheetPage::start).
struct TreeItemState {
    const char* item;
    std::vector<std::vector<std::string>> start;
};
const TreeItemState kTreeItemStates[] = {
    {"Binding Margin Back", {{"set", "Duplex", "DuplexLongEdge"}, {"set", "MarginShiftPosition", "Portrait_Left"}}},
    // With the fit the booklet of the sample letter's Letter pages is
    // printed on the booklet paper (A3 here, Tabloid too); without it on
    // the Letter page's own sheet.
    {"Fit Booklet to Paper",
     {{"set", "PageLayout", "Booklet"}, {"set", "BookletLayout", "On"}, {"set", "BookletOutputPaperSize", "A3"}}},
    // The check box beside the watermark prints it on the first page only.
    {"Watermark", {{"set-value", "wmName", "DRAFT"}}},
    {"Watermark Printing", {{"set-value", "wmName", "DRAFT"}}},
    // The PostScript job carries the adjustment in the expert's graphics
    // (other graphics dim it); the list's next choice after the colour
    // management one is the recommended adjustment, which asks for none.
    {"Image Adjustment Mode", {{"set", "GraphicsMode", "Expert"}, {"set", "ImageAdjustmentMode", "CMSAdjustment"}}},
    // The job names the stored form to print under its pages.
    {"Form Overlay", {{"set-value", "FormOverlayName", "Logo"}}},
};

const TreeItemState* StateOf(const std::string& item)
{
    for (const TreeItemState& state : kTreeItemStates)
        if (item == state.item) return &state;
    return nullptr;
}

// What the change of an item does to the job, beyond differing from the
// job before: what Ghostscript's drawing of it shows, or for what the
// device does alone, the request the job carries. The change is the
// walk's and print --set's: a list's next choice, a number one up (over
// the item's state, kTreeItemStates).
const hosttest::EffectRow kTreeItemEffects[] = {
    // The letter's three pages twice.
    {"Copies", hosttest::SheetsDrawn(6)},
    {"Offset", hosttest::Request("%%BeginFeature: *Jog OffsetPerPage\r\n<</Jog 3 /JogEachPage true>>")},
    {"Staple Position (1 Staple)", hosttest::Request("<</KVStaplePosition (TopLeftLandscapeTopRight)>>")},
    {"Staple Position (2 Staples)", hosttest::Request("<</KVStapleEdge (Top)>>")},
    {"Adjust Color Balance", hosttest::Request("/Cyan/High 0/Custom/ProcSet findresource/setcolorbalance get exec")},
    {"Rotate by 180 Degrees", hosttest::TurnedHalfWay()},
    {"Mirror Image", hosttest::Request("<</MirrorPrint true>> setpagedevice")},
    {"Front Cover Sheet", hosttest::Request("<</KVFrontCover (Auto)>> setpagedevice")},
    {"Back Cover Sheet", hosttest::Request("<</KVBackCover (Auto)>> setpagedevice")},
    {"Separator Sheets", hosttest::Request("%%BeginNonPPDFeature: OEMPluginIntSheet Tray1")},
    {"Emphasis Print", hosttest::Request("<</KVEmphasisPrint true>> setpagedevice")},
    {"Pages Orientation", hosttest::Request("<</KVNupOrientation /Portrait>> setpagedevice")},
    // Without the fit the booklet of Letter pages is printed on Letter, not
    // on the A3 of its state.
    {"Fit Booklet to Paper", hosttest::PaperOf(612, 792)},
    {"Form Overlay", hosttest::Request("%%BeginNonPPDFeature: OEMPluginFormOverlay Logo")},
};

// Items whose job is not yet what was set, each with the fault. A row here
// whose job does what was set fails, so that the row is taken off.
const std::vector<hosttest::SettingWithReason> kTreeItemEffectFaults = {};

// Compares the job of an item's change with the effect the table gives the
// item (none: nothing more than a job that differs). An effect not met is
// lost, but for a fault on the list, which is said.
void CheckItemEffect(const std::string& label, const std::string& job, const std::string& before,
                     hosttest::JobDrawings& drawings, std::vector<std::string>& lost, std::string& said)
{
    if (const hosttest::EffectRow* row = hosttest::EffectRowOf(kTreeItemEffects, label))
        hosttest::CheckEffect(label, row->effect, hosttest::ReasonFor(kTreeItemEffectFaults, label), job, before,
                              drawings, lost, said);
}

class SheetTreeItemTest : public hosttest::SheetChangeTest, public ::testing::WithParamInterface<TreeItemGroup> {
protected:
    // The listing at the end of a run, of the item named.
    static std::string ItemTextAtEnd(const std::string& out, const std::string& name)
    {
        const auto listings = TreeItemListings(out);
        if (listings.empty()) return "(no items listed)";
        const TreeItemLine* item = FindItem(listings.back(), name);
        return item != nullptr ? item->text : "(item not listed)";
    }

    // Each item chosen on the page over the devmode, and the editing
    // controls the page then lists, item by item.
    std::vector<std::map<std::string, hosttest::ListedControl>> Editors(const TreeItemPage& page,
                                                                        const std::string& devmode,
                                                                        const std::vector<std::string>& names)
    {
        std::string probe = "page #" + std::to_string(page.number) + "\n";
        for (const std::string& name : names) probe += "item " + name + "\nlist\n";
        const ProcessResult probed =
            Sheet(probe + "cancel\n", {.devmode = devmode, .extra = {"--geometry"}, .kind = page.sheet});
        EXPECT_EQ(probed.exitCode, 0) << probed.err;
        // Each listing of the page starts at its tree; the last ones are the
        // items'.
        std::vector<std::map<std::string, hosttest::ListedControl>> editors;
        for (std::size_t at = probed.out.find("  12290 "); at != std::string::npos;) {
            const std::size_t next = probed.out.find("  12290 ", at + 1);
            const std::string listing = probed.out.substr(at, next == std::string::npos ? next : next - at);
            std::map<std::string, hosttest::ListedControl> editor;
            const std::vector<hosttest::ListedWindow> windows =
                hosttest::ParseSheetListing("page 0 \"tree\"\n" + listing);
            for (const hosttest::ListedControl& c : windows.front().controls) editor[c.id] = c;
            editors.push_back(editor);
            at = next;
        }
        if (editors.size() < names.size()) {
            ADD_FAILURE() << "each item's editor is listed\n" << probed.out;
            return {};
        }
        editors.erase(editors.begin(), editors.end() - static_cast<std::ptrdiff_t>(names.size()));
        return editors;
    }
};

TEST_P(SheetTreeItemTest, EveryItemChangedAloneIsKeptAndPrintedOrSaysWhyNot)
{
    const TreeItemPage& page = *GetParam().page;
    const ItemGroup group = GetParam().items;
    const bool document = std::string(page.sheet) == "document";
    // The fresh devmode and the page's items listed over it are the same
    // for every group: made once for the build's tests, with the machine
    // each run leaves.
    const std::string fresh = File("fresh.dm");
    std::string freshState, openedState;
    ASSERT_EQ(RunToKeptState("fresh-devmode",
                             {.args = {"devmode", kSamplePrinter, "default", fresh}, .outputs = {fresh}}, freshState)
                  .exitCode,
              0);
    const std::string pageStep = "page #" + std::to_string(page.number) + "\n";

    // The items as the page opens (a hidden item is not in the tree), each
    // then chosen and its editor listed.
    const ProcessResult opened = RunToKeptState(
        "tree-page-opened", KeptSheet(pageStep + "list\ncancel\n", {.devmode = fresh, .kind = page.sheet}, freshState),
        openedState);
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    const auto openListings = TreeItemListings(opened.out);
    ASSERT_FALSE(openListings.empty()) << "the page lists its items\n" << opened.out;
    std::vector<TreeItemLine> shownItems;
    std::copy_if(openListings.back().begin(), openListings.back().end(), std::back_inserter(shownItems),
                 [](const TreeItemLine& item) { return !item.hidden; });
    // The effects table names items of the Advanced tab (said once, by the
    // first group).
    if (document && group.group == 0)
        for (const hosttest::EffectRow& row : kTreeItemEffects)
            EXPECT_NE(FindItem(shownItems, row.key), nullptr) << row.key << " is an item of the page";
    // This test's group of them.
    const auto groupStart = shownItems.begin();
    const std::vector<TreeItemLine> items(groupStart + static_cast<std::ptrdiff_t>(group.First(shownItems.size())),
                                          groupStart + static_cast<std::ptrdiff_t>(group.End(shownItems.size())));
    ASSERT_FALSE(items.empty()) << "group " << group.group + 1 << " of " << group.groups << " has items\n"
                                << opened.out;
    std::vector<std::string> names;
    for (const TreeItemLine& item : items) names.push_back(item.name);
    const auto editors = Editors(page, fresh, names);
    if (HasFailure()) return;

    std::vector<TreeItemChange> changes;
    std::vector<std::pair<std::string, std::string>> dimmed;  // item, the id of its dimmed editor
    std::string notChanged;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& name = items[i].name;
        const TreeItemState* state = StateOf(name);
        std::map<std::string, hosttest::ListedControl> editor = editors[i];
        if (state != nullptr) {
            // Chosen again over the settings it works with.
            const std::string base = File("state" + std::to_string(i) + ".dm");
            WriteHostFile(base, ReadHostFile(fresh));
            RunOnDevmode(state->start, base);
            if (HasFatalFailure()) return;
            const auto inState = Editors(page, base, {name});
            if (inState.empty()) return;
            editor = inState.front();
        }
        const auto shown = [&](const char* id) {
            return editor.count(id) != 0 && editor.at(id).state.rfind("hidden", 0) != 0;
        };
        const auto enabled = [&](const char* id) { return shown(id) && editor.at(id).state.rfind("enabled", 0) == 0; };
        const std::vector<std::vector<std::string>> start = state != nullptr ? state->start : decltype(start){};
        if (enabled("12291")) {
            const hosttest::ListedControl& list = editor.at("12291");
            std::size_t other = 0;
            while (other < list.items.size() && list.items[other] == list.text) ++other;
            if (other < list.items.size())
                changes.push_back({name, name, "select 12291 #" + std::to_string(other), start});
            else
                notChanged += name + ": a single choice offered\n";
        } else if (enabled("12292")) {
            changes.push_back({name, name, "spin 12292 1", start});
        } else if (shown("12291") || shown("12292")) {
            if (state != nullptr) ADD_FAILURE() << name << " is dimmed in the state it works in";
            dimmed.push_back({name, shown("12291") ? "12291" : "12292"});
        } else {
            notChanged += name + ": " + (shown("12294") ? "a push button: an action, no value" : "a heading, no value") +
                          "\n";
        }
        if (enabled("12295")) changes.push_back({name, name + " (check box)", "click 12295", start});
    }

    std::vector<std::string> lost;
    // (a) A dimmed editor says why in its tip.
    if (!dimmed.empty()) {
        std::string script = pageStep;
        for (const auto& [name, id] : dimmed) script += "item " + name + "\ntip " + id + "\n";
        const ProcessResult tips = Sheet(script + "cancel\n", {.devmode = fresh, .kind = page.sheet});
        ASSERT_EQ(tips.exitCode, 0) << tips.err;
        std::istringstream lines(tips.out);
        std::size_t next = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("tip ", 0) != 0 || next >= dimmed.size()) continue;
            const std::string& name = dimmed[next++].first;
            const std::string reason = line.substr(line.find(": ") + 2);
            if (reason.empty()) lost.push_back(name + ": dimmed without a reason");
            notChanged += name + ": read-only: " + reason + "\n";
        }
        EXPECT_EQ(next, dimmed.size()) << tips.out;
    }

    // (b) Each change alone: kept at OK, shown again, printed. The job
    // before a change is printed once for the changes over the same start
    // settings. The printing preferences' items are changed as a person
    // changes them: on the sheet opened without a devmode file, whose OK
    // keeps the user's default devmode, which the sheet opened again shows
    // and `print` prints; each change from a fresh machine (the installed
    // one copied in again). The printer properties' over a devmode file.
    std::map<std::vector<std::vector<std::string>>, std::string> jobsBefore;
    std::string before;
    hosttest::JobDrawings drawings(File("drawn"));
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const TreeItemChange& change = changes[k];
        const std::string base = document ? std::string() : File("base" + std::to_string(k) + ".dm");
        const std::string changed = document ? std::string() : File("changed" + std::to_string(k) + ".dm");
        // The settings the change is made over: the start commands' over
        // the fresh ones.
        const auto startOver = [&] {
            if (document) {
                const ProcessResult copied = hosttest::InstallSamplePrinter(Root(), io_);
                ASSERT_EQ(copied.exitCode, 0) << copied.err;
            } else {
                WriteHostFile(base, ReadHostFile(fresh));
            }
            RunOnDevmode(change.start, base);
            if (!document) WriteHostFile(changed, ReadHostFile(base));
        };
        startOver();
        if (HasFatalFailure()) return;
        // The device sheet's OK keeps the printer's settings: its job before
        // is printed again each time.
        if (!document || jobsBefore.count(change.start) == 0) {
            // The preferences as an OK that changes nothing keeps them: what
            // the change's OK keeps besides the change (the mark it sets,
            // the output tray of the installed finisher). Over the fresh
            // preferences the OK and the job are the same for every group:
            // made once for the build's tests.
            std::string opensOk;
            if (document) {
                const ProcessResult kept = change.start.empty()
                                               ? OpenThePreferencesAndOk(opensOk)
                                               : Sheet("ok\n", {.devmode = base, .kind = page.sheet});
                ASSERT_EQ(kept.exitCode, 0) << kept.err;
            }
            before = opensOk.empty() ? PrintJob(base, "before.prn") : KeptPrintJob("before.prn", opensOk);
            if (document) jobsBefore[change.start] = before;
        } else {
            before = jobsBefore.at(change.start);
        }
        // A check box beside the item shows its state in the editor only:
        // the item is chosen again to list it.
        const bool checkBox = change.step == "click 12295";
        const std::string chooseAgain = checkBox ? "item " + change.item + "\n" : std::string();
        const auto shownAtEnd = [&](const std::string& out) {
            if (!checkBox) return ItemTextAtEnd(out, change.item);
            const std::size_t at = out.rfind("\n  12295 ");
            return at == std::string::npos ? std::string("(no check box listed)")
                                           : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
        };
        const std::string head = pageStep + "item " + change.item + "\nanswer ok\n" + change.step + "\n";
        const std::string tail = pageStep + chooseAgain + "list\nok\n";
        const TreeItemLine* freshItem = FindItem(items, change.item);
        const std::string baseItem =
            change.start.empty() && freshItem != nullptr && !checkBox
                ? freshItem->text
                : shownAtEnd(
                      Sheet(pageStep + chooseAgain + "list\ncancel\n", {.devmode = base, .kind = page.sheet}).out);
        ProcessResult run = Sheet(head + tail, {.devmode = changed, .kind = page.sheet});
        // A choice that opens a dialog of its own (the offset's count) is
        // taken with the dialog's OK, after a number of its own typed into
        // each number box of it, as a person fills it in: each must then be
        // what the settings hold.
        std::vector<std::pair<std::string, std::string>> typed;  // box, the number typed
        if (const std::size_t dialog = run.out.find("\ndialog \""); dialog != std::string::npos) {
            std::string fill;
            const std::vector<hosttest::ListedWindow> listed = hosttest::ParseSheetListing(run.out.substr(dialog + 1));
            for (const hosttest::ListedControl& c : listed.front().controls) {
                if (c.cls != "Edit" || c.entry.empty() || hosttest::DimmedOrHidden(c) || c.text.empty() ||
                    c.text.find_first_not_of("0123456789") != std::string::npos ||
                    std::any_of(typed.begin(), typed.end(), [&](const auto& t) { return t.first == c.entry; }))
                    continue;
                typed.push_back({c.entry, std::to_string(std::stol(c.text) + 2)});
                fill += "type " + c.entry + " " + typed.back().second + "\n";
            }
            startOver();
            if (HasFatalFailure()) return;
            run = Sheet(head + fill + "ok\n" + tail, {.devmode = changed, .kind = page.sheet});
        }
        const std::string atOk = shownAtEnd(run.out);
        if (run.exitCode != 0 || atOk == baseItem) {
            // A change refused with a message tells the person why.
            const std::size_t told = run.out.find("\nmessage \"");
            if (run.exitCode == 0 && told != std::string::npos) {
                notChanged += change.label + ": refused with " +
                              run.out.substr(told + 1, run.out.find(" -> ", told) - told - 1) + "\n";
                continue;
            }
            lost.push_back(change.label + ": held back");
            notChanged += change.label + " by \"" + change.step + "\": held back: " + run.err + "\n";
            continue;
        }
        // (c) What was typed into the dialog's boxes is what the settings
        // hold.
        for (const auto& [box, number] : typed) {
            const std::string settings = document ? std::string() : changed;
            const std::map<std::string, std::string> bound = Bindings(settings, box);
            const std::string feature = bound.count(box) != 0 ? bound.at(box) : std::string();
            const auto held = hosttest::ParseOptionsListing(Output(OnDevmode({"options", kSamplePrinter}, settings)));
            const auto option = held.find(feature);
            const std::string kept = option == held.end() ? "(no such setting)" : option->second.current;
            if (kept != number) {
                lost.push_back(change.label + ": " + box + " typed");
                notChanged += change.label + ": " + box + " typed " + number + ", the settings hold " + kept + "\n";
            }
        }
        const ProcessResult reopened =
            Sheet(pageStep + chooseAgain + "list\ncancel\n", {.devmode = changed, .kind = page.sheet});
        ASSERT_EQ(reopened.exitCode, 0) << reopened.err;
        const std::string again = shownAtEnd(reopened.out);
        if (again != atOk) {
            lost.push_back(change.label + ": reopened");
            notChanged += change.label + ": shown at OK \"" + atOk + "\", reopened \"" + again + "\"\n";
            continue;
        }
        const std::string job = PrintJob(document ? changed : base, "after.prn");
        if (job != before) {
            CheckItemEffect(change.label, job, before, drawings, lost, notChanged);
            continue;
        }
        if (const char* reason = hosttest::ReasonFor(kTreeItemsChangingNoJob, change.item))
            notChanged += change.label + ": changes no job by design: " + reason + "\n";
        else
            lost.push_back(change.label + ": job");
    }
    std::cout << "Items of \"" << page.title << "\" not changed or not printed, and why:\n" << notChanged;
    std::vector<std::string> expected;
    const std::set<std::string> inGroup(names.begin(), names.end());
    std::copy_if(page.lost.begin(), page.lost.end(), std::back_inserter(expected),
                 [&](const std::string& entry) { return NamesOneOf(entry, inGroup); });
    std::sort(expected.begin(), expected.end());
    std::sort(lost.begin(), lost.end());
    std::string found;
    for (const std::string& item : lost) found += "  \"" + item + "\",\n";
    EXPECT_EQ(lost, expected) << "items changed alone that are not kept, not shown again or not printed:\n" << found;
}

const TreeItemPage kTreeItemPages[] = {
    {"document",
     8,
     "Advanced",
     "Advanced",
     {},
     10},
    {"device", 3, "Advanced Configuration", "AdvancedConfiguration", {}, 2},
};

INSTANTIATE_TEST_SUITE_P(Pages, SheetTreeItemTest, ::testing::ValuesIn(GroupsOf(kTreeItemPages)),
                         [](const ::testing::TestParamInfo<TreeItemGroup>& info) {
                             return GroupName(*info.param.page, info.param.items);
                         });

// The same items by `print --set`, as an application's settings reach a job:
// print takes the other option of each item's feature exactly when `set`
// takes it, and then prints another job than without it (one that does what
// the item's row of kTreeItemEffects says), or says that the
// setting is dimmed, or the feature is on the reviewed list; a setting set
// keeps out of the job's devmode is refused by print with the reason.
// Every setting is made on the printing preferences (the user's default
// devmode), as a person makes it, each item's from the machine as the test
// found it (kept once, put back for each item).
// The Advanced tab's item features are taken in groups, a test each, as the
// tree's items above.
class PrintSetTreeItemTest : public hosttest::SheetChangeTest, public ::testing::WithParamInterface<ItemGroup> {
protected:
    // One item of the Advanced tab as a feature: the settings it is changed
    // over (the fresh ones, or those of its state) and the option other than
    // the one it holds there ("" for a value no option of which is offered).
    struct ItemFeature {
        std::string item;
        std::string feature;
        const TreeItemState* state = nullptr;  // the state it is changed in, or none (the fresh settings)
        std::string current;
        std::string option;
    };

    // The machine each item starts from, kept once: the printer as
    // installed, its preferences opened once and OK.
    static constexpr const char* kItemsStart = "items-start";

    // The preferences as each item is changed over: the machine as the test
    // found it, then the commands of the item's state.
    void StartFrom(const ItemFeature& item)
    {
        PutMachineBackAs(kItemsStart);
        if (item.state != nullptr) RunOnDevmode(item.state->start, "");
    }

    // The shown items of the Advanced tab that are features, of this test's
    // group, each with its other option, over the fresh preferences (the
    // machine then kept as each item's start).
    std::vector<ItemFeature> AdvancedItemFeatures()
    {
        // The preferences as a person has them once they were opened and
        // OK: the user then has settings of the printer, which the user's
        // own store (the warnings' display) needs. The machine and what is
        // read on it are the same for every group: made and read once for
        // the build's tests. The sheet left with Cancel still stores its
        // count of the printer's two-way channel again (the same value, a
        // new stamp): the machine it leaves is kept too.
        const ProcessResult kept = OpenThePreferencesAndOk(opensOk_);
        EXPECT_EQ(kept.exitCode, 0) << kept.err;
        KeepMachineAs(kItemsStart);
        ReadTheStores(opensOk_);
        std::string listedState;
        const ProcessResult opened =
            RunToKeptState("advanced-listed", KeptSheet("page Advanced\nlist\ncancel\n", {}, opensOk_), listedState);
        EXPECT_EQ(opened.exitCode, 0) << opened.err;
        const auto listings = TreeItemListings(opened.out);
        if (listings.empty()) {
            ADD_FAILURE() << "the Advanced tab lists its items\n" << opened.out;
            return {};
        }
        // The features by the names the tree shows them by.
        const ProcessResult listedFresh = KeptRun({.args = {"options", kSamplePrinter}, .state = listedState});
        EXPECT_EQ(listedFresh.exitCode, 0) << listedFresh.err;
        freshListing_ = listedFresh.out;
        const std::string& listed = freshListing_;
        const std::map<std::string, hosttest::OfferedFeature> features = hosttest::ParseOptionsListing(listed);
        std::map<std::string, std::string> byName;
        std::istringstream lines(listed);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t open = line.find(" \""), close = line.find("\" (");
            if (line.rfind("  ", 0) != 0 || line[2] == ' ' || open == std::string::npos || close == std::string::npos)
                continue;
            byName.emplace(line.substr(open + 2, close - open - 2), line.substr(2, open - 2));
        }
        std::vector<std::pair<std::string, std::string>> shown;  // item, feature
        shownFeatures_.clear();
        for (const TreeItemLine& item : listings.back()) {
            const auto named = byName.find(item.name);
            if (named == byName.end() || item.hidden) continue;
            shown.push_back({item.name, named->second});
            shownFeatures_.insert(named->second);
        }
        const ItemGroup group = GetParam();
        std::vector<ItemFeature> items;
        for (std::size_t i = group.First(shown.size()); i < group.End(shown.size()); ++i) {
            const auto& [name, feature] = shown[i];
            ItemFeature it{name, feature, StateOf(name), {}, {}};
            hosttest::OfferedFeature offered;
            if (it.state == nullptr) {
                offered = features.at(it.feature);
            } else {
                StartFrom(it);
                if (HasFatalFailure()) return {};
                const ProcessResult inState = Run({"options", kSamplePrinter, it.feature});
                EXPECT_EQ(inState.exitCode, 0) << inState.err;
                offered = hosttest::ParseOptionsListing(inState.out).at(it.feature);
            }
            it.current = offered.current;
            if (offered.type == "list") {
                for (const std::string& other : offered.offered)
                    if (other != offered.current && it.option.empty()) it.option = other;
            } else if (offered.type == "number") {
                it.option = std::to_string(std::atol(offered.current.c_str()) + 1);
            }
            items.push_back(it);
        }
        EXPECT_FALSE(items.empty()) << "group " << group.group + 1 << " of " << group.groups << " has items";
        return items;
    }

    // The kept state of the machine each item starts from (kItemsStart).
    std::string opensOk_;
    // The features of every shown item of the tab, of all groups.
    std::set<std::string> shownFeatures_;
    // `options` over the fresh preferences.
    std::string freshListing_;

    // The features `values` lists over the fresh preferences (the kept
    // machine `state`) in no store but the devmode's, read before any item
    // is set.
    void ReadTheStores(const std::string& state)
    {
        const ProcessResult listed = KeptRun({.args = {"values", kSamplePrinter}, .state = state});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        std::istringstream lines(listed.out);
        std::set<std::string> elsewhere;
        bool devmodeStore = false;
        devmodeOnly_.clear();
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Store ", 0) == 0) {
                devmodeStore =
                    line.find("(OEMDM_MUST)") != std::string::npos || line.find("(OEMDM)") != std::string::npos;
                continue;
            }
            const std::size_t colon = line.find(": ");
            if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ' || colon == std::string::npos)
                continue;
            (devmodeStore ? devmodeOnly_ : elsewhere).insert(line.substr(2, colon - 2));
        }
        for (const std::string& name : elsewhere) devmodeOnly_.erase(name);
    }
    // Whether a feature set is kept outside the user's default devmode as
    // well (the printer's data, the user's store, the core driver's printer
    // data): a feature the devmode's store alone does not hold. Such a
    // feature is set back after an item, which set must take.
    bool KeptOutsideTheDevmode(const std::string& feature) const { return devmodeOnly_.count(feature) == 0; }
    std::set<std::string> devmodeOnly_;
    // Saves the preferences (the item's option set) as a favorite, chooses
    // it on the sheet over the fresh preferences, OK, and compares what is
    // kept and printed with the saved preferences'. `before` is the job of
    // the item's start settings, for an effect compared with it.
    void CheckFavoriteOf(const ItemFeature& item, const std::string& before,
                         const std::map<std::string, hosttest::OfferedFeature>& freshOptions,
                         std::vector<std::string>& lost, std::vector<std::string>& notRecorded,
                         hosttest::JobDrawings& drawings, std::string& said)
    {
        // One favorite, replaced for each item: the list holds ten.
        const std::string favorite = "Item";
        Output({"favorite", kSamplePrinter, "save", favorite});
        const std::string values = Output({"favorites", kSamplePrinter, "show", favorite});
        // A favorite keeps the values other than the defaults: loading it
        // gives the others back as the defaults.
        if (values.find("\n  " + item.feature + "=") == std::string::npos &&
            item.option != freshOptions.at(item.feature).current) {
            notRecorded.push_back(item.feature);
            return;
        }
        // The job of the preferences saved, printed before they are left.
        const std::string chosen = PrintJob("", "chosen.prn");
        // The favorite goes with the person to the machine as the test found
        // it (exported, the file carried over the machine put back,
        // imported), so that the sheet opens over the fresh preferences.
        Output({"favorites", kSamplePrinter, "export", favorite, "C:\\item.kvj"});
        const std::string exported = Root() + "/drive_c/item.kvj";
        const std::string carried = ReadHostFile(exported);
        ASSERT_FALSE(carried.empty()) << "the favorite is exported to " << exported;
        PutMachineBackAs(kItemsStart);
        WriteHostFile(exported, carried);
        Output({"favorites", kSamplePrinter, "import", "C:\\item.kvj"});
        const ProcessResult r =
            Sheet("page Paper Output\nselect CMB_T003_SelectFavoriteName " + favorite + "\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string kept =
            hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, item.feature})).at(item.feature).current;
        if (kept != item.option)
            lost.push_back(item.item + ": loaded as " + kept);
        else if (const std::string job = PrintJob("", "loaded.prn"); job != chosen)
            lost.push_back(item.item + ": job");
        else if (hosttest::EffectRowOf(kTreeItemEffects, item.item) != nullptr)
            // The job of the loaded favorite does what the item was set to.
            CheckItemEffect(item.item, job, before, drawings, lost, said);
    }
};

TEST_P(PrintSetTreeItemTest, EachAdvancedItemsFeatureIsTakenByPrintAsBySetAndReachesTheJob)
{
    const std::vector<ItemFeature> items = AdvancedItemFeatures();
    if (HasFailure()) return;

    std::vector<std::string> lost;
    std::string notPrinted;
    std::map<std::string, std::string> jobs;  // the job before, by the feature of its state ("": the fresh one)
    hosttest::JobDrawings drawings(File("drawn"));
    for (const ItemFeature& item : items) {
        const std::string& feature = item.feature;
        const TreeItemState* state = item.state;
        const std::string& option = item.option;
        // A value that cannot be read is a fault of its own.
        if (item.current == "(unreadable)") lost.push_back(item.item + ": unreadable");
        if (option.empty()) continue;
        StartFrom(item);
        if (HasFatalFailure()) return;
        // The application's setting over the preferences as they start, and
        // their job without it, printed before set changes them.
        const ProcessResult printed = PrintJobWith("", "print-set.prn", {feature + "=" + option});
        std::string& before = jobs[state != nullptr ? feature : std::string()];
        if (printed.exitCode == 0 && before.empty()) before = PrintJob("", "print-before.prn");
        const ProcessResult set = Run({"set", kSamplePrinter, feature, option});
        // A printer's setting (the page description language) is kept in the
        // printer's data, which every later job reads: set takes it back.
        if (set.exitCode == 0 && KeptOutsideTheDevmode(feature))
            EXPECT_EQ(Run({"set", kSamplePrinter, feature, item.current}).exitCode, 0)
                << feature << " set back to " << item.current;
        if (set.exitCode != 0) {
            if (printed.exitCode == 0) {
                lost.push_back(item.item + ": print takes what set refuses");
                notPrinted += item.item + ": set refuses " + feature + "=" + option + ": " + set.err;
            } else {
                notPrinted += item.item + ": " + feature + "=" + option + " refused by both: " + printed.err;
            }
            continue;
        }
        // A setting set keeps out of the job's devmode (the user's store,
        // the core's memory) is refused by print with the reason.
        if (printed.exitCode != 0) {
            if (printed.err.find(" is refused: ") == std::string::npos)
                lost.push_back(item.item + ": print refuses what set takes");
            notPrinted += item.item + ": " + printed.err;
            continue;
        }
        const std::string job = JobOf(printed, "print-set.prn");
        if (job != before) {
            CheckItemEffect(item.item, job, before, drawings, lost, notPrinted);
            continue;
        }
        if (printed.err.find(" is dimmed by the settings") != std::string::npos)
            notPrinted += item.item + ": " + printed.err;
        else if (const char* reason = hosttest::ReasonFor(kTreeItemsChangingNoJob, item.item))
            notPrinted += item.item + ": changes no job by design: " + reason + "\n";
        else
            lost.push_back(item.item + ": job");
    }
    std::cout << "Items whose feature print --set does not print, and why:\n" << notPrinted;
    std::string found;
    for (const std::string& item : lost) found += "  \"" + item + "\",\n";
    EXPECT_TRUE(lost.empty()) << "features print --set takes without changing the job, or not to what was set:\n"
                              << found;
}

// What the favorite walk below finds lost that is still to be mended
// ("ITEM: WHAT"), each with the fault. A row whose item is given back
// fails, so that the row is taken off.
const std::vector<hosttest::SettingWithReason> kFavoriteItemFaults = {};

// The same items by a favorite, as a person keeps settings for later: each
// item's feature set alone on the preferences (over its state) and saved
// from them by `favorite save`, then the favorite chosen on the Paper Output
// tab of the sheet opened over the fresh preferences and OK: the preferences
// kept hold the item's option, and the job is the one of the preferences it
// was saved from. The features a favorite does not record are listed.
TEST_P(PrintSetTreeItemTest, EachAdvancedItemsFeatureAFavoriteRecordsIsLoadedOnTheSheetAndPrinted)
{
    const std::vector<ItemFeature> items = AdvancedItemFeatures();
    if (HasFailure()) return;

    const std::map<std::string, hosttest::OfferedFeature> freshOptions = hosttest::ParseOptionsListing(freshListing_);
    std::vector<std::string> lost, notRecorded;
    hosttest::JobDrawings drawings(File("drawn"));
    std::string said, notSet;
    std::map<std::string, std::string> jobs;  // the job before, by the feature of its state ("": the fresh one)
    for (const ItemFeature& item : items) {
        if (item.option.empty()) continue;
        StartFrom(item);
        if (HasFatalFailure()) return;
        // The job of the start settings, for an effect compared with it,
        // printed once for the items of the same start (over the fresh
        // preferences once for the build's tests).
        const hosttest::EffectRow* row = hosttest::EffectRowOf(kTreeItemEffects, item.item);
        std::string before;
        if (row != nullptr && hosttest::ComparesWithTheJobBefore(row->effect)) {
            std::string& job = jobs[item.state != nullptr ? item.feature : std::string()];
            if (job.empty())
                job = item.state != nullptr ? PrintJob("", "base.prn") : KeptPrintJob("base.prn", opensOk_);
            before = job;
        }
        // A setting set refuses is not saved: said with the reason.
        if (const ProcessResult set = Run({"set", kSamplePrinter, item.feature, item.option}); set.exitCode != 0) {
            notSet += item.item + ": " + set.err;
            continue;
        }
        CheckFavoriteOf(item, before, freshOptions, lost, notRecorded, drawings, said);
        if (HasFatalFailure()) return;
        // A printer's setting is kept in the printer's data: set takes it
        // back.
        if (!KeptOutsideTheDevmode(item.feature)) continue;
        EXPECT_EQ(Run({"set", kSamplePrinter, item.feature, item.current}).exitCode, 0)
            << item.feature << " set back to " << item.current;
    }
    // The settings a favorite leaves out, as a document's settings do not
    // hold them: the printer's own (kept in its data, the page description
    // language among them), the user's own (kept in the user's store) and
    // the dialog's working state; those of this group, in any order.
    std::vector<std::string> notRecordedHere;
    for (const char* feature :
         {"PDLKind", "PaperTraySelectionMethod", "WarningDisplaying", "Units", "UsedPSMemory"}) {
        EXPECT_EQ(shownFeatures_.count(feature), 1u) << feature << " is an item of the tab";
        if (std::any_of(items.begin(), items.end(), [&](const ItemFeature& item) { return item.feature == feature; }))
            notRecordedHere.push_back(feature);
    }
    std::sort(notRecorded.begin(), notRecorded.end());
    std::sort(notRecordedHere.begin(), notRecordedHere.end());
    EXPECT_EQ(notRecorded, notRecordedHere);
    std::cout << "Items whose feature set does not take, and why:\n" << notSet;
    std::cout << "Items whose loaded favorite's job is not yet what was set:\n" << said;
    std::vector<std::string> expected;
    for (const hosttest::SettingWithReason& row : kFavoriteItemFaults)
        if (std::any_of(items.begin(), items.end(), [&](const ItemFeature& item) {
                return std::string(row.feature).rfind(item.item + ": ", 0) == 0;
            }))
            expected.push_back(row.feature);
    std::sort(expected.begin(), expected.end());
    std::sort(lost.begin(), lost.end());
    std::string found;
    for (const std::string& item : lost) found += "  \"" + item + "\",\n";
    EXPECT_EQ(lost, expected) << "items a favorite records that its load does not give back:\n" << found;
}

INSTANTIATE_TEST_SUITE_P(Groups, PrintSetTreeItemTest,
                         ::testing::Values(ItemGroup{0, 9}, ItemGroup{1, 9}, ItemGroup{2, 9}, ItemGroup{3, 9},
                                           ItemGroup{4, 9}, ItemGroup{5, 9}, ItemGroup{6, 9}, ItemGroup{7, 9},
                                           ItemGroup{8, 9}),
                         [](const ::testing::TestParamInfo<ItemGroup>& info) {
                             return "Items" + std::to_string(info.param.group + 1);
                         });

// The output tray follows the finishing settings by one rule on every road:
// a tray the rule does not give is moved at once, and every road says so
// with the "Settings Changed" message that names the settings that keep the
// rule off it (the staple that would send the job to the finisher's own
// tray, the punch that would send it to the top tray, else the finisher):
// the page, `set` (after what it set), a job's own settings (on the error
// stream; the job is printed) and the load of a favorite that keeps the
// tray; a tray that is not installed is refused with the unit it needs;
// what the page shows then is what is kept and printed. (A mailbox's tray
// without the mailbox unit is not offered on the page at all.)
struct TrayRoad {
    const char* name;
    const char* tray;  // chosen by the person
    const char* road;  // "sheet", "set", "print" or "favorite"
    const char* said;  // what the road says of the tray ("" nothing)
    bool refused;      // the print is refused (exit 1)
};

class OutputTrayRuleTest : public hosttest::SheetChangeTest, public ::testing::WithParamInterface<TrayRoad> {};

TEST_P(OutputTrayRuleTest, ATrayTheFinishingRuleMovesIsMovedAtOnceAndTheTrayShownIsKeptAndPrinted)
{
    const TrayRoad& c = GetParam();
    const std::string devmode = File("tray.dm");
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", devmode}).exitCode, 0);
    const std::string road = c.road;
    std::string job;
    if (road == "sheet") {
        const ProcessResult r =
            Sheet(std::string("page #2\nanswer ok\nselect CMB_T003_OutputBin ") + c.tray + "\nlist\nok\n",
                  {.devmode = devmode});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        const auto shown = hosttest::LastListings(r.out);
        ASSERT_EQ(shown.count("page Paper Output"), 1u) << r.out;
        bool listed = false;
        for (const hosttest::ListedControl& control : shown.at("page Paper Output").controls)
            if (control.entry == "CMB_T003_OutputBin") listed = control.text == "Center Tray (Alternate)";
        EXPECT_TRUE(listed) << r.out;
        job = PrintJob(devmode, "tray.prn");
    } else if (road == "set") {
        const ProcessResult r = Run({"set", kSamplePrinter, "OutputBin", c.tray, "--devmode", devmode});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, std::string("set OutputBin=CenterTrayALT\n") + c.said + "\n");
        job = PrintJob(devmode, "tray.prn");
    } else if (road == "favorite") {
        // A favorite kept while no finisher was installed, loaded with one.
        const std::string before = File("before.dm");
        ASSERT_EQ(Run({"set", kSamplePrinter, "Finisher", "None"}).exitCode, 0);
        ASSERT_EQ(Run({"set", kSamplePrinter, "OutputBin", c.tray, "--devmode", before}).exitCode, 0);
        ASSERT_EQ(Run({"favorites", kSamplePrinter, "save", "Tray", "--devmode", before}).exitCode, 0);
        ASSERT_EQ(Run({"set", kSamplePrinter, "Finisher", "CFinisher"}).exitCode, 0);
        const ProcessResult r = Run({"favorite", kSamplePrinter, "load", "Tray", "--devmode", devmode});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("; the output-bin rules changed OutputBin=CenterTrayALT\n" + std::string(c.said) + "\n"),
                  std::string::npos)
            << r.out;
        job = PrintJob(devmode, "tray.prn");
    } else {
        const ProcessResult r = PrintJobWith(devmode, "tray.prn", {std::string("OutputBin=") + c.tray});
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        if (c.refused) {
            EXPECT_EQ(r.exitCode, 1);
            return;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err;
        job = ReadHostFile(File("tray.prn"));
    }
    if (road != "print")
        EXPECT_EQ(hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, "--devmode", devmode}))
                      .at("OutputBin")
                      .current,
                  "CenterTrayALT");
    EXPECT_EQ(hosttest::LinesHolding(job, "*OutputBin"), "%%BeginFeature: *OutputBin Lower\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, OutputTrayRuleTest,
    ::testing::Values(TrayRoad{"SheetFinisherTray", "FinisherTray", "sheet",
                               "message \"Settings Changed\": Setting Output Tray to Finisher Tray conflicts with these "
                               "settings:\nStaple: Off\n\nThe following settings were changed to match "
                               "them:\nOutput Tray: Center Tray (Alternate)\n",
                               false},
                      TrayRoad{"SetFinisherTray", "FinisherTray", "set",
                               "message \"Settings Changed\": Setting Output Tray to Finisher Tray conflicts with these "
                               "settings: Staple: Off. The following settings were changed to match them: "
                               "Output Tray: Center Tray (Alternate)",
                               false},
                      TrayRoad{"PrintTopTray", "TopTray", "print",
                               "drvhost print: message \"Settings Changed\": Setting Output Tray to Finisher Top Tray "
                               "conflicts with these settings: Punch: Off. The following settings were "
                               "changed to match them: Output Tray: Center Tray (Alternate)\n",
                               false},
                      TrayRoad{"FavoriteCenterTray", "CenterTray", "favorite",
                               "message \"Settings Changed\": Setting Output Tray to Center Tray conflicts with these "
                               "settings: Finisher: Finisher C. The following settings were changed to match them: "
                               "Output Tray: Center Tray (Alternate)",
                               false},
                      TrayRoad{"PrintMailbox2", "MainBin2", "print", "causes MailboxUnit=None", true}),
    [](const ::testing::TestParamInfo<TrayRoad>& info) { return std::string(info.param.name); });

// The table above is the sheets' own list of pages: a page added to a sheet
// fails here until the table names it.
class SheetPageTableTest : public hosttest::SamplePrinterHostTest {};

TEST_F(SheetPageTableTest, TheEveryControlTableNamesEveryPageOfBothSheets)
{
    std::set<std::string> listed, named;
    for (const char* sheet : {"document", "device"}) {
        const ProcessResult r = hosttest::ListEveryPage(Root(), io_, sheet);
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("page ", 0) == 0) listed.insert(std::string(sheet) + " " + line);
    }
    for (const SheetPage& page : kSheetPages)
        named.insert(std::string(page.sheet) + " page " + std::to_string(page.number) + " \"" + page.title + "\"");
    EXPECT_EQ(listed, named);
}

// The printer's configurations walked into the printing preferences: the
// installed options are set in the printer's properties (the configurations
// name every option of the finisher, punch unit, tray configuration and
// mailbox unit at least once, and each other installed option that takes
// something away both installed and not), and the document sheet opened then
// lists every page with every choice of its lists, one run a configuration.
// Every list a person can open offers a choice: one the configuration leaves
// with a single choice is dimmed, and its tip names what is missing. The
// lists offer what the units can do (the holes of the punch unit, the trays
// of the tray configuration, the interposer and the envelope tray, the
// output trays of the finisher, side tray, booklet tray and mailbox, the
// tri-folds with the tri-fold output tray), `set` refuses what they cannot,
// naming the unit, and the device capabilities an application asks for
// answer from the same state. Devmodes kept while every unit was installed,
// printed after the change, ask the printer only for what its units do: by
// the job's text, and the sides by the page device Ghostscript ends with.
struct SetAnswer {
    const char* feature;
    const char* option;
    const char* said;  // what the refusal says (the settings it names); "" where it is taken
};

struct DeviceCapabilities {
    int duplex;
    int staple;
    std::vector<std::string> bins;  // DC_BINNAMES, as the PostScript core's application reads them
};

struct DeviceConfiguration {
    const char* name;
    std::vector<std::pair<std::string, std::string>> options;   // printer properties, in order
    std::vector<std::pair<std::string, std::string>> document;  // the user's settings before the sheet opens
    std::map<std::string, std::vector<std::string>> lists;      // the choices of a list, by layout entry
    // The tips of controls: why the control is dimmed, or its name where it acts.
    std::vector<std::pair<std::string, std::string>> tips;
    std::vector<SetAnswer> sets;
    DeviceCapabilities caps;
    // A kept devmode's job: each feature of the data file it asks for
    // ("*KEYWORD", or "@TRMR", the trim width of the job's header) with the
    // option it asks in every request.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> printed;
};

// The units installed while the devmodes are kept, set without the
// constraints (as the device's retrieval sets them) and then put back.
const std::pair<const char*, const char*> kEveryUnit[] = {
    {"Finisher", "CFinisherBooklet"}, {"HolePunchingSettings", "2_4_Holes"}, {"TrayComposition", "4Tray"},
    {"MailboxUnit", "Mailbox4"},      {"DuplexOption", "True"},              {"TrimmerSquareFold", "True"},
    {"SeparatorsCoversTray", "True"}, {"BookletTray", "True"},               {"TriFoldOutputTray", "True"},
    {"SideOutputTray", "True"},       {"OffsetCatchTray", "True"},           {"EnvelopeTraySetting", "True"},
    {"InnerOutputTray", "True"}};

// The devmodes kept then, by their file's name: each holds settings that go
// together, every one of them something a unit does.
const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> kKeptDevmodes[] = {
    {"stapled.dm",
     {{"StapleInMenu", "Staple1"},
      {"PunchHoleInMenu", "2Hole"},
      {"Duplex", "DuplexLongEdge"},
      {"BookletTrim", "On"},
      {"InputBin", "Tray4"},
      {"OutputMethod", "MailBin3"}}},
    {"folded.dm",
     {{"FoldingType", "ZTriFoldSingleInside"},
      {"InputBin", "EnvelopeTray"},
      {"OffsetStacking", "OffsetPerJob"},
      {"OutputMethod", "FaceUp"}}},
    {"booklet.dm", {{"BookletLayout", "On"}, {"BookletFinishing", "Fold"}, {"InputBin", "Interposer"}}},
};

class SheetConfigurationWalkTest : public hosttest::SheetChangeTest,
                                   public ::testing::WithParamInterface<DeviceConfiguration> {
protected:
    // The devmodes of kKeptDevmodes kept with every unit installed, the
    // units then put back as the printer was installed; made once for the
    // build's tests.
    void KeepDevmodes()
    {
        const std::map<std::string, hosttest::OfferedFeature> fresh =
            hosttest::ParseOptionsListing(Output({"options", kSamplePrinter}));
        std::vector<hosttest::KeptCommand> commands;
        for (const auto& [feature, option] : kEveryUnit)
            commands.push_back({.args = {"set-value", kSamplePrinter, feature, option}});
        for (const auto& [name, settings] : kKeptDevmodes)
            for (const auto& [feature, option] : settings)
                commands.push_back({.args = {"set", kSamplePrinter, feature, option, "--devmode", File(name)},
                                    .outputs = {File(name)}});
        for (const auto& [feature, option] : kEveryUnit)
            commands.push_back({.args = {"set-value", kSamplePrinter, feature, fresh.at(feature).current}});
        std::string state;
        for (hosttest::KeptCommand& command : commands) {
            command.state = state;
            const ProcessResult r = RunToKeptState("kept-options", command, state);
            ASSERT_EQ(r.exitCode, 0) << command.args[0] << " " << command.args[2] << ": " << r.err;
        }
    }

    // Whether the paper of the job is printed on both sides: the page
    // device Ghostscript ends the job with, on a device that prints both.
    std::string Sides(const std::string& job)
    {
        return PageDeviceAfter(job, "pxlmono", "currentpagedevice /Duplex get {(two)} {(one)} ifelse print\n");
    }

    // The entries a DC_BINNAMES answer lists, in order.
    std::vector<std::string> BinNames()
    {
        std::vector<std::string> names;
        std::istringstream lines(Output({"devcaps", kSamplePrinter, "DC_BINNAMES"}));
        for (std::string line; std::getline(lines, line);)
            if (const std::size_t open = line.find('"'); open != std::string::npos)
                names.push_back(line.substr(open + 1, line.rfind('"') - open - 1));
        return names;
    }
    int CapabilityResult(const std::string& capability)
    {
        const std::string out = Output({"devcaps", kSamplePrinter, capability});
        return out.rfind("result ", 0) == 0 ? std::stoi(out.substr(7)) : -1;
    }
};

TEST_P(SheetConfigurationWalkTest, EveryChoiceOfferedActsOrIsDimmedWithItsReason)
{
    const DeviceConfiguration& c = GetParam();
    if (!c.printed.empty()) KeepDevmodes();
    for (const auto& [feature, option] : c.options) Output({"set", kSamplePrinter, feature, option});
    for (const auto& [feature, option] : c.document) Output({"set", kSamplePrinter, feature, option});
    std::map<int, std::string> tipsOnPage;
    const std::map<std::string, int> pageOf = {{"RBG_T001", 1}, {"CMB_T001", 1}, {"BTN_T003", 2}, {"CMB_T003", 2},
                                               {"CMB_T004", 3}, {"CHK_T004", 3}, {"BTN_T004", 3}, {"CMB_T005", 4}};
    for (const auto& [entry, tip] : c.tips) tipsOnPage[pageOf.at(entry.substr(0, 8))] += "tip " + entry + "\n";
    std::string script;
    for (int page = 1; page <= 11; ++page) script += "page #" + std::to_string(page) + "\n" + tipsOnPage[page];
    const ProcessResult r = Sheet(script + "cancel\n", {.extra = {"--geometry"}});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;

    std::map<std::string, std::vector<std::string>> choices;
    for (const ListedWindow& window : ParseSheetListing(r.out))
        for (const hosttest::ListedControl& control : window.controls) {
            if (control.cls != "ComboBox" && control.cls != "ListBox") continue;
            if (!hosttest::DimmedOrHidden(control))
                EXPECT_GT(control.items.size(), 1u) << window.title << ": " << control.line << " offers "
                                                    << control.items.size() << " choice(s), enabled";
            choices.emplace(control.entry, control.items);
        }
    for (const auto& [entry, expected] : c.lists) EXPECT_EQ(choices[entry], expected) << entry;
    for (const auto& [entry, tip] : c.tips)
        EXPECT_NE(r.out.find("tip " + entry + ": " + tip + "\n"), std::string::npos) << entry << ": " << tip << "\n"
                                                                                      << r.out;

    // `set` answers as the sheet offers: what a unit missing cannot do is
    // refused, naming the unit.
    for (const SetAnswer& answer : c.sets) {
        const std::string devmode = File(std::string("set-") + answer.feature + "-" + answer.option + ".dm");
        const ProcessResult set = Run({"set", kSamplePrinter, answer.feature, answer.option, "--devmode", devmode});
        if (*answer.said == '\0') {
            EXPECT_EQ(set.exitCode, 0) << answer.feature << "=" << answer.option << ": " << set.err;
        } else {
            EXPECT_EQ(set.exitCode, 1) << answer.feature << "=" << answer.option << ": " << set.out;
            EXPECT_NE(set.err.find(answer.said), std::string::npos)
                << answer.feature << "=" << answer.option << ": " << set.err;
        }
    }

    // The device capabilities an application asks the PostScript core for.
    EXPECT_EQ(CapabilityResult("DC_DUPLEX"), c.caps.duplex);
    EXPECT_EQ(CapabilityResult("DC_STAPLE"), c.caps.staple);
    EXPECT_EQ(BinNames(), c.caps.bins);

    // The devmodes kept before the change ask the printer for what it can do.
    for (const auto& [devmode, features] : c.printed) {
        SCOPED_TRACE(devmode);
        const std::string job = PrintJob(File(devmode), "kept.prn");
        for (const auto& [feature, option] : features) {
            const std::string request = feature == "@TRMR" ? "@PJL SET JOBATTR=\"@TRMR=" + option + "\""
                                                           : "%%BeginFeature: " + feature + " " + option;
            const std::string lines = hosttest::LinesHolding(
                job, feature == "@TRMR" ? std::string("@TRMR=") : "%%BeginFeature: " + feature + " ");
            std::istringstream each(lines);
            std::size_t asked = 0;
            for (std::string line; std::getline(each, line); ++asked)
                EXPECT_EQ(line, request + "\r") << feature;
            EXPECT_GT(asked, 0u) << feature << " is not asked for";
            if (feature == "*Duplex") EXPECT_EQ(Sides(job), option == "None" ? "one" : "two");
        }
    }
}

// The paper sources of each tray configuration.
const std::vector<std::string> kTwoTraySources = {"Auto Select", "Auto Select by Type and Color", "Tray 1", "Tray 2",
                                                  "Bypass Tray"};
const std::vector<std::string> kThreeTraySources = {"Auto Select", "Auto Select by Type and Color", "Tray 1",
                                                    "Tray 2",      "Tray 3",                        "Bypass Tray"};
const std::vector<std::string> kFourTraySources = {"Auto Select", "Auto Select by Type and Color",
                                                   "Tray 1",      "Tray 2",
                                                   "Tray 3",      "Tray 4",
                                                   "Bypass Tray"};

// A list of choices with more at its end.
std::vector<std::string> With(std::vector<std::string> list, const std::vector<std::string>& more)
{
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// The bins the devices capabilities name: DC_BINNAMES keeps 23 characters.
std::vector<std::string> BinsOf(std::vector<std::string> sources)
{
    for (std::string& source : sources) source = source.substr(0, 23);
    return sources;
}

const std::vector<std::string> kMailboxes = {"Mailbox 1", "Mailbox 2", "Mailbox 3", "Mailbox 4"};
const std::vector<std::string> kCenterTrays = {"Center Tray", "Center Tray (Alternate)"};
const std::vector<std::string> kFinisherTrays = {"Finisher Top Tray", "Finisher Tray"};
const std::vector<std::string> kHalfFolds = {"Off", "Half Fold, Single Sheet, Print Inside",
                                             "Half Fold, Single Sheet, Print Outside", "Half Fold, Multiple Sheets",
                                             "Half Fold and Staple, Multiple Sheets"};
const std::vector<std::string> kTriFolds = {"Letter Fold, Print Inside", "Letter Fold, Print Outside",
                                            "Z-Fold, Print Inside", "Z-Fold, Print Outside"};

// The Finishing tab's tips of a finisher without a folding unit, "NAME" the
// finisher's, where Staple and Punch act.
std::vector<std::pair<std::string, std::string>> WithoutFolder(const std::string& name)
{
    return {{"CMB_T004_Staple", "Staple"},
            {"CMB_T004_Punch", "Punch"},
            {"CMB_T004_Fold", "Fold is not available with Finisher: " + name + "."},
            {"CHK_T004_ZFoldHalfSheet", "Z-Fold Half Sheet is not available with Finisher: " + name + "."}};
}

std::vector<std::pair<std::string, std::string>> With(std::vector<std::pair<std::string, std::string>> tips,
                                                      const std::vector<std::pair<std::string, std::string>>& more)
{
    tips.insert(tips.end(), more.begin(), more.end());
    return tips;
}

const std::pair<std::string, std::string> kTrimmerButton = {"BTN_T003_TrimmerSquareFold", "Trimmer/Square Fold..."};
const std::pair<std::string, std::string> kNoTrimmer = {
    "BTN_T003_TrimmerSquareFold", "Trimmer/Square Fold is not available with Trimmer/Square Fold Unit: Not Installed."};
const std::pair<std::string, std::string> kNoDuplexUnit = {
    "RBG_T001_Duplex", "2-Sided Printing is not available with Duplex Unit: Not Installed."};

const DeviceConfiguration kDeviceConfigurations[] = {
    // No finisher: the units that belong to one (the trimmer, the
    // separators/covers tray, the booklet tray) offer nothing though set;
    // no duplex unit, side tray, inner output tray or offset catch tray.
    {"NoUnits",
     {{"TrimmerSquareFold", "True"}, {"SeparatorsCoversTray", "True"}, {"BookletTray", "True"},
      {"Finisher", "None"}, {"HolePunchingSettings", "None"}, {"TrayComposition", "Standard"},
      {"MailboxUnit", "None"}, {"DuplexOption", "False"}},
     {},
     {{"CMB_T004_Punch", {"Off"}},
      {"CMB_T001_InputBin", kTwoTraySources},
      {"CMB_T003_OutputBin", kCenterTrays},
      {"CMB_T003_OutputMethod", {"Printer Default", "Face Down"}}},
     {{"CMB_T004_Staple", "Staple is not available with Finisher: Not Installed."},
      {"CMB_T004_Punch", "Punch is not available with Punch Unit: Not Installed, Finisher: Not Installed."},
      {"CMB_T004_Fold", "Fold is not available with Finisher: Not Installed."},
      {"CHK_T004_ZFoldHalfSheet", "Z-Fold Half Sheet is not available with Finisher: Not Installed."},
      {"BTN_T004_FoldingWithTrimmer", "Folding and Trimming is not available with Finisher: Not Installed."},
      {"BTN_T003_TrimmerSquareFold", "Trimmer/Square Fold is not available with Finisher: Not Installed."},
      {"CMB_T003_Offset", "Offset is not available with Finisher: Not Installed, Offset Catch Tray: Not Installed."},
      kNoDuplexUnit,
      {"CMB_T005_BookletLayout", "Booklet Binding is not available with Duplex Unit: Not Installed."}},
     {{"Duplex", "DuplexLongEdge", "causes DuplexOption=False"},
      {"PageLayout", "Booklet", "causes DuplexOption=False"},
      {"StapleInMenu", "Staple1", "causes Finisher=None"},
      {"InputBin", "Interposer", "causes Finisher=None"},
      {"BookletTrim", "On", "causes Finisher=None"},
      {"OffsetStacking", "OffsetPerJob", "causes Finisher=None"},
      {"OutputMethod", "FaceUp", "causes SideOutputTray=False"},
      {"OutputBin", "BookletTray", "causes Finisher=None"},
      {"InputBin", "Tray3", "causes TrayComposition=Standard"},
      {"OutputBin", "CenterTrayLower", "causes InnerOutputTray=False"}},
     {0, 0, BinsOf(kTwoTraySources)},
     {{"stapled.dm",
       {{"*StapleLocation", "None"},
        {"*Punch", "None"},
        {"*Duplex", "None"},
        {"@TRMR", "0"},
        {"*InputSlot", "AutoSelect"},
        {"*OutputBin", "Upper"}}},
      {"folded.dm", {{"*Fold", "Off"}, {"*InputSlot", "AutoSelect"}, {"*Jog", "None"}, {"*OutputBin", "Upper"}}},
      {"booklet.dm", {{"*BookletFinishing", "Off"}, {"*InputSlot", "AutoSelect"}, {"*Duplex", "None"}}}}},
    {"InnerFinisher",
     {{"Finisher", "BFinisher"}, {"HolePunchingSettings", "2_Holes"}, {"TrayComposition", "2Tray"},
      {"MailboxUnit", "Mailbox4"}, {"SideOutputTray", "True"}, {"EnvelopeTraySetting", "True"}},
     {},
     {{"CMB_T004_Punch", {"Off", "2 Holes"}},
      {"CMB_T001_InputBin", With(kTwoTraySources, {"Envelope Tray"})},
      {"CMB_T003_OutputBin", With(With(With(kCenterTrays, kFinisherTrays), {"Side Tray"}), kMailboxes)},
      {"CMB_T003_OutputMethod", With({"Printer Default", "Face Up", "Face Down"}, kMailboxes)}},
     With(WithoutFolder("Inner Finisher B"), {kNoTrimmer, {"CMB_T003_Offset", "Offset"}}),
     {{"InputBin", "EnvelopeTray", ""},
      {"InputBin", "Interposer", "causes SeparatorsCoversTray=False"},
      {"OutputBin", "BookletTray", "causes Finisher=BFinisher, BookletTray=False"},
      {"BookletTrim", "On", "causes TrimmerSquareFold=False"},
      {"OutputMethod", "FaceUp", ""},
      {"Duplex", "DuplexShortEdge", ""}},
     {1, 1, BinsOf(With(kTwoTraySources, {"Envelope Tray"}))},
     {{"stapled.dm",
       {{"*StapleLocation", "Single"},
        {"*Punch", "2Hole"},
        {"*Duplex", "DuplexNoTumble"},
        {"@TRMR", "0"},
        {"*InputSlot", "AutoSelect"},
        {"*OutputBin", "Mailbox3"}}},
      {"folded.dm", {{"*Fold", "Off"}, {"*InputSlot", "EnvelopeTray"}, {"*Jog", "OffsetPerJob"}, {"*OutputBin", "Side"}}}}},
    // Finisher C with its separators/covers tray, booklet tray and trimmer:
    // the booklet is finished by the booklet unit alone.
    {"FinisherC",
     {{"Finisher", "CFinisher"}, {"HolePunchingSettings", "3_Holes"}, {"TrayComposition", "3Tray"},
      {"MailboxUnit", "None"}, {"SeparatorsCoversTray", "True"}, {"BookletTray", "True"},
      {"TrimmerSquareFold", "True"}},
     {{"BookletLayout", "On"}},
     {{"CMB_T004_Punch", {"Off", "3 Holes"}},
      {"CMB_T001_InputBin", With(kThreeTraySources, {"Interposer"})},
      {"CMB_T003_OutputBin", With(With(kCenterTrays, kFinisherTrays), {"Booklet Tray"})},
      {"CMB_T003_OutputMethod", {"Printer Default", "Face Down"}}},
     With(WithoutFolder("Finisher C"),
          {kTrimmerButton,
           {"CMB_T005_BookletFinishing", "Booklet Finishing is not available with Finisher: Finisher C."}}),
     {{"InputBin", "Interposer", ""},
      {"BookletTrim", "On", ""},
      {"BookletFinishing", "Fold", "causes Finisher=CFinisher"},
      {"OutputBin", "SideTray", "causes SideOutputTray=False"}},
     {1, 1, BinsOf(With(kThreeTraySources, {"Interposer"}))},
     // The stapled job folds nothing: the trim it keeps has nothing to cut.
     {{"stapled.dm", {{"*StapleLocation", "Single"}, {"*Punch", "None"}, {"@TRMR", "0"}, {"*InputSlot", "AutoSelect"}}},
      {"booklet.dm", {{"*BookletFinishing", "Off"}, {"*InputSlot", "Interposer"}, {"*Duplex", "DuplexTumble"}}}}},
    // The booklet unit finishes booklets and half-folds; with the tri-fold
    // output tray it tri-folds too.
    {"BookletUnit",
     {{"Finisher", "CFinisherBooklet"}, {"HolePunchingSettings", "2_3_Holes"}, {"TrayComposition", "4Tray"},
      {"MailboxUnit", "Mailbox4"}, {"TriFoldOutputTray", "True"}},
     {{"BookletLayout", "On"}},
     {{"CMB_T004_Punch", {"Off", "2 Holes", "3 Holes"}},
      {"CMB_T004_Fold", With(kHalfFolds, kTriFolds)},
      {"CMB_T005_BookletFinishing", {"Off", "Fold", "Fold and Staple"}},
      {"CMB_T001_InputBin", kFourTraySources},
      {"CMB_T003_OutputBin", With(With(kCenterTrays, kFinisherTrays), With({"Booklet Tray"}, kMailboxes))}},
     {{"CMB_T004_Staple", "Staple"},
      {"CMB_T004_Punch", "Punch"},
      {"CMB_T004_Fold", "Fold"},
      {"CHK_T004_ZFoldHalfSheet", "Z-Fold Half Sheet"},
      {"CMB_T005_BookletFinishing", "Booklet Finishing"},
      kNoTrimmer},
     {{"FoldingType", "ZTriFoldSingleInside", ""}, {"BookletFinishing", "FoldAndStaple", ""}},
     {1, 1, BinsOf(kFourTraySources)},
     {{"stapled.dm", {{"*Punch", "2Hole"}, {"@TRMR", "0"}, {"*InputSlot", "Tray4"}, {"*OutputBin", "Mailbox3"}}},
      {"folded.dm", {{"*Fold", "ZTriFoldSingleInside"}, {"*InputSlot", "AutoSelect"}, {"*Jog", "OffsetPerJob"}}},
      {"booklet.dm", {{"*BookletFinishing", "Fold"}, {"*InputSlot", "AutoSelect"}}}}},
    // Without the duplex unit a finisher still staples.
    {"FinisherA",
     {{"Finisher", "AFinisher"}, {"HolePunchingSettings", "2_4_Holes"}, {"TrayComposition", "4TrayHC"},
      {"MailboxUnit", "None"}, {"SideOutputTray", "True"}, {"DuplexOption", "False"}},
     {},
     {{"CMB_T004_Punch", {"Off", "2 Holes", "4 Holes"}},
      {"CMB_T001_InputBin", kFourTraySources},
      {"CMB_T003_OutputMethod", {"Printer Default", "Face Up", "Face Down"}}},
     With(WithoutFolder("Finisher A"), {kNoDuplexUnit}),
     {{"Duplex", "DuplexShortEdge", "causes DuplexOption=False"}, {"OutputBin", "SideTray", ""}},
     {0, 1, BinsOf(kFourTraySources)},
     {{"stapled.dm", {{"*StapleLocation", "Single"}, {"*Punch", "2Hole"}, {"*Duplex", "None"}, {"*InputSlot", "Tray4"}}},
      {"booklet.dm", {{"*BookletFinishing", "Off"}, {"*Duplex", "None"}}}}},
    // The four-hole unit punches four holes.
    {"FourHoles",
     {{"Finisher", "DFinisher"}, {"HolePunchingSettings", "4_Holes"}, {"TrayComposition", "Standard"},
      {"MailboxUnit", "Mailbox4"}, {"EnvelopeTraySetting", "True"}},
     {},
     {{"CMB_T004_Punch", {"Off", "4 Holes"}},
      {"CMB_T001_InputBin", With(kTwoTraySources, {"Envelope Tray"})},
      {"CMB_T003_OutputMethod", With({"Printer Default", "Face Down"}, kMailboxes)}},
     WithoutFolder("Finisher D"),
     {{"PunchHoleInMenu", "2Hole", "has no option \"2Hole\" now (options: None 4Hole)"},
      {"InputBin", "EnvelopeTray", ""}},
     {1, 1, BinsOf(With(kTwoTraySources, {"Envelope Tray"}))},
     {{"stapled.dm", {{"*StapleLocation", "Single"}, {"*Punch", "None"}, {"*InputSlot", "AutoSelect"}}}}},
    // The folder half-folds into the booklet tray; without the tri-fold
    // output tray it does not tri-fold.
    {"Folder",
     {{"Finisher", "DFinisherFold"}, {"HolePunchingSettings", "3_4Holes"}, {"TrayComposition", "2Tray"},
      {"MailboxUnit", "None"}},
     {},
     {{"CMB_T004_Punch", {"Off", "3 Holes", "4 Holes"}},
      {"CMB_T004_Fold", kHalfFolds},
      {"CMB_T001_InputBin", kTwoTraySources},
      {"CMB_T003_OutputBin", With(With(kCenterTrays, kFinisherTrays), {"Booklet Tray"})}},
     {{"CMB_T004_Staple", "Staple"},
      {"CMB_T004_Punch", "Punch"},
      {"CMB_T004_Fold", "Fold"},
      {"CHK_T004_ZFoldHalfSheet", "Z-Fold Half Sheet"}},
     {{"FoldingType", "CTriFoldSingleInside", "causes TriFoldOutputTray=False"}, {"FoldingType", "BiFoldMutiple", ""}},
     {1, 1, BinsOf(kTwoTraySources)},
     {{"folded.dm", {{"*Fold", "Off"}, {"*InputSlot", "AutoSelect"}}}}},
    {"FinisherSB",
     {{"Finisher", "SBFinisher"}, {"HolePunchingSettings", "None"}, {"TrayComposition", "3Tray"},
      {"MailboxUnit", "Mailbox4"}},
     {},
     {{"CMB_T004_Punch", {"Off"}}, {"CMB_T001_InputBin", kThreeTraySources}},
     {{"CMB_T004_Staple", "Staple"},
      {"CMB_T004_Punch", "Punch is not available with Punch Unit: Not Installed."},
      {"CMB_T004_Fold", "Fold is not available with Finisher: Finisher SB."},
      {"CHK_T004_ZFoldHalfSheet", "Z-Fold Half Sheet is not available with Finisher: Finisher SB."}},
     {{"PunchHoleInMenu", "2Hole", "has no option \"2Hole\" now (options: None)"}},
     {1, 1, BinsOf(kThreeTraySources)},
     {{"stapled.dm", {{"*StapleLocation", "Single"}, {"*Punch", "None"}, {"*InputSlot", "AutoSelect"}}}}},
    // No finisher, but the trays a printer without one can have: the side
    // tray, the inner output tray (its upper and lower trays), the offset catch
    // tray, the mailbox (the device reports it as "Mailbox", which sets the
    // mailbox unit). A punch unit set stays without effect.
    {"NoFinisherWithTrays",
     {{"Finisher", "None"}, {"HolePunchingSettings", "2_Holes"}, {"TrayComposition", "4Tray"},
      {"SideOutputTray", "True"}, {"InnerOutputTray", "True"}, {"OffsetCatchTray", "True"}, {"MailboxTray", "True"}},
     {},
     {{"CMB_T003_OutputBin",
       With(With(kCenterTrays, {"Inner Tray (Upper)", "Inner Tray (Lower)", "Side Tray"}), kMailboxes)},
      {"CMB_T003_OutputMethod", With({"Printer Default", "Face Up", "Face Down"}, kMailboxes)},
      {"CMB_T003_Offset", {"Off", "Each Page", "Each Copy", "Each Set", "Each Job"}}},
     {{"CMB_T004_Punch", "Punch is not available with Finisher: Not Installed."},
      {"CMB_T003_Offset", "Offset"}},
     {{"PunchHoleInMenu", "2Hole", "causes Finisher=None"},
      {"OffsetStacking", "OffsetPerJob", ""},
      {"OutputMethod", "MailBin2", ""},
      {"OutputBin", "CenterTrayUpper", ""}},
     {1, 0, BinsOf(kFourTraySources)},
     {{"stapled.dm",
       {{"*StapleLocation", "None"},
        {"*Punch", "None"},
        {"@TRMR", "0"},
        {"*InputSlot", "Tray4"},
        {"*OutputBin", "Mailbox3"}}},
      {"folded.dm", {{"*Fold", "Off"}, {"*InputSlot", "AutoSelect"}, {"*Jog", "OffsetPerJob"}, {"*OutputBin", "Side"}}}}},
};

INSTANTIATE_TEST_SUITE_P(Configurations, SheetConfigurationWalkTest, ::testing::ValuesIn(kDeviceConfigurations),
                         [](const ::testing::TestParamInfo<DeviceConfiguration>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
