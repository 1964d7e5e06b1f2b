// drvhost sheet on the sample's tree tabs: the item listing of the common
// tree page, the item and push steps, the dialogs the items open, and the
// configuration's devmode emulation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/driver_install.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

class SheetTreeTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult TreeSheet(const std::string& kind, const std::string& script)
    {
        return Sheet(script, {.devmode = io_ + "/tree.dm", .kind = kind});
    }
};

TEST_F(SheetTreeTest, AdvancedPageListsItsItemsWithLevelsAndStates)
{
    const ProcessResult r = TreeSheet("document", "page Advanced\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {"  item 1 \"Document Options\"", "  item 2 \"Copies: 1\"", "  item 2 \"Offset: Off\"",
                             // The printer's own value, no store keeps another.
                             "  item 3 \"Job Timeout: 0\" [disabled]", "  item 3 \"Resource Libraries: res.dll\" [hidden]",
                             "  item 1 \"Printer Features\""})
        EXPECT_THAT(r.out, HasSubstr(std::string(line) + "\n")) << line;
    // The tree shows the items' title above them and leaves hidden ones out.
    EXPECT_THAT(r.out, HasSubstr("    node \"Advanced Document Settings\" [expanded]\n"));
    EXPECT_EQ(r.out.find("node \"Resource Libraries: res.dll\""), std::string::npos);
}

TEST_F(SheetTreeTest, ItemStepsEditTheItemAndOkKeepsTheChange)
{
    const ProcessResult r = TreeSheet("document",
                                      "page Advanced\nitem Copies\ntype 12292 7\nitem Offset\nselect 12291 Each Set\n"
                                      "item Watermark\nclick 12295\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("  item 2 \"Copies: 7\" [changed]\n"));
    EXPECT_THAT(r.out, HasSubstr("  12295 Button enabled,checked \"Watermark on First Page Only\"\n"));
    EXPECT_THAT(r.out, HasSubstr("result ok\n"));
    // The next sheet reads the devmode that OK wrote (the copies are the
    // application's, not kept in it).
    const ProcessResult again = TreeSheet("document", "page Advanced\n");
    EXPECT_THAT(again.out, HasSubstr("  item 2 \"Offset: Each Set\"\n"));
}

