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
};

// The script steps of an opener: the button's click, then the menu item's
// choice.
std::vector<std::string> OpenerSteps(const std::string& opener)
{
    const std::size_t item = opener.find(" > ");
    if (item == std::string::npos) return {"click " + opener};
    return {"click " + opener.substr(0, item), "choose " + opener.substr(item + 3)};
}

// The title of the dialog (or of the sheet of its own) an opener's run
// opened first; empty when none.
std::string OpenedTitle(const std::string& out)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("dialog \"", 0) == 0 || line.rfind("sheet \"", 0) == 0) {
            const std::size_t open = line.find('"');
            return line.substr(open + 1, line.find('"', open + 1) - open - 1);
        }
    return {};
}

// The code a layout entry's name carries ("D016" of "EDT_D016_Sheets").
std::string EntryCode(const std::string& entry)
{
    const std::size_t first = entry.find('_');
    if (first == std::string::npos) return {};
    return entry.substr(first + 1, entry.find('_', first + 1) - first - 1);
}

class SheetEveryDialogTest : public hosttest::SheetChangeTest, public ::testing::WithParamInterface<SheetDialog> {
protected:
    // The feature each control of the dialog is bound to: the layout entries
    // below the dialogs of the sheet's tree whose code the dialog's controls
    // carry, and a radio button of a group bound to the group's feature.
    std::map<std::string, std::string> DialogBindings(const std::string& devmode, const ListedWindow& dialog)
    {
        std::set<std::string> codes;
        for (const ListedControl& c : dialog.controls) codes.insert(EntryCode(c.entry));
        std::map<std::string, std::string> bindings;
        std::istringstream tree(Output({"layout", kSamplePrinter}));
        std::set<std::string> seen;
        for (std::string line; std::getline(tree, line);) {
            const std::size_t arrow = line.find(" > ");
            if (arrow == std::string::npos) continue;
            const std::string child = line.substr(arrow + 3);
            if (codes.count(EntryCode(child)) == 0 || !seen.insert(child).second) continue;
            for (const auto& [entry, feature] : Bindings(devmode, child)) bindings.emplace(entry, feature);
        }
        std::string group;
        for (const ListedControl& c : dialog.controls) {
            if (c.entry.rfind("RBN_", 0) == 0 || c.entry.rfind("RBG_", 0) == 0)
                group = bindings.count(c.entry) != 0 ? bindings.at(c.entry) : std::string();
            else if (c.entry.rfind("RB_", 0) == 0 && !group.empty())
                bindings.emplace(c.entry, group);
            else
                group.clear();
        }
        return bindings;
    }
};

TEST_P(SheetEveryDialogTest, EveryBoundControlChangedKeepsItsValueThroughOkIntoTheSettingsAndTheJob)
{
    const SheetDialog& dialog = GetParam();
    const std::string fresh = File("fresh.dm"), changed = File("changed.dm");
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", fresh}).exitCode, 0);
    WriteHostFile(changed, ReadHostFile(fresh));

    // The dialog as it opens.
    const std::vector<std::string> opener = OpenerSteps(dialog.opener);
    std::string openScript = "page #" + std::to_string(dialog.page) + "\n";
    for (const std::string& step : opener) openScript += step + "\n";
    const ProcessResult opened = Run(Sheet(dialog.sheet, fresh, "open.txt", openScript + "cancel\ncancel\n"));
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    ASSERT_EQ(OpenedTitle(opened.out), dialog.title) << opened.out;
    const std::vector<ListedWindow> shown = ParseSheetListing(opened.out);
    // A dialog lists its controls under its heading; a sheet of its own
    // (a dialog's pages) under the heading of its first page, the one after
    // the outer sheet's page.
    const std::size_t at = opened.out.find(std::string(opened.out.find("\nsheet \"") != std::string::npos ? "\nsheet \"" : "\ndialog \""));
    const std::size_t before = ParseSheetListing(opened.out.substr(0, at)).size();
    ASSERT_LT(before, shown.size()) << opened.out;
    const ListedWindow& listing = shown[before];

    const std::vector<ChangedWindow> windows = {{{}, {"page", "", {}, dialog.page}}, {opener, listing}};
    hosttest::ChangeCheck check;
    ChangeEveryControl(dialog.sheet, dialog.page, windows, DialogBindings(fresh, listing), fresh, changed, check);
    if (HasFatalFailure()) return;
    std::cout << "Controls of \"" << dialog.title << "\" not changed, and why:\n" << check.notChanged;
    std::sort(check.heldBack.begin(), check.heldBack.end());
    std::vector<std::string> expected = dialog.heldBack;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(check.heldBack, expected) << "controls the script changes but the sheet does not keep";
    std::sort(check.lost.begin(), check.lost.end());
    std::vector<std::string> expectedLost = dialog.lost;
    std::sort(expectedLost.begin(), expectedLost.end());
    EXPECT_EQ(check.lost, expectedLost) << "values kept at OK but not found again\n" << check.notLost;
}

