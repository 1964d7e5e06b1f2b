// The custom paper form dialog through drvhost sheet, as a user meets it
// from the Paper Output tab's custom size button: a form saved in the local table is
// listed in the dialog, by drvhost forms and among the paper sizes, and OK
// selects it; a width above the length is swapped after message 87; full
// tables refuse or redirect a new form; names that would break the form's
// registry key are refused.
#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// The dialog opened from its button, sizes typed in millimetres.
constexpr const char* kOpenInMillimetres =
    "page Paper Output\nclick BTN_T003_CustomSize\nclick RB_D052_Millimeter\n";

class SheetCustomFormTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script)
    {
        WriteHostFile(io_ + "/script.txt", script);
        return Run({"sheet", kSamplePrinter, "document", "--devmode", io_ + "/form.dm", "--script",
                    io_ + "/script.txt"});
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(SheetCustomFormTest, ASavedLocalFormIsListedOfferedAndSelected)
{
    Output({"setting", "measure", "0"});
    const ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                                  "click CHK_D052_ShareCustomForm\n"
                                  "type EDT_D052_CustomFormName Label\n"
                                  "type SPN_D052_CustomFormWidth 100\ntype SPN_D052_CustomFormLength 150\n"
                                  "click BTN_D052_SaveCustomForm\nlist\nok\npage Basic\nlist\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_TRUE(Has(r.out, "    row #0 \"\" \"Label\" \"100 x 150 mm\" [selected]\n")) << r.out;
    // Saved, the form is no new form any more and its size text shows.
    EXPECT_TRUE(Has(r.out, "  1527 Button enabled \"New Form\" CHK_D052_AddCustomForm\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "  2529 Static enabled \"Label (100 x 150 mm)\" TXT_D052_CustomFormSizeInfo\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "closed \"Custom Paper Forms\" IDOK\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "  1021 ComboBox enabled \"Label (100 x 150 mm)\" CMB_T001_PaperSize\n")) << r.out;

    EXPECT_TRUE(Has(Output({"forms", kSamplePrinter}), "Local forms (1):\n  KVL_1  \"Label\"  100 x 150 mm"));
    EXPECT_TRUE(Has(Output({"options", kSamplePrinter, "PaperSize"}), "    KVL_1 \"Label (100 x 150 mm)\"\n"));
}

TEST_F(SheetCustomFormTest, AWidthAboveTheLengthIsRefusedAndSwapped)
{
    const ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                                  "type SPN_D052_CustomFormWidth 250\ntype SPN_D052_CustomFormLength 200\n"
                                  "answer ok\nclick BTN_D052_SaveCustomForm\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_TRUE(Has(r.out, "message \"Custom Form\": The width is larger than the length.")) << r.out;
    EXPECT_TRUE(Has(r.out, "  1522 Edit enabled \"200.0\" SPN_D052_CustomFormWidth\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "  1523 Edit enabled \"250.0\" SPN_D052_CustomFormLength\n")) << r.out;
    EXPECT_TRUE(Has(Output({"forms", kSamplePrinter}), "Common forms (0):\nLocal forms (0):")) << "nothing saved";
}

TEST_F(SheetCustomFormTest, FullTablesRefuseOrRedirectANewForm)
{
    // The sample keeps 2 local and 3 common forms.
    for (const char* name : {"L1", "L2"}) Output({"forms", kSamplePrinter, "add", name, "100", "150", "local"});
    // The box starts ticked while the common table has room. Local table
    // full, sharing off: ticking it again shows message 100 and the box
    // stays clear.
    ProcessResult r = Sheet(std::string(kOpenInMillimetres) +
                            "click CHK_D052_ShareCustomForm\nclick CHK_D052_AddCustomForm\nanswer ok\n"
                            "click CHK_D052_AddCustomForm\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_TRUE(Has(r.out, "message \"Custom Forms\": No more than 2 custom forms can be saved.")) << r.out;
    EXPECT_TRUE(Has(r.out, "  1527 Button enabled \"New Form\" CHK_D052_AddCustomForm\n")) << r.out;

    Output({"forms", kSamplePrinter, "delete", "L2"});
    for (const char* name : {"C1", "C2", "C3"}) Output({"forms", kSamplePrinter, "add", name, "100", "150", "common"});
    // Common table full, local room, sharing on: message 99 proposes the
    // local table.
    r = Sheet(std::string(kOpenInMillimetres) + "answer ok\nclick CHK_D052_AddCustomForm\nlist\ncancel\ncancel\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_TRUE(Has(r.out, "message \"Shared Custom Forms\": Up to 3 custom forms can be shared")) << r.out;
    EXPECT_TRUE(Has(r.out, "  1527 Button enabled,checked \"New Form\" CHK_D052_AddCustomForm\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "  1528 Button disabled \"Share with All Users\" CHK_D052_ShareCustomForm\n")) << r.out;
}

TEST_F(SheetCustomFormTest, NamesThatBreakTheRulesAreRefusedWithMessage96)
{
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"a\\b", true}, {"in middle", false}};
    for (const auto& c : cases) {
        const ProcessResult r = Sheet(std::string(kOpenInMillimetres) + "type EDT_D052_CustomFormName " + c.typed +
                                      "\nanswer ok\ntype SPN_D052_CustomFormWidth 100\nlist\ncancel\ncancel\n");
        EXPECT_EQ(Has(r.out, "message \"Name Not Valid\": "), c.refused) << c.typed << "\n" << r.out;
        const std::string shown = c.refused ? "New Form" : c.typed;
        EXPECT_TRUE(Has(r.out, "  1521 Edit enabled \"" + shown + "\" EDT_D052_CustomFormName\n")) << r.out;
    }
}

}  // namespace
