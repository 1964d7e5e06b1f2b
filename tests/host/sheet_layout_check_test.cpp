// The layout of every page and dialog of the sample's two sheets, read from
// `drvhost sheet --geometry` as a person opens them: no two shown controls
// overlap (a group box may hold others whole), every control lies inside its
// page or dialog, every text fits its control in the control's font (an
// owner-drawn combo's or list's as its owner paints it, beside its icon, in
// the closed box and in each row of its list; a report's cells in their
// columns) or, too long, ends in an ellipsis (a multi-line edit's lines
// below its box come into view by its scroll bar), no list shows in one
// column the rows its owner paints in more, and no
// option or setting is shown by its raw keyword or as "unknown". No shown
// control sits in a hidden group box, every list, combo and edit has a
// caption, no text reads as the program's own (an identifier, a format, a
// file pattern), no tree holds a node twice under one parent, and a tree
// shown again is the same. Each page or dialog is checked in every state
// its settings can show: the run walks each of its controls bound to a
// setting through its options (a control a state shows within that state,
// and so on a few levels down; an up-down at its ends, decimals too; an
// edit at the longest text it takes, a number at its bounds; a time picker
// at the first and last minute of the day; a state behind a question
// answered Yes; a tree page's items chosen in turn) and checks the window
// after each change; a state a constraint refuses is not shown.
// Where the layout binds other settings by a selection (the toner density's
// colour, the margin entry), each selection is listed and checked; settings
// no control of the window changes (a folder installed) are extra runs, and
// a long walk is taken in shares, a test each. Every fault a test finds is
// printed at once, with the first state that showed it. The pictures of the
// same run (--png), of the window as it opened and of each state that shows
// other controls, show every list whose rows (at the height the list made
// them) and every scrolling edit whose lines do not fit its box with a
// scroll bar, the arrows of every up-down and time picker painted, and every
// picture control showing a picture: not a blank box, a crossed box, or a
// drawing in a corner of its box. The pages run also with a folder
// installed, each staple and punch picture, a favorite of the longest name
// and the special pages listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "run_process.h"
#include "sample_host_fixture.h"
#include "sheet_layout_cases.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

struct LayoutCase {
    const char* name;    // the test's name
    const char* sheet;   // "document" or "device"
    const char* title;   // the page's or dialog's title as listed
    const char* setup;   // FEATURE=OPTION settings made first, blank-separated
    const char* script;  // the steps that show it (and list it again per selection)
    // Faults the sample's templates still have; empty once they are laid
    // out, and kept so that a mended fault is taken off the list.
    std::vector<std::string> expectedFaults;
};

