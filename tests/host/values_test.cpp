// drvhost values and set-value: the plug-in's features through the plug-in
// model, each run a new process on the test's machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_host_fixture.h"
#include "support/case_name.h"
#include "support/convert.h"
#include "support/machine_fixture.h"

namespace {

using hosttest::ProcessResult;

using hosttest::kSamplePrinter;

// Line cuts one feature out of a values listing, so that an expectation about one feature cannot
// be met by the text of another.
class ValuesTest : public hosttest::SamplePrinterHostTest {
protected:
    // The listing line of one feature, from its name to the line end.
    static std::string Line(const std::string& out, const std::string& feature)
    {
        // The line break and indent before the name and the colon after it make the match exact:
        // "SecurePrint" would not find the line of "SecurePrintUserID".
        const std::size_t at = out.find("\n  " + feature + ": ");
        // A text naming the feature, rather than an empty one, makes a failed comparison say which
        // line was missing.
        if (at == std::string::npos) return "(no line for " + feature + ")";
        // The 3 skips the line break and the two spaces. The search for the end starts at at + 1,
        // because at itself is a line break. With at = 10 and the next break at 40, the result is
        // the 27 characters from 13 on.
        return out.substr(at + 3, out.find('\n', at + 1) - at - 3);
    }
};

TEST_F(ValuesTest, AValueSetForTheUserIsLoadedByALaterRun)
{
    // The value and the check of it run in separate processes, so it can reach the second one
    // through what was saved only.
    ProcessResult set = Run({"set-value", kSamplePrinter, "SecurePrintUserID", "alice", "--kind", "2"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("Set SecurePrintUserID in store 2, user info, document (EXTERNAL DOC_PROPERTY)"),
              std::string::npos)
        << set.out;
    EXPECT_NE(set.out.find("Saved to: the user's key of the printer (settings kind 2)"), std::string::npos)
        << set.out;

    ProcessResult shown = Run({"values", kSamplePrinter, "--kind", "2"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // STR(33) takes 66 bytes, two for each character. The refusal table further down shows the
    // same feature keeping at most 32 characters, which leaves one of the 33 for the terminator.
    EXPECT_EQ(Line(shown.out, "SecurePrintUserID"), "SecurePrintUserID: STR(33), offset 0, size 66, value \"alice\", loaded");

    // The value belongs to this user of the machine.
    ASSERT_EQ(Run({"setting", "user", "bob"}).exitCode, 0);
    // The same command as before, now run as bob: the kind 2 settings are stored under the user's
    // key, so the value alice saved must not turn up.
    ProcessResult other = Run({"values", kSamplePrinter, "--kind", "2"});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(Line(other.out, "SecurePrintUserID").find("alice"), std::string::npos) << other.out;
}

TEST_F(ValuesTest, DevmodeFeaturesLiveInTheDevmodeFileAndPasswordsAreHidden)
{
    const std::string file = Root() + "/job.devmode";
    // The file does not exist yet. Listing with --devmode creates it, and the runs below all work
    // on this one file.
    ProcessResult made = Run({"values", kSamplePrinter, "--devmode", file});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("Devmode: new file " + file + " at the defaults"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("Store 0, devmode (OEMDM_MUST): "), std::string::npos) << made.out;
    // "not loaded" marks a value that is the default and was read from no store, in contrast to
    // PrintConfirmation below.
    EXPECT_EQ(Line(made.out, "JobType"), "JobType: CHAR PickOne, offset 0, size 1, value \"NormalPrint\", not loaded");
    // The printer's initialisation at install stored the printer's first
    // settings: the value comes from them.
    EXPECT_EQ(Line(made.out, "PrintConfirmation"),
              "PrintConfirmation: CHAR PickOne, offset 0, size 1, value \"Off\", loaded");

    // Public part, the core's private data (the plug-in block's offset at
    // its byte 114) and the plug-in block with its signature.
    const std::string bytes = ReadHostFile(file);
    // The offset word is read at 220 + 114 and is 2 bytes long, so the file must reach past 220 +
    // 116 before the copies below may run. This is an ASSERT because going on would read beyond
    // the buffer.
    ASSERT_GT(bytes.size(), 220u + 116u);
    std::uint16_t dmSize = 0, extra = 0, offset = 0;
    // In the Windows DEVMODEW structure dmSize stands at byte 68 and dmDriverExtra at 70. memcpy
    // reads them from the string without asking for alignment.
    std::memcpy(&dmSize, bytes.data() + 68, 2);
    std::memcpy(&extra, bytes.data() + 70, 2);
    // The private data starts right after the public part, so the position depends on the dmSize
    // read above.
    std::memcpy(&offset, bytes.data() + dmSize + 114, 2);
    EXPECT_EQ(dmSize, 220);
    // The public and private sizes together must account for the whole file, so no stray bytes
    // follow the private data.
    EXPECT_EQ(std::size_t{dmSize} + extra, bytes.size());
    // The block's offset counts from the start of the private data, not of the file, hence dmSize
    // is added. The 8 bytes are the block's size field and the signature behind it.
    ASSERT_LT(std::size_t{dmSize} + offset + 8, bytes.size());
    EXPECT_EQ(bytes.substr(std::size_t{dmSize} + offset + 4, 4), "FPVK");

    // std::pair deduces const char* for both members whatever the length of the literals, which
    // gives the two pairs one type, as the list needs. Each value is set by its own run, so the
    // second must keep what the first saved in the file.
    for (const auto& [feature, value] : {std::pair{"JobType", "SecurePrint"}, std::pair{"SecurePrintPasscode", "1234"}}) {
        ProcessResult set = Run({"set-value", kSamplePrinter, feature, value, "--devmode", file});
        ASSERT_EQ(set.exitCode, 0) << set.err;
        EXPECT_NE(set.out.find("Saved to: the devmode (settings kind 0)"), std::string::npos) << set.out;
    }
    ProcessResult shown = Run({"values", kSamplePrinter, "--devmode", file});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(Line(shown.out, "JobType").find("value \"SecurePrint\""), std::string::npos) << shown.out;
    // The password's line must show the mask, and the check after it searches the whole listing,
    // so the digits may not appear under another feature either.
    EXPECT_NE(Line(shown.out, "SecurePrintPasscode").find("value ****,"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("1234"), std::string::npos) << shown.out;
}

TEST_F(ValuesTest, ADevmodeFileWithoutAPlugInBlockGetsOneAtTheDefaults)
{
    const std::string file = Root() + "/core.devmode";
    // core-options writes a devmode that holds the core's settings but no plug-in block, which is
    // the starting point this test needs.
    ASSERT_EQ(Run({"core-options", kSamplePrinter, "--devmode", file, "Copies=3"}).exitCode, 0);
    ProcessResult set = Run({"set-value", kSamplePrinter, "wmName", "Draft", "--devmode", file});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("the file has no plug-in block; one is added at the defaults"), std::string::npos)
        << set.out;

    // Adding the block rewrites the file, so the core's own setting is read back to show that it
    // came through unchanged.
    ProcessResult core = Run({"core-options", kSamplePrinter, "--devmode", file});
    EXPECT_NE(core.out.find("  Copies: 3\n"), std::string::npos) << core.out;
    ProcessResult shown = Run({"values", kSamplePrinter, "--devmode", file});
    EXPECT_NE(Line(shown.out, "wmName").find("value \"Draft\""), std::string::npos) << shown.out;
    // Another setting of the plug-in's devmode is at its default.
    EXPECT_NE(Line(shown.out, "ImageQuality").find("value \"Standard\""), std::string::npos) << shown.out;
}

TEST_F(ValuesTest, APlugInBlockTooSmallForTheDescriptionIsRefused)
{
    const std::string file = Root() + "/small.devmode";
    // This run makes a valid file first, so that the size field changed below is the one thing
    // wrong with it.
    ASSERT_EQ(Run({"values", kSamplePrinter, "--devmode", file}).exitCode, 0);
    std::string bytes = ReadHostFile(file);
    std::uint16_t offset = 0;
    // 220 is the size of the public part, which the devmode test above checks; 114 is where the
    // core's private data keeps the offset of the plug-in block.
    std::memcpy(&offset, bytes.data() + 220 + 114, 2);
    const std::uint32_t headerOnly = 28;
    // Only the block's leading size field changes: it now claims 28 bytes, while the file keeps
    // its length and all its other bytes.
    std::memcpy(bytes.data() + 220 + offset, &headerOnly, 4);
    WriteHostFile(file, bytes);

    ProcessResult r = Run({"set-value", kSamplePrinter, "JobType", "SecurePrint", "--devmode", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("does not hold the"), std::string::npos) << r.err;
    // A refused run must leave the file alone, byte for byte, including the changed size field.
    EXPECT_EQ(ReadHostFile(file), bytes);
}

TEST_F(ValuesTest, NonDevValuesGoToTheDocumentPropertyFileTheDevmodeNames)
{
    const std::string file = Root() + "/doc.devmode";
    // The devmode names no document-property file yet, so a kind 3 value has nowhere to go. The
    // run must report that and fail rather than drop the value silently.
    ProcessResult unnamed = Run({"set-value", kSamplePrinter, "KVJobNotice", "Mail", "--kind", "3", "--devmode", file});
    EXPECT_EQ(unnamed.exitCode, 1);
    EXPECT_NE(unnamed.err.find("the value was set but not saved"), std::string::npos) << unnamed.err;

    // This is a path on the test's machine, with a backslash. The command line takes it as UTF-8,
    // and reading the file below needs it turned back to wide text and mapped by Host.
    const std::string job = Kvpf::WideToUtf8(testsupport::UserProfilePath()) + "\\job.ini";
    // Without --kind the name is saved in the devmode given here. It has to come before the next
    // call, which is the one that failed above and now finds its file through this name.
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "DocPropFileName", job, "--devmode", file}).exitCode, 0);
    ProcessResult set = Run({"set-value", kSamplePrinter, "KVJobNotice", "Mail", "--kind", "3", "--devmode", file});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("Saved to: the document-property file"), std::string::npos) << set.out;
    EXPECT_NE(ReadHostFile(Host(Kvpf::Utf8ToWide(job))).find("[NonDev]"), std::string::npos);

    // Both options are needed: --kind 3 picks the settings, and the devmode tells which file holds
    // them.
    ProcessResult shown = Run({"values", kSamplePrinter, "--kind", "3", "--devmode", file});
    EXPECT_NE(Line(shown.out, "KVJobNotice").find("value \"Mail\""), std::string::npos) << shown.out;
    // The comma matters: a value that was not loaded reads ", not loaded", which does not contain
    // ", loaded".
    EXPECT_NE(Line(shown.out, "KVJobNotice").find(", loaded"), std::string::npos) << shown.out;
}

// Exit code 2 stands for a command line that cannot be read, such as a missing argument or an
// unknown option; 1 stands for a well-formed request that cannot be carried out.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

class ValuesRefusalTest : public ValuesTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ValuesRefusalTest, BadCallsSayWhy)
{
    const Refusal& c = GetParam();
    ProcessResult r = Run(c.args);
    // The standard output is shown on a mismatch, because a call that wrongly succeeded says there
    // what it did.
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
}

