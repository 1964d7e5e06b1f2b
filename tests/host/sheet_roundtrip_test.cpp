// Entries that a person makes in the dialogs of the sample's sheets are
// kept after OK: the next sheet shows them, the saved settings hold them and
// the job carries what it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class SheetRoundTripTest : public hosttest::SamplePrinterHostTest {
protected:
    // The bytes of the letter printed with the devmode.
    std::string PrintJob(const std::string& devmode, const std::string& name)
    {
        const ProcessResult r = Run({"print", kSamplePrinter, "--devmode", devmode,
                                     std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", File(name)});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return ReadHostFile(File(name));
    }
};

// Entries of the dialogs a choice opens, the font substitution of the
// printer-properties sheet and the user's unit of lengths: each kept after
// OK where the next sheet, the settings and the job find it.
TEST_F(SheetRoundTripTest, DialogEntriesAndFontSubstitutesAreThereAtTheNextOpening)
{
    const struct {
        const char* name;
        const char* sheet;
        const char* script;
        const char* before;  // in the listing of the sheet the script runs on; "" for none
        const char* reopen;
        std::vector<const char*> shown;  // in the reopened sheet's listing
        const char* feature;             // "" for none
        const char* value;               // of the feature in `values`
        const char* carrier;             // in the job; "" for none
    } cases[] = {
        {"box number in the Save to Mailbox dialog", "document",
         "select CMB_T013_JobType SaveToMailBox\ntype EDT_D005_MailboxNumber 123\n"
         "select CMB_D005_RetrieveDocType Manual\ntype EDT_D005_RetrieveDocName Minutes\nsubmit\nok\n",
         "", "list\ncancel\n", {"1011 ComboBox enabled \"Save to Mailbox\" CMB_T013_JobType"}, "MailboxNumber", "123",
         "BOXNUMBER=123"},
        {"font substitute on the printer sheet", "device",
         "page Advanced Configuration\nitem DejaVu Sans\nselect 12291 Courier\nok\n", "",
         "page Advanced Configuration\n", {"item 3 \"DejaVu Sans: Courier\""}, "", "", ""},
        // A fresh user on the machine's U.S. measure starts from inches; the
        // unit chosen on the Advanced tab is then that of every length.
        {"units on the document sheet's Advanced tab", "document",
         "page Advanced\nitem Units\nselect 12291 mm\nok\n", "item 2 \"Units: inch\"",
         "select CMB_T013_PaperSize Custom Size\nlist\nleave\npage Advanced\ncancel\n",
         {"item 2 \"Units: mm\"", "Static enabled \"Custom &Width (98.1 to 319.9 mm)\"",
          "Static enabled \"mm\" TXT_D034_UNITCUSTOMPAGEWIDTH", "enabled,checked \"mm\" RB_D021_Millimeter"},
         "Units", "Millimeter", ""},
        // The same unit of the user's, changed on the printer sheet.
        {"units on the printer sheet's Advanced Configuration", "device",
         "page Advanced Configuration\nitem Units\nselect 12291 inch\nok\n", "item 1 \"Units: mm\"",
         "page Advanced Configuration\n", {"item 1 \"Units: inch\""}, "Units", "Inches", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string devmode = File(std::string(c.sheet) + ".dm");
        WriteHostFile(File("set.txt"), c.script);
        const ProcessResult set =
            Run({"sheet", kSamplePrinter, c.sheet, "--devmode", devmode, "--script", File("set.txt")});
        ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
        EXPECT_NE(set.out.find(c.before), std::string::npos) << set.out;
        WriteHostFile(File("reopen.txt"), c.reopen);
        const ProcessResult reopened =
            Run({"sheet", kSamplePrinter, c.sheet, "--devmode", devmode, "--script", File("reopen.txt")});
        EXPECT_EQ(reopened.exitCode, 0) << reopened.err;
        for (const char* shown : c.shown)
            EXPECT_NE(reopened.out.find(shown), std::string::npos) << shown << "\n" << reopened.out;
        if (*c.feature != 0) EXPECT_EQ(DevmodeValue(devmode, c.feature), c.value);
        if (*c.carrier != 0) EXPECT_NE(PrintJob(devmode, "job.prn").find(c.carrier), std::string::npos);
    }
}

}  // namespace