// Each page of both sheets and each dialog they open.
const std::vector<LayoutCase>& LayoutCases()
{
    static const std::vector<LayoutCase> cases = {
        // The document sheet's pages.
        {"Basic", "document", "Basic", "", "cancel\n", {}},
        // Pages and dialogs with many settings walk them in shares, one a test.
        {"PaperOutput", "document", "Paper Output", "", "page Paper Output\nwalk 1/2\ncancel\n", {}},
        {"PaperOutputWalkedOn", "document", "Paper Output", "", "page Paper Output\nwalk 2/2\ncancel\n", {}},
        {"Finishing", "document", "Finishing", "", "page Finishing\ncancel\n", {}},
        {"FinishingTwoStaples", "document", "Finishing", "StapleInMenu=Staple2", "page Finishing\ncancel\n", {}},
        // Each staple and punch picture, and the tab with a folder installed.
        {"FinishingOneStapleTwoHoles",
         "document",
         "Finishing",
         "StapleInMenu=Staple1 PunchHoleInMenu=2Hole",
         "page Finishing\ncancel\n",
         {}},
        {"Layout", "document", "Layout", "", "page Layout\nwalk 1/2\ncancel\n", {}},
        {"LayoutWalkedOn", "document", "Layout", "", "page Layout\nwalk 2/2\ncancel\n", {}},
        {"Quality", "document", "Quality", "", "page Quality\ncancel\n", {}},
        {"Colour", "document", "Color", "", "page Color\ncancel\n", {}},
        {"Notification", "document", "Notification", "", "page Notification\ncancel\n", {}},
        {"Advanced", "document", "Advanced", "", "page Advanced\nwalk 1/3\ncancel\n", {}},
        // An item chosen: its list and push button under the tree.
        {"AdvancedItemChosen", "document", "Advanced", "", "page Advanced\nitem Offset\nlist\nwalk 2/3\ncancel\n", {}},
        {"AdvancedWalkedOn", "document", "Advanced", "", "page Advanced\nwalk 3/3\ncancel\n", {}},
        {"SpecialPages", "document", "Special Pages", "", "page Special Pages\ncancel\n", {}},
        // The list filled with a cover, an exception page and an insert, the
        // page shown again.
        {"SpecialPagesFilled",
         "document",
         "Special Pages",
         "",
         "page Special Pages\nclick 4408\nselect CMB_D035_CoverOptions #1\nok\nclick 4409\n"
         "type EDT_D036_InsertPages 3\nok\nclick 4410\ntype EDT_D037_ExceptionPages 2\n"
         "select CMB_D037_ExceptionDuplex DuplexLongEdge\nok\npage Basic\npage Special Pages\ncancel\n",
         {}},
        {"Watermark", "document", "Watermark", "", "page Watermark\ncancel\n", {}},
        {"TrayOutput", "document", "Tray Output", "", "page Tray Output\ncancel\n", {}},
        // The device sheet's pages.
        {"DeviceOptions", "device", "Device Options", "", "page Configuration\npage Device Options\ncancel\n", {}},
        {"Configuration", "device", "Configuration", "", "page Configuration\ncancel\n", {}},
        {"AdvancedConfiguration", "device", "Advanced Configuration", "", "page Advanced Configuration\ncancel\n", {}},
        // Dialogs of the document sheet.
        {"Accounting", "document", "Accounting", "", "click BTN_T001_Accounting\ncancel\ncancel\n", {}},
        {"SecurePrint", "document", "Secure Print", "", "select CMB_T013_JobType SecurePrint\ncancel\ncancel\n", {}},
        {"ProofPrint",
         "document",
         "Sample Print",
         "",
         "spin 1053 1\nselect CMB_T013_JobType SamplePrint\ncancel\ncancel\n",
         {}},
        {"HoldPrint", "document", "Save to Mailbox", "", "select CMB_T013_JobType SaveToMailBox\ncancel\ncancel\n", {}},
        {"DelayedPrint", "document", "Delayed Print", "", "select CMB_T013_JobType DelayedPrint\ncancel\ncancel\n", {}},
        // A fax job wants a fax unit: without one the job type is refused.
        {"Fax", "document", "Fax", "FaxModule=True", "select CMB_T013_JobType Fax\ncancel\ncancel\n", {}},
        {"BackgroundForm",
         "document",
         "Create Background Form",
         "",
         "select CMB_T013_JobType Form\ncancel\ncancel\n",
         {}},
        {"SaveSettings", "document", "Save Settings", "", "page Paper Output\nclick 1040\ncancel\ncancel\n", {}},
        {"LoadSettings", "document", "Load Settings", "", "page Paper Output\nclick 1041\ncancel\ncancel\n", {}},
        {"SaveFavorite", "document", "Save Favorite", "", "page Paper Output\nclick 1042\ncancel\ncancel\n", {}},
        {"EditFavorites", "document", "Edit Favorites", "", "page Paper Output\nclick 1043\ncancel\ncancel\n", {}},
        {"CustomPaperForms",
         "document",
         "Custom Paper Forms",
         "",
         "page Paper Output\nclick 1104\ncancel\ncancel\n",
         {}},
        {"CustomSize",
         "document",
         "Custom Size",
         "",
         "page Paper Output\nclick BTN_T003_SelectPaper\nchoose Custom "
         "Size\ncancel\ncancel\n",
         {}},
        // The trimmer's dialog opens with the trimmer installed.
        {"TrimmerSquareFold",
         "document",
         "Trimmer/Square Fold",
         "TrimmerSquareFold=True",
         "page Paper Output\nclick 3100\ncancel\ncancel\n",
         {}},
        {"TabMarginShift", "document", "Tab Margin Shift", "", "page Paper Output\nclick 3103\ncancel\ncancel\n", {}},
        {"MixedSizes", "document", "Mixed Sizes", "", "page Finishing\nclick 1198\ncancel\ncancel\n", {}},
        {"SpecialPagesDialog", "document", "Special Pages", "", "page Finishing\nclick 1199\ncancel\ncancel\n", {}},
        // Two deep: the exceptions added from the Finishing tab's special
        // pages.
        {"SpecialPagesDialogAddExceptions",
         "document",
         "Add Exceptions",
         "",
         "page Finishing\nclick 1199\nclick BTN_D045_AddExceptions\ncancel\ncancel\ncancel\n",
         {}},
        // The folding dialogs open on a finisher with a folding unit only:
        // without one their buttons are dimmed. They show the tri-folds with
        // the tri-fold output tray, the trimmed width with the trimmer.
        {"FoldingWithFolder",
         "document",
         "Folding",
         "Finisher=DFinisherFold TriFoldOutputTray=True",
         "page Finishing\nclick 3101\ncancel\ncancel\n",
         {}},
        {"FoldingAndTrimmingWithFolder",
         "document",
         "Folding and Trimming",
         "Finisher=DFinisherFold TriFoldOutputTray=True TrimmerSquareFold=True",
         "page Finishing\nclick 3104\ncancel\ncancel\n",
         {}},
        // The header/footer is printed by the PCL XL and PLW drivers only.
        {"HeaderFooter", "document", "Header/Footer", "PDLKind=PCL", "page Layout\nclick 1303\ncancel\ncancel\n", {}},
        {"PosterBooklet", "document", "Poster/Booklet", "", "page Layout\nclick 6627\ncancel\ncancel\n", {}},
        {"Booklet", "document", "Booklet", "", "page Layout\nclick 6635\ncancel\ncancel\n", {}},
        {"BookletFinishing", "document", "Booklet Finishing", "", "page Layout\nclick 6636\ncancel\ncancel\n", {}},
        {"PrintPosition", "document", "Print Position", "", "page Quality\nclick 3105\ncancel\ncancel\n", {}},
        // The binding margin's front and back, which a two-sided job shifts.
        {"MarginShift",
         "document",
         "Margin Shift",
         "Duplex=DuplexLongEdge MarginShiftPosition=Portrait_Left",
         "page Layout\nclick 1304\ncancel\ncancel\n",
         {}},
        {"ColourProfiles",
         "document",
         "Color Profiles",
         "",
         "page Quality\nclick BTN_T005_ColorProfiles\nlist\nclick RB_C002_ICCFile\nlist\ncancel\ncancel\n",
         {}},
        {"ColourCorrection", "document", "Color Correction", "", "page Color\nclick 9019\ncancel\ncancel\n", {}},
        {"TonerDensity",
         "document",
         "Toner Density",
         "",
         "page Color\nclick 9020\nselect CMB_D023_TargetColor "
         "Magenta\nlist\nselect CMB_D023_TargetColor Yellow\n"
         "list\nselect CMB_D023_TargetColor Black\nlist\ncancel\ncancel\n",
         {}},
        {"ImageAdjustment", "document", "Image Adjustment", "", "page Color\nclick 9021\ncancel\ncancel\n", {}},
        {"FontSetup", "document", "Font Setup", "PDLKind=PCL", "page Color\nclick 9022\ncancel\ncancel\n", {}},
        {"EMailConfirmation",
         "document",
         "E-mail Job Confirmation",
         "",
         "page Notification\nclick 2701\ncancel\ncancel\n",
         {}},
        {"About",
         "document",
         "About",
         "",
         "page Advanced\nclick 12297\ncancel\ncancel\n",
         {}},
        {"OffsetEachPage", "document", "Offset Each Page", "", "page Advanced\npush Offset\ncancel\ncancel\n", {}},
        {"OffsetEachCopy",
         "document",
         "Offset Each Copy",
         "",
         "page Advanced\nitem Offset\nselect 12291 Each Copy\ncancel\ncancel\n",
         {}},
        {"PrintMargins",
         "document",
         "Print Margins",
         "",
         "page Advanced\npush Print Margins\nselect LST_D071_MarginsEntryList "
         "MarginsEntry2_PaperSize\nlist\n"
         "select LST_D071_MarginsEntryList MarginsEntry3_PaperSize\nlist\n"
         "select LST_D071_MarginsEntryList MarginsEntry4_PaperSize\nlist\n"
         "select LST_D071_MarginsEntryList MarginsEntry5_PaperSize\nlist\n"
         "select LST_D071_MarginsEntryList MarginsEntry6_PaperSize\nlist\n"
         "select LST_D071_MarginsEntryList "
         "MarginsEntry_OtherSize\nlist\ncancel\ncancel\n",
         {}},
        {"FormOverlay", "document", "Form Overlay", "", "page Advanced\npush Form Overlay\ncancel\ncancel\n", {}},
        {"AddCovers", "document", "Add Covers", "", "page Special Pages\nclick 4408\ncancel\ncancel\n", {}},
        {"AddInserts", "document", "Add Inserts", "", "page Special Pages\nclick 4409\ncancel\ncancel\n", {}},
        {"AddExceptions", "document", "Add Exceptions", "", "page Special Pages\nclick 4410\ncancel\ncancel\n", {}},
        {"ExceptionPaperSize",
         "document",
         "Custom Size",
         "",
         "page Special Pages\nclick 4410\nclick BTN_D037_SPCustomSize\ncancel\ncancel\ncancel\n",
         {}},
        {"SeparatorPages",
         "document",
         "Separator Pages",
         "",
         "page Special Pages\nclick 4415\ncancel\ncancel\n",
         {}},
        // Each change of the watermark draws its preview again: three shares.
        {"EditWatermark", "document", "Edit Watermark", "", "page Watermark\nclick 1312\nwalk 1/3\ncancel\ncancel\n", {}},
        {"EditWatermarkWalkedOn",
         "document",
         "Edit Watermark",
         "",
         "page Watermark\nclick 1312\nwalk 2/3\ncancel\ncancel\n",
         {}},
        {"EditWatermarkWalkedToTheEnd",
         "document",
         "Edit Watermark",
         "",
         "page Watermark\nclick 1312\nwalk 3/3\ncancel\ncancel\n",
         {}},
        {"AdvancedPaperSelection",
         "document",
         "Advanced Paper Selection",
         "",
         "page Tray Output\nclick 1602\ncancel\ncancel\n",
         {}},
        {"AdvancedTraySelection",
         "document",
         "Advanced Tray Selection",
         "",
         "page Paper Output\nclick BTN_T003_SelectPaper\nchoose Advanced Tray Selection...\ncancel\ncancel\n",
         {}},
        {"TransparencySeparators",
         "document",
         "Transparency Separators",
         "",
         "page Paper Output\nclick BTN_T003_SelectPaper\nchoose Transparency Separators...\ncancel\ncancel\n",
         {}},
        {"TransparencySeparatorsOfTheTrays",
         "document",
         "Transparency Separators",
         "",
         "page Paper Output\nclick BTN_T003_SelectPaper\nchoose Advanced Tray Selection...\n"
         "click BTN_D066_TransparencySeparators\ncancel\ncancel\ncancel\n",
         {}},
        // Dialogs of the device sheet.
        {"BidirectionalCommunication",
         "device",
         "Bidirectional Communication",
         "",
         "page Configuration\nclick 2605\ncancel\ncancel\n",
         {}},
        // States that show texts longer than the ones a new printer shows:
        // the folds a folder adds, a favorite with a long name (see
        // PutSheetInState) and a finishing summary of more lines than its box
        // shows (the special pages' list filled is above).
        {"FinishingWithFolder", "document", "Finishing", "Finisher=DFinisherFold TriFoldOutputTray=True",
         "page Finishing\ncancel\n", {}},
        // The fold picture beside the fold list, and the finishing picture
        // with staples, holes and the fold icon, lying.
        {"FinishingFolded",
         "document",
         "Finishing",
         "Finisher=DFinisherFold TriFoldOutputTray=True",
         "page Finishing\nanswer ok\nselect 1118 ZTriFoldSingleInside\nlist\nanswer ok\nselect 1118 BiFoldAndStapleMultiple\nlist\ncancel\n",
         {}},
        {"TrayOutputStapledAndPunched",
         "document",
         "Tray Output",
         "StapleInMenu=Staple2 2Staple=P_R_L_B PunchHoleInMenu=2Hole Orientation=Landscape",
         "page Tray Output\ncancel\n",
         {}},
        // The booklet's controls dimmed under a poster; the print-position
        // picture lying.
        {"PosterBookletPoster", "document", "Poster/Booklet", "PDLKind=PCL PageLayout=Poster",
         "page Layout\nclick 6627\ncancel\ncancel\n", {}},
        {"PrintPositionLandscape", "document", "Print Position", "Orientation=Landscape",
         "page Quality\nclick 3105\ncancel\ncancel\n", {}},
        {"PaperOutputLongFavorite",
         "document",
         "Paper Output",
         "long-favorite",
         "page Paper Output\nwalk 1/4\ncancel\n",
         {}},
        {"EditFavoritesLongFavorite",
         "document",
         "Edit Favorites",
         "long-favorite",
         "page Paper Output\nclick 1043\ncancel\ncancel\n",
         {}},
        {"LoadSettingsLongFavorite",
         "document",
         "Load Settings",
         "long-favorite",
         "page Paper Output\nclick 1041\ncancel\ncancel\n",
         {}},
        {"PaperOutputLongFinishingSummary",
         "document",
         "Paper Output",
         "Finisher=DFinisherFold PunchHoleInMenu=2Hole OffsetStacking=OffsetPerSet FoldingType=BiFoldMutiple",
         "page Paper Output\nwalk 2/4\ncancel\n",
         {}},
    };
    return cases;
}

