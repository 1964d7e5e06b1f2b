// What a person sets in a dialog of the sample's sheets is what is kept: each
// dialog a page's button (or an item of the menu a button shows) opens is
// opened so, every control of it the sheet lists bound to a feature is
// changed to another allowed value in one script run, the dialog is closed
// with OK and the sheet with OK. The sheet and the dialog opened again show
// what the controls showed at the dialog's OK, `values` (or `options`, for
// the core's features) holds a value other than the fresh one, and the
// features a job reads reach the printed job. A control that cannot change
// is listed with the reason; the ones not kept are compared against short
// expected lists, so that a new silent loss fails. One test per dialog, so
// that ctest runs the dialogs side by side; a second test finds every
// dialog the pages open and checks that the table names each one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "sheet_change_check.h"

namespace {

using hosttest::ChangedWindow;
using hosttest::kSamplePrinter;
using hosttest::ListedControl;
using hosttest::ListedWindow;
using hosttest::ParseSheetListing;
using hosttest::ProcessResult;

// A dialog and how a person opens it: the page, the button clicked and, for
// a button that shows a menu, the item chosen ("BUTTON > ITEM").
struct SheetDialog {
    const char* sheet;
    int page;
    const char* opener;
    const char* title;
    const char* name;
    // Controls the script changes that are not kept ("dialog TITLE:
    // ENTRY"); a new entry is a silent loss.
    std::vector<std::string> heldBack;
    // Values the dialog shows at OK that are not found again ("dialog
    // TITLE: ENTRY reopened|values|options", "job FEATURE"); a new one fails.
    std::vector<std::string> lost;
    // drvhost commands run on the starting settings before the dialog opens
    // (the printer's name follows the first word, "--devmode FILE" the
    // rest): what the dialog needs for its OK to keep what it shows.
    std::vector<std::vector<std::string>> start = {};
    // The jobs are printed through the Unidrv core, as a PCL or PLW
    // printer's are.
    bool unidrv = false;
};

// The script steps of an opener: "A > B > ...", each part a control to
// click (a layout entry's name) or the item to choose of the menu the click
// before showed.
std::vector<std::string> OpenerSteps(const std::string& opener)
{
    std::vector<std::string> steps;
    for (std::size_t start = 0; start <= opener.size();) {
        const std::size_t end = std::min(opener.find(" > ", start), opener.size());
        const std::string part = opener.substr(start, end - start);
        const std::size_t underscore = part.find('_');
        const bool entry = underscore != std::string::npos && underscore > 0 && part.find(' ') == std::string::npos &&
                           part.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == underscore;
        // "BOX=#N": the box's item N is selected (a job type that opens its
        // dialog).
        const std::size_t equals = part.find("=#");
        if (entry && equals != std::string::npos)
            steps.push_back("select " + part.substr(0, equals) + " " + part.substr(equals + 1));
        else
            steps.push_back((entry ? "click " : "choose ") + part);
        start = end + 3;
    }
    return steps;
}

// The layout entry a click or select step acts on.
std::string StepEntry(const std::string& step)
{
    const std::size_t start = step.find(' ') + 1;
    return step.substr(start, step.find(' ', start) - start);
}

// The code a layout entry's name carries ("D016" of "EDT_D016_Sheets").
std::string EntryCode(const std::string& entry)
{
    const std::size_t first = entry.find('_');
    if (first == std::string::npos) return {};
    return entry.substr(first + 1, entry.find('_', first + 1) - first - 1);
}

// What a dialog's changes do to the job of all of them, by control (the
// walk's change: a list's next choice, a box one up or down, a check box
// clicked), beyond differing from the fresh job.
// The fresh job is the one of the printing preferences a new user has (after
// the row's start commands): the letter's three pages, 2-sided, black and
// white (OutputColor=Gray), on Letter; against it the pages' places and the
// ink's moves are seen.
const hosttest::EffectRow kDialogControlEffects[] = {
    // The job types' dialogs: the job is held as the type says.
    {"dialog Secure Print: EDT_D002_SecurePrintPasscode", hosttest::Request("@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n")},
    {"dialog Save to Mailbox: EDT_D005_MailboxNumber", hosttest::Request("@PJL SET BOXNUMBER=12\r\n")},
    {"dialog Advanced Paper Selection: CMB_D007_PaperSize", hosttest::PaperOf(842, 1191)},  // A3
    // The paper size list's custom size (A4's 210 by 297 mm at the start,
    // each a step less) is the sheet's size.
    {"dialog Custom Size: SPN_D034_CustomPageWidth", hosttest::PaperOf(595, 841)},
    {"dialog Custom Size: SPN_D034_CustomPageLength", hosttest::PaperOf(595, 841)},
    // The three pages as a booklet are the two sides of one sheet: the
    // first page above the blank last one on the front, the third above the
    // second on the back.
    {"dialog Poster/Booklet: RB_D061_Booklet", hosttest::SheetsDrawn(2)},
    {"dialog Poster/Booklet: RB_D061_Booklet", hosttest::PagesPlaced(1, 2, {1, 0, 3, 2})},
    // The binding margin on the left, 2.5 mm (7 points) on either side:
    // the fronts' ink moves right, the backs' left.
    {"dialog Margin Shift: SPN_D028_MarginShiftSide1", hosttest::InkMoved(7, 0, -7, 0)},
    {"dialog Margin Shift: SPN_D028_MarginShiftSide2", hosttest::InkMoved(7, 0, -7, 0)},
    // The page number at the foot of every page in the font, size (9
    // points: 75 dots of 600 an inch), style and colour chosen.
    {"dialog Header/Footer: CMB_D056_HFFont", hosttest::OnEveryPage(" in \"Helvetica\" ")},
    {"dialog Header/Footer: CMB_D056_HFFontSize", hosttest::OnEveryPage("\" -75 ")},
    {"dialog Header/Footer: CHK_D056_HFFontBold", hosttest::OnEveryPage(" -75 bold ")},
    {"dialog Header/Footer: CHK_D056_HFFontItalic", hosttest::OnEveryPage(" bold italic ")},
    {"dialog Header/Footer: CMB_D056_HFFontColor", hosttest::OnEveryPage(" italic #FF3300\n")},
    {"dialog Separator Pages: CHK_D008_AddFrontCover", hosttest::Request("<</KVFrontCover (Tray1)>> setpagedevice")},
    {"dialog Separator Pages: CHK_D008_AddBackCover", hosttest::Request("<</KVBackCover (Tray1)>> setpagedevice")},
    {"dialog Separator Pages: CHK_D008_InsertSeparators", hosttest::Request("%%BeginNonPPDFeature: OEMPluginIntSheet Tray1")},
    // A picture watermark on a black-and-white job is grey.
    {"dialog Edit Watermark: CMB_D026_wmType", hosttest::NoColourInk()},
};

// Controls whose job is not yet what was set, each with the fault. A row
// here whose job does what was set fails, so that the row is taken off.
const std::vector<hosttest::SettingWithReason> kDialogControlEffectFaults = {};

class SheetEveryDialogTest : public hosttest::SheetChangeTest, public ::testing::WithParamInterface<SheetDialog> {
protected:
    // A picture watermark's file is typed as "12" (the text the run types
    // into a box it cannot read as a number), a name relative to the folder
    // the host program runs in: the runs go from the test's own folder,
    // where "12" is a copy of a picture, so that the job draws it; one of
    // 100 by 50 pixels, on which the scale's step of 1 % changes the
    // size drawn (on a picture of 32 pixels it rounds away).
    void SetUp() override
    {
        SheetChangeTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(std::string(KVPF_SOURCE_DIR) + "/tests/host/fixtures/picture_100x50.bmp", File("12"));
        started_ = std::filesystem::current_path();
        std::filesystem::current_path(io_);
    }