// The number rows sit where a check made after narrowing could go wrong. 4294967297 is 2^32 + 1
// and would become 1 in 32 bits, inside wmColor's range; so the range must be checked on the full
// number. 256 would become 0 in a byte, and 70000 would become 4464 in 16 bits. The message has to
// quote the text as typed, even when it is empty.
INSTANTIATE_TEST_SUITE_P(
    Calls, ValuesRefusalTest,
    ::testing::Values(
        Refusal{"ValuesWithoutPrinter", {"values"}, 2, "usage: drvhost values"},
        Refusal{"KindOutOfRange", {"values", kSamplePrinter, "--kind", "9"}, 2, "--kind: Value 9 not in range 0 to 8"},
        Refusal{"KindNotANumber", {"values", kSamplePrinter, "--kind", "two"}, 2, "--kind: \"two\" is not a whole number"},
        Refusal{"DevmodeWithoutFile", {"values", kSamplePrinter, "--devmode"}, 2, "--devmode: 1 required FILE missing"},
        Refusal{"UnknownOption", {"values", kSamplePrinter, "--user", "x"}, 2, "unknown option \"--user\""},
        Refusal{"SetValueWithoutValue", {"set-value", kSamplePrinter, "JobType"}, 2, "usage: drvhost set-value"},
        Refusal{"MissingPrinter", {"values", "No Such Printer"}, 1, "no printer named \"No Such Printer\""},
        Refusal{"UnknownFeature", {"set-value", kSamplePrinter, "Stapler", "On"}, 1, "no feature \"Stapler\""},
        Refusal{"OptionNotListed", {"set-value", kSamplePrinter, "JobType", "Bogus"}, 1,
                "\"Bogus\" is no value of JobType (CHAR PickOne)"},
        Refusal{"NumberExpected", {"set-value", kSamplePrinter, "MarginShiftSide1", "wide"}, 1,
                "\"wide\" is no value of MarginShiftSide1 (SHORT, a whole number from 0 to 500)"},
        Refusal{"NumberAboveTheFeaturesRangeAndItsByte", {"set-value", kSamplePrinter, "HFFontSize", "256"}, 1,
                "\"256\" is no value of HFFontSize (BYTE, a whole number from 6 to 72)"},
        Refusal{"NumberBelowTheFeaturesRange", {"set-value", kSamplePrinter, "HFFontSize", "1"}, 1,
                "\"1\" is no value of HFFontSize (BYTE, a whole number from 6 to 72)"},
        Refusal{"EmptyNumber", {"set-value", kSamplePrinter, "HFFontSize", ""}, 1,
                "\"\" is no value of HFFontSize (BYTE, a whole number from 6 to 72)"},
        Refusal{"NumberAboveTheFieldsType", {"set-value", kSamplePrinter, "SpecifyZoomValue", "70000"}, 1,
                "\"70000\" is no value of SpecifyZoomValue (SHORT, a whole number from 25 to 400)"},
        Refusal{"NumberAboveThirtyTwoBits", {"set-value", kSamplePrinter, "wmColor", "4294967297"}, 1,
                "\"4294967297\" is no value of wmColor (LONG, a whole number from 0 to 16777215)"},
        Refusal{"TextLongerThanTheFeatureKeeps",
                {"set-value", kSamplePrinter, "SecurePrintUserID", std::string(60, 'u')}, 1,
                "SecurePrintUserID keeps at most 32 characters; the value has 60"}),
    testsupport::CaseName());