struct Control {
    std::string id;
    std::string cls;
    std::string text;
    bool shown = false;
    bool enabled = true;
    bool group = false;
    bool mark = false;  // a check box or radio button
    int x = 0, y = 0, w = 0, h = 0;
    bool measured = false;
    int textW = 0, textH = 0, roomW = 0, roomH = 0;
    int rows = 0;       // a list's items, a report's rows, a tree's nodes on show
    int rowHeight = 0;  // a list box's rows' height, as the list made them
    // The text with the least room ends in "..." where it is too long: the
    // person sees that it is shortened, not a word cut off mid-letter.
    bool ellipsis = false;
    // A list drawn in one column whose owner paints its rows in more.
    int ownerColumns = 0;
    // A multi-line edit whose scroll bar brings its lines below into view.
    bool scrolls = false;
};

// A tree's node or a tree page's item: its depth and text.
struct TreeNode {
    int depth = 0;
    std::string text;
};

// One listing of a page or dialog: its client size, its shown controls,
// every control it holds (hidden ones too), every text it shows (control
// texts, choices, rows, tree nodes and items) and each tree's nodes by the
// tree's id (a tree page's items under "items").
struct View {
    int width = 0, height = 0;
    // The state a walk gave the settings ("ID \"ITEM\"", one within
    // another), empty for the window as a step showed or listed it.
    std::string state;
    bool opened = false;  // listed as a step showed it, as its picture shows it
    std::string picture;  // the picture of a walk's state, when one was taken
    std::vector<Control> controls;
    std::vector<Control> all;
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, std::vector<TreeNode>>> trees;
    // While the lines under a shown control are read: whether each tree
    // level above the next node is open.
    bool counting = false;
    std::vector<bool> openLevels;
};

// A line under the last control that is one of its rows: a list's item, a
// report's row, a tree's node whose parents are all open.
void CountRow(const std::string& line, View& view)
{
    if (!view.counting || view.controls.empty()) return;
    Control& list = view.controls.back();
    if (line.find("    item #") == 0 || line.find("    row #") == 0) {
        ++list.rows;
        return;
    }
    const std::size_t node = line.find("node \"");
    if (node == std::string::npos || node < 4) return;
    const std::size_t level = (node - 4) / 2;
    view.openLevels.resize(level);
    const bool shown = std::all_of(view.openLevels.begin(), view.openLevels.end(), [](bool open) { return open; });
    if (shown) ++list.rows;
    view.openLevels.push_back(shown && line.find("[expanded]") != std::string::npos);
}

