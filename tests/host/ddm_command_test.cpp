// drvhost ddm on the installed sample printer: an application of the device
// data model sets the paper, commits, and a later run reads it; without the
// mutex there is no session; bad command lines are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "job_effects.h"
#include "public_fields.h"
#include "sample_host_fixture.h"
#include "support/convert.h"
#include "win/devmode.h"
#include "win/registry.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

class DdmCommandTest : public hosttest::SamplePrinterHostTest {};

TEST_F(DdmCommandTest, SetPaperCommitAndReadItBackInANewSession)
{
    const ProcessResult set = Run({"ddm", kSamplePrinter, "set", "8=8", "--commit"});
    ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
    EXPECT_NE(set.out.find("open -> 1\ncreate -> 1\nset items -> 1\n"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("commit -> 1\n"), std::string::npos) << set.out;

    const ProcessResult get = Run({"ddm", kSamplePrinter, "get", "8", "7", "10", "9", "margins"});
    ASSERT_EQ(get.exitCode, 0) << get.out << get.err;
    EXPECT_NE(get.out.find("get items -> 1\n  7 integer 1\n  8 integer 8\n"), std::string::npos) << get.out;
    // A3's width and length in tenths of a millimetre, rounded as the public
    // devmode gives them (297.0 mm, not 296.9).
    EXPECT_NE(get.out.find("  10 integer 2970\n  9 integer 4200\n"), std::string::npos) << get.out;
    EXPECT_NE(get.out.find("  margins \"0\"\n"), std::string::npos) << get.out;
}

// The item lines of a run: "  ID TYPE VALUE".
bool Says(const ProcessResult& result, const std::string& line)
{
    return result.out.find("  " + line + "\n") != std::string::npos;
}

TEST_F(DdmCommandTest, ItemsRoundTripThroughRequestPackets)
{
    struct Row {
        const char* name;
        std::vector<std::string> sets;
        std::vector<std::string> reads;  // the lines read back afterwards
    };
    const Row rows[] = {
        {"staple edge", {"326=771"}, {"326 integer 771", "342 integer 0"}},
        {"folding", {"4097=3", "4099=1"}, {"4097 integer 3", "4099 integer 1"}},
        {"density mask", {"396=1024"}, {"396 integer 1024"}},
        {"delayed print time", {"4100=9", "4101=30"}, {"4100 integer 9", "4101 integer 30"}},
        {"driver version", {"258=1"}, {"258 integer 24774", "257 integer 24774"}},
        {"address with colons", {"1672=fe80::1"}, {"1427 string \"\"", "1672 string \"fe80::1\""}},
        {"gamma and stamp", {"288=4", "301=2", "298=Draft"}, {"288 integer 4", "301 integer 2", "298 string \"Draft\""}},
        {"passcode handed in plain", {"36865=\"4711\""}, {"36865 string \"\""}},
    };
    std::vector<std::string> args{"ddm", kSamplePrinter, "set"};
    for (const Row& row : rows) args.insert(args.end(), row.sets.begin(), row.sets.end());
    args.push_back("get");
    const ProcessResult result = Run(args);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("set items -> 1\n"), std::string::npos) << result.out;
    for (const Row& row : rows)
        for (const std::string& line : row.reads) EXPECT_TRUE(Says(result, line)) << row.name << ": " << line;

    // The stored form of the passcode goes back in unchanged.
    const std::string marker = "  1063 string \"";
    const std::size_t at = result.out.find(marker);
    ASSERT_NE(at, std::string::npos) << result.out;
    const std::string stored = result.out.substr(at + marker.size(), result.out.find('"', at + marker.size()) -
                                                                         at - marker.size());
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("4711"), std::string::npos) << "never in plain";
    const ProcessResult again = Run({"ddm", kSamplePrinter, "set", "1063=\"" + stored + "\"", "get", "1063"});
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_TRUE(Says(again, "1063 string \"" + stored + "\"")) << again.out;
}

