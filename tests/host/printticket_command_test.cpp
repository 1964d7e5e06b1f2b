// drvhost printticket on the sample printer: devmodes to tickets and back
// through both cores with the plug-in's print-ticket provider, capabilities,
// and tickets that cannot be used.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sample_host_fixture.h"
#include "support/case_name.h"

namespace {

using hosttest::kSamplePrinter;

// TicketOf binds the psf and psk prefixes to these two URIs. The unknown option case also expects
// kPskUri inside the error text, so its value has to agree with the namespace the host reports.
const std::string kPsfUri = "http://schemas.example.com/printing/2005/05/printschemaframework";
const std::string kPskUri = "http://schemas.example.com/printing/2005/05/printschemakeywords";
// The keywords of the host's core driver.
const std::string kCoreUri = "http://schemas.kvpf.example.com/host/coredriver/keywords";

// A ticket of the given features (each "prefix:Feature=prefix:Option").
std::string TicketOf(const std::vector<std::string>& features)
{
    // Prefixes stand inside the name attributes as well as in element names, so the root has to
    // declare psf, psk and core before a feature can use them.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket xmlns:psf=\"" + kPsfUri +
                       "\" xmlns:psk=\"" + kPskUri + "\" xmlns:core=\"" + kCoreUri +
                       "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                       " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">\n";
    for (const std::string& feature : features) {
        // Splits at the first '='. In "psk:JobInputBin=psk:Manual" that is index 15, so the
        // feature is characters 0 to 14 and the option starts at 16. Without an '=' the index is
        // npos, npos + 1 wraps to 0, and the whole text becomes both names. Nothing is escaped, so
        // entries must hold no XML special characters.
        const std::size_t equals = feature.find('=');
        text += "  <psf:Feature name=\"" + feature.substr(0, equals) + "\"><psf:Option name=\"" +
                feature.substr(equals + 1) + "\"/></psf:Feature>\n";
    }
    return text + "</psf:PrintTicket>\n";
}

// One round trip: the ticket sets the devmode, whose ticket then holds the
// same choices (and, under PostScript only, N-up and the private mark).
struct RoundTrip {
    const char* name;
    const char* core;
    std::vector<std::string> ticket;      // features of the ticket read
    // Matched together with the line end after it, so an option printed behind the last one listed
    // fails the case. Options stand in the order the core prints, not the ticket's: the first case
    // gives duplex before page size but expects PageSize=A3 first.
    std::string setOptions;               // the core's SetOptions line for the ticket
    // Each text is searched for on its own, so the order here demands no order in the ticket.
    std::vector<std::string> ticketHolds; // texts of the ticket written back
    // Feature names without prefix or quotes, so that they are caught in whatever markup they
    // stand.
    std::vector<std::string> ticketLacks;
};

class PrintTicketRoundTripTest : public hosttest::SamplePrinterHostTest,
                                 public ::testing::WithParamInterface<RoundTrip> {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = io_ + "/" + name;
        // The stream is a temporary destroyed at the end of this statement, so the file is flushed
        // and closed before its path reaches a host process. Writing the same name again replaces
        // the earlier content.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// Runs the host twice, once per direction. The choices can pass from the first command to the
// second only through job.dm, so what the second prints shows what the devmode file really kept.
TEST_P(PrintTicketRoundTripTest, DevmodeAndTicketCarryTheSameChoices)
{
    const RoundTrip& c = GetParam();
    const std::string ticket = Write("in.xml", TicketOf(c.ticket));
    const std::string devmode = io_ + "/job.dm";
    hosttest::ProcessResult r =
        Run({"printticket", kSamplePrinter, "to-devmode", ticket, "--devmode", devmode, "--core", c.core});
    // Ends the case here on failure, since the second command reads the devmode this one writes.
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // One search for both lines, so the mark has to follow the options directly.
    EXPECT_NE(r.out.find(c.setOptions + "\nSetOptions IsSetByPrintTicket=True\n"), std::string::npos) << r.out;
    // A separate report with a colon, expected under both cores, even though the Unidrv tickets
    // below must lack JobIsSetByPrintTicket.
    EXPECT_NE(r.out.find("IsSetByPrintTicket: True\n"), std::string::npos) << r.out;

    // The core is named again so that the devmode is read by the one that wrote it.
    r = Run({"printticket", kSamplePrinter, "from-devmode", devmode, "--core", c.core});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& text : c.ticketHolds) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    for (const std::string& text : c.ticketLacks) EXPECT_EQ(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

// The ticket written back also holds features the input never named: the manual feed case gives no
// page size yet expects psk:ISOA4, and the last Unidrv case expects psk:NorthAmericaLetter. One
// keyword maps to different core options: psk:TwoSidedShortEdge becomes DuplexTumble under ps and
// HORIZONTAL under unidrv.
INSTANTIATE_TEST_SUITE_P(
    Cores, PrintTicketRoundTripTest,
    ::testing::Values(
        RoundTrip{"postscript long edge A3",
                  "ps",
                  {"psk:JobDuplexAllDocumentsContiguously=psk:TwoSidedLongEdge", "psk:PageMediaSize=psk:ISOA3"},
                  "SetOptions PageSize=A3 Duplex=DuplexNoTumble",
                  {"<psf:Option name=\"psk:TwoSidedLongEdge\"/>", "<psf:Option name=\"psk:ISOA3\"/>",
                   "name=\"psk:JobNUpAllDocumentsContiguously\"", "JobIsSetByPrintTicket\"><psf:Option name=\"ns0000:True\"/>",
                   "<psf:Option name=\"core:Lower\"/>"},
                  {}},
        RoundTrip{"postscript manual feed short edge",
                  "ps",
                  {"psk:JobInputBin=psk:Manual", "psk:JobDuplexAllDocumentsContiguously=psk:TwoSidedShortEdge",
                   "core:OutputBin=core:Mailbox2"},
                  "SetOptions InputSlot=ManualFeed Duplex=DuplexTumble OutputBin=Mailbox2",
                  {"<psf:Option name=\"psk:Manual\"/>", "<psf:Option name=\"psk:TwoSidedShortEdge\"/>",
                   "<psf:Option name=\"core:Mailbox2\"/>", "<psf:Option name=\"psk:ISOA4\"/>"},
                  {}},
        RoundTrip{"unidrv legal landscape",
                  "unidrv",
                  {"psk:PageMediaSize=psk:NorthAmericaLegal", "psk:PageOrientation=psk:Landscape",
                   "psk:PageOutputColor=psk:Monochrome"},
                  "SetOptions Orientation=LANDSCAPE_CC90 PaperSize=LEGAL ColorMode=Mono",
                  {"<psf:Option name=\"psk:NorthAmericaLegal\"/>", "<psf:Option name=\"psk:Landscape\"/>",
                   "<psf:Option name=\"psk:Monochrome\"/>"},
                  {"JobNUpAllDocumentsContiguously", "JobIsSetByPrintTicket"}},
        RoundTrip{"unidrv short edge",
                  "unidrv",
                  {"psk:JobDuplexAllDocumentsContiguously=psk:TwoSidedShortEdge"},
                  "SetOptions Duplex=HORIZONTAL",
                  {"<psf:Option name=\"psk:TwoSidedShortEdge\"/>", "<psf:Option name=\"psk:NorthAmericaLetter\"/>"},
                  {"JobNUpAllDocumentsContiguously", "JobIsSetByPrintTicket"}}),
    testsupport::CaseName());

// Reuses the round trip fixture for its helpers under a suite name of its own. TEST_F supplies no
// parameter, so tests on this class must not call GetParam().
class PrintTicketCommandTest : public PrintTicketRoundTripTest {};

// The sample ticket and the capabilities of both cores: the Unidrv core's
// lose the two features the provider removes.
TEST_F(PrintTicketCommandTest, SampleTicketAndCapabilitiesOfBothCores)
{
    const std::string sample = std::string(KVPF_SOURCE_DIR) + "/samples/printer/tickets/job.xml";
    const std::string devmode = io_ + "/sample.dm";
    // No --core here: the "core: PostScript" line expected below shows which core the host picks
    // for this printer by itself.
    hosttest::ProcessResult r = Run({"printticket", kSamplePrinter, "to-devmode", sample, "--devmode", devmode});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("core: PostScript\nSetOptions PageSize=A4 Duplex=DuplexNoTumble %PagePerSheet=1\n"),
              std::string::npos)
        << r.out;

    // With --out the document goes to the file and the output is just two lines, which is why it
    // can be compared whole.
    r = Run({"printticket", kSamplePrinter, "from-devmode", devmode, "--capabilities", "--out", io_ + "/caps.xml"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "core: PostScript\ncapabilities written to \"" + io_ + "/caps.xml\"\n");
    std::ifstream in(io_ + "/caps.xml");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string caps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* text : {"<psf:PrintCapabilities ", "<psf:Option name=\"psk:ISOA5\"/>", "JobNUpAllDocumentsContiguously",
                             "<psf:Option name=\"ns0000:False\"/>", "<psf:Value xsi:type=\"xsd:integer\">16</psf:Value>"})
        EXPECT_NE(caps.find(text), std::string::npos) << text << "\n" << caps;

    // This test never writes none.dm, yet the command has to succeed and print the capabilities.
    // Without --out they come on the standard output.
    r = Run({"printticket", kSamplePrinter, "from-devmode", io_ + "/none.dm", "--capabilities", "--core", "unidrv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("<psf:Option name=\"psk:NorthAmericaLegal\"/>"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("JobNUpAllDocumentsContiguously"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("JobIsSetByPrintTicket"), std::string::npos) << r.out;
}

// Tickets that cannot be used fail with a message that says why; features
// the core does not know are passed over and named.
struct TicketFailure {
    const char* name;
    std::string ticket;
    int exitCode;
    std::string says;  // in the error output, or the standard output on success
};

class PrintTicketFailureTest : public PrintTicketRoundTripTest {};

// Each ticket goes through to-devmode with three checks: the exit code, the message, and whether a
// devmode file was left behind. After them come command lines that must be rejected for their
// arguments alone.
TEST_F(PrintTicketFailureTest, UnusableTicketsFailClearlyAndUnknownFeaturesArePassedOver)
{
    // The option message gives local name and namespace apart, so the prefix has to be resolved
    // first. An unknown feature is the one case that succeeds, with its note on the standard
    // output.
    const TicketFailure cases[] = {
        {"malformed", "<psf:PrintTicket xmlns:psf=\"" + kPsfUri + "\"><psf:Feature name=\"a\">", 1,
         "is not well-formed XML"},
        {"document type", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>", 1,
         "is not well-formed XML"},
        {"not print schema", "<html><body/></html>", 1, "is no Print Schema document"},
        {"unknown option", TicketOf({"psk:JobDuplexAllDocumentsContiguously=psk:ThreeSided"}), 1,
         "option \"ThreeSided\" (namespace \"" + kPskUri + "\") is unknown to the core driver"},
        {"feature without option",
         "<psf:PrintTicket xmlns:psf=\"" + kPsfUri + "\" xmlns:psk=\"" + kPskUri +
             "\"><psf:Feature name=\"psk:PageMediaSize\"/></psf:PrintTicket>",
         1, "\"PageMediaSize\" has no named option"},
        {"unknown feature", TicketOf({"psk:JobStapleAllDocuments=psk:StapleTopLeft"}), 0,
         "ignored: psk:JobStapleAllDocuments (the core driver has no such feature)"},
    };
    for (const TicketFailure& c : cases) {
        const std::string ticket = Write("bad.xml", c.ticket);
        const std::string devmode = io_ + "/bad.dm";
        // The cases share one devmode path, so a file left by an earlier success would spoil the
        // existence check below. Removing a file that is not there is no error.
        std::filesystem::remove(devmode);
        const hosttest::ProcessResult r =
            Run({"printticket", kSamplePrinter, "to-devmode", ticket, "--devmode", devmode});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
        EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.says), std::string::npos) << c.name << ": " << r.err << r.out;
        EXPECT_EQ(std::filesystem::exists(devmode), c.exitCode == 0) << c.name << ": no devmode from a failure";
    }

    // Exit code 2 stands for a wrong command line: no direction, an unknown one, to-devmode
    // without --devmode, an unknown core, and from-devmode given --devmode.
    const std::vector<std::vector<std::string>> badArguments = {
        {"printticket", kSamplePrinter},
        {"printticket", kSamplePrinter, "sideways", "x"},
        {"printticket", kSamplePrinter, "to-devmode", "t.xml"},
        {"printticket", kSamplePrinter, "from-devmode", "d.dm", "--core", "pcl"},
        {"printticket", kSamplePrinter, "from-devmode", "d.dm", "--devmode", "e.dm"},
    };
    for (const std::vector<std::string>& args : badArguments) EXPECT_EQ(Run(args).exitCode, 2) << args[2];
    // The command line is well formed here and just the printer is unknown, so the code is 1 and
    // not 2.
    const hosttest::ProcessResult missing = Run({"printticket", "No Such Printer", "from-devmode", "d.dm"});
    EXPECT_EQ(missing.exitCode, 1);
}

}  // namespace