TEST_F(ValuesTest, HelpListsTheCommands)
{
    // The overview names each on a line; its own help gives its synopsis.
    ProcessResult r = Run({"help"});
    ASSERT_EQ(r.exitCode, 0);
    // The line break and two spaces in front tie each name to the start of an overview line, so a
    // mention within a sentence does not count.
    for (const char* line : {"\n  values ", "\n  set-value "}) EXPECT_NE(r.out.find(line), std::string::npos) << line;
    for (const char* synopsis : {"values PRINTER_NAME [--devmode FILE] [--kind K]\n",
                                 "set-value PRINTER_NAME FEATURE VALUE [--devmode FILE] [--kind K]\n"}) {
        // The command is the synopsis up to its first space, for example "set-value", so the two
        // cannot drift apart.
        const std::string command = std::string(synopsis).substr(0, std::string(synopsis).find(' '));
        const ProcessResult help = Run({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << help.err;
        // The help must begin with this text. As the synopsis ends in a line break, an extra
        // option on the usage line would fail the test.
        EXPECT_EQ(help.out.rfind(std::string("Usage: drvhost ") + synopsis, 0), 0u) << help.out;
    }
}

}  // namespace

// The printer-data store keeps its values in its package for every later run;
// the account values also go to the device portal, passwords never in clear.
TEST_F(ValuesTest, PrinterDataValuesAreKeptAndTheDeviceSeesTheAccountValues)
{
    ProcessResult changed = Run({"set-value", kSamplePrinter, "HolePunchingSettings", "3_Holes"});
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_NE(changed.out.find("Saved to:"), std::string::npos) << changed.out;
    // No devmode is named in either run, so the value can come from the printer's own store only.
    EXPECT_NE(Line(Run({"values", kSamplePrinter}).out, "HolePunchingSettings").find("\"3_Holes\""), std::string::npos);

    // The portal must answer before any account value has been set, too.
    ProcessResult empty = Run({"portal", kSamplePrinter});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    const std::vector<std::pair<std::string, std::string>> account = {{"AccountMode", "User"},
                                                                      {"AccountPopup_Admin", "On"},
                                                                      {"HideAccountID_Admin", "True"},
                                                                      {"JobOwnerName_Admin", "abc"},
                                                                      {"JobOwnerNamePassword_Admin", "s3cretpin"}};
    for (const auto& [feature, value] : account) {
        ProcessResult set = Run({"set-value", kSamplePrinter, feature, value});
        ASSERT_EQ(set.exitCode, 0) << feature << ": " << set.err;
        // Checked after every call, this covers the one that sets the password: its confirmation
        // must not repeat the text.
        EXPECT_EQ(set.out.find("s3cretpin"), std::string::npos) << set.out;
    }
    ProcessResult portal = Run({"portal", kSamplePrinter});
    ASSERT_EQ(portal.exitCode, 0) << portal.err;
    EXPECT_NE(portal.out.find("OEMJobAccountMode  1"), std::string::npos) << portal.out;
    // The line breaks make each text match a whole line, so "Password=" is not met by
    // "ChargePassword=". The first was set above and shows the mask; the second was not set and
    // shows as empty.
    for (const char* line : {"\n  Flags=18\n", "\n  UserId=abc\n", "\n  Password=****\n", "\n  ChargePassword=\n"})
        EXPECT_NE(portal.out.find(line), std::string::npos) << line << portal.out;
    EXPECT_EQ(portal.out.find("s3cretpin"), std::string::npos) << portal.out;
    EXPECT_EQ(Run({"values", kSamplePrinter}).out.find("s3cretpin"), std::string::npos);

    ProcessResult bad = Run({"portal"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(Run({"portal", "No Such Printer"}).exitCode, 1);
}

namespace {

// A setting the output-tray rules read, set where no rule stands between the
// value and the store: the value is kept (exit 0), and the tray the sheet
// and a print then take is said with why; the print says it again and the
// job goes there. A setting the rules do not move the tray for says nothing
// of trays.
TEST_F(ValuesTest, ASettingTheTrayRulesReadSaysTheTrayAJobTakesAndWhy)
{
    // A setting that does not move the tray comes first, while the finisher is still unchanged, to
    // show that the notice is not printed after every set-value.
    const ProcessResult quiet = Run({"set-value", kSamplePrinter, "HolePunchingSettings", "3_Holes"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("OutputBin"), std::string::npos) << quiet.err;
    const ProcessResult r = Run({"set-value", kSamplePrinter, "Finisher", "AFinisher"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The notice goes to the error output although the run succeeds. It names both the stored
    // OutputBin and the one in effect, because the stored value is not rewritten.
    EXPECT_NE(r.err.find("drvhost set-value: OutputBin=CenterTrayALT is kept, but the sheet and drvhost print take "
                         "OutputBin=FinisherTray: Output Tray: Center Tray (Alternate) was changed to Finisher Tray, "
                         "as the output tray follows Finisher: Finisher A.\n"),
              std::string::npos)
        << r.err;
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    // Nothing about trays is passed here: print has to work out the tray again from the stored
    // settings.
    const ProcessResult printed = Run({"print", kSamplePrinter, letter, io_ + "/tray.prn"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_NE(printed.err.find("drvhost print: Output Tray: Center Tray (Alternate) was changed to Finisher Tray, as "
                               "the output tray follows Finisher: Finisher A.\n"),
              std::string::npos)
        << printed.err;
    // The message alone would not prove where the job goes, so the written job itself must ask for
    // the finisher.
    EXPECT_NE(ReadHostFile(io_ + "/tray.prn").find("*OutputBin Finisher"), std::string::npos);
}

}  // namespace