TEST_F(DdmCommandTest, ASavedDevmodeIsWhatTheItemsRead)
{
    const std::string file = Root() + "/saved.dm";
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", file}).exitCode, 0);
    for (const auto& [feature, option] : {std::pair{"PaperSize", "A3"}, std::pair{"MiddleDensity_Magenta", "-1"}}) {
        const ProcessResult set = Run({"set", kSamplePrinter, feature, option, "--devmode", file});
        ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
    }
    const ProcessResult saved = Run({"ddm", kSamplePrinter, "--devmode", file, "get", "8", "396"});
    ASSERT_EQ(saved.exitCode, 0) << saved.out << saved.err;
    EXPECT_NE(saved.out.find("set devmode -> 1\n"), std::string::npos) << saved.out;
    EXPECT_TRUE(Says(saved, "8 integer 8")) << saved.out;
    EXPECT_TRUE(Says(saved, "396 integer 1024")) << saved.out;
    const ProcessResult printers = Run({"ddm", kSamplePrinter, "get", "396"});
    EXPECT_TRUE(Says(printers, "396 integer 2048")) << "the printer's own DEVMODE is as it was: " << printers.out;
}

// The item lines of a run, in order.
std::string ItemLines(const ProcessResult& result)
{
    std::string lines;
    std::size_t at = 0;
    while (at < result.out.size()) {
        const std::size_t end = std::min(result.out.find('\n', at), result.out.size());
        if (result.out.compare(at, 2, "  ") == 0) lines += result.out.substr(at, end - at + 1);
        at = end + 1;
    }
    return lines;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// An application's devmode handed to the session is read as the core
// driver and the plug-in take it on every other road: a field it does not
// mark is the core's own, a marked value outside its setting's range is
// brought into it and one no paper has is not taken, each said once in the
// words `options` says it in. The commit keeps what the session read: the
// next session reads it again, and the next job prints it without a word.
TEST_F(DdmCommandTest, AGivenDevmodeIsReadAsTheOtherRoadsTakeItAndItsCommitKeepsThat)
{
    const std::string base = File("base.dm");
    ASSERT_EQ(Run({"devmode", kSamplePrinter, "default", base}).exitCode, 0);
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    constexpr DWORD kCustomPaper = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    struct Row {
        const char* name;
        std::vector<hosttest::FieldValue> values;
        const char16_t* formName;
        std::uint32_t marks;
        std::uint32_t clears;
        std::vector<std::string> items;  // of items 7 (orientation), 12 (copies), 8, 19, 10, 9 (paper)
        std::string said;                // by every road; empty: nothing
        std::vector<hosttest::ExpectedEffect> effects;
    };
    const Row rows[] = {
        {"CopiesNotMarked", {{offsetof(DEVMODEW, dmCopies), 3}}, nullptr, 0, DM_COPIES, {"12 integer 1"}, "",
         {hosttest::SheetsDrawn(3)}},
        {"LandscapeNotMarked", {{offsetof(DEVMODEW, dmOrientation), DMORIENT_LANDSCAPE}}, nullptr, 0,
         DM_ORIENTATION, {"7 integer 1"}, "", {hosttest::InkInside(50, 50, 50, 50)}},
        {"CopiesZero", {{offsetof(DEVMODEW, dmCopies), 0}}, nullptr, DM_COPIES, 0, {"12 integer 1"},
         "dmCopies 0 is no value of Copies (a whole number from 1 to 999): 1 is taken", {hosttest::SheetsDrawn(3)}},
        {"CopiesNegative", {{offsetof(DEVMODEW, dmCopies), -5}}, nullptr, DM_COPIES, 0, {"12 integer 1"},
         "dmCopies -5 is no value of Copies (a whole number from 1 to 999): 1 is taken", {hosttest::SheetsDrawn(3)}},
        {"Copies32767", {{offsetof(DEVMODEW, dmCopies), 32767}}, nullptr, DM_COPIES, 0, {"12 integer 999"},
         "dmCopies 32767 is no value of Copies (a whole number from 1 to 999): 999 is taken",
         {hosttest::Request("<</NumCopies 999 ")}},
        {"LegalByItsFormNameAlone", {}, u"Legal", DM_FORMNAME, DM_PAPERSIZE,
         {"8 integer 5", "19 string \"Legal\"", "10 integer 2159", "9 integer 3556"}, "",
         {hosttest::PaperOf(612, 1008), hosttest::Request("*PageSize Legal")}},
        {"PaperNumber32767", {{offsetof(DEVMODEW, dmPaperSize), 32767}}, nullptr, DM_PAPERSIZE, DM_FORMNAME,
         {"8 integer 1", "19 string \"Letter\""}, "dmPaperSize 32767 is no paper of the printer: the paper stays Letter",
         {hosttest::PaperOf(612, 792)}},
        {"CustomWidthNegative",
         {{offsetof(DEVMODEW, dmPaperSize), DMPAPER_USER},
          {offsetof(DEVMODEW, dmPaperWidth), -100},
          {offsetof(DEVMODEW, dmPaperLength), 2970}},
         nullptr, kCustomPaper, DM_FORMNAME, {"8 integer 1", "10 integer 2159", "9 integer 2794"},
         "dmPaperSize 256 asks a size of the user's own, and dmPaperWidth -100 is no width: the paper stays Letter",
         {hosttest::PaperOf(612, 792)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string given = File(std::string(row.name) + ".dm");
        hosttest::WritePublicFields(base, given, row.values, row.formName, row.marks, row.clears);
        const ProcessResult read =
            Run({"ddm", kSamplePrinter, "--devmode", given, "get", "7", "12", "8", "19", "10", "9", "--commit"});
        ASSERT_EQ(read.exitCode, 0) << read.out << read.err;
        for (const std::string& line : row.items) EXPECT_TRUE(Says(read, line)) << line << "\n" << read.out;
        const ProcessResult options = Run({"options", kSamplePrinter, "Copies", "--devmode", given});
        if (row.said.empty()) {
            EXPECT_EQ(read.err, "");
        } else {
            EXPECT_EQ(Count(read.err, row.said), 1u) << read.err;
            EXPECT_NE(options.err.find(row.said), std::string::npos) << options.err;
        }

        // The commit kept what the session read.
        const ProcessResult again = Run({"ddm", kSamplePrinter, "get", "7", "12", "8", "19", "10", "9"});
        EXPECT_EQ(ItemLines(again), ItemLines(read));
        EXPECT_EQ(again.err, "");
        const std::string job = File(std::string(row.name) + ".prn");
        const ProcessResult printed = Run({"print", kSamplePrinter, letter, job});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_EQ(printed.err, "") << "the job finds nothing to say of the kept devmode";
        const std::string text = ReadHostFile(job);
        // Drawn only where the drawing is asked (not the 999 copies).
        const bool draw = std::any_of(row.effects.begin(), row.effects.end(), hosttest::SeenInTheDrawing);
        const hosttest::DrawnJob drawn =
            draw ? hosttest::DrawJob(text, File(std::string(row.name) + "-drawn")) : hosttest::DrawnJob{};
        for (const hosttest::ExpectedEffect& effect : row.effects)
            EXPECT_EQ(hosttest::UnmetEffect(effect, text, drawn, drawn), "");
    }
}

// The punching edge is placed on the punching the holes' item chose: from
// mixed-size punching an edge ends the mixed sizes and keeps the punching,
// and the next job punches at that edge; an edge without punching is
// refused (ARefusedItemIsLeftAsItWasAndSaidWhy).
TEST_F(DdmCommandTest, APunchingEdgeIsWhereTheNextJobPunches)
{
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    const struct {
        const char* name;
        std::vector<std::string> sets;
        std::vector<std::string> reads;
        std::vector<std::string> job;  // in the job's setup
        const char* notInJob;
    } rows[] = {
        {"an edge of the holes chosen", {"445=1", "344=257"}, {"344 integer 257", "343 integer 0"},
         {"%%BeginFeature: *Punch 4Hole", "<</KVStapleEdge (Top)>> setpagedevice"}, "MixedPaperSizes true"},
        {"an edge in place of mixed-size punching", {"445=1", "343=1", "344=514"}, {"344 integer 514", "343 integer 0"},
         {"%%BeginFeature: *Punch 4Hole", "<</KVStapleEdge (Bottom)>> setpagedevice"}, "MixedPaperSizes true"},
        {"mixed-size punching", {"445=1", "344=1542"}, {"344 integer 1542", "343 integer 1"},
         {"%%BeginFeature: *Punch 4Hole", "<</MixedPaperSizes true>> setpagedevice"}, nullptr},
        {"no punching", {"445=1", "344=0"}, {"344 integer 0", "343 integer 0"}, {"%%BeginFeature: *Punch None"},
         "MixedPaperSizes true"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Run({"set", kSamplePrinter, "EnableMixSizePrint", "False"}).exitCode, 0);
        std::vector<std::string> args{"ddm", kSamplePrinter, "set"};
        args.insert(args.end(), row.sets.begin(), row.sets.end());
        args.insert(args.end(), {"get", "344", "343", "--commit"});
        const ProcessResult set = Run(args);
        ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
        EXPECT_NE(set.out.find("set items -> 1\n"), std::string::npos) << set.out;
        for (const std::string& line : row.reads) EXPECT_TRUE(Says(set, line)) << line << "\n" << set.out;
        const std::string job = File("punched.prn");
        const ProcessResult printed = Run({"print", kSamplePrinter, letter, job});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        const std::string text = ReadHostFile(job);
        for (const std::string& part : row.job) EXPECT_NE(text.find(part), std::string::npos) << part;
        if (row.notInJob != nullptr) EXPECT_EQ(text.find(row.notInJob), std::string::npos);
    }
}

// Every set the session refuses fails the run and leaves the item as it
// was, and the session says why after the result of the sets: the setting
// named as the sheet names it and the values, range or kind it takes, or
// the other setting or item that stands in the way. One row per kind of
// item.
TEST_F(DdmCommandTest, ARefusedItemIsLeftAsItWasAndSaidWhy)
{
    struct Row {
        const char* name;
        std::vector<std::string> sets;
        std::string unchanged;  // the item's line read back; empty for no item
        std::string why;        // after "item ID is not set: "
    };
    const std::string staples = "0, 774, 259, 260, 516, 515, 257, 514, 771, 1028, 2313, 2570, 2827, 3084, 1542, 1799";
    const Row rows[] = {
        {"form name without room for its terminator", {"19=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}, "19 string \"Letter\"",
         "the form name it gives has 32 characters, and a form name has at most 31"},
        {"orientation no option stands for", {"7=3"}, "7 integer 1",
         "3 is no value of Orientation (the item takes 1 for Portrait, 2 for Landscape)"},
        {"copies beyond their range", {"12=1000"}, "12 integer 1",
         "1000 is no value of Copies (a whole number from 1 to 999)"},
        {"fold side beyond outside", {"4099=2"}, "4099 integer 0", "2 is no value of Fold (the item takes 0, 1)"},
        {"fold kind that follows an item the printer lacks", {"4097=5"}, "4097 integer 0",
         "it follows item 4112, which the printer does not answer"},
        {"no stapling edge of that code", {"326=100"}, "326 integer 0",
         "100 is no value of Staple (the item takes " + staples + ")"},
        {"no punching edge of that code", {"344=5"}, "344 integer 0",
         "5 is no value of Punch (the item takes 0, 257, 514, 771, 1028, 1542)"},
        {"punching edge while nothing is punched", {"344=257"}, "344 integer 0",
         "Punch is Off: there is no punching to place until item 445 chooses its holes"},
        {"mixed punching of no value", {"343=2"}, "343 integer 0",
         "2 is no value of Mixed Paper Sizes (the item takes 0, 1)"},
        {"mixed stapling of no value", {"342=3"}, "342 integer 0",
         "3 is no value of Mixed Paper Sizes (the item takes 0, 1, 2)"},
        {"coil punching the punch unit does not make", {"973=1"}, "973 integer 0",
         "Punch has no option \"CoilPunchTab\" now"},
        {"coil holes the punch unit does not make", {"445=3"}, "445 integer 0",
         "Punch has no option \"CoilPunch\" now"},
        {"output size of no number", {"262=77"}, "262 integer 267",
         "77 is no value of Booklet Paper Size (the item takes 267)"},
        {"margin edge kept in an item the printer lacks", {"325=1"}, "325 integer 0",
         "it is kept in item 267, which the printer does not have"},
        {"stamp colour, refused by the item it is kept in", {"301=7"}, "301 integer 0",
         "7 is no value of Stamp Color (the item takes 0 for Black, 1 for Red, 2 for Blue)"},
        {"watermark scale beyond its range in tenths", {"550=5000"}, "550 integer 1000",
         "5000 is no value of Watermark Scale (a whole number from 100 to 4009, tenths of its percent)"},
        {"gamma of no step", {"288=5"}, "288 integer 2",
         "5 is no value of Gamma Correction (the item takes 0 for Lightest, 1 for Light, 2 for Standard, 3 for Dark, "
         "4 for Darkest)"},
        {"accounting of no value", {"1107=2"}, "1107 integer 1", "2 is no value of Accounting (the item takes 0, 1)"},
        {"device status of no value", {"1103=2"}, "1103 integer 0",
         "2 is no value of Get Device Status (the item takes 0 for Off, 1 for On)"},
        {"poster on a PostScript printer", {"321=1"}, "321 integer 0",
         "a PostScript printer makes no poster: Page Layout takes 0 or 2"},
        {"paper in a tray of no number", {"1341=99"}, "1341 integer 9",
         "99 is no value of Paper in Tray 1 (the item takes 0, 273, 275, 8, 9, 11, 12, 13, 1, 5, 3, 6, 7, 20, 37, 27, "
         "28)"},
        {"paper width below zero", {"10=-1"}, "10 integer 2159",
         "-1 is no value of PaperWidth (a whole number from 0 to 32767, tenths of a millimetre)"},
        {"paper width beyond the field's 16 bits", {"10=70000"}, "10 integer 2159",
         "70000 is no value of PaperWidth (a whole number from 0 to 32767, tenths of a millimetre)"},
        // The resolution fields refuse what they cannot hold as the paper's do,
        // rather than keep its low 16 bits (70000 was 4464, 65536 was 0).
        {"resolution beyond the field's 16 bits", {"20=70000"}, "20 integer 600",
         "70000 is no value of PrintQuality (a whole number from -32768 to 32767, dots per inch)"},
        {"resolution of 65536", {"20=65536"}, "20 integer 600",
         "65536 is no value of PrintQuality (a whole number from -32768 to 32767, dots per inch)"},
        {"vertical resolution beyond the field's 16 bits", {"21=70000"}, "21 integer 600",
         "70000 is no value of YResolution (a whole number from -32768 to 32767, dots per inch)"},
        // The delayed print's hour and minute make a time of day: 24:00 and
        // 00:60 are none, though the feature's range 0 to 5947 holds them,
        // and an hour beyond its byte is no hour cut to it (263 is not 7).
        {"delayed print at hour 24", {"4100=24"}, "4100 integer 0",
         "24 is no value of Print At (a whole number from 0 to 23, the hour)"},
        {"delayed print at minute 60", {"4101=60"}, "4101 integer 0",
         "60 is no value of Print At (a whole number from 0 to 59, the minute)"},
        {"delayed print hour beyond its byte", {"4100=263"}, "4100 integer 0",
         "263 is no value of Print At (a whole number from 0 to 23, the hour)"},
        {"delayed print minute below 0", {"4101=-1"}, "4101 integer 0",
         "-1 is no value of Print At (a whole number from 0 to 59, the minute)"},
        // What no adapter is asked about: a value of another kind than the
        // item's, an item the printer does not have.
        {"a number for a text item", {"435=5"}, "435 string \"\"", "the item takes a text, not a number"},
        {"a text for a number item", {"7=\"x\""}, "7 integer 1", "the item takes a number, not a text"},
        {"an item the printer does not have", {"4=1"}, "", "the printer has no such item"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string& last = row.sets.back();
        const std::string id = last.substr(0, last.find('='));
        std::vector<std::string> args{"ddm", kSamplePrinter, "set"};
        args.insert(args.end(), row.sets.begin(), row.sets.end());
        args.insert(args.end(), {"get", id});
        const ProcessResult result = Run(args);
        EXPECT_EQ(result.exitCode, 1) << "the refused set fails the run; " << result.err;
        EXPECT_NE(result.out.find("set items -> -8\nPlug-in: Device data model: item " + id + " is not set: " + row.why +
                                  "\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(Count(result.out, " is not set: "), 1u) << "said once: " << result.out;
        if (!row.unchanged.empty()) EXPECT_TRUE(Says(result, row.unchanged)) << result.out;
    }
}

// Every item the printer serves, walked with values each kind refuses
// somewhere: a refused one always says a reason of its own, never the
// result code's.
TEST_F(DdmCommandTest, EveryItemTheSessionRefusesSaysWhy)
{
    const ProcessResult items = Run({"ddm", kSamplePrinter, "get"});
    ASSERT_EQ(items.exitCode, 0) << items.out << items.err;
    std::vector<std::string> numbers, texts;
    std::size_t at = 0;
    while ((at = items.out.find("\n  ", at)) != std::string::npos) {
        at += 3;
        const std::size_t blank = items.out.find(' ', at);
        const std::string kind = items.out.substr(blank + 1, items.out.find(' ', blank + 1) - blank - 1);
        (kind == "string" ? texts : numbers).push_back(items.out.substr(at, blank - at));
    }
    ASSERT_GT(numbers.size(), 200u);
    ASSERT_GT(texts.size(), 40u);
    const struct {
        const std::vector<std::string>& ids;
        std::string value;
    } walks[] = {
        {numbers, "-1"}, {numbers, "2"}, {numbers, "5"}, {numbers, "24"}, {numbers, "273"}, {numbers, "70000"},
        {numbers, "\"1\""}, {texts, "7"}, {texts, "\"a\""}, {texts, "\"" + std::string(40, '9') + "\""},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.value);
        std::vector<std::string> args{"ddm", kSamplePrinter, "set"};
        for (const std::string& id : walk.ids) args.push_back(id + "=" + walk.value);
        const ProcessResult result = Run(args);
        EXPECT_NE(result.out.find("set items -> -8\n"), std::string::npos) << result.out << result.err;
        EXPECT_GT(Count(result.out, " is not set: "), 0u) << result.out;
        EXPECT_EQ(result.out.find("the printer's settings did not take the value"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("unknown"), std::string::npos) << result.out;
    }
}

// The delayed print's time set through the items is the time the job
// carries; choosing Delayed Print through the job type's item (served for a
// printer that does not speak PostScript) says when the job will start.
TEST_F(DdmCommandTest, TheDelayedPrintTimeSetThroughItsItemsIsTheJobsAndItsStartIsSaid)
{
    ASSERT_EQ(Run({"setting", "clock", "2026-12-31 09:00:00"}).exitCode, 0);
    const ProcessResult set = Run({"ddm", kSamplePrinter, "set", "4100=23", "4101=59", "--commit"});
    ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
    EXPECT_EQ(set.out.find("Delayed Print"), std::string::npos) << "a normal job: " << set.out;
    EXPECT_NE(Output({"options", kSamplePrinter, "DelayedPrintTime"}).find("(number): 23:59\n"), std::string::npos);
    const std::string job = io_ + "/delayed.prn";
    const std::string letter = std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps";
    ASSERT_EQ(Run({"print", kSamplePrinter, letter, job, "--set", "JobType=DelayedPrint"}).exitCode, 0);
    EXPECT_NE(ReadHostFile(job).find("@PRTM=2026:12:31:23:59\""), std::string::npos);

    ASSERT_EQ(Run({"set", kSamplePrinter, "PDLKind", "PCL"}).exitCode, 0);
    const ProcessResult chosen = Run({"ddm", kSamplePrinter, "set", "334=4", "4101=0"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.out << chosen.err;
    EXPECT_NE(chosen.out.find("set items -> 1\nDelayed Print: the printer holds each job until the next 23:00 after "
                              "it is sent (Print At 23:00)\n"),
              std::string::npos)
        << chosen.out;
}

// The user's watermark store of the sample, as the driver keeps it.
constexpr char16_t kUserWatermarks[] = u"Software\\KVPF\\Sample C5500 PS\\WaterMark";

bool UserWatermarkKeyExists(const std::u16string& name)
{
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kUserWatermarks) + u"\\" + Kvpf::EscapeToHex4(name);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Select, store and delete by name change the session's lists; the user's
// store follows at commit, and an entry the session could not read stays.
TEST_F(DdmCommandTest, WatermarkRequestsReachTheUserStoreAtCommit)
{
    // An entry with its order and nothing else: no watermark can be read
    // from it.
    HKEY unread = nullptr;
    const std::u16string unreadPath = std::u16string(kUserWatermarks) + u"\\" + Kvpf::EscapeToHex4(u"Half");
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, unreadPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &unread,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD order = 0;
    RegSetValueExW(unread, u"Order", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&order), sizeof order);
    RegCloseKey(unread);

    const ProcessResult stored = Run({"ddm", kSamplePrinter, "select-watermark", "DRAFT", "store-watermark", "Mine",
                                      "watermarks", "--commit"});
    ASSERT_EQ(stored.exitCode, 0) << stored.out << stored.err;
    EXPECT_NE(stored.out.find("select-watermark \"DRAFT\" -> 1\nstore-watermark \"Mine\" -> 1\n"), std::string::npos)
        << stored.out;
    EXPECT_NE(stored.out.find("  watermark \"Mine\"\n"), std::string::npos) << stored.out;
    EXPECT_NE(stored.out.find("commit -> 1\n"), std::string::npos) << stored.out;
    EXPECT_TRUE(UserWatermarkKeyExists(u"Mine"));
    EXPECT_TRUE(UserWatermarkKeyExists(u"Half")) << "an entry the session could not read is kept";

    // A new session finds it, selects it, and a delete with commit removes it.
    const ProcessResult deleted =
        Run({"ddm", kSamplePrinter, "select-watermark", "Mine", "delete-watermark", "Mine", "--commit"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.out << deleted.err;
    EXPECT_NE(deleted.out.find("select-watermark \"Mine\" -> 1\ndelete-watermark \"Mine\" -> 1\n"),
              std::string::npos)
        << deleted.out;
    EXPECT_FALSE(UserWatermarkKeyExists(u"Mine"));
    EXPECT_TRUE(UserWatermarkKeyExists(u"Half"));

    // Refused requests fail the run, say why where a name is the cause, and
    // change no store.
    const std::string madeOn = "; a watermark is made on the Watermark tab of the printing preferences\n";
    const struct {
        const char* request;
        const char* name;
        std::string said;
    } refused[] = {
        {"store-watermark", "DRAFT", "store-watermark \"DRAFT\" -> -10\n"},
        {"select-watermark", "Nowhere",
         "select-watermark \"Nowhere\" -> -22\n  not chosen: no watermark is stored under the name \"Nowhere\" (the "
         "watermarks: \"CONFIDENTIAL\", \"COPY\", \"DRAFT\", \"URGENT\")" +
             madeOn},
        {"delete-watermark", "Nowhere",
         "delete-watermark \"Nowhere\" -> -22\n  not deleted: no watermark is stored under the name \"Nowhere\" (the "
         "user's watermarks: none)" +
             madeOn},
        {"delete-watermark", "DRAFT",
         "delete-watermark \"DRAFT\" -> -22\n  not deleted: \"DRAFT\" is a predefined watermark: only the user's are "
         "deleted\n"},
    };
    for (const auto& c : refused) {
        const ProcessResult result = Run({"ddm", kSamplePrinter, c.request, c.name, "--commit"});
        EXPECT_EQ(result.exitCode, 1) << c.said << result.out << result.err;
        EXPECT_NE(result.out.find(c.said), std::string::npos) << result.out;
    }
    EXPECT_FALSE(UserWatermarkKeyExists(u"DRAFT"));
    EXPECT_TRUE(UserWatermarkKeyExists(u"Half"));
}

// A text item keeps to the length and the characters its feature takes on
// every other road: a longer text is refused whole (never cut to fit its
// store), as is one with a character the feature's codes refuse; the run
// fails, and the session says why after the result of the sets, in the
// words `set` says it in, never repeating a password.
TEST_F(DdmCommandTest, ATextItemKeepsToTheLengthAndCharactersOfItsFeatureAndSaysWhy)
{
    const std::string why = "Plug-in: Device data model: item ";
    const struct {
        const char* name;
        std::string set;
        std::string said;
        std::string unchanged;
    } rows[] = {
        {"box number", "435=\"1234\"",
         why + "435 is not set: the MailboxNumber it gives has 4 characters, and MailboxNumber takes at most 3",
         "435 string \"\""},
        {"box password in plain", "36869=\"123456789\"",
         why + "36869 is not set: the MailboxPassword it gives has 9 characters, and MailboxPassword takes at most 8",
         "552 string \"\""},
        // The stored form stands for more characters than the password
        // takes, and has more than the item takes.
        {"box password in its stored form", "552=\"abcdefghijklmnopqrst\"",
         why + "552 is not set: the MailboxPassword it gives has ", "552 string \"\""},
        // Digits only: the character is said as `set` says it, a password's
        // by its place alone.
        {"box number with a letter", "435=\"1a\"",
         why + "435 is not set: in the MailboxNumber it gives, character 2 'a' (U+0061) is not allowed for "
               "MailboxNumber",
         "435 string \"\""},
        {"box password with a letter", "36869=\"12q4\"",
         why + "36869 is not set: in the MailboxPassword it gives, character 3 is not allowed for MailboxPassword\n",
         "552 string \"\""},
        {"passcode with a letter", "36865=\"98q76\"",
         why + "36865 is not set: in the SecurePrintPasscode it gives, character 3 is not allowed for "
               "SecurePrintPasscode\n",
         "1063 string \"\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string id = row.unchanged.substr(0, row.unchanged.find(' '));
        const ProcessResult result = Run({"ddm", kSamplePrinter, "set", row.set, "get", id});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.out.find("set items -> -8\n" + row.said), std::string::npos) << result.out;
        EXPECT_TRUE(Says(result, row.unchanged)) << result.out;
        EXPECT_EQ(result.out.find('q'), std::string::npos) << "no password repeated: " << result.out;
    }

    // A text that keeps to it is set.
    const ProcessResult kept = Run({"ddm", kSamplePrinter, "set", "435=\"123\"", "get", "435"});
    EXPECT_EQ(kept.exitCode, 0) << kept.out << kept.err;
    EXPECT_TRUE(Says(kept, "435 string \"123\"")) << kept.out;
}

TEST_F(DdmCommandTest, RefusalsAndTheirExitCodes)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    };
    const Case cases[] = {
        {{"ddm", kSamplePrinter, "--no-mutex"}, 1, "no session opened"},
        {{"ddm", kSamplePrinter, "set", "8"}, 2, "is no ID=VALUE"},
        {{"ddm", kSamplePrinter, "get", "x"}, 2, "is no item ID"},
        {{"ddm", kSamplePrinter, "get", "+5"}, 2, "is no item ID"},
        {{"ddm", kSamplePrinter, "set", "10=4294967297"}, 2, "\"4294967297\" is no 32-bit number"},
        {{"ddm", kSamplePrinter, "set", "10=-2147483649"}, 2, "is no 32-bit number"},
        {{"ddm", kSamplePrinter, "frobnicate"}, 2, "unknown word"},
        {{"ddm", kSamplePrinter, "store-watermark"}, 2, "needs a watermark name"},
        {{"ddm"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back() << ": " << result.out << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
}

}  // namespace
