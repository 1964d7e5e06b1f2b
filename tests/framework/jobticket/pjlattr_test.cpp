/*
 * Checks the writers that format PJL lines and the generators for held, delayed, fax, accounted
 * and booklet jobs. Input comes from two places: the settings supply the printer options, and the
 * record carries the job's own strings, numbers and account block. A generator is run for an
 * output mode and a language, and its whole text is compared, where an empty string means that the
 * line is left out. Tests that call the writers of CPjlAttr directly must first run MakeString,
 * which gives the writer its mode. Tests that depend on the date fix the machine clock beforehand.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "pjlattr_fixture.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

class PjlAttrTest : public PjlAttrFixture {};

// The full-header form of a job attribute, ending in CR LF. PCL XL lines end in LF alone, so the
// tests below spell those out.
std::string Attr(const std::string& keyValue)
{
    return "@PJL SET JOBATTR=\"@" + keyValue + "\"\r\n";
}

TEST_F(PjlAttrTest, WritersFormatByOutputMode)
{
    struct Case {
        JclOutputMode mode;
        // One expected line for each writer; an empty one means that the mode has no form for it.
        std::string set, quoted, attr, raw, jobName;
    };
    // PJL SET lines and the job name need one of the two PJL modes, while job attributes need the
    // bare mode or the full header. The full header therefore writes both kinds and wraps an
    // attribute in a JOBATTR setting.
    const Case cases[] = {
        {kJclBareAttributes, "", "", "@KEY=V\r\n", "@HOST=X\r\n", ""},
        {kJclPjlSetOnly, "@PJL SET KEY=V\r\n", "@PJL SET KEY=\"V\"\r\n", "", "", "@PJL SET JOBNAME=\"N\"\r\n"},
        {kJclFullHeader, "@PJL SET KEY=V\r\n", "@PJL SET KEY=\"V\"\r\n", "@PJL SET JOBATTR=\"@KEY=V\"\r\n",
         "@PJL SET JOBATTR=\"@HOST=X\"\r\n", "@PJL SET JOBNAME=\"N\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CPjlAttr writer(settings, record);
        // The result is not used; the call is there for the mode, by which the writers below
        // choose their form.
        writer.MakeString(c.mode);
        std::string out;
        writer.PjlAttrWritePjlSet(out, "KEY", "V", false);
        EXPECT_EQ(out, c.set);
        out.clear();
        writer.PjlAttrWritePjlSet(out, "KEY", "V", true);
        EXPECT_EQ(out, c.quoted);
        out.clear();
        writer.PjlAttrWriteJobAttr(out, "KEY", "V");
        EXPECT_EQ(out, c.attr);
        out.clear();
        writer.PjlAttrWriteRawJobAttr(out, "@HOST=X");
        EXPECT_EQ(out, c.raw);
        out.clear();
        writer.PjlAttrWriteJobName(out, u"N");
        EXPECT_EQ(out, c.jobName);
    }
}

TEST_F(PjlAttrTest, NoWriterPutsALineBreakQuoteOrEscapeIntoALine)
{
    // Inside a line these characters could end it, close a quoted value or begin an escape
    // sequence.
    for (char bad : {'\r', '\n', '"', '\x1B'}) {
        SCOPED_TRACE(static_cast<int>(bad));
        // After a line break, the rest of this value would read as a PJL command of its own.
        const std::string value = std::string("a") + bad + "@PJL SET X=Y";
        const std::u16string wide(value.begin(), value.end());
        CPjlAttr writer(settings, record);
        writer.MakeString(kJclFullHeader);
        std::string out;
        // Six calls share one string that must stay empty: a value with such a character drops its
        // whole line, quoted or not, and is neither shortened nor escaped.
        writer.PjlAttrWritePjlSet(out, "KEY", value, false);
        writer.PjlAttrWritePjlSet(out, "KEY", value, true);
        writer.PjlAttrWriteJobAttr(out, "KEY", value);
        writer.PjlAttrWriteJobAttrWide(out, "KEY", wide);
        writer.PjlAttrWriteRawJobAttr(out, value);
        writer.PjlAttrWriteJobName(out, wide);
        EXPECT_EQ(out, "");

        // The host name differs: its line still goes out, with UnknownHost in place of the
        // unusable name.
        JobInfoSetString(record, kJobInfoHostName, ("h" + std::string(1, bad)).c_str());
        EXPECT_EQ(Run<PjlAttrWriteHostName>(), Attr("CNAM=UnknownHost"));
    }
}

TEST_F(PjlAttrTest, LinesOverTheLineLimitAreDropped)
{
    CPjlAttr writer(settings, record);
    writer.MakeString(kJclFullHeader);
    std::string out;
    // The text before the value takes 23 bytes and the closing quote one, so 1,000 characters make
    // 1,024.
    writer.PjlAttrWriteJobAttr(out, "KEY", std::string(1000, 'v'));
    EXPECT_EQ(out, "") << "the line would be 1,024 bytes";
    // One character less makes 1,023 bytes, which is kept. CR LF does not count towards the limit,
    // hence the 2 added to the size.
    writer.PjlAttrWriteJobAttr(out, "KEY", std::string(999, 'v'));
    EXPECT_EQ(out.size(), 1023u + 2);
}

TEST_F(PjlAttrTest, HeldJobLinesByJobKind)
{
    JobInfoSetString(record, kJobInfoDocumentName, "Report.text");
    JobInfoSetString(record, kJobInfoSecureUserId, "user1");
    // The record holds the passcode already scrambled, and it goes out as it is. The mailbox
    // password in the options is plain and is scrambled with the same key when the line is
    // written.
    const std::string key = EncodeScrambled("1234", record.passwordKey);
    JobInfoSetString(record, kJobInfoSecurePasscode, key.c_str());
    settings.options = {{"MailboxNumber", "7"}, {"MailboxPassword", "99"}, {"BannerSheet", "Printer"}};
    struct Case {
        const char* type;
        JclOutputMode mode;
        std::string lines;
    };
    const std::string jobName = "@PJL SET JOBNAME=\"Report.text\"\r\n";
    // BannerSheet=Printer gives DEVICE for sample and normal jobs, but secure and mailbox jobs get
    // OFF regardless. The user name goes with secure and sample jobs, not with mailbox jobs. A
    // normal job gets just its banner line, since the document name here belongs to held jobs. In
    // bare mode a mailbox job loses its hold lines and keeps document name and banner.
    const Case cases[] = {
        {"SecurePrint", kJclFullHeader,
         "@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET HOLDENCRYPTKEY=\"" + key +
             "\"\r\n@PJL SET USERNAME=\"user1\"\r\n" + jobName + Attr("BANR=OFF")},
        {"SecurePrint", kJclBareAttributes,
         "@ACPR=CONFIDENTIAL\r\n@EPWD=" + key + "\r\n@ACID=user1\r\n@ACNA=Report.text\r\n@BANR=OFF\r\n"},
        {"SamplePrint", kJclFullHeader,
         "@PJL SET HOLD=PROOF\r\n@PJL SET USERNAME=\"user1\"\r\n" + jobName + Attr("BANR=DEVICE")},
        {"SamplePrint", kJclBareAttributes, "@ACPR=PROOF\r\n@ACID=user1\r\n@ACNA=Report.text\r\n@BANR=DEVICE\r\n"},
        {"SaveToMailBox", kJclFullHeader,
         "@PJL SET HOLD=BOXSTORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET BOXENCRYPTKEY=\"" +
             EncodeScrambled("99", record.passwordKey) + "\"\r\n@PJL SET BOXNUMBER=7\r\n" + jobName +
             Attr("BANR=OFF")},
        {"SaveToMailBox", kJclBareAttributes, "@ACNA=Report.text\r\n@BANR=OFF\r\n"},
        {"NormalPrint", kJclFullHeader, Attr("BANR=DEVICE")},
        {"Fax", kJclFullHeader, ""},
        {"Form", kJclFullHeader, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.mode));
        JobType(c.type);
        // Joining the four outputs also shows which generators stay silent for a job kind.
        const std::string out = Run<PjlAttrWriteHoldType>(c.mode) + Run<PjlAttrWriteUserNameIfHeld>(c.mode) +
                                Run<PjlAttrWriteDocumentName>(c.mode) + Run<PjlAttrWriteBannerSheet>(c.mode);
        EXPECT_EQ(out, c.lines);
    }
}

TEST_F(PjlAttrTest, SecureJobWithoutPasscodeHoldsWithoutKey)
{
    JobType("SecurePrint");
    // Without a passcode in the record, HOLDTYPE is left out together with the key line, but the
    // job is still held.
    EXPECT_EQ(Run<PjlAttrWriteHoldType>(), "@PJL SET HOLD=STORE\r\n");
}

TEST_F(PjlAttrTest, ManualHeldJobNameNeedsAName)
{
    JobType("SecurePrint");
    JobInfoSetString(record, kJobInfoDocumentName, "Report.text");
    // With Manual the name comes from RetrieveDocName; if that is empty, the document name in the
    // record does not step in.
    settings.options = {{"RetrieveDocType", "Manual"}, {"RetrieveDocName", ""}};
    EXPECT_EQ(Run<PjlAttrWriteDocumentName>(), "");
    settings.options["RetrieveDocName"] = "Chosen";
    EXPECT_EQ(Run<PjlAttrWriteDocumentName>(), "@PJL SET JOBNAME=\"Chosen\"\r\n");
}

TEST_F(PjlAttrTest, ReleaseTimeIsTodayUpToTheMinuteElseTomorrow)
{
    struct Case {
        WORD hour, minute;
        const char* expected;
    };
    // The release time is 8:48. At 9:00 it has passed, so the date moves on from 31 December to 1
    // January of the next year; at 8:47 it is still ahead.
    const Case cases[] = {{9, 0, "2027:01:01:08:48"}, {8, 48, "2026:12:31:08:48"}, {8, 47, "2026:12:31:08:48"}};
    for (const Case& c : cases) {
        SYSTEMTIME now{};
        now.wYear = 2026;
        now.wMonth = 12;
        now.wDay = 31;
        now.wHour = c.hour;
        now.wMinute = c.minute;
        // In the 8:48 case the clock is half a minute past the release time, yet the date stays
        // today: seconds are not compared.
        now.wSecond = 30;
        EXPECT_EQ(DelayedReleaseTime(now, 8, 48), c.expected) << c.hour << ":" << c.minute;
    }
}

TEST_F(PjlAttrTest, DelayedJobCarriesTheReleaseTimeOfTheMachineClock)
{
    // Stops the test if the clock cannot be set, because the dates below follow from it: at 09:00,
    // 08:48 has passed and 23:59 has not.
    ASSERT_TRUE(machine::SetClock("2026-12-31 09:00:00"));
    JobType("DelayedPrint");
    // A value that is no time of day (a devmode another program wrote) is
    // read as no time: no release time rather than minute 60 or 232.
    const struct {
        // Hour and minute share one number, hour * 256 + minute: 8 * 256 + 48 = 2096. Taken apart,
        // 2620 gives 10 and 60, and 6144 gives 24 and 0, so both are out of range.
        const char* stored;
        std::string expected;
    } cases[] = {
        {"2096", Attr("PRTM=2027:01:01:08:48")},  // 08:48
        {"5947", Attr("PRTM=2026:12:31:23:59")},  // 23:59
        {"0", Attr("PRTM=2027:01:01:00:00")},     // the default: the next midnight
        {"2620", ""},                             // 10:60
        {"1000", ""},                             // 03:232
        {"6144", ""},                             // 24:00
    };
    for (const auto& c : cases) {
        settings.options["DelayedPrintTime"] = c.stored;
        EXPECT_EQ(Run<PjlAttrWriteHoldType>(), c.expected) << c.stored;
    }
    // A missing setting ends like a value out of range, with no line.
    settings.options.erase("DelayedPrintTime");
    EXPECT_EQ(Run<PjlAttrWriteHoldType>(), "");
    machine::SetClock("");
}

TEST_F(PjlAttrTest, FaxSettingsAndPreparedLines)
{
    JobType("Fax");
    settings.options = {{"FaxResolution", "Superfine600dpi"}, {"FaxPrintReport", "OnError"}};
    JobInfoSetString(record, kJobInfoJobControlText,
                     "@PJL SET A=1\n@PJL SET B=\"2\"\r\n@PJL SET \x1B=3\n@PJL SET C\rD\n@PJL SET E=5");
    // FaxResolution alone yields two lines, RESOLUTION and FARE; the prepared lines come after
    // those from the settings.
    EXPECT_EQ(Run<PjlAttrWriteFaxSettings>(),
              "@PJL SET RESOLUTION=600\r\n" + Attr("FARE=ULTRAFINE") + Attr("TRRE=ONERROR") +
                  "@PJL SET A=1\r\n@PJL SET B=\"2\"\r\n");
    // Settings and prepared text stay in place, so the job type alone silences the generator.
    JobType("NormalPrint");
    EXPECT_EQ(Run<PjlAttrWriteFaxSettings>(), "");
}

TEST_F(PjlAttrTest, PagesPerSheet)
{
    struct Case {
        PdlKind kind;
        // Null leaves the option out of the settings altogether.
        const char* layout;
        const char* poster;
        std::uint16_t pages;
        std::string lines;
    };
    // Four pages in a booklet are N4 in PostScript but N2 in PCL XL, and a single page is written
    // as 1 without the N. A poster goes by PosterMode, not by the page count: 2x2 gives P4, while
    // 5x5 gives no line.
    const Case cases[] = {
        {kPdlPostScript, "Booklet", nullptr, 4, Attr("NLPP=N4")},
        {kPdlPostScript, nullptr, nullptr, 1, Attr("NLPP=1")},
        {kPdlPclXl, "Booklet", nullptr, 4, "@PJL SET JOBATTR=\"@NLPP=N2\"\n"},
        {kPdlPclXl, "Poster", "2x2", 1, "@PJL SET JOBATTR=\"@NLPP=P4\"\n"},
        {kPdlPclXl, "Poster", "5x5", 1, ""},
    };
    for (const Case& c : cases) {
        // Without this, the Booklet of the first case would still be set in the second, which
        // expects no layout.
        settings.options.clear();
        if (c.layout) settings.options["PageLayout"] = c.layout;
        if (c.poster) settings.options["PosterMode"] = c.poster;
        JobInfoSetWord(record, kJobInfoPagesPerSheet, c.pages);
        EXPECT_EQ(Run<PjlAttrWritePagesPerSheet>(kJclFullHeader, c.kind), c.lines);
    }
}

TEST_F(PjlAttrTest, JobOffsetBySettingsAndLanguage)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> options;
        PdlKind kind;
        std::string lines;
    };
    // Switching the offset off takes two lines, the setting itself and a count of 0.
    const std::string off = "@PJL SET JOBOFFSET=OFF\r\n" + Attr("OCSN=0");
    // Booklet finishing overrides the offset per page. An offset per job is silent in PostScript
    // but written in PCL XL. If the collate offset cannot be read, OCSN goes out with an empty
    // value and is not left out.
    const Case cases[] = {
        {"per page", {{"OffsetStacking", "OffsetPerPage"}, {"PageOffset", "5"}}, kPdlPostScript,
         "@PJL SET JOBOFFSET=PAGES\r\n" + Attr("OCSN=5")},
        {"booklet finishing forbids", {{"OffsetStacking", "OffsetPerPage"}, {"BookletFinishing", "Fold"}},
         kPdlPostScript, off},
        {"per job on PostScript", {{"OffsetStacking", "OffsetPerJob"}}, kPdlPostScript, ""},
        {"per job on PCL", {{"OffsetStacking", "OffsetPerJob"}}, kPdlPclXl, "@PJL SET JOBOFFSET=ON\n"},
        {"unreadable collate offset", {{"OffsetStacking", "OffsetPerCollate"}}, kPdlPostScript,
         "@PJL SET JOBOFFSET=COPIES\r\n" + Attr("OCSN=")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.options = c.options;
        EXPECT_EQ(Run<PjlAttrWriteJobOffset>(kJclFullHeader, c.kind), c.lines);
    }
}

TEST_F(PjlAttrTest, BookletTrimIsHalfTheRoundedLongerSideLessTheTrim)
{
    settings.options = {{"BookletTrim", "On"}, {"StandardPaperSize", "PaperSize"}, {"PaperSize", "A3"},
                        {"TrimWidth", "50"}};
    struct Case {
        const char* longer;
        const char* trmr;
    };
    // The longer side is rounded to hundreds and halved as a whole number: 420149 gives 4201, half
    // of it 2100, and less the trim of 50 it is 2050. 420150 rounds up to 4202, so half is 2101
    // and the result 2051.
    for (const Case& c : {Case{"420000", "2050"}, Case{"420149", "2050"}, Case{"420150", "2051"}}) {
        settings.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"297000", c.longer};
        EXPECT_EQ(Run<PjlAttrWriteBookletTrim>(), Attr(std::string("TRMR=") + c.trmr));
    }
    // With one dimension the longer side cannot be told, so no line is written.
    settings.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"297000"};
    EXPECT_EQ(Run<PjlAttrWriteBookletTrim>(), "");
    settings.options["BookletTrim"] = "Off";
    // The paper size is still incomplete, which does not matter here: with the trim off, the 0
    // needs no dimensions.
    EXPECT_EQ(Run<PjlAttrWriteBookletTrim>(), Attr("TRMR=0"));
}

TEST_F(PjlAttrTest, HostNameTooLongGoesOutAsUnknownHost)
{
    JobInfoSetString(record, kJobInfoHostName, "PC1");
    // PC1 has three characters, one more than allowed; the name is replaced as a whole, not cut.
    settings.optionAttributes[{"PJLInfo", "CNAM", "*MaxLength:"}] = {"2"};
    EXPECT_EQ(Run<PjlAttrWriteHostName>(), Attr("CNAM=UnknownHost"));
    settings.optionAttributes.erase({"PJLInfo", "CNAM", "*MaxLength:"});
    EXPECT_EQ(Run<PjlAttrWriteHostName>(), "") << "no limit, no line";
}

TEST_F(PjlAttrTest, JobOwnerByAccountSettings)
{
    struct Case {
        const char* name;
        const char* user;
        const char* selection;
        std::string lines;
    };
    // Under BillingID the login name is withheld and UnknownUser sent in its place. A login name
    // that is itself UnknownUser, or blank, gives no line.
    const Case cases[] = {
        {"login user", "user1", "UseAll", Attr("JOAU=user1")},
        {"login user under billing", "user1", "BillingID", Attr("JOAU=UnknownUser")},
        {"login user UnknownUser", "UnknownUser", "UseAll", ""},
        {"blank login user", "  ", "UseAll", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.options = {{"AccountingSystem", "Standard"}, {"AccountIDSelection", c.selection}};
        JobInfoSetString(record, kJobInfoUserName, c.user);
        EXPECT_EQ(Run<PjlAttrWriteJobOwnerIfAccounting>(), c.lines);
    }
    settings.options = {{"AccountingSystem", "None"}};
    EXPECT_EQ(Run<PjlAttrWriteJobOwnerIfAccounting>() + Run<PjlAttrWriteJobOwnerPasswordIfAccounting>() +
                  Run<PjlAttrWriteDefaultAccountId>() + Run<PjlAttrWriteAccount>(),
              "");
}

TEST_F(PjlAttrTest, PromptEntriesReplaceTheSettingsEntries)
{
    // The block starts zeroed, so slots not written below stay empty; its first byte switches the
    // prompt entries on.
    AccountBlock block{};
    block[0] = static_cast<BYTE>(kAccountPromptOn);
    WriteAccountSlot(block, kAccountJobOwnerName, u"setting");
    // A login name of UnknownUser would give no line, but as a prompt entry the same name is sent.
    WriteAccountSlot(block, kAccountPromptJobOwnerName, u"UnknownUser");
    WriteAccountSlot(block, kAccountPromptAccountId, u"A1");
    WriteAccountSlot(block, kAccountPromptJobOwnerPassword, u"cHc=");
    WriteAccountSlot(block, kAccountPromptBillingId, u"B1");
    WriteAccountSlot(block, kAccountPromptBillingPassword, u"eHk=");
    JobInfoSetBytes(record, kJobInfoAccountBlock, block.data(), block.size());
    settings.options = {{"AccountingSystem", "Standard"}, {"AccountIDSelection", "UseAll"}};
    // The owner name "setting" must not appear, since the prompt entry replaces it. The passwords
    // go out exactly as they stand in their slots.
    EXPECT_EQ(Run<PjlAttrWriteJobOwnerIfAccounting>() + Run<PjlAttrWriteJobOwnerPasswordIfAccounting>() +
                  Run<PjlAttrWriteDefaultAccountId>() + Run<PjlAttrWriteAccount>(),
              Attr("JOAU=UnknownUser") + Attr("JOEP=cHc=") + Attr("DAID=A1") + Attr("ACID=B1") + Attr("ACEP=eHk="));
}

TEST_F(PjlAttrTest, DocumentTitleIsCutOrLeftOut)
{
    settings.options = {{"pfsst_FeatureSet", "KV"}};
    JobInfoSetString(record, kJobInfoDocumentName, std::string(100, 'd').c_str());
    // A title that is too long is cut to 64 characters, while one with a line break is dropped
    // whole.
    EXPECT_EQ(Run<PjlAttrWriteDocumentTitle>(), Attr("ACNA=" + std::string(64, 'd')));
    JobInfoSetString(record, kJobInfoDocumentName, "two\nlines");
    EXPECT_EQ(Run<PjlAttrWriteDocumentTitle>(), "");
    JobInfoSetString(record, kJobInfoDocumentName, "   ");
    EXPECT_EQ(Run<PjlAttrWriteDocumentTitle>(), "");
    JobInfoSetString(record, kJobInfoDocumentName, "Report.text");
    // The record holds a usable title again, so the empty result comes from the form job.
    JobType("Form");
    EXPECT_EQ(Run<PjlAttrWriteDocumentTitle>() + Run<PjlAttrWriteLoginUserName>(), "");
}

TEST_F(PjlAttrTest, CommentsOnlyForPclAndTheRecordKeepsTheWholeName)
{
    ASSERT_TRUE(machine::SetClock("2024-03-05 14:07:09"));
    JobInfoSetString(record, kJobInfoDocumentName, std::string(260, 'n').c_str());
    EXPECT_EQ(Run<PjlAttrWriteDateTime>(kJclBareAttributes, kPdlPclXl),
              "@PJL COMMENT DATE=03/05/2024\n@PJL COMMENT TIME=14:07:09\n");
    // The comment carries the 260 characters uncut, and it is a complete PJL COMMENT line even in
    // bare mode.
    EXPECT_EQ(Run<PjlAttrWriteDocumentNameComment>(kJclBareAttributes, kPdlPclXl),
              "@PJL COMMENT DNAME=" + std::string(260, 'n') + "\n");
    // The date is tried with PostScript and the name with PLW; neither gets a comment.
    EXPECT_EQ(Run<PjlAttrWriteDateTime>(kJclFullHeader, kPdlPostScript) +
                  Run<PjlAttrWriteDocumentNameComment>(kJclFullHeader, kPdlPlw),
              "");
    JobInfoSetString(record, kJobInfoDocumentName, "a\"b");
    EXPECT_EQ(Run<PjlAttrWriteDocumentNameComment>(kJclFullHeader, kPdlPclXl), "");
    // The quote suppresses the comment, but the name in the record must stay as it was.
    EXPECT_STREQ(JobInfoGetString(record, kJobInfoDocumentName), "a\"b");
    machine::SetClock("");
}

TEST_F(PjlAttrTest, FixedLinesByModeAndLanguage)
{
    JobType("Fax");
    // For the same fax job DIRECTFAX appears in the full header alone; the other two modes say
    // PRINTER.
    EXPECT_EQ(Run<PjlAttrWriteJobMode>(kJclFullHeader), "@PJL JOB MODE=DIRECTFAX\r\n");
    EXPECT_EQ(Run<PjlAttrWriteJobMode>(kJclPjlSetOnly), "@PJL SET JOBMODE=PRINTER\r\n");
    EXPECT_EQ(Run<PjlAttrWriteJobMode>(kJclBareAttributes), "@JOMO=PRINTER\r\n");
    // No line end follows this sequence, unlike the lines checked below.
    EXPECT_EQ(Run<PjlAttrWriteUel>(kJclFullHeader, kPdlPclXl), "\x1B%-12345X");
    EXPECT_EQ(Run<PjlAttrWriteEnterLanguage>(kJclFullHeader, kPdlPlw), "@PJL ENTER LANGUAGE=PLW\n");
    EXPECT_EQ(Run<PjlAttrWriteEnterLanguage>(kJclBareAttributes, kPdlPostScript), "@PL>PostScript\r\n");
    EXPECT_EQ(Run<PjlAttrWriteEoj>(kJclBareAttributes), "@EOJO\r\n");
}

TEST_F(PjlAttrTest, JobIdFallsBackToTheDriversId)
{
    // The JobID of the settings is used as long as the record has no id of its own.
    settings.options = {{"UseDocumentMonitor", "On"}, {"JobID", "1234"}};
    EXPECT_EQ(Run<PjlAttrWriteJobId>(), Attr("JCID=1234"));
    // An id in the record comes before the 1234 of the settings. In the set-only mode it is
    // written as JOBINFO JOBCLIENTID, not as the JCID attribute.
    JobInfoSetString(record, kJobInfoDocMonJobId, "7.9");
    EXPECT_EQ(Run<PjlAttrWriteJobId>(kJclPjlSetOnly), "@PJL JOBINFO JOBCLIENTID=7.9\r\n");
}

}  // namespace
}  // namespace Kvpf