// A dimmed item's tip names what would make it act on this printer: the
// setting that dims it, and when that setting's way out is dimmed as well,
// why that is; a printer setting the printer's own sheet dims too is named
// by what dims it, not as a printer setting.
TEST_F(SheetTreeTest, ADimmedItemsTipNamesWhatWouldMakeItAct)
{
    const struct {
        const char* item;
        const char* tip;
    } cases[] = {
        {"Crop Marks",
         "tip 12291: Crop Marks is not available with Page Layout: Normal. Poster is not available with Page "
         "Description Language: PostScript 3."},
        {"Paper Source Selection",
         "tip 12291: Paper Source Selection is not available with Page Description Language: PostScript 3."},
    };
    std::string script = "page Advanced\n";
    for (const auto& c : cases) script += std::string("item ") + c.item + "\ntip 12291\n";
    const ProcessResult r = TreeSheet("document", script + "cancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    for (const auto& c : cases) EXPECT_THAT(r.out, HasSubstr(std::string(c.tip) + "\n")) << c.item;
}

// Form Overlay prints the form the printer keeps under its name: without a
// name it is refused with the reason, while the "Form Overlay..." button
// that names the form stays; once named, On is taken and the job asks for
// that form.
TEST_F(SheetTreeTest, FormOverlayOnNeedsTheFormNameTheButtonGives)
{
    const ProcessResult r =
        TreeSheet("document",
                  "page Advanced\nitem Form Overlay\nanswer ok\nselect 12291 On\nlist\npush Form Overlay\n"
                  "type EDT_D053_FormOverlayName Logo\nok\nselect 12291 On\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out,
                HasSubstr("message \"Setting Not Available\": Form Overlay cannot be set to On together with the "
                          "following settings:\nOverlay Form Name: enter a value\n -> ok\n"));
    const std::size_t refused = r.out.find(" -> ok\n");
    ASSERT_NE(refused, std::string::npos);
    EXPECT_NE(r.out.find("  12296 Button enabled \"Form Overlay...\"", refused), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  item 2 \"Form Overlay: Off\"", refused), std::string::npos) << r.out;
    EXPECT_THAT(r.out, HasSubstr("  item 2 \"Form Overlay: On\" [changed]\n"));

    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const ProcessResult printed =
        Run({"print", kSamplePrinter, "--devmode", io_ + "/tree.dm", letter, io_ + "/overlay.prn"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_NE(ReadHostFile(io_ + "/overlay.prn").find("<</KVFormOverlay (Logo)>> setpagedevice"), std::string::npos);
}

TEST_F(SheetTreeTest, OffsetDialogsOpenFromTheListAndTheExtendedButton)
{
    const ProcessResult r = TreeSheet("document",
                                      "page Advanced\nitem Offset\nselect 12291 Each Copy\ncancel\nlist\n"
                                      "push Offset\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("dialog \"Offset Each Copy\"\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Offset Each Copy\" IDCANCEL\n"));
    // Cancel put the option back; the extended button opens its own dialog.
    EXPECT_THAT(r.out, HasSubstr("  item 2 \"Offset: Off\" [changed]\n"));
    EXPECT_THAT(r.out, HasSubstr("dialog \"Offset Each Page\"\n"));
}

TEST_F(SheetTreeTest, PrinterFeaturesListEachSettingOnceAndByItsName)
{
    // The offset counts belong to the offset dialogs, and the margin entries'
    // papers and the toner densities to the cases of their dialogs' boxes, so
    // the list of the settings no page shows leaves them out, as it leaves
    // out the values the driver sets for itself (its pseudo-settings too)
    // and the separator pages the separators dialog's box fills; every
    // setting and value it lists is shown by its name, once, and a setting
    // only this list makes (the header and footer positions) stays.
    const ProcessResult r = TreeSheet("document", "page Advanced\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::size_t features = r.out.find("  item 1 \"Printer Features\"");
    ASSERT_NE(features, std::string::npos) << r.out;
    const std::string items = r.out.substr(features);
    for (const char* name : {"Pages between Offsets", "Copies between Offsets", "PageOffset", "CollateOffset",
                             "Margins 2 Paper Size", "Magenta High Density", "Selected Output Form Check",
                             "Selected Local Form Width", "Job Opened by the User Interface", "Separator Page 1",
                             "Separator Page 20", "Special Pages Ticket",
                             // The driver's own state: its pop-ups' answers,
                             // the special pages preview's paper.
                             "Confirm Before Printing", "Special Pages Paper Size"})
        EXPECT_EQ(items.find(std::string("\"") + name + ":"), std::string::npos) << name << "\n" << items;
    EXPECT_EQ(r.out.find("unknown"), std::string::npos) << r.out;
    // Dimmed on a PostScript printer, which prints no header or footer.
    EXPECT_NE(items.find("  item 2 \"User Name Position: Off\" [disabled]\n"), std::string::npos) << items;
    std::set<std::string> names;
    for (std::size_t at = items.find("  item 2 \""); at != std::string::npos; at = items.find("  item 2 \"", at + 1)) {
        const std::string line = items.substr(at + 10, items.find('\n', at) - at - 10);
        EXPECT_TRUE(names.insert(line.substr(0, line.find(':'))).second) << "listed twice: " << line;
        // A name that carries variants for single controls (the special
        // papers' summaries name it "Paper Size") is listed by its own part.
        EXPECT_NE(line.find('"'), std::string::npos) << "an item on more than one line: " << line;
    }
}

TEST_F(SheetTreeTest, OffsetDialogsKeepTheCountBetweenOffsets)
{
    const struct {
        const char* option;
        const char* title;
        const char* field;
        const char* feature;
        const char* dialogName;
    } cases[] = {
        {"Each Page", "Offset Each Page", "SPN_D043_PageOffset", "PageOffset", "Pages between Offsets"},
        {"Each Copy", "Offset Each Copy", "SPN_D044_CollateOffset", "CollateOffset", "Copies between Offsets"},
    };
    for (const auto& c : cases) {
        // OK keeps the count: the dialog opened again by the item's button
        // shows it.
        const ProcessResult r =
            TreeSheet("document", std::string("page Advanced\nitem Offset\nselect 12291 ") + c.option + "\ntype " +
                                      c.field + " 25\nok\npush Offset\nlist\ncancel\nok\n");
        ASSERT_EQ(r.exitCode, 0) << c.title << "\n" << r.err << r.out;
        EXPECT_THAT(r.out, HasSubstr(std::string("closed \"") + c.title + "\" IDOK\n"));
        const std::size_t again = r.out.rfind(std::string("dialog \"") + c.title + "\"");
        ASSERT_NE(again, std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string(" Edit enabled \"25\" ") + c.field, again), std::string::npos) << r.out;
        // The sheet's OK keeps it with the settings, and the job of those
        // settings offsets after as many pages or copies.
        const ProcessResult kept =
            TreeSheet("document", std::string("page Advanced\nitem Offset\nselect 12291 ") + c.option + "\ntype " +
                                      c.field + " 25\nok\nok\n");
        ASSERT_EQ(kept.exitCode, 0) << c.title << "\n" << kept.err << kept.out;
        EXPECT_THAT(kept.out, HasSubstr("result ok\n"));
        EXPECT_THAT(Output({"options", kSamplePrinter, c.feature, "--devmode", io_ + "/tree.dm"}),
                    HasSubstr(std::string(c.feature) + " \"" + c.dialogName + "\" (number): 25\n"))
            << c.title;
        const ProcessResult printed =
            Run({"print", kSamplePrinter, "--devmode", io_ + "/tree.dm",
                 std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", io_ + "/offset.prn"});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_THAT(ReadHostFile(io_ + "/offset.prn"), HasSubstr("@PJL SET JOBATTR=\"@OCSN=25\"\r\n")) << c.title;
    }
}