// The tree of the id in the view, made when first met.
std::vector<TreeNode>& TreeOf(View& view, const std::string& id)
{
    for (auto& [tree, nodes] : view.trees)
        if (tree == id) return nodes;
    view.trees.emplace_back(id, std::vector<TreeNode>{});
    return view.trees.back().second;
}

// The text between the first pair of double quotes after `from`.
std::string Quoted(const std::string& line, std::size_t from = 0)
{
    const std::size_t open = line.find('"', from);
    const std::size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) return {};
    return line.substr(open + 1, close - open - 1);
}

// Every listing of the titled page or dialog in a sheet's output. A `list`
// step lists the controls again without a title line: a control id met
// again starts a new listing.
std::vector<View> ViewsOf(const std::string& out, const std::string& title)
{
    std::vector<View> views;
    bool inside = false;
    std::set<std::string> seen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const bool walkLine = line.rfind("walk \"", 0) == 0;
        const bool pageLine = line.rfind("page ", 0) == 0 || line.rfind("dialog \"", 0) == 0 || walkLine;
        if (pageLine) {
            inside = Quoted(line.substr(0, line.find(" @"))) == title && line.find(" @0,0,") != std::string::npos;
            if (inside) {
                views.emplace_back();
                seen.clear();
                const std::size_t area = line.find(" @0,0,");
                std::sscanf(line.c_str() + area, " @0,0,%d,%d", &views.back().width, &views.back().height);
                // A walk's line: `walk "TITLE" @0,0,W,H STATE`.
                if (walkLine) views.back().state = line.substr(line.find(' ', area + 1) + 1);
                views.back().opened = !walkLine;
            }
            continue;
        }
        if (!inside) continue;
        if (line.rfind("    ", 0) == 0) {
            // A choice, row or node under the last control.
            const std::string text = Quoted(line);
            CountRow(line, views.back());
            if (line.find("row #") != std::string::npos) {
                // Each column's text.
                for (std::size_t at = line.find('"'); at != std::string::npos;) {
                    const std::size_t end = line.find('"', at + 1);
                    if (end == std::string::npos) break;
                    views.back().texts.push_back(line.substr(at + 1, end - at - 1));
                    at = line.find('"', end + 1);
                }
            } else if (line.find("item #") != std::string::npos || line.find("node \"") != std::string::npos) {
                views.back().texts.push_back(text);
            }
            const std::size_t node = line.find("node \"");
            if (node != std::string::npos && !views.back().all.empty())
                TreeOf(views.back(), views.back().all.back().id)
                    .push_back({static_cast<int>(node - 4) / 2, text});
            continue;
        }
        if (line.rfind("  picture \"", 0) == 0) {
            views.back().picture = Quoted(line);
            continue;
        }
        if (line.rfind("  item ", 0) == 0) {
            // A tree page's item: `  item LEVEL "NAME: SELECTION" [flags]`.
            const std::string text = Quoted(line.substr(0, line.rfind('"') + 1));
            views.back().texts.push_back(text);
            if (line.find("[hidden]") == std::string::npos)
                TreeOf(views.back(), "items").push_back({std::atoi(line.c_str() + 7), text});
            continue;
        }
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[2]))) {
            if (line.rfind("  ", 0) != 0) inside = false;  // a message, a closed dialog, another step's output
            continue;
        }
        Control control;
        std::istringstream words(line);
        std::string state;
        words >> control.id >> control.cls >> state;
        if (seen.count(control.id) != 0) {
            // Listed again: the same page or dialog after a step.
            View again;
            again.width = views.back().width;
            again.height = views.back().height;
            again.state = views.back().state;
            views.push_back(again);
            seen.clear();
        }
        seen.insert(control.id);
        control.shown = state.rfind("hidden", 0) != 0;
        control.enabled = state.rfind("disabled", 0) != 0;
        const std::size_t at = line.rfind(" @");
        if (at == std::string::npos) continue;
        control.text = Quoted(line.substr(0, at));
        std::sscanf(line.c_str() + at, " @%d,%d,%d,%d", &control.x, &control.y, &control.w, &control.h);
        control.group = line.find(" group", at) != std::string::npos;
        control.mark = line.find(" mark", at) != std::string::npos;
        const std::size_t fit = line.find(" text ", at);
        control.measured =
            fit != std::string::npos && std::sscanf(line.c_str() + fit, " text %d,%d in %d,%d", &control.textW,
                                                    &control.textH, &control.roomW, &control.roomH) == 4;
        const std::size_t row = line.find(" row ", at);
        if (row != std::string::npos) control.rowHeight = std::atoi(line.c_str() + row + 5);
        control.ellipsis = control.measured && line.find(" ellipsis", fit) != std::string::npos;
        control.scrolls = control.measured && line.find(" scrolls", fit) != std::string::npos;
        const std::size_t owner = line.find(" owner columns ", at);
        if (owner != std::string::npos) control.ownerColumns = std::atoi(line.c_str() + owner + 15);
        views.back().openLevels.clear();
        views.back().counting = control.shown;
        views.back().all.push_back(control);
        if (control.shown) {
            views.back().controls.push_back(control);
            views.back().texts.push_back(control.text);
        }
    }
    return views;
}

bool Contains(const Control& outer, const Control& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool Intersect(const Control& a, const Control& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A `describe` line's keyword and display name: a feature's line
// (`KEYWORD  "NAME"`) or an option's (`    KEYWORD  NAME`, `  * ` for the
// default); false for any other line.
bool DescribedName(const std::string& line, std::string& keyword, std::string& display)
{
    if (line.empty()) return false;
    if (line.rfind("  * ", 0) == 0 || (line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ')) {
        const std::string rest = line.substr(4);
        const std::size_t gap = rest.find("  ");
        if (gap == std::string::npos) return false;
        keyword = rest.substr(0, gap);
        display = rest.substr(rest.find_first_not_of(' ', gap));
        return keyword != "Text," && keyword.find(' ') == std::string::npos;
    }
    if (std::isspace(static_cast<unsigned char>(line[0])) || line.find("  \"") == std::string::npos) return false;
    keyword = line.substr(0, line.find("  \""));
    display = Quoted(line);
    return true;
}

// The keywords a person must not read: option and feature keywords whose
// display name differs, unless the same words are another's display name.
std::set<std::string> RawKeywords(const std::string& describe)
{
    std::set<std::string> raw, shown;
    std::istringstream lines(describe);
    for (std::string line; std::getline(lines, line);) {
        std::string keyword, display;
        if (!DescribedName(line, keyword, display)) continue;
        shown.insert(display);
        if (display != keyword) raw.insert(keyword);
    }
    for (const std::string& name : shown) raw.erase(name);
    return raw;
}

// A word that reads as a program's name: joined words or an underscore. (A
// plain word such as a form's name may equal a keyword and still be what a
// person reads.)
bool LooksLikeKeyword(const std::string& word)
{
    if (word.find('_') != std::string::npos) return true;
    for (std::size_t i = 1; i < word.size(); ++i)
        if (std::islower(static_cast<unsigned char>(word[i - 1])) && std::isupper(static_cast<unsigned char>(word[i])))
            return true;
    return false;
}

// A text shown by a keyword or as "unknown" (a setting the description
// names nowhere); named by the text alone, so that a tree's node and its
// item are one fault.
void CheckWords(const std::string& text, const std::set<std::string>& raw, std::set<std::string>& faults)
{
    // The whole text, each side of a "NAME: VALUE" and each line.
    std::vector<std::string> parts{text};
    for (const std::string separator : {": ", " | "})
        for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1)) {
            parts.push_back(text.substr(0, at));
            parts.push_back(text.substr(at + separator.size()));
        }
    for (const std::string& part : parts) {
        if (part == "unknown" || part.rfind("unknown:", 0) == 0) faults.insert("unknown \"" + text + "\"");
        if (LooksLikeKeyword(part) && raw.count(part) != 0) faults.insert("raw \"" + part + "\"");
    }
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back())) && word.back() != '_')
            word.pop_back();
        if (LooksLikeKeyword(word) && raw.count(word) != 0) faults.insert("raw \"" + word + "\"");
    }
}