    void TearDown() override
    {
        if (!started_.empty()) std::filesystem::current_path(started_);
        SheetChangeTest::TearDown();
    }

    // The feature each control of the dialog is bound to: the layout entries
    // below the dialogs of the sheet's tree whose code the dialog's controls
    // carry, and a radio button of a group bound to the group's feature.
    std::map<std::string, std::string> DialogBindings(const std::string& devmode, const ListedWindow& dialog)
    {
        std::set<std::string> codes;
        for (const ListedControl& c : dialog.controls) codes.insert(EntryCode(c.entry));
        std::map<std::string, std::string> bindings;
        std::istringstream tree(Output({"layout", kSamplePrinter}));
        std::set<std::string> seen, inTree;
        for (std::string line; std::getline(tree, line);) {
            const std::size_t arrow = line.find(" > ");
            if (arrow == std::string::npos) continue;
            const std::string child = line.substr(arrow + 3);
            if (codes.count(EntryCode(child)) == 0 || !seen.insert(child).second) continue;
            for (const auto& [entry, feature] : Bindings(devmode, child)) bindings.emplace(entry, feature);
            inTree.insert(EntryCode(child));
        }
        // A dialog the tree does not list (opened by the plug-in's own
        // code): each of its controls asked for on its own.
        for (const ListedControl& c : dialog.controls)
            if (inTree.count(EntryCode(c.entry)) == 0 && !c.entry.empty() && c.entry.rfind("RB_", 0) != 0)
                for (const auto& [entry, feature] : Bindings(devmode, c.entry)) bindings.emplace(entry, feature);
        hosttest::BindRadioButtons(dialog, bindings);
        return bindings;
    }