// Restore Defaults puts back every item of the page the sheet keeps, the
// copies (the public devmode's) as the plug-in's own settings.
TEST_F(SheetTreeTest, RestoreDefaultsPutsBackEveryItemTheCopiesToo)
{
    const struct {
        const char* item;
        const char* step;
        const char* feature;
        const char* changed;
        const char* restored;
    } cases[] = {
        {"Copies", "type 12292 3", "Copies", "Copies: 3", "(number): 1\n"},
        {"Rotate by 180 Degrees", "select 12291 #1", "ImageRotation", "Rotate by 180 Degrees: All", "(list): Off "},
    };
    std::string script = "page Advanced\n";
    for (const auto& c : cases) script += std::string("item ") + c.item + "\n" + c.step + "\n";
    const ProcessResult r = TreeSheet("document", script + "list\nclick 12298\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::size_t reset = r.out.rfind("  12298 ");
    ASSERT_NE(reset, std::string::npos) << r.out;
    for (const auto& c : cases) {
        EXPECT_NE(r.out.rfind(std::string("  item 2 \"") + c.changed + "\"", reset), std::string::npos)
            << c.item << " changed\n" << r.out;
        EXPECT_EQ(r.out.find(std::string("  item 2 \"") + c.changed + "\"", reset), std::string::npos)
            << c.item << " restored\n" << r.out;
        EXPECT_THAT(Output({"options", kSamplePrinter, c.feature, "--devmode", io_ + "/tree.dm"}),
                    HasSubstr(std::string(c.feature) + " \"" + c.item + "\" " + c.restored))
            << c.item;
    }
}

TEST_F(SheetTreeTest, ConfigurationPageIsTitledWithThePrinterAndListsTheFonts)
{
    const ProcessResult r = TreeSheet("device", "page Advanced Configuration\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out,
                HasSubstr(std::string("    node \"") + kSamplePrinter + " Advanced Configuration\" [expanded]\n"));
    EXPECT_THAT(r.out, HasSubstr("  item 2 \"Font Substitution Table\"\n"));
    EXPECT_NE(r.out.find("  item 3 \""), std::string::npos) << "no font items\n" << r.out;
}

// The configuration's Devmode Emulation item is the driver's own setting:
// Off after OK is what the printer's data keeps and the next sheet shows,
// and the papers are then named by the description instead of by the
// spooler's forms. A profile that emulates nothing hides the item.
TEST_F(SheetTreeTest, DevmodeEmulationItemTurnsTheDriversEmulationOff)
{
    const ProcessResult before = TreeSheet("device", "page Advanced Configuration\n");
    EXPECT_THAT(before.out, HasSubstr("  item 1 \"Devmode Emulation: On\"\n"));
    EXPECT_THAT(Output({"options", kSamplePrinter, "PaperSize"}), HasSubstr("    A4 \"A4\"\n"));

    const ProcessResult off =
        TreeSheet("device", "page Advanced Configuration\nitem Devmode Emulation\nselect 12291 Off\nok\n");
    ASSERT_EQ(off.exitCode, 0) << off.err;
    const ProcessResult again = TreeSheet("device", "page Advanced Configuration\n");
    EXPECT_THAT(again.out, HasSubstr("  item 1 \"Devmode Emulation: Off\"\n"));
    EXPECT_EQ(DevmodeValue(io_ + "/tree.dm", "DevmodeEmulation"), "Off");
    const std::string papers = Output({"options", kSamplePrinter, "PaperSize"});
    EXPECT_THAT(papers, HasSubstr("    A4 \"A4 (210 x 297 mm)\"\n"));

    const std::string profile = Host(testsupport::DriverFolder() + u"kv5500.cfg");
    std::string text = ReadHostFile(profile);
    const std::size_t at = text.find("[DME,1]");
    ASSERT_NE(at, std::string::npos);
    WriteHostFile(profile, text.replace(at, 7, "[DME,0]"));
    const ProcessResult hidden = TreeSheet("device", "page Advanced Configuration\n");
    EXPECT_THAT(hidden.out, HasSubstr("  item 1 \"Devmode Emulation: Off\" [hidden]\n"));
}

TEST_F(SheetTreeTest, AnItemTheTreeDoesNotShowIsRefusedNamingTheLine)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"page Advanced\nitem No Such Item\n", "script line 2: no tree item \"No Such Item\""},
        {"item Copies\n", "script line 1: no tree page is shown"},
        {"page Advanced\npush Copies\n", "script line 2: push refused"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = TreeSheet("document", c.script);
        EXPECT_EQ(r.exitCode, 1) << c.script;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

}  // namespace
