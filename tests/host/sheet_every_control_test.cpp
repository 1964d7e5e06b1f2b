// What a person sets on the sample's sheets is what is kept: on each page
// every control the sheet lists bound to a feature is changed to another allowed value in one script run,
// then OK. The sheet opened again shows what the controls showed at the end
// of that run, `values` (or `options`, for the core's features) holds a
// value other than the fresh one, and the features a job reads reach the
// printed job. A control that cannot change is listed with the reason; the
// ones that a step the sheet refuses or the constraints hold back are
// compared against a short expected list, so that a new silent loss fails.
// One test per page, so that ctest runs the pages side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

TEST_P(SheetEveryControlTest, EveryBoundControlChangedKeepsItsValueThroughOkIntoTheSettingsAndTheJob)
{
    const SheetPage& page = GetParam();
    const std::string fresh = File("fresh.dm"), changed = File("changed.dm");
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", fresh}).exitCode, 0);
    RunOnDevmode(page.start, fresh);
    if (HasFatalFailure()) return;
    WriteHostFile(changed, ReadHostFile(fresh));

    // The page as it opens.
    const std::string pageStep = "page #" + std::to_string(page.number) + "\n";
    const ProcessResult opened = Run(Sheet(page.sheet, fresh, "open.txt", pageStep + "cancel\n"));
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
    ChangeEveryControl(page.sheet, page.number, windows, bindings, fresh, changed, check);
    if (HasFatalFailure()) return;
    ExpectKept(check, page.title, page.heldBack, page.lost);
}

const SheetPage kSheetPages[] = {
    // The run starts from the zoom that fits the paper to the output paper
    // (the zoom box read-only): a person prints at another zoom by ticking
    // the application's zoom, then typing the zoom into the box it opens.
    {"document", 1, "Basic", "Basic", {"page Basic: CMB_T013_JobType"}, {}, {{"set", "ApplicationZoom", "Off"}}},
    {"document", 2, "Paper Output", "PaperOutput", {"page Paper Output: CMB_T003_SelectFavoriteName"}, {}},
    {"document", 3, "Finishing", "Finishing", {"page Finishing: CHK_T004_ZFoldHalfSheet", "page Finishing: CMB_T004_Fold"}, {}},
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

// The output tray follows the finishing settings by one rule on every road:
// a tray the rule does not give is moved at once, on the page with the
// "Settings Changed" message, by `set` and by a job's own settings; what the
// page shows then is what is kept and printed.
struct TrayRoad {
    const char* name;
    const char* tray;  // chosen by the person
    const char* road;  // "sheet", "set" or "print"
};

class OutputTrayRuleTest : public hosttest::SheetChangeTest, public ::testing::WithParamInterface<TrayRoad> {};

TEST_P(OutputTrayRuleTest, ATrayTheFinishingRuleMovesIsMovedAtOnceAndTheTrayShownIsKeptAndPrinted)
{
    const TrayRoad& c = GetParam();
    const std::string devmode = File("tray.dm");
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", devmode}).exitCode, 0);
    std::string job;
    if (std::string(c.road) == "sheet") {
        const ProcessResult r = Run(Sheet("document", devmode, "tray.txt",
                                          std::string("page #2\nanswer ok\nselect CMB_T003_OutputBin ") + c.tray +
                                              "\nlist\nok\n"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("message \"Settings Changed\": The following settings were changed to match your "
                             "selection:\nOutput Tray: Center Tray (Alternate)"),
                  std::string::npos)
            << r.out;
        const auto shown = hosttest::LastListings(r.out);
        ASSERT_EQ(shown.count("page Paper Output"), 1u) << r.out;
        bool listed = false;
        for (const hosttest::ListedControl& control : shown.at("page Paper Output").controls)
            if (control.entry == "CMB_T003_OutputBin") listed = control.text == "Center Tray (Alternate)";
        EXPECT_TRUE(listed) << r.out;
        job = PrintJob(devmode, "tray.prn");
    } else if (std::string(c.road) == "set") {
        const ProcessResult r = Run({"set", kSamplePrinter, "OutputBin", c.tray, "--devmode", devmode});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "set OutputBin=CenterTrayALT\n");
        job = PrintJob(devmode, "tray.prn");
    } else {
        const ProcessResult r = PrintJobWith(devmode, "tray.prn", {std::string("OutputBin=") + c.tray});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        job = ReadHostFile(File("tray.prn"));
    }
    if (std::string(c.road) != "print")
        EXPECT_EQ(hosttest::ParseOptionsListing(Output({"options", kSamplePrinter, "--devmode", devmode}))
                      .at("OutputBin")
                      .current,
                  "CenterTrayALT");
    EXPECT_EQ(hosttest::LinesHolding(job, "*OutputBin"), "%%BeginFeature: *OutputBin Lower\r\n");
}

INSTANTIATE_TEST_SUITE_P(Roads, OutputTrayRuleTest,
                         ::testing::Values(TrayRoad{"SheetFinisherTray", "FinisherTray", "sheet"},
                                           TrayRoad{"SheetMailbox2", "MainBin2", "sheet"},
                                           TrayRoad{"SetFinisherTray", "FinisherTray", "set"},
                                           TrayRoad{"PrintMailbox2", "MainBin2", "print"}),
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

}  // namespace