// Every fault of one listing, each named by the controls it concerns.
void CheckView(const View& view, const std::set<std::string>& raw, std::set<std::string>& faults)
{
    const std::vector<Control>& controls = view.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& a = controls[i];
        if (a.w <= 0 || a.h <= 0) continue;
        if (a.x < 0 || a.y < 0 || a.x + a.w > view.width || a.y + a.h > view.height) faults.insert("outside " + a.id);
        // Too wide is a fault unless the text ends in an ellipsis; too high
        // unless a scroll bar brings the rest into view (the picture shows it).
        if (a.measured && ((a.textW > a.roomW && !a.ellipsis) || (a.textH > a.roomH && !a.scrolls)))
            faults.insert("clipped " + a.id + " \"" + a.text + "\"");
        // A list shorter than one of its rows shows none whole.
        if (a.rowHeight > a.h - 2) faults.insert("rows cut " + a.id);
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Control& b = controls[j];
            if (b.w <= 0 || b.h <= 0 || !Intersect(a, b)) continue;
            if ((a.group && Contains(a, b)) || (b.group && Contains(b, a))) continue;
            faults.insert("overlap " + std::min(a.id, b.id) + " " + std::max(a.id, b.id));
        }
    }
    for (const std::string& text : view.texts) CheckWords(text, raw, faults);
}

// The last picture of the titled page or dialog in the folder (its name
// as `drvhost sheet --png` writes it), empty when there is none.
std::string PictureOf(const std::string& folder, const std::string& title)
{
    std::string name = title;
    for (char& c : name)
        if (c == ' ' || c == '/' || c == '\\') c = '_';
    std::string found;
    for (int number = 1; number < 100; ++number) {
        char file[16];
        std::snprintf(file, sizeof file, "/%02d-", number);
        const std::string path = folder + file + name + ".png";
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            found = path;
        }
    }
    return found;
}

// Pixels inside a control's box, the picture's frame and caption (of a
// dialog) skipped: those whose every channel is below `below`, and those
// that are pure white.
struct Ink {
    int dark = 0;
    int white = 0;
};
Ink InkIn(const machine::PngImage& picture, const View& view, int x, int y, int w, int h, int below)
{
    const int left = (picture.width - view.width) / 2;
    const int top = picture.height - view.height - left;
    Ink ink;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) {
            const int px = left + column, py = top + row;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(py) * picture.width + px];
            const int red = pixel & 0xFF, green = (pixel >> 8) & 0xFF, blue = (pixel >> 16) & 0xFF;
            if (red < below && green < below && blue < below) ++ink.dark;
            if (red == 255 && green == 255 && blue == 255) ++ink.white;
        }
    return ink;
}

// What the picture shows of the listing's controls: arrows in every
// up-down and time picker, and beside the rows of a list that do not all
// fit a scroll bar (its column holds no window-white background, and an
// arrow at one of its ends is dark, or grey on a dimmed list's bar).
void CheckPainting(const View& view, const machine::PngImage& picture, std::set<std::string>& faults)
{
    constexpr int kBar = 17;
    for (const Control& c : view.controls) {
        if (c.w <= 2 || c.h <= 2) continue;
        if (c.cls == "msctls_updown32" || c.cls == "SysDateTimePick32") {
            if (InkIn(picture, view, c.x + 1, c.y + 1, c.w - 2, c.h - 2, 160).dark < 4) faults.insert("blank " + c.id);
            continue;
        }
        const bool edit = c.cls == "Edit" && c.scrolls;
        if (c.cls != "ListBox" && c.cls != "SysListView32" && c.cls != "SysTreeView32" && !edit) continue;
        const int header = c.cls == "SysListView32" ? 24 : 0;
        // A list box's rows are as high as it made them (owner-drawn ones
        // as tall as their owner measured them), a view's at least a line;
        // a scrolling edit's lines are its text's height.
        const int row = c.rowHeight > 0 ? c.rowHeight : std::max(c.measured ? c.textH : 0, 13);
        if (edit ? c.textH <= c.roomH : c.rows * row <= c.h - header - 2) continue;
        if (c.w <= 2 * kBar) continue;
        const int column = c.x + c.w - 1 - kBar / 2;
        const bool plain = InkIn(picture, view, column, c.y + 2, 1, c.h - 4, 0).white > c.h / 4;
        const int ink = c.enabled ? 96 : 192;
        const bool arrow = InkIn(picture, view, c.x + c.w - kBar, c.y + 1, kBar - 1, kBar - 1, ink).dark > 2 ||
                           InkIn(picture, view, c.x + c.w - kBar, c.y + c.h - kBar, kBar - 1, kBar - 1, ink).dark > 2;
        if (plain || !arrow) faults.insert("no scroll bar " + c.id);
    }
}

// The ids of the picture controls a sheet's listing shows: statics bound to
// a picture entry of the layout (BMP_..., CBM_...).
std::set<std::string> PictureControls(const std::string& out)
{
    std::set<std::string> ids;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0 || line.rfind("   ", 0) == 0 || line.find(" Static ") == std::string::npos)
            continue;
        const std::size_t close = line.rfind('"');
        if (close == std::string::npos) continue;
        std::istringstream after(line.substr(close + 1));
        std::string entry, id;
        after >> entry;
        std::istringstream(line) >> id;
        if (entry.rfind("BMP_", 0) == 0 || entry.rfind("CBM_", 0) == 0) ids.insert(id);
    }
    return ids;
}