    std::filesystem::path started_;
};

TEST_P(SheetEveryDialogTest, EveryBoundControlChangedKeepsItsValueThroughOkIntoTheSettingsAndTheJob)
{
    const SheetDialog& dialog = GetParam();
    // No devmode file: the sheet opens over the user's default devmode (the
    // printing preferences) or the printer's own settings, and its OK keeps
    // them there, where the commands after it read them.
    const std::string fresh;
    RunOnDevmode(dialog.start, fresh);
    unidrvRoad_ = dialog.unidrv;
    if (HasFatalFailure()) return;

    // The dialog as it opens, left with Cancel, and the sheet too: the
    // opener may leave a choice the sheet's OK asks more of (a job type
    // whose dialog was cancelled), so the run's changes are compared with
    // the settings as they were before it.
    const std::vector<std::string> opener = OpenerSteps(dialog.opener);
    std::string openScript = "page #" + std::to_string(dialog.page) + "\n";
    for (const std::string& step : opener) openScript += step + "\n";
    const ProcessResult opened = Sheet(openScript + "cancel\ncancel\n", {.devmode = fresh, .kind = dialog.sheet});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    // The dialog is the last window the opener opens. A dialog lists its
    // controls under its heading; a sheet of its own (a dialog's pages)
    // under the heading of its first page.
    const auto windowsOpened = hosttest::OpenedWindows(opened.out);
    ASSERT_GE(windowsOpened.size(), hosttest::WindowsOpenedBy(opener)) << opened.out;
    const auto& [at, title] = windowsOpened[hosttest::WindowsOpenedBy(opener) - 1];
    ASSERT_EQ(title, dialog.title) << opened.out;
    const std::vector<ListedWindow> shown = ParseSheetListing(opened.out);
    const std::size_t before = ParseSheetListing(opened.out.substr(0, at)).size();
    ASSERT_LT(before, shown.size()) << opened.out;
    const ListedWindow& listing = shown[before];

    const std::vector<ChangedWindow> windows = {{{}, {"page", "", {}, dialog.page}}, {opener, listing}};
    hosttest::ChangeCheck check;
    ChangeEveryControl(dialog.sheet, dialog.page, windows, DialogBindings(fresh, listing), check);
    if (HasFatalFailure()) return;
    ExpectKept(check, dialog.title, dialog.heldBack, dialog.lost);
    ExpectEffects(kDialogControlEffects, kDialogControlEffectFaults, {"dialog " + std::string(dialog.title)}, check);
}

// The watermark dialog, opened from the Layout page's menu or the Watermark
// page, edits the watermark store, not the devmode: what it showed is found
// in the store (sheet_wmedit_test.cpp), not in the dialog opened afresh.
// The run makes the watermark a picture read from the file "12", one of the
// sample's pictures in the folder the runs go from: the job draws it once
// or over the whole page as the repeat box says. The unit its radio buttons
// choose is the user's own, shown again at the next opening, and the edited
// watermark's position is found again in it.
// The picture box is dimmed while the watermark is text: the run's change
// of the type to a picture enables it, and the run fills it in. A picture
// has no text, angle or border: the type's change dims those boxes before
// their turn, so the run cannot change them (and the time format, a time
// stamp's, is dimmed from the start).
// The job draws that picture: one repeated over the whole page, as the
// run's repeat box makes it, has no anchor and no offsets, so the job does
// not change with them. The text watermark's angle, text, anchor and
// offsets reach the job (sheet_wmedit_test.cpp).
const std::vector<std::string> kWatermarkDrawnAsRepeatedPicture = {
    "job wmHorizontal", "job wmPosition", "job wmVertical",
};

const std::vector<std::string> kWatermarkDimmedByThePicture = {
    "dialog Edit Watermark: CMB_D026_wmBorder",
    "dialog Edit Watermark: EDT_D026_wmAngle",
    "dialog Edit Watermark: EDT_D026_wmText",
};

std::vector<std::string> WithTheRepeatedPicturesJob(std::vector<std::string> lost)
{
    lost.insert(lost.end(), std::begin(kWatermarkDrawnAsRepeatedPicture), std::end(kWatermarkDrawnAsRepeatedPicture));
    return lost;
}

// Edit starts from a watermark chosen: a job given the name it had prints
// the stored watermark of that name, so the name alone changes the job.
const std::vector<std::string> kWatermarkEditedLost = WithTheRepeatedPicturesJob({});

const std::vector<std::string> kWatermarkNewLost = WithTheRepeatedPicturesJob(
    {
        "dialog Edit Watermark: CHK_D026_wmRepeatOnWholePage reopened",
        "dialog Edit Watermark: CMB_D026_wmType reopened",
        "dialog Edit Watermark: EDT_D026_wmBitmap reopened",
        "dialog Edit Watermark: EDT_D026_wmDensity reopened",
        "dialog Edit Watermark: EDT_D026_wmName reopened",
        "dialog Edit Watermark: EDT_D026_wmScale reopened",
        "dialog Edit Watermark: RB_D026_LeftTop reopened",
        "dialog Edit Watermark: SPN_D026_wmHorizontal reopened",
        "dialog Edit Watermark: SPN_D026_wmVertical reopened",
    });

const SheetDialog kSheetDialogs[] = {
    // The dialog's entries are the printer's account settings (printer data), which the document sheet's OK does not
    // keep: the sheet shows them read-only and says why (SheetAccountingTest), so the run has nothing to change.
    {"document", 1, "BTN_T001_Accounting", "Accounting", "Accounting", {}, {}},
    // The job types that open their own dialog, chosen in the job type box.
    // The dialog's OK wants a passcode of 4 to 12 characters, which the box takes only with a user ID: the run
    // starts from an ID and passcode of four digits (the user's own values, kind 2), which the changes keep at four.
    // `values` shows a passcode as ****, the fresh one as the saved one; the dialog opened again shows it kept.
    {"document", 1, "CMB_T013_JobType=#1", "Secure Print", "JobTypeSecurePrint", {},
     {"dialog Secure Print: EDT_D002_SecurePrintPasscode values"},
     {{"set-value", "SecurePrintUserID", "1234", "--kind", "2"},
      {"set-value", "SecurePrintPasscode", "1234", "--kind", "2"}}},
    // A sample print needs more than one copy: the run starts from two, and the user ID and document name are
    // kept.
    {"document", 1, "CMB_T013_JobType=#2", "Sample Print", "JobTypeSamplePrint", {}, {}, {{"set", "Copies", "2"}}},
    // The document name box is dimmed while the document type is Auto: the run starts from Manual and a name, and
    // the change of the type back to Auto dims the box before its turn.
    {"document", 1, "CMB_T013_JobType=#3", "Save to Mailbox", "JobTypeSaveToMailbox",
     {"dialog Save to Mailbox: EDT_D005_RetrieveDocName"},
     {},
     {{"set", "RetrieveDocType", "Manual"}, {"set", "RetrieveDocName", "Minutes"}}},
    // The time a delayed job is released at.
    {"document", 1, "CMB_T013_JobType=#4", "Delayed Print", "JobTypeDelayedPrint", {}, {}},
    // A fax job needs the printer's fax module or second fax kit, without which the job type is refused: the run
    // starts with the module installed (a printer property, kind 7).
    {"document", 1, "CMB_T013_JobType=#5", "Fax", "JobTypeFax",
     {},
     {},
     {{"set-value", "FaxModule", "True", "--kind", "7"}}},
    {"document", 1, "CMB_T013_JobType=#6", "Create Background Form", "JobTypeForm", {}, {}},
    // The paper size box's last item opens the custom size dialog. The unit chosen is the user's own, shown again
    // at the next opening with the sizes in it.
    {"document", 1, "CMB_T013_PaperSize=#15", "Custom Size", "PaperSizeCustomSize", {}, {}},
    // The form being made: the spooler's forms keep it, the dialog starts afresh; the unit chosen is the user's own.
    {"document", 2, "BTN_T003_CustomSize", "Custom Paper Forms", "CustomSize",
     {},
     {"dialog Custom Paper Forms: CHK_D052_AddCustomForm reopened",
      "dialog Custom Paper Forms: CHK_D052_AddCustomForm values",
      "dialog Custom Paper Forms: CHK_D052_ShareCustomForm reopened",
      "dialog Custom Paper Forms: CHK_D052_ShareCustomForm values",
      "dialog Custom Paper Forms: EDT_D052_CustomFormName reopened",
      "dialog Custom Paper Forms: EDT_D052_CustomFormName values",
      "dialog Custom Paper Forms: SPN_D052_CustomFormLength values",
      "dialog Custom Paper Forms: SPN_D052_CustomFormWidth values"}},
    {"document", 2, "BTN_T003_EditSetting", "Edit Favorites", "EditSetting", {}, {}},
    // No saved settings to choose yet.
    {"document", 2, "BTN_T003_LoadSetting", "Load Settings", "LoadSetting",
     {"dialog Load Settings: CMB_D019_LoadSettingName"},
     {}},
    // The run starts with two favorites of the user's, and the dialog's OK saves the second under its name with the
    // comment typed. The favorites keep the name and comment, not the settings: the dialog opens again at the first
    // favorite with its own comment.
    {"document", 2, "BTN_T003_SaveFavorite", "Save Favorite", "SaveFavorite", {},
     {"dialog Save Favorite: CMB_D058_SaveSettingName reopened", "dialog Save Favorite: CMB_D058_SaveSettingName values",
      "dialog Save Favorite: EDT_D058_FavoriteCommentSave reopened",
      "dialog Save Favorite: EDT_D058_FavoriteCommentSave values"},
     {{"favorites", "save", "Mine"}, {"favorites", "save", "Theirs"}}},
    // No saved settings to choose yet.
    {"document", 2, "BTN_T003_SaveSetting", "Save Settings", "SaveSetting",
     {"dialog Save Settings: CMB_D018_SaveSettingName"},
     {}},
    {"document", 2, "BTN_T003_SelectPaper > Advanced Tray Selection...", "Advanced Tray Selection",
     "SelectPaperAdvancedTraySelection", {}, {}},
    {"document", 2, "BTN_T003_SelectPaper > Transparency Separators...", "Transparency Separators",
     "SelectPaperTransparencySeparators", {}, {}},
    {"document", 2, "BTN_T003_SelectPaper > Advanced Tray Selection... > BTN_D066_TransparencySeparators",
     "Transparency Separators", "AdvancedTraySelectionTransparencySeparators", {}, {}},
    {"document", 2, "BTN_T003_TabMarginShift", "Tab Margin Shift", "TabMarginShift", {}, {}},
    // The unit chosen is the user's own, and shown again at the next opening. The trimmer is installed, and the
    // job is a booklet: a job that folds nothing has nothing to trim.
    {"document", 2, "BTN_T003_TrimmerSquareFold", "Trimmer/Square Fold", "TrimmerSquareFold", {}, {},
     {{"set", "TrimmerSquareFold", "True"}, {"set", "PageLayout", "Booklet"}}},
    // The folding dialogs open on a finisher with a folding unit (without
    // one their buttons are dimmed). Off as a folding type takes the
    // half-sheet Z-fold back.
    {"document", 3, "BTN_T004_Folding", "Folding", "Folding",
     {"dialog Folding: CHK_D031_ZFoldHalfSheet"},
     {},
     {{"set", "Finisher", "CFinisherBooklet"}}},
    // The unit chosen is the user's own, and shown again at the next opening. The
    // trimming is turned on as the Trimmer/Square Fold dialog turns it on: the width this dialog sets is then the
    // trimmed booklet's. The trimmer is installed.
    {"document", 3, "BTN_T004_FoldingWithTrimmer", "Folding and Trimming", "FoldingWithTrimmer",
     {},
     {},
     {{"set", "Finisher", "CFinisherBooklet"}, {"set", "TrimmerSquareFold", "True"}, {"set", "BookletTrim", "On"}}},
    // The exception being added goes to the special-pages list; the dialog starts afresh.
    {"document", 3, "BTN_T004_SpecialPages > BTN_D045_AddExceptions", "Add Exceptions", "SpecialPagesAddExceptions",
     {},
     {"dialog Add Exceptions: CMB_D037_ExceptionDuplex values",
      "dialog Add Exceptions: EDT_D037_ExceptionPages reopened",
      "dialog Add Exceptions: EDT_D037_ExceptionPages values"}},
    // The special page's own custom size, for the page being added; the units start at the default at each opening
    // (the locale's), and are the page's own, not the user's.
    {"document", 3, "BTN_T004_SpecialPages > BTN_D045_AddExceptions > BTN_D037_SPCustomSize", "Custom Size",
     "SpecialPagesAddExceptionsCustomSize",
     {},
     {"dialog Custom Size: RB_D040_Millimeter reopened", "dialog Custom Size: RB_D040_Millimeter values",
      "dialog Custom Size: SPN_D040_CustomPageLength reopened", "dialog Custom Size: SPN_D040_CustomPageLength values",
      "dialog Custom Size: SPN_D040_CustomPageWidth reopened", "dialog Custom Size: SPN_D040_CustomPageWidth values"}},
    {"document", 3, "BTN_T004_MixedSizeSettings", "Mixed Sizes", "MixedSizeSettings", {}, {}},
    {"document", 3, "BTN_T004_SpecialPages", "Special Pages", "SpecialPages", {}, {}},
    // A PostScript job carries no subsets: the subsets and the sheets per subset are dimmed there.
    {"document", 4, "BTN_T006_BookletCreation", "Booklet", "BookletCreation", {}, {}},
    // A PostScript job carries no subsets: the subsets and the sheets per subset are dimmed there.
    {"document", 4, "BTN_T006_BookletFinishing", "Booklet Finishing", "BookletFinishing", {}, {}},
    // The widths are dimmed without a binding margin position: the run starts from one. The unit chosen is the
    // user's own, and shown again at the next opening.
    {"document", 4, "BTN_T006_MarginShift", "Margin Shift", "MarginShift",
     {},
     {},
     {{"set", "MarginShiftPosition", "Portrait_Left"}}},
    // The header/footer is printed by the PCL XL and PLW drivers only, through the Unidrv core, which draws what
    // the plug-in asks on each page. The run starts from the page number printed at the bottom, so that the job
    // draws a text in the font the dialog chooses.
    {"document", 4, "BTN_T006_HeaderFooter", "Header/Footer", "HeaderFooter", {}, {},
     {{"set", "PDLKind", "PCL"}, {"set", "HFPageNumberToPrint", "On"}, {"set", "HFPageNumberPosition", "Bottom"}},
     true},
    // A PostScript job carries no subsets: the subsets and the sheets per subset are dimmed there.
    {"document", 4, "BTN_T006_PosterBooklet", "Poster/Booklet", "PosterBooklet", {}, {}},
    // The watermark store keeps the watermark edited, not the devmode. Edit changes the watermark chosen (it is
    // dimmed with None): the run starts from one.
    {"document", 4, "BTN_T006_Watermark > &Edit...", "Edit Watermark", "WatermarkEdit",
     kWatermarkDimmedByThePicture,
     kWatermarkEditedLost,
     {{"set-value", "wmName", "CONFIDENTIAL"}}},
    // The watermark store keeps the new watermark, not the devmode; New starts afresh.
    {"document", 4, "BTN_T006_Watermark > &New...", "Edit Watermark", "WatermarkNew",
     kWatermarkDimmedByThePicture,
     kWatermarkNewLost},
    {"document", 5, "BTN_T005_ColorProfiles", "Color Profiles", "ColorProfiles", {}, {}},
    // The picture's orientation only shows the shift; each opening shows the page's own.
    {"document", 5, "BTN_T005_PrintPosition", "Print Position", "PrintPosition",
     {},
     {"dialog Print Position: CMB_D024_PrintPositionBitmap reopened",
      "dialog Print Position: CMB_D024_PrintPositionBitmap values"}},
    {"document", 6, "BTN_T009_ColorCorrection", "Color Correction", "ColorCorrection", {}, {}},
    // The font setup is for the PCL page language only.
    {"document", 6, "BTN_T009_FontSetup", "Font Setup", "FontSetup", {}, {}, {{"set", "PDLKind", "PCL"}}},
    // The three boxes edit the values of the area the Adjust box chooses: the run's change of it from All to Photo
    // moves them onto the photo's values, which the run then changes; All's, which the run's bindings name, stay.
    {"document", 6, "BTN_T009_ImageAdjustment", "Image Adjustment", "ImageAdjustment",
     {},
     {"dialog Image Adjustment: SPN_D049_Contrast values", "dialog Image Adjustment: SPN_D049_Lightness values",
      "dialog Image Adjustment: SPN_D049_Saturation values"}},
    // The colour the boxes edit starts at cyan at each opening, so the boxes show cyan's ranges; the magenta ones
    // changed are kept (sheet_dialog_kept_test.cpp).
    {"document", 6, "BTN_T009_TonerDensity", "Toner Density", "TonerDensity",
     {},
     {"dialog Toner Density: CMB_D023_TargetColor reopened", "dialog Toner Density: CMB_D023_TargetColor values",
      "dialog Toner Density: SPN_D023_HighDensity reopened", "dialog Toner Density: SPN_D023_HighDensity values",
      "dialog Toner Density: SPN_D023_LowDensity reopened", "dialog Toner Density: SPN_D023_LowDensity values",
      "dialog Toner Density: SPN_D023_MiddleDensity reopened", "dialog Toner Density: SPN_D023_MiddleDensity values"}},
    {"document", 7, "BTN_T015_EMailConfirmation", "E-mail Job Confirmation", "EMailConfirmation", {}, {}},
    // The cover being added goes to the special-pages list; the dialog starts afresh, and with a cover in the list it
    // opens no more. It opens with no cover chosen: each cover's paper and printing are dimmed until it is.
    {"document", 9, "BTN_T010_AddCovers", "Add Covers", "AddCovers",
     {},
     {"dialog Add Covers: CMB_D035_CoverOptions reopened", "dialog Add Covers: CMB_D035_CoverOptions values"}},
    // The exception being added goes to the special-pages list; the dialog starts afresh.
    {"document", 9, "BTN_T010_AddExceptions", "Add Exceptions", "AddExceptions",
     {},
     {"dialog Add Exceptions: CMB_D037_ExceptionDuplex values",
      "dialog Add Exceptions: EDT_D037_ExceptionPages reopened",
      "dialog Add Exceptions: EDT_D037_ExceptionPages values"}},
    // The special page's own custom size, for the page being added; the units start at the default at each opening
    // (the locale's), and are the page's own, not the user's.
    {"document", 9, "BTN_T010_AddExceptions > BTN_D037_SPCustomSize", "Custom Size", "AddExceptionsCustomSize",
     {},
     {"dialog Custom Size: RB_D040_Millimeter reopened", "dialog Custom Size: RB_D040_Millimeter values",
      "dialog Custom Size: SPN_D040_CustomPageLength reopened", "dialog Custom Size: SPN_D040_CustomPageLength values",
      "dialog Custom Size: SPN_D040_CustomPageWidth reopened", "dialog Custom Size: SPN_D040_CustomPageWidth values"}},
    // The insert being added goes to the special-pages list; the dialog starts afresh.
    {"document", 9, "BTN_T010_AddInserts", "Add Inserts", "AddInserts",
     {},
     {"dialog Add Inserts: CMB_D036_InsertOptions values", "dialog Add Inserts: EDT_D036_InsertPages reopened",
      "dialog Add Inserts: EDT_D036_InsertPages values", "dialog Add Inserts: SPN_D036_InsertQuantity values"}},
    // The pages typed are kept as page numbers of their own and shown again.
    {"document", 9, "BTN_T010_SeparatorsCovers", "Separator Pages", "SeparatorsCovers",
     {},
     {"dialog Separator Pages: EDT_D008_SeparatorLocations values"}},
    // The watermark store keeps the watermark edited, not the devmode. Edit changes the watermark chosen (it is
    // dimmed with None): the run starts from one.
    {"document", 10, "BTN_T014_EditWatermark", "Edit Watermark", "EditWatermark",
     kWatermarkDimmedByThePicture,
     kWatermarkEditedLost,
     {{"set-value", "wmName", "CONFIDENTIAL"}}},
    // The watermark store keeps the new watermark, not the devmode; New starts afresh.
    {"document", 10, "BTN_T014_NewWatermark", "Edit Watermark", "NewWatermark",
     kWatermarkDimmedByThePicture,
     kWatermarkNewLost},
    {"document", 11, "BTN_T016_AdvancedPaperSelection", "Advanced Paper Selection", "AdvancedPaperSelection", {}, {}},
    // The device's answer: shown, not set.
    {"device", 2, "BTN_T001_BiDirectionalCommunication", "Bidirectional Communication", "BiDirectionalCommunication",
     {"dialog Bidirectional Communication: EDT_D038_ADCResult"},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, SheetEveryDialogTest, ::testing::ValuesIn(kSheetDialogs),
                         [](const ::testing::TestParamInfo<SheetDialog>& info) {
                             return std::string(info.param.sheet) + info.param.name;
                         });

// The account settings the accounting dialog shows are the printer's, kept
// only by the printer's own settings: the document sheet shows what the
// administrator set, read-only, with the reason, and takes nothing a person
// could type only to drop it at OK.
class SheetAccountingTest : public hosttest::SheetChangeTest {};

TEST_F(SheetAccountingTest, TheDocumentSheetShowsThePrintersAccountSettingsReadOnlyAndSaysWhy)
{
    const std::string devmode = File("accounting.dm");
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", devmode}).exitCode, 0);
    ASSERT_EQ(Run({"set", kSamplePrinter, "JobOwnerName_Admin", "alice"}).exitCode, 0);

    const ProcessResult opened =
        Sheet("page #1\nclick BTN_T001_Accounting\nlist\nok\nok\n", {.devmode = devmode});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    EXPECT_NE(opened.out.find("closed \"Accounting\" IDOK"), std::string::npos) << opened.out;
    const auto shown = hosttest::LastListings(opened.out);
    ASSERT_EQ(shown.count("dialog Accounting"), 1u) << opened.out;
    std::string editable, owner, note;
    for (const ListedControl& c : shown.at("dialog Accounting").controls) {
        if (c.entry.find("_D001_") != std::string::npos && c.state.rfind("disabled", 0) != 0) editable += c.line + "\n";
        if (c.entry == "EDT_D001_JobOwnerName") owner = c.text;
        if (c.id == "30077") note = c.state + " " + c.text;
    }
    EXPECT_EQ(editable, "") << "boxes the document sheet cannot keep";
    EXPECT_EQ(owner, "alice");
    EXPECT_EQ(note, "enabled The administrator keeps these printer settings: this sheet shows them, it does not "
                    "change them.");

    // A box typed into is refused by name; the printer keeps what it had.
    const ProcessResult typed =
        Sheet("page #1\nclick BTN_T001_Accounting\ntype EDT_D001_AccountID 4321\nok\nok\n", {.devmode = devmode});
    EXPECT_NE(typed.err.find("\"EDT_D001_AccountID\""), std::string::npos) << typed.out << typed.err;
    const std::map<std::string, std::string> values =
        hosttest::ParseValuesListing(Output({"values", kSamplePrinter, "--devmode", devmode}));
    EXPECT_EQ(values.at("JobOwnerName_Admin"), "\"alice\"");
    EXPECT_EQ(values.at("AccountID_Admin"), "\"\"");
}

// With the accounts set by the user the note says that a job carries the
// account entered when it prints, not the administrator's settings shown.
TEST_F(SheetAccountingTest, TheNoteSaysWhoseAccountAJobCarriesInEachAccountMode)
{
    ASSERT_EQ(Run({"set", kSamplePrinter, "AccountMode", "User"}).exitCode, 0);
    const ProcessResult opened =
        Sheet("page #1\nclick BTN_T001_Accounting\nlist\nleave\ncancel\n", {.devmode = File("user.dm")});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    const auto shown = hosttest::LastListings(opened.out);
    ASSERT_EQ(shown.count("dialog Accounting"), 1u) << opened.out;
    std::string note;
    for (const ListedControl& c : shown.at("dialog Accounting").controls)
        if (c.id == "30077") note = c.state + " " + c.text;
    EXPECT_EQ(note, "enabled Accounts are set by the user: a job carries the account entered when it prints, not these "
                    "settings.");
}

// The table above is the list of dialogs the pages open: every enabled push
// button of every page of both sheets is clicked, and every item of a menu
// a button shows that ends in "..." (the items that open a dialog) is
// chosen; then the same in each dialog so opened, and in the dialogs those
// open. A dialog opened so fails here until the table names it.
class SheetDialogTableTest : public hosttest::SamplePrinterHostTest, public ::testing::WithParamInterface<const char*> {
protected:
    struct Click {
        int page;
        std::string opener;
    };

    // Runs each click in one run of the sheet: the opener's steps to the
    // window the click is made in, the tool tip of the control clicked
    // (which marks where the click's output starts), the click (and the
    // item chosen), then `leave` for each window open. Gives what each
    // click's steps printed.
    std::vector<std::string> ClickEachInOneRun(const std::string& sheet, const std::string& devmode,
                                               const std::vector<Click>& clicks)
    {
        std::string script;
        for (const Click& c : clicks) {
            const std::vector<std::string> steps = OpenerSteps(c.opener);
            std::size_t last = steps.size() - 1;
            if (steps[last].rfind("choose ", 0) == 0) --last;
            // A click inside a dialog: the tip of the page's button that
            // opens it marks the start, so that the output of the opening
            // goes with no click before.
            script += "page #" + std::to_string(c.page) + "\n";
            if (last > 0) script += "tip " + StepEntry(steps[0]) + "\n";
            for (std::size_t i = 0; i < last; ++i) script += steps[i] + "\n";
            // A choice can change two settings, each with its message
            // (a fold takes the staples off and moves the tray).
            script += "tip " + StepEntry(steps[last]) + "\nanswer cancel\nanswer cancel\n";
            for (std::size_t i = last; i < steps.size(); ++i) script += steps[i] + "\n";
            for (std::size_t i = 0; i < hosttest::WindowsOpenedBy(steps); ++i) script += "leave\n";
        }
        WriteHostFile(io_ + "/clicks.txt", script + "cancel\n");
        const ProcessResult r = Run({"sheet", kSamplePrinter, sheet, "--devmode", devmode, "--script",
                                     io_ + "/clicks.txt"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Each click's part is what follows its last tip, up to the next
        // click's first.
        std::vector<std::string> parts(clicks.size());
        std::vector<std::size_t> tipsBefore;  // per click, the tips up to its own last one
        for (const Click& c : clicks) {
            const std::vector<std::string> steps = OpenerSteps(c.opener);
            const bool inDialog = steps.size() - (steps.back().rfind("choose ", 0) == 0 ? 1 : 0) > 1;
            tipsBefore.push_back((tipsBefore.empty() ? 0 : tipsBefore.back()) + (inDialog ? 2 : 1));
        }
        std::istringstream lines(r.out);
        std::size_t tips = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("tip BTN_", 0) == 0 || line.rfind("tip CMB_", 0) == 0) {
                ++tips;
                continue;
            }
            const auto click = std::find(tipsBefore.begin(), tipsBefore.end(), tips);
            if (click != tipsBefore.end())
                parts[static_cast<std::size_t>(click - tipsBefore.begin())] += line + "\n";
        }
        return parts;
    }

    // ClickEachInOneRun, the choices of the pages' lists in a run of their
    // own from the start's settings: a page's Restore Defaults clicked
    // before them would take back what the start set for them (the copies
    // a sample print wants).
    std::vector<std::string> ClickEach(const std::string& sheet, const std::string& devmode,
                                       const std::vector<Click>& clicks)
    {
        std::vector<Click> groups[2];
        std::vector<std::pair<int, std::size_t>> at;  // per click, its group and place there
        for (const Click& c : clicks) {
            const int choice = c.opener.find("=#") != std::string::npos && c.opener.find(" > ") == std::string::npos;
            at.push_back({choice, groups[choice].size()});
            groups[choice].push_back(c);
        }
        std::vector<std::string> parts[2];
        for (int g = 0; g < 2; ++g)
            if (!groups[g].empty()) parts[g] = ClickEachInOneRun(sheet, devmode, groups[g]);
        std::vector<std::string> merged;
        for (const auto& [group, place] : at) merged.push_back(parts[group][place]);
        return merged;
    }

    // The menu items ending in "..." of the menu a part shows first; a
    // grayed one opens nothing.
    static std::vector<std::string> DialogItems(const std::string& part)
    {
        std::vector<std::string> items;
        if (part.rfind("menu: ", 0) != 0) return items;
        std::istringstream entries(part.substr(6, part.find('\n') - 6));
        for (std::string entry; std::getline(entries, entry, '|');) {
            entry = entry.substr(entry.find_first_not_of(' '));
            entry = entry.substr(0, entry.find_last_not_of(' ') + 1);
            if (entry.find(" [grayed]") != std::string::npos) continue;
            if (const std::size_t m = entry.find(" [checked]"); m != std::string::npos) entry.erase(m);
            if (entry.size() > 3 && entry.compare(entry.size() - 3, 3, "...") == 0) items.push_back(entry);
        }
        return items;
    }

    // The enabled push buttons of a listed window, each once.
    static void AddButtons(const ListedWindow& w, int page, const std::string& prefix, std::vector<Click>& clicks)
    {
        std::set<std::string> seen;
        for (const ListedControl& c : w.controls)
            if (c.cls == "Button" && c.entry.rfind("BTN_", 0) == 0 && c.state.rfind("enabled", 0) == 0 &&
                seen.insert(c.entry).second)
                clicks.push_back({page, prefix + c.entry});
    }

    // Every item of every enabled drop-down list of the pages a geometry
    // listing shows (its items listed below the box): a choice can open a
    // dialog (a job type opens its own).
    static void AddListItems(const std::vector<ListedWindow>& windows, std::vector<Click>& clicks)
    {
        std::set<std::string> seen;
        for (const ListedWindow& w : windows) {
            if (w.kind != "page" || w.number <= 0) continue;
            for (const ListedControl& c : w.controls)
                if (c.cls == "ComboBox" && c.state.rfind("enabled", 0) == 0 && c.entry.rfind("CMB_", 0) == 0 &&
                    seen.insert(std::to_string(w.number) + c.entry).second)
                    for (std::size_t item = 0; item < c.items.size(); ++item)
                        clicks.push_back({w.number, c.entry + "=#" + std::to_string(item)});
        }
    }
};

// One sheet's rows of the table against the dialogs that sheet's pages
// open (each sheet a test of its own, so the two run side by side).
TEST_P(SheetDialogTableTest, TheEveryDialogTableNamesEveryDialogThePagesOpen)
{
    const std::string thisSheet = GetParam();
    std::set<std::string> opened, named, searched;
    // Each sheet from the default settings; the document sheet once more on
    // a PCL printer with two copies, a binding margin and a watermark, where
    // the header/footer is offered, a sample print (which wants more than
    // one copy) and a fax (which wants the printer's fax module) can be
    // chosen, the binding margin's widths can be set and the watermark edited;
    // and once more with the finisher whose folding unit opens the folding
    // dialogs and the trimmer that opens its own.
    struct Start {
        const char* sheet;
        std::vector<std::vector<std::string>> commands;
    };
    const std::vector<Start> starts = {
        {"document", {}},
        {"device", {}},
        {"document",
         {{"set", "Copies", "2"},
          {"set", "PDLKind", "PCL"},
          {"set", "MarginShiftPosition", "Portrait_Left"},
          {"set", "FaxModule", "True"},
          {"set-value", "wmName", "CONFIDENTIAL"}}},
        {"document", {{"set", "Finisher", "CFinisherBooklet"}, {"set", "TrimmerSquareFold", "True"}}},
    };
    for (std::size_t run = 0; run < starts.size(); ++run) {
        const char* sheet = starts[run].sheet;
        if (sheet != thisSheet) continue;
        const std::string devmode = io_ + "/start" + std::to_string(run) + ".dm";
        ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", devmode}).exitCode, 0);
        for (const std::vector<std::string>& command : starts[run].commands) {
            std::vector<std::string> args = {command.front(), kSamplePrinter};
            args.insert(args.end(), command.begin() + 1, command.end());
            args.insert(args.end(), {"--devmode", devmode});
            const ProcessResult started = Run(args);
            ASSERT_EQ(started.exitCode, 0) << command.front() << ": " << started.out << started.err;
        }
        const ProcessResult r = hosttest::ListEveryPage(Root(), io_, sheet, {"--geometry", "--devmode", devmode});
        std::vector<Click> clicks;
        const std::vector<ListedWindow> pages = ParseSheetListing(r.out);
        for (const ListedWindow& w : pages)
            if (w.kind == "page") AddButtons(w, w.number, "", clicks);
        AddListItems(pages, clicks);
        ASSERT_FALSE(clicks.empty()) << r.out;
        // A level: the buttons of the pages, then of the dialogs they open,
        // then of the dialogs those open.
        for (int level = 0; level < 3 && !clicks.empty(); ++level) {
            std::vector<std::string> parts = ClickEach(sheet, devmode, clicks);
            std::vector<Click> items;
            for (std::size_t i = 0; i < clicks.size(); ++i)
                for (const std::string& item : DialogItems(parts[i]))
                    items.push_back({clicks[i].page, clicks[i].opener + " > " + item});
            if (!items.empty()) {
                const std::vector<std::string> itemParts = ClickEach(sheet, devmode, items);
                clicks.insert(clicks.end(), items.begin(), items.end());
                parts.insert(parts.end(), itemParts.begin(), itemParts.end());
            }
            std::vector<Click> inner;
            for (std::size_t i = 0; i < clicks.size(); ++i) {
                const auto windows = hosttest::OpenedWindows(parts[i]);
                if (windows.empty()) continue;
                // A dialog is named once for its page, whichever of its
                // openers the row takes; each opener's dialog is searched.
                const std::string key = std::string(sheet) + " " + std::to_string(clicks[i].page) + ": ";
                if (!searched.insert(clicks[i].opener + ": " + windows.front().second).second) continue;
                opened.insert(key + windows.front().second);
                const std::vector<ListedWindow> listed = ParseSheetListing(parts[i].substr(windows.front().first));
                if (!listed.empty()) AddButtons(listed.front(), clicks[i].page, clicks[i].opener + " > ", inner);
            }
            clicks = inner;
        }
    }
    for (const SheetDialog& d : kSheetDialogs)
        if (d.sheet == thisSheet) named.insert(std::string(d.sheet) + " " + std::to_string(d.page) + ": " + d.title);
    std::string unnamed, notOpened;
    for (const std::string& d : opened)
        if (named.count(d) == 0) unnamed += "  " + d + "\n";
    for (const std::string& d : named)
        if (opened.count(d) == 0) notOpened += "  " + d + "\n";
    EXPECT_EQ(unnamed, "") << "dialogs the pages open that the table does not name";
    EXPECT_EQ(notOpened, "") << "dialogs the table names that no page opens so";
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetDialogTableTest, ::testing::Values("document", "device"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