const SheetDialog kSheetDialogs[] = {
    {"document", 1, "BTN_T001_Accounting", "Accounting", "Accounting", {"dialog Accounting: CMB_D001_AccountingSystem", "dialog Accounting: CMB_D001_SpecifyJobOwnerName", "dialog Accounting: EDT_D001_AccountID", "dialog Accounting: EDT_D001_BillingID", "dialog Accounting: EDT_D001_JobOwnerName", "dialog Accounting: EDT_D001_JobOwnerNamePassword"}, {}},
    {"document", 2, "BTN_T003_CustomSize", "Custom Paper Forms", "CustomSize", {}, {"dialog Custom Paper Forms: CHK_D052_AddCustomForm reopened", "dialog Custom Paper Forms: CHK_D052_AddCustomForm values", "dialog Custom Paper Forms: CHK_D052_ShareCustomForm reopened", "dialog Custom Paper Forms: CHK_D052_ShareCustomForm values", "dialog Custom Paper Forms: EDT_D052_CustomFormName reopened", "dialog Custom Paper Forms: EDT_D052_CustomFormName values", "dialog Custom Paper Forms: RB_D052_Millimeter reopened", "dialog Custom Paper Forms: RB_D052_Millimeter values", "dialog Custom Paper Forms: SPN_D052_CustomFormLength reopened", "dialog Custom Paper Forms: SPN_D052_CustomFormLength values", "dialog Custom Paper Forms: SPN_D052_CustomFormWidth reopened", "dialog Custom Paper Forms: SPN_D052_CustomFormWidth values"}},
    {"document", 2, "BTN_T003_EditSetting", "Edit Favorites", "EditSetting", {}, {}},
    {"document", 2, "BTN_T003_LoadSetting", "Load Settings", "LoadSetting", {"dialog Load Settings: CMB_D019_LoadSettingName"}, {}},
    {"document", 2, "BTN_T003_SaveFavorite", "Save Favorite", "SaveFavorite", {"dialog Save Favorite: CMB_D058_SaveSettingName", "dialog Save Favorite: EDT_D058_FavoriteCommentSave"}, {}},
    {"document", 2, "BTN_T003_SaveSetting", "Save Settings", "SaveSetting", {"dialog Save Settings: CMB_D018_SaveSettingName"}, {}},
    {"document", 2, "BTN_T003_SelectPaper > Advanced Tray Selection...", "Advanced Tray Selection", "SelectPaperAdvancedTraySelection", {}, {}},
    {"document", 2, "BTN_T003_SelectPaper > Transparency Separators...", "Transparency Separators", "SelectPaperTransparencySeparators", {}, {}},
    {"document", 2, "BTN_T003_TabMarginShift", "Tab Margin Shift", "TabMarginShift", {}, {}},
    {"document", 2, "BTN_T003_TrimmerSquareFold", "Trimmer/Square Fold", "TrimmerSquareFold", {}, {"dialog Trimmer/Square Fold: RB_D059_Millimeter reopened", "dialog Trimmer/Square Fold: RB_D059_Millimeter values", "dialog Trimmer/Square Fold: SPN_D059_TrimWidth reopened"}},
    {"document", 3, "BTN_T004_Folding", "Folding", "Folding", {"dialog Folding: CHK_D031_ZFoldHalfSheet"}, {}},
    {"document", 3, "BTN_T004_FoldingWithTrimmer", "Folding and Trimming", "FoldingWithTrimmer", {}, {"dialog Folding and Trimming: RB_D014_Millimeter reopened", "dialog Folding and Trimming: RB_D014_Millimeter values", "dialog Folding and Trimming: SPN_D014_TrimWidth reopened"}},
    {"document", 3, "BTN_T004_MixedSizeSettings", "Mixed Sizes", "MixedSizeSettings", {}, {}},
    {"document", 3, "BTN_T004_SpecialPages", "Special Pages", "SpecialPages", {}, {}},
    {"document", 4, "BTN_T006_BookletCreation", "Booklet", "BookletCreation", {}, {"job Divide"}},
    {"document", 4, "BTN_T006_BookletFinishing", "Booklet Finishing", "BookletFinishing", {}, {"job Divide"}},
    {"document", 4, "BTN_T006_HeaderFooter", "Header/Footer", "HeaderFooter", {}, {}},
    {"document", 4, "BTN_T006_PosterBooklet", "Poster/Booklet", "PosterBooklet", {}, {"job Divide"}},
    {"document", 4, "BTN_T006_Watermark > &Edit...", "Edit Watermark", "WatermarkEdit", {}, {"dialog Edit Watermark: CMB_D026_wmBorder reopened", "dialog Edit Watermark: CMB_D026_wmBorder values", "dialog Edit Watermark: CMB_D026_wmTimeFormat reopened", "dialog Edit Watermark: CMB_D026_wmTimeFormat values", "dialog Edit Watermark: EDT_D026_wmAngle reopened", "dialog Edit Watermark: EDT_D026_wmText reopened", "dialog Edit Watermark: RB_D026_Millimeter reopened", "dialog Edit Watermark: RB_D026_Millimeter values", "dialog Edit Watermark: SPN_D026_wmHorizontal reopened", "dialog Edit Watermark: SPN_D026_wmVertical reopened"}},
    {"document", 4, "BTN_T006_Watermark > &New...", "Edit Watermark", "WatermarkNew", {}, {"dialog Edit Watermark: CHK_D026_wmRepeatOnWholePage reopened", "dialog Edit Watermark: CMB_D026_wmBorder reopened", "dialog Edit Watermark: CMB_D026_wmBorder values", "dialog Edit Watermark: CMB_D026_wmTimeFormat reopened", "dialog Edit Watermark: CMB_D026_wmTimeFormat values", "dialog Edit Watermark: CMB_D026_wmType reopened", "dialog Edit Watermark: EDT_D026_wmAngle reopened", "dialog Edit Watermark: EDT_D026_wmBitmap reopened", "dialog Edit Watermark: EDT_D026_wmDensity reopened", "dialog Edit Watermark: EDT_D026_wmName reopened", "dialog Edit Watermark: EDT_D026_wmScale reopened", "dialog Edit Watermark: EDT_D026_wmText reopened", "dialog Edit Watermark: RB_D026_LeftTop reopened", "dialog Edit Watermark: RB_D026_Millimeter reopened", "dialog Edit Watermark: RB_D026_Millimeter values", "dialog Edit Watermark: SPN_D026_wmHorizontal reopened", "dialog Edit Watermark: SPN_D026_wmVertical reopened"}},
    {"document", 5, "BTN_T005_ColorProfiles", "Colour Profiles", "ColorProfiles", {}, {}},
    {"document", 5, "BTN_T005_PrintPosition", "Print Position", "PrintPosition", {}, {"dialog Print Position: CMB_D024_PrintPositionBitmap reopened", "dialog Print Position: CMB_D024_PrintPositionBitmap values"}},
    {"document", 6, "BTN_T009_ColorCorrection", "Colour Correction", "ColorCorrection", {}, {}},
    {"document", 6, "BTN_T009_FontSetup", "Font Setup", "FontSetup", {}, {}},
    {"document", 6, "BTN_T009_ImageAdjustment", "Image Adjustment", "ImageAdjustment", {}, {}},
    {"document", 6, "BTN_T009_TonerDensity", "Toner Density", "TonerDensity", {}, {"dialog Toner Density: CMB_D023_TargetColor reopened", "dialog Toner Density: CMB_D023_TargetColor values", "dialog Toner Density: SPN_D023_HighDensity reopened", "dialog Toner Density: SPN_D023_HighDensity values", "dialog Toner Density: SPN_D023_LowDensity reopened", "dialog Toner Density: SPN_D023_LowDensity values", "dialog Toner Density: SPN_D023_MiddleDensity reopened", "dialog Toner Density: SPN_D023_MiddleDensity values"}},
    {"document", 7, "BTN_T015_EMailConfirmation", "E-mail Job Confirmation", "EMailConfirmation", {}, {}},
    {"document", 9, "BTN_T010_AddCovers", "Add Covers", "AddCovers", {}, {"dialog Add Covers: CMB_D035_BackCoverPrintingOptions reopened", "dialog Add Covers: CMB_D035_BackCoverPrintingOptions values", "dialog Add Covers: CMB_D035_CoverOptions reopened", "dialog Add Covers: CMB_D035_CoverOptions values", "dialog Add Covers: CMB_D035_CoverPrintingOptions reopened", "dialog Add Covers: CMB_D035_CoverPrintingOptions values"}},
    {"document", 9, "BTN_T010_AddExceptions", "Add Exceptions", "AddExceptions", {}, {}},
    {"document", 9, "BTN_T010_AddInserts", "Add Inserts", "AddInserts", {}, {"dialog Add Inserts: CMB_D036_InsertOptions values", "dialog Add Inserts: EDT_D036_InsertPages reopened", "dialog Add Inserts: EDT_D036_InsertPages values", "dialog Add Inserts: SPN_D036_InsertQuantity values"}},
    {"document", 9, "BTN_T010_SeparatorsCovers", "Separator Pages", "SeparatorsCovers", {}, {"dialog Separator Pages: CHK_D008_InsertSeparators reopened", "dialog Separator Pages: CHK_D008_InsertSeparators values", "dialog Separator Pages: EDT_D008_SeparatorLocations values"}},
    {"document", 10, "BTN_T014_EditWatermark", "Edit Watermark", "EditWatermark", {}, {"dialog Edit Watermark: CMB_D026_wmBorder reopened", "dialog Edit Watermark: CMB_D026_wmBorder values", "dialog Edit Watermark: CMB_D026_wmTimeFormat reopened", "dialog Edit Watermark: CMB_D026_wmTimeFormat values", "dialog Edit Watermark: EDT_D026_wmAngle reopened", "dialog Edit Watermark: EDT_D026_wmText reopened", "dialog Edit Watermark: RB_D026_Millimeter reopened", "dialog Edit Watermark: RB_D026_Millimeter values", "dialog Edit Watermark: SPN_D026_wmHorizontal reopened", "dialog Edit Watermark: SPN_D026_wmVertical reopened"}},
    {"document", 10, "BTN_T014_NewWatermark", "Edit Watermark", "NewWatermark", {}, {"dialog Edit Watermark: CHK_D026_wmRepeatOnWholePage reopened", "dialog Edit Watermark: CMB_D026_wmBorder reopened", "dialog Edit Watermark: CMB_D026_wmBorder values", "dialog Edit Watermark: CMB_D026_wmTimeFormat reopened", "dialog Edit Watermark: CMB_D026_wmTimeFormat values", "dialog Edit Watermark: CMB_D026_wmType reopened", "dialog Edit Watermark: EDT_D026_wmAngle reopened", "dialog Edit Watermark: EDT_D026_wmBitmap reopened", "dialog Edit Watermark: EDT_D026_wmDensity reopened", "dialog Edit Watermark: EDT_D026_wmName reopened", "dialog Edit Watermark: EDT_D026_wmScale reopened", "dialog Edit Watermark: EDT_D026_wmText reopened", "dialog Edit Watermark: RB_D026_LeftTop reopened", "dialog Edit Watermark: RB_D026_Millimeter reopened", "dialog Edit Watermark: RB_D026_Millimeter values", "dialog Edit Watermark: SPN_D026_wmHorizontal reopened", "dialog Edit Watermark: SPN_D026_wmVertical reopened"}},
    {"document", 11, "BTN_T016_AdvancedPaperSelection", "Advanced Paper Selection", "AdvancedPaperSelection", {}, {}},
    {"device", 2, "BTN_T001_BiDirectionalCommunication", "Bidirectional Communication", "BiDirectionalCommunication", {"dialog Bidirectional Communication: EDT_D038_ADCResult"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, SheetEveryDialogTest, ::testing::ValuesIn(kSheetDialogs),
                         [](const ::testing::TestParamInfo<SheetDialog>& info) {
                             return std::string(info.param.sheet) + info.param.name;
                         });

// The table above is the list of dialogs the pages open: every enabled push
// button of every page of both sheets is clicked, and every item of a menu
// a button shows that ends in "..." (the items that open a dialog) is
// chosen; a dialog opened so fails here until the table names it.
class SheetDialogTableTest : public hosttest::SamplePrinterHostTest {
protected:
    struct Click {
        int page;
        std::string opener;
    };

    // Clicks each opener in one run of the sheet, each after its tool tip
    // (which marks where its part of the output starts) and followed by
    // `leave`; gives each click's part of the output.
    std::vector<std::string> ClickEach(const std::string& sheet, const std::vector<Click>& clicks)
    {
        std::string script;
        for (const Click& c : clicks) {
            script += "page #" + std::to_string(c.page) + "\ntip " + c.opener.substr(0, c.opener.find(" > ")) +
                      "\nanswer cancel\n";
            for (const std::string& step : OpenerSteps(c.opener)) script += step + "\n";
            script += "leave\n";
        }
        WriteHostFile(io_ + "/clicks.txt", script + "cancel\n");
        const ProcessResult r = Run({"sheet", kSamplePrinter, sheet, "--devmode", io_ + "/x.dm", "--script",
                                     io_ + "/clicks.txt"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> parts;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("tip BTN_", 0) == 0)
                parts.emplace_back();
            else if (!parts.empty())
                parts.back() += line + "\n";
        }
        parts.resize(clicks.size());
        return parts;
    }
};

TEST_F(SheetDialogTableTest, TheEveryDialogTableNamesEveryDialogThePagesOpen)
{
    std::string pages;
    for (int i = 1; i <= 30; ++i) pages += "page #" + std::to_string(i) + "\n";
    WriteHostFile(io_ + "/pages.txt", pages + "cancel\n");
    std::set<std::string> opened, named;
    for (const char* sheet : {"document", "device"}) {
        // The script runs past the last page, which the run refuses.
        const ProcessResult r = Run({"sheet", kSamplePrinter, sheet, "--script", io_ + "/pages.txt"});
        std::vector<Click> clicks;
        std::set<std::string> seen;
        for (const ListedWindow& w : ParseSheetListing(r.out))
            for (const ListedControl& c : w.controls)
                if (w.kind == "page" && c.cls == "Button" && c.entry.rfind("BTN_", 0) == 0 &&
                    c.state.rfind("enabled", 0) == 0 && seen.insert(std::to_string(w.number) + c.entry).second)
                    clicks.push_back({w.number, c.entry});
        ASSERT_FALSE(clicks.empty()) << r.out;
        std::vector<std::string> parts = ClickEach(sheet, clicks);
        // The menu items that open a dialog, chosen in a second run.
        std::vector<Click> items;
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            if (parts[i].rfind("menu: ", 0) != 0) continue;
            std::istringstream entries(parts[i].substr(6, parts[i].find('\n') - 6));
            for (std::string entry; std::getline(entries, entry, '|');) {
                entry = entry.substr(entry.find_first_not_of(' '));
                entry = entry.substr(0, entry.find_last_not_of(' ') + 1);
                for (const char* mark : {" [checked]", " [grayed]"})
                    if (const std::size_t m = entry.find(mark); m != std::string::npos) entry.erase(m);
                if (entry.size() > 3 && entry.compare(entry.size() - 3, 3, "...") == 0)
                    items.push_back({clicks[i].page, clicks[i].opener + " > " + entry});
            }
        }
        if (!items.empty()) {
            const std::vector<std::string> itemParts = ClickEach(sheet, items);
            clicks.insert(clicks.end(), items.begin(), items.end());
            parts.insert(parts.end(), itemParts.begin(), itemParts.end());
        }
        for (std::size_t i = 0; i < clicks.size(); ++i)
            if (const std::string title = OpenedTitle(parts[i]); !title.empty())
                opened.insert(std::string(sheet) + " " + std::to_string(clicks[i].page) + " " + clicks[i].opener +
                              ": " + title);
    }
    for (const SheetDialog& d : kSheetDialogs)
        named.insert(std::string(d.sheet) + " " + std::to_string(d.page) + " " + d.opener + ": " + d.title);
    std::string unnamed, notOpened;
    for (const std::string& d : opened)
        if (named.count(d) == 0) unnamed += "  " + d + "\n";
    for (const std::string& d : named)
        if (opened.count(d) == 0) notOpened += "  " + d + "\n";
    EXPECT_EQ(unnamed, "") << "dialogs the pages open that the table does not name";
    EXPECT_EQ(notOpened, "") << "dialogs the table names that no page opens so";
}

}  // namespace