// The colour (0xBBGGRR) of a pixel of the window's client area in its
// picture; 0xFFFFFFFF outside it.
std::uint32_t PixelAt(const machine::PngImage& picture, const View& view, int x, int y)
{
    const int left = (picture.width - view.width) / 2;
    const int px = left + x, py = picture.height - view.height - left + y;
    if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return 0xFFFFFFFFu;
    return picture.pixels[static_cast<std::size_t>(py) * picture.width + px] & 0xFFFFFFu;
}

// Whether the drawing inside (x, y, w, h) is a crossed box: both its
// diagonals are drawn in one colour that the pixels a few steps beside them
// are not (a picture's own shapes, a sheet's white paper, never run from
// corner to corner so).
bool CrossedBox(const machine::PngImage& picture, const View& view, int x, int y, int w, int h)
{
    constexpr int kSamples = 24, kBeside = 4;
    std::map<std::uint32_t, int> onLine;
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < kSamples; ++i) {
        // The middle 70 % of each diagonal, clear of the box's frame.
        const int dy = (h - 1) * (15 + i * 70 / (kSamples - 1)) / 100;
        const int dx = (w - 1) * (15 + i * 70 / (kSamples - 1)) / 100;
        points.emplace_back(x + dx, y + dy);
        points.emplace_back(x + w - 1 - dx, y + dy);
    }
    // A line a pixel off the sampled point still counts as on it.
    std::vector<std::set<std::uint32_t>> near;
    for (const auto& [px, py] : points) {
        std::set<std::uint32_t> colours;
        for (int d = -1; d <= 1; ++d) colours.insert(PixelAt(picture, view, px + d, py));
        for (std::uint32_t colour : colours) ++onLine[colour];
        near.push_back(colours);
    }
    const auto line = std::max_element(onLine.begin(), onLine.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (line == onLine.end() || line->second * 100 < static_cast<int>(points.size()) * 85) return false;
    int beside = 0, apart = 0;
    for (const auto& [px, py] : points)
        for (int side : {-kBeside, kBeside}) {
            if (px + side < x || px + side >= x + w) continue;
            ++beside;
            if (PixelAt(picture, view, px + side, py) != line->first) ++apart;
        }
    return beside > 0 && apart * 100 >= beside * 85;
}

// The picture controls of the listing as its picture shows them, each a
// fault when it reads as a picture missing: a blank box (one colour), a
// drawing under a quarter of its box (the pixels other than the box's
// background, the colour most of its edge shows), or a crossed box.
void CheckPictures(const View& view, const std::set<std::string>& pictureIds, const machine::PngImage& picture,
                   std::set<std::string>& faults)
{
    for (const Control& c : view.controls) {
        if (pictureIds.count(c.id) == 0 || c.w < 8 || c.h < 8) continue;
        std::map<std::uint32_t, int> colours, edge;
        for (int row = 0; row < c.h; ++row)
            for (int column = 0; column < c.w; ++column) {
                const std::uint32_t colour = PixelAt(picture, view, c.x + column, c.y + row);
                ++colours[colour];
                if (row == 0 || column == 0 || row == c.h - 1 || column == c.w - 1) ++edge[colour];
            }
        if (colours.size() <= 1) {
            faults.insert("blank picture " + c.id);
            continue;
        }
        const std::uint32_t background =
            std::max_element(edge.begin(), edge.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
                ->first;
        int left = c.w, top = c.h, right = -1, bottom = -1;
        for (int row = 0; row < c.h; ++row)
            for (int column = 0; column < c.w; ++column)
                if (PixelAt(picture, view, c.x + column, c.y + row) != background) {
                    left = std::min(left, column);
                    top = std::min(top, row);
                    right = std::max(right, column);
                    bottom = std::max(bottom, row);
                }
        const int w = right - left + 1, h = bottom - top + 1;
        if (right < 0 || 4 * w * h < c.w * c.h) faults.insert("small picture " + c.id);
        if (right >= 0 && w >= 8 && h >= 8 && CrossedBox(picture, view, c.x + left, c.y + top, w, h))
            faults.insert("crossed picture " + c.id);
    }
}

// A list whose owner paints each row in columns (an option beside its
// setting) but that was made without an owner-draw style: the list draws
// its rows itself, in one column, and the other columns are never seen.
void CheckColumns(const View& view, std::set<std::string>& faults)
{
    for (const Control& c : view.controls)
        if (c.ownerColumns > 1)
            faults.insert("one column " + c.id + " (its owner draws " + std::to_string(c.ownerColumns) + ")");
}

// Shown controls inside a hidden group box: lists that lost their caption.
void CheckGroups(const View& view, std::set<std::string>& faults)
{
    for (const Control& group : view.all) {
        if (!group.group || group.shown || group.w <= 0 || group.h <= 0) continue;
        for (const Control& inner : view.controls)
            if (inner.w > 0 && inner.h > 0 && Contains(group, inner))
                faults.insert("hidden group " + group.id + " holds " + inner.id);
    }
}

bool IsInput(const Control& control)
{
    return control.cls == "ComboBox" || control.cls == "ListBox" || control.cls == "Edit" ||
           control.cls == "SysDateTimePick32";
}

// A text beside the control on its row, or just above it, reads as its
// caption; a check box or radio button only beside it (one above is a
// setting of its own).
bool Captions(const Control& label, const Control& input)
{
    constexpr int kCaptionGap = 16;
    if (label.text.empty() || label.id == input.id || label.w <= 0 || label.h <= 0) return false;
    const bool sameRow = label.y < input.y + input.h && input.y < label.y + label.h;
    const bool sameColumn = label.x < input.x + input.w && input.x < label.x + label.w;
    const int left = input.x - (label.x + label.w);
    const int above = input.y - (label.y + label.h);
    return (sameRow && left >= -2 && left <= kCaptionGap) ||
           (!label.mark && sameColumn && above >= -2 && above <= kCaptionGap);
}

// Every shown combo, list, edit (a spin's edit too) and time picker has a
// caption: a text or check box beside or above it, or a group box around
// it alone.
void CheckCaptions(const View& view, std::set<std::string>& faults)
{
    for (const Control& input : view.controls) {
        if (!IsInput(input) || input.w <= 0 || input.h <= 0) continue;
        bool named = false;
        for (const Control& label : view.controls) {
            if ((label.cls == "Static" || label.mark) && Captions(label, input)) named = true;
            // A tree page's editor edits the item chosen in the tree above.
            if (label.cls == "SysTreeView32" && input.y >= label.y + label.h) named = true;
            if (label.group && !label.text.empty() && Contains(label, input)) {
                const bool alone = std::none_of(view.controls.begin(), view.controls.end(), [&](const Control& other) {
                    return IsInput(other) && other.id != input.id && Contains(label, other);
                });
                if (alone) named = true;
            }
        }
        if (!named) faults.insert("no caption " + input.id);
    }
}

// Two words joined into one, each starting with a capital ("ImageType"); a
// capital run (a standard's name such as "sRGB") is no join.
bool JoinsWords(const std::string& word)
{
    for (std::size_t i = 1; i + 1 < word.size(); ++i)
        if (std::islower(static_cast<unsigned char>(word[i - 1])) && std::isupper(static_cast<unsigned char>(word[i])) &&
            std::islower(static_cast<unsigned char>(word[i + 1])))
            return true;
    return false;
}

// The description's feature and option keywords that read as a program's
// name (joined words), less the words a display name uses as well (a
// product's name may be both).
std::set<std::string> JoinedKeywords(const std::string& describe)
{
    std::set<std::string> keywords, shown;
    std::istringstream lines(describe);
    for (std::string line; std::getline(lines, line);) {
        std::string keyword, display;
        if (!DescribedName(line, keyword, display)) continue;
        if (JoinsWords(keyword)) keywords.insert(keyword);
        if (display == keyword) continue;
        std::istringstream split(display);
        for (std::string word; split >> word;) shown.insert(word);
    }
    for (const std::string& word : shown) keywords.erase(word);
    return keywords;
}

// Texts that read as the program's own, whatever the description calls
// them: identifiers (an underscore, or a keyword's joined words), format
// placeholders, file patterns, and names of punctuation alone.
void CheckPatterns(const std::string& text, const std::set<std::string>& keywords, std::set<std::string>& faults)
{
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        if (at + 1 < text.size() && (std::isdigit(static_cast<unsigned char>(text[at + 1])) ||
                                     std::string("sdul").find(text[at + 1]) != std::string::npos))
            faults.insert("format \"" + text + "\"");
    if (text.find("*.") != std::string::npos) faults.insert("pattern \"" + text + "\"");
    std::vector<std::string> parts{text};
    for (std::size_t at = text.find(": "); at != std::string::npos; at = text.find(": ", at + 1))
        parts.push_back(text.substr(0, at));
    for (const std::string& part : parts)
        if (!part.empty() && std::none_of(part.begin(), part.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) != 0 || (c & 0x80) != 0;
            }))
            faults.insert("no name \"" + text + "\"");
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back())) && word.back() != '_')
            word.pop_back();
        while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.front())) && word.front() != '_')
            word.erase(0, 1);
        if (word.find('_') != std::string::npos || keywords.count(word) != 0)
            faults.insert("raw \"" + word + "\"");
    }
}

