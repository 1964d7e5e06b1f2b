// The Advanced tab's tree through drvhost sheet, as the user's permission
// and the Defaults commands shape it: a sheet the user may not change shows
// every editable item disabled and the Defaults button dimmed, also when
// the permission was taken away as the sheet opened (the opening check
// found a locked setting that the printer's options refuse); the Defaults
// button under the tree puts every item back to its default.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kCustomPrinter;
using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;

// The button the Advanced tab adds under the tree for its Defaults.
constexpr const char* kDefaultsButton = "12298";

class SheetTreePermissionTest : public hosttest::SamplePrinterHostTest {
protected:
    std::string Devmode() const { return io_ + "/tree.dm"; }
    ProcessResult Sheet(const std::string& printer, const std::string& script, bool readOnly = false)
    {
        hosttest::SheetRun run{.devmode = Devmode(), .printer = printer};
        if (readOnly) run.extra.push_back("--read-only");
        return SamplePrinterHostTest::Sheet(script, run);
    }
    void InstallCustomPrinter()
    {
        const std::string folder =
            (std::filesystem::path(testsupport::SamplePrinterFolder()).parent_path() / "customized").string();
        ASSERT_EQ(Run({"install", folder, kCustomPrinter}).exitCode, 0);
    }
    // The tree's item lines after the last listing of the page.
    static std::string LastItems(const std::string& out)
    {
        const std::size_t at = out.rfind("  item 1 \"Document Options\"");
        return at == std::string::npos ? std::string() : out.substr(at);
    }
};

TEST_F(SheetTreePermissionTest, WithoutPermissionOnlyHelpAndDialogItemsStayUsable)
{
    InstallCustomPrinter();
    // The customized driver locks two staples; on a printer without a
    // finisher the opening check would take them away, which the lock
    // refuses: the sheet opens without change permission.
    Output({"set", kCustomPrinter, "Finisher", "None"});
    const struct {
        const char* printer;
        bool readOnlyOption;
        bool locked;
    } cases[] = {
        {kSamplePrinter, false, false},
        {kSamplePrinter, true, true},
        {kCustomPrinter, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + (c.readOnlyOption ? " --read-only" : ""));
        std::filesystem::remove(Devmode());
        const ProcessResult r = Sheet(c.printer, "answer ok\npage Advanced\nok\n", c.readOnlyOption);
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("message \"Settings Reset\"") != std::string::npos,
                  c.printer == std::string(kCustomPrinter))
            << r.out;
        const std::string items = LastItems(r.out);
        ASSERT_FALSE(items.empty()) << r.out;
        const std::string dimmed = c.locked ? " [disabled]" : "";
        for (const char* item : {"  item 2 \"Copies: 1\"", "  item 2 \"Offset: Off\"", "  item 2 \"Thin Line Correction: Off\"",
                                 "  item 2 \"Rotate by 180 Degrees: Off\""})
            EXPECT_THAT(items, HasSubstr(item + dimmed + "\n")) << item;
        // Read-only for every user: a value no store keeps, a device
        // function a PostScript printer does not reach.
        for (const char* item : {"  item 3 \"Job Timeout: 0\" [disabled]", "  item 2 \"Check Buffer Size: Off\" [disabled]"})
            EXPECT_THAT(items, HasSubstr(std::string(item) + "\n")) << item;
        // Headings have no type and stay as they are.
        EXPECT_THAT(items, HasSubstr("  item 1 \"Printer Options\"\n"));
        EXPECT_THAT(r.out, HasSubstr(std::string("  ") + kDefaultsButton + " Button " +
                                     (c.locked ? "disabled" : "enabled") + " \"&Defaults\"\n"));
    }
    // What the user cannot change is not changed.
    const ProcessResult refused = Sheet(kCustomPrinter, "answer ok\npage Advanced\nitem Offset\nselect 12291 Each Set\n");
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
}

TEST_F(SheetTreePermissionTest, TheDefaultsButtonPutsEveryItemBackAndOkKeepsTheDefaults)
{
    // Items of the layout's nodes and items under "Printer Features", the
    // features no layout entry places. The overlay is turned on once its
    // form is named.
    const std::string changes =
        "page Advanced\nitem Offset\nselect 12291 Each Set\nitem Form Overlay\npush Form Overlay\n"
        "type EDT_D053_FormOverlayName Logo\nok\nselect 12291 On\n"
        "item Rotate by 180 Degrees\nselect 12291 All\nitem Thin Line Correction\nselect 12291 On\n";
    const struct {
        const char* feature;
        const char* changedItem;  // as the page lists it
        const char* changed;      // kept on OK
        const char* defaultItem;
        const char* byDefault;
    } cases[] = {
        {"OffsetStacking", "Offset: Each Set", "OffsetPerSet", "Offset: Off", "None"},
        {"FormOverlay", "Form Overlay: On", "On", "Form Overlay: Off", "Off"},
        {"ImageRotation", "Rotate by 180 Degrees: All", "All", "Rotate by 180 Degrees: Off", "Off"},
        {"LineCorrection", "Thin Line Correction: On", "On", "Thin Line Correction: Off", "Off"},
    };
    for (const bool defaults : {false, true}) {
        SCOPED_TRACE(defaults);
        std::filesystem::remove(Devmode());
        const ProcessResult r =
            Sheet(kSamplePrinter, changes + (defaults ? std::string("click ") + kDefaultsButton + "\n" : "") +
                                      "list\nok\n");
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
        const std::string items = LastItems(r.out);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.feature);
            // Every item was changed since the page showed; Defaults
            // changes each back, and OK keeps what the page shows.
            EXPECT_THAT(items, HasSubstr(std::string("  item 2 \"") + (defaults ? c.defaultItem : c.changedItem) +
                                         "\" [changed]\n"));
            const std::string kept = Output({"options", kSamplePrinter, c.feature, "--devmode", Devmode()});
            EXPECT_NE(kept.find(std::string(": ") + (defaults ? c.byDefault : c.changed) + "  ["), std::string::npos)
                << kept;
        }
    }
}

}  // namespace