// No node twice under one parent of a tree (or a tree page's items).
void CheckTrees(const View& view, std::set<std::string>& faults)
{
    for (const auto& [id, nodes] : view.trees) {
        std::vector<std::set<std::string>> siblings;
        for (const TreeNode& node : nodes) {
            siblings.resize(static_cast<std::size_t>(std::max(node.depth, 0)) + 1);
            if (!siblings.back().insert(node.text).second)
                faults.insert("twice in " + id + " \"" + node.text + "\"");
        }
    }
}

// A tree's nodes by their names (a leaf's value left out: a step may change
// it) and depths.
std::vector<std::string> Shape(const std::vector<TreeNode>& nodes)
{
    std::vector<std::string> shape;
    for (const TreeNode& node : nodes)
        shape.push_back(std::to_string(node.depth) + " " + node.text.substr(0, node.text.find(": ")));
    return shape;
}

// A tree listed again (the page shown again) has the same nodes; one a
// walk changed the settings of may show others.
void CheckTreesAgain(const std::vector<View>& views, std::set<std::string>& faults)
{
    for (std::size_t later = 1; later < views.size(); ++later)
        for (const auto& [id, nodes] : views[later].state.empty() ? views[later].trees : views.front().trees)
            for (const auto& [firstId, firstNodes] : views.front().trees)
                if (firstId == id && Shape(firstNodes) != Shape(nodes)) faults.insert("tree " + id + " changed");
}

// The faults one a line, each after the first state of the settings that
// showed it (none: the window as it opened).
std::string Joined(const std::set<std::string>& faults, const std::map<std::string, std::string>& states = {})
{
    std::string text;
    for (const std::string& fault : faults) {
        const auto state = states.find(fault);
        text += "  " + fault + (state == states.end() ? "" : "  (with " + state->second + ")") + "\n";
    }
    return text;
}

// The case's steps with a walk through every state of the page's or
// dialog's settings where it is shown last, before the first Cancel (unless
// the steps walk a share of them themselves).
std::string WithWalk(const std::string& script)
{
    if (script.rfind("walk", 0) == 0 || script.find("\nwalk") != std::string::npos) return script;
    const std::size_t cancel = script.rfind("cancel\n", 0) == 0 ? 0 : script.find("\ncancel\n");
    if (cancel == std::string::npos) return script + "walk\n";
    const std::size_t at = cancel == 0 ? 0 : cancel + 1;
    return script.substr(0, at) + "walk\n" + script.substr(at);
}

// The case's steps without their walk, each shown control's tip asked where
// the window is shown last, before the first Cancel (as WithWalk places the
// walk).
std::string WithTips(const std::string& script, const View& view)
{
    std::string steps;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("walk", 0) != 0) steps += line + "\n";
    std::string tips;
    for (const Control& control : view.controls) tips += "tip " + control.id + "\n";
    const std::size_t cancel = steps.rfind("cancel\n", 0) == 0 ? 0 : steps.find("\ncancel\n");
    if (cancel == std::string::npos) return steps + tips;
    const std::size_t at = cancel == 0 ? 0 : cancel + 1;
    return steps.substr(0, at) + tips + steps.substr(at);
}

// The name a person calls a control by: a button's or text's own caption
// (without its access key), else the caption of the text listed before it.
std::string NameOf(const View& view, const Control& control)
{
    const auto plain = [](const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] != '&' || (i + 1 < text.size() && text[i + 1] == '&' && ++i)) out += text[i];
        return out;
    };
    if (control.cls == "Button" || control.cls == "Static") return plain(control.text);
    std::string caption;
    for (const Control& other : view.all) {
        if (&other == &control || other.id == control.id) break;
        if (other.cls == "Static") caption = other.text;
    }
    return plain(caption);
}

// Whether a person acts on the control (a button, box, list, up-down, track
// bar, picker or view), not a text or a group box around others.
bool ActedOn(const Control& control) { return control.cls != "Static" && !control.group; }

// The tips of the listing's controls as `tip` steps printed them: a tip
// holds no format, no "unknown" and no access-key mark, and a dimmed
// control a person acts on (an up-down's arrows included) says why: its tip
// is there and says more than the control's name.
void CheckTips(const std::string& out, const View& view, std::set<std::string>& faults)
{
    std::map<std::string, std::string> tips;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("tip ", 0) != 0) continue;
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) tips[line.substr(4, colon - 4)] = line.substr(colon + 2);
    }
    for (const Control& control : view.controls) {
        const auto found = tips.find(control.id);
        if (found == tips.end()) {
            faults.insert("no tip " + control.id);
            continue;
        }
        const std::string& tip = found->second;
        for (std::size_t at = tip.find('%'); at != std::string::npos; at = tip.find('%', at + 1))
            if (at + 1 < tip.size() && (std::isdigit(static_cast<unsigned char>(tip[at + 1])) || tip[at + 1] == 's'))
                faults.insert("tip format " + control.id + " \"" + tip + "\"");
        if (tip.find("unknown") != std::string::npos) faults.insert("tip unknown " + control.id + " \"" + tip + "\"");
        for (std::size_t at = tip.find('&'); at != std::string::npos; at = tip.find('&', at + 2))
            if (at + 1 < tip.size() && std::isalnum(static_cast<unsigned char>(tip[at + 1])))
                faults.insert("tip access key " + control.id + " \"" + tip + "\"");
        if (!control.enabled && ActedOn(control) && (tip.empty() || tip == NameOf(view, control)))
            faults.insert("dimmed tip " + control.id + " \"" + tip + "\"");
    }
}

// The case's name in failure messages, not its bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.name;
}

// A favorite name of fifty characters: wider than any box that shows one.
constexpr const char* kLongFavoriteName = "Weekly Department Report Double Sided Stapled Copy";

class SheetLayoutCheckTest : public hosttest::SamplePrinterHostTest,
                             public ::testing::WithParamInterface<LayoutCase> {
protected:
    // One word of a case's setup: FEATURE=OPTION set in the case's devmode,
    // or "long-favorite", a favorite saved under kLongFavoriteName.
    void PutSheetInState(const std::string& word)
    {
        if (word == "long-favorite") {
            const ProcessResult saved = Run({"favorites", kSamplePrinter, "save", kLongFavoriteName});
            ASSERT_EQ(saved.exitCode, 0) << saved.err << saved.out;
            return;
        }
        const std::size_t equals = word.find('=');
        ASSERT_NE(equals, std::string::npos) << word;
        const ProcessResult set = Run({"set", kSamplePrinter, word.substr(0, equals), word.substr(equals + 1),
                                       "--devmode", io_ + "/layout.dm"});
        ASSERT_EQ(set.exitCode, 0) << word << "\n" << set.err << set.out;
    }
};

TEST_P(SheetLayoutCheckTest, ShowsEveryControlApartWholeAndNamed)
{
    const LayoutCase& layout = GetParam();
    std::istringstream settings(layout.setup);
    for (std::string word; settings >> word;) {
        PutSheetInState(word);
        if (HasFatalFailure()) return;
    }
    const std::string pictures = io_ + "/layout-pictures";
    const std::string devmode = std::string(layout.setup).find('=') != std::string::npos ? File("layout.dm") : "";
    const ProcessResult r = Sheet(WithWalk(layout.script), {.devmode = devmode,
                                                            .extra = {"--geometry", "--png", pictures},
                                                            .kind = layout.sheet});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;

    const std::vector<View> views = ViewsOf(r.out, layout.title);
    ASSERT_FALSE(views.empty()) << "\"" << layout.title << "\" was not shown:\n" << r.out;
    // The description's listing, the same for every case.
    const ProcessResult described = KeptRun({.args = {"describe", kSamplePrinter}});
    EXPECT_EQ(described.exitCode, 0) << described.err;
    const std::string& describe = described.out;
    const std::set<std::string> raw = RawKeywords(describe);
    const std::set<std::string> keywords = JoinedKeywords(describe);
    std::set<std::string> faults;
    std::map<std::string, std::string> states;
    for (const View& view : views) {
        EXPECT_FALSE(view.controls.empty()) << layout.title << " " << view.state;
        std::set<std::string> shown;
        CheckView(view, raw, shown);
        CheckGroups(view, shown);
        CheckCaptions(view, shown);
        CheckTrees(view, shown);
        CheckColumns(view, shown);
        for (const std::string& text : view.texts) CheckPatterns(text, keywords, shown);
        for (const std::string& fault : shown)
            if (faults.insert(fault).second && !view.state.empty()) states[fault] = view.state;
    }
    CheckTreesAgain(views, faults);
    // The tips of the window as it was shown last, asked as the mouse asks
    // them (a dimmed control's too).
    const auto last = std::find_if(views.rbegin(), views.rend(), [](const View& view) { return view.state.empty(); });
    if (last != views.rend()) {
        const ProcessResult tipped =
            Sheet(WithTips(layout.script, *last), {.devmode = devmode, .kind = layout.sheet});
        EXPECT_EQ(tipped.exitCode, 0) << tipped.err << tipped.out;
        CheckTips(tipped.out, *last, faults);
    }
    machine::PngImage picture;
    const std::string picturePath = PictureOf(pictures, layout.title);
    ASSERT_TRUE(machine::ReadPng(picturePath, picture)) << "no picture of \"" << layout.title << "\" in " << pictures;
    // The picture is of the window as it last opened.
    const auto opened = std::find_if(views.rbegin(), views.rend(), [](const View& view) { return view.opened; });
    const std::set<std::string> pictureIds = PictureControls(r.out);
    CheckPainting(opened == views.rend() ? views.back() : *opened, picture, faults);
    CheckPictures(opened == views.rend() ? views.back() : *opened, pictureIds, picture, faults);
    // A walk's state that shows other controls has a picture of its own.
    for (const View& view : views) {
        if (view.picture.empty()) continue;
        machine::PngImage shown;
        ASSERT_TRUE(machine::ReadPng(pictures + "/" + view.picture, shown)) << view.picture;
        std::set<std::string> painted;
        CheckPainting(view, shown, painted);
        CheckPictures(view, pictureIds, shown, painted);
        for (const std::string& fault : painted)
            if (faults.insert(fault).second) states[fault] = view.state;
    }
    const std::set<std::string> expected(layout.expectedFaults.begin(), layout.expectedFaults.end());
    std::set<std::string> found, mended;
    std::set_difference(faults.begin(), faults.end(), expected.begin(), expected.end(),
                        std::inserter(found, found.end()));
    std::set_difference(expected.begin(), expected.end(), faults.begin(), faults.end(),
                        std::inserter(mended, mended.end()));
    EXPECT_TRUE(found.empty()) << "\"" << layout.title << "\" has these layout faults:\n" << Joined(found, states);
    EXPECT_TRUE(mended.empty()) << "\"" << layout.title << "\" no longer has these expected faults:\n"
                                << Joined(mended);
}

INSTANTIATE_TEST_SUITE_P(EveryPageAndDialog, SheetLayoutCheckTest, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace

std::set<std::string> hosttest::LayoutCheckedWindows()
{
    std::set<std::string> windows;
    for (const LayoutCase& layout : LayoutCases()) windows.insert(std::string(layout.sheet) + ": " + layout.title);
    return windows;
}
