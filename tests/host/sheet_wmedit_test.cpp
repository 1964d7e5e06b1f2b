// drvhost sheet on the sample printer's watermark edit dialog: a new
// watermark made with the colour and font dialogs and dragged in the
// preview is stored under its name and chosen; names the stores refuse keep
// the dialog open with one message; Cancel leaves everything as it was; the
// text watermark the dialog makes is the job's, each of its settings
// changing the printed job.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"

#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

class SheetWatermarkEditTest : public hosttest::SamplePrinterHostTest {
protected:
    ProcessResult Sheet(const std::string& script, const std::string& png = std::string())
    {
        if (png.empty()) return SamplePrinterHostTest::Sheet(script, {.devmode = File("job.dm")});
        return SamplePrinterHostTest::Sheet(script, {.devmode = File("job.dm"), .extra = {"--png", png}});
    }
    // The value column of one plug-in setting in `drvhost values`.
    std::string Value(const std::string& feature, const char* devmode = "job.dm")
    {
        const std::string values = Output({"values", kSamplePrinter, "--devmode", File(devmode)});
        const std::size_t line = values.find("  " + feature + ": ");
        if (line == std::string::npos) return "<missing>";
        const std::size_t value = values.find("value \"", line);
        const std::size_t end = values.find('"', value + 7);
        return values.substr(value + 7, end - value - 7);
    }
    // Pixels of a picture clearly bluer than grey (-1: no picture).
    static int BluePixels(const std::string& file)
    {
        machine::PngImage image;
        if (!machine::ReadPng(file, image)) return -1;
        int blue = 0;
        for (const std::uint32_t pixel : image.pixels) {
            const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
            // The list's selection bar is blue too: only light blues, as the
            // reduced watermark text shows, count.
            blue += b > r + 40 && b > g + 40 && r > 100;
        }
        return blue;
    }
};

TEST_F(SheetWatermarkEditTest, ANewWatermarkMadeWithTheChoosersAndADragIsStoredAndChosen)
{
    // The preview draws the watermark's colour only on a colour job; the
    // sample's profile starts black and white.
    Output({"set", kSamplePrinter, "OutputColor", "Color", "--devmode", File("job.dm")});
    const std::string png = File("pictures");
    const ProcessResult r = Sheet(
        "page Watermark\n"
        "click BTN_T014_NewWatermark\n"
        "type EDT_D026_wmName Ab\n"
        "type EDT_D026_wmText HELLO\n"
        "click RB_D026_Millimeter\n"
        "click BTN_D026_wmOpenStampColor\n"
        "choose 0000FF\n"
        "click BTN_D026_wmOpenStampFont\n"
        "choose Arial,36\n"
        "drag BMP_D026_wmPreviewBitmap 150 150 180 150\n"
        "list\n"
        "ok\n"
        "list\n"
        "page Watermark\n"
        "ok\n",
        png);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_THAT(r.out,
                HasSubstr("dialog \"Edit Watermark\"\n  41002 Edit enabled \"New Watermark\" EDT_D026_wmName\n"));
    EXPECT_THAT(r.out, HasSubstr("colour dialog \"Color\"\nclosed \"Color\" IDOK \"0000FF\"\n"));
    EXPECT_THAT(r.out, HasSubstr("font dialog \"Font\"\nclosed \"Font\" IDOK \"Arial,36\"\n"));
    EXPECT_THAT(r.out, HasSubstr("closed \"Edit Watermark\" IDOK\n  1311 ListBox enabled \"Ab\" LST_T014_Watermark\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("message ")));

    // The drag stores whole millimetres (tenths of a millimetre ending in 0)
    // to the right of the centre, and the offset box shows them.
    const std::string horizontal = Value("wmHorizontal");
    ASSERT_FALSE(horizontal.empty()) << horizontal;
    const int tenths = std::stoi(horizontal);
    EXPECT_GT(tenths, 0);
    EXPECT_EQ(tenths % 10, 0);
    EXPECT_THAT(r.out,
                HasSubstr("  41038 Edit enabled \"" + std::to_string(tenths / 10) + "\" SPN_D026_wmHorizontal\n"));
    EXPECT_EQ(Value("wmName"), "Ab");
    EXPECT_EQ(Value("wmText"), "HELLO");
    EXPECT_EQ(Value("wmColor"), "16711680");  // blue as 0x00BBGGRR
    // The 36 points come back as 36 (0x24) in the stored font's height.
    EXPECT_EQ(Value("wmLogfont").substr(0, 8), "24000000");

    // The watermark page pictured again after OK shows the blue watermark
    // in its preview; pictured as it opened (no watermark), no blue at all.
    EXPECT_EQ(BluePixels(png + "/02-Watermark.png"), 0);
    EXPECT_GT(BluePixels(png + "/04-Watermark.png"), 0);

    // A later run finds "Ab" among the user watermarks.
    const ProcessResult listed = Sheet("page Layout\nclick BTN_T006_Watermark\ncancel\n");
    ASSERT_EQ(listed.exitCode, 0) << listed.err << listed.out;
    EXPECT_THAT(listed.out, HasSubstr("| URGENT | Ab [checked] | --- | &New..."));
}

// Each name or setting the dialog refuses shows one message and keeps the
// dialog open; Cancel then leaves the stores and the settings unchanged.
TEST_F(SheetWatermarkEditTest, RefusedEntriesKeepTheDialogOpenAndCancelChangesNothing)
{
    struct Case {
        const char* what;
        const char* steps;
        const char* message;
    };
    const Case cases[] = {
        {"a name of spaces", "type EDT_D026_wmName \"   \"\n", "message \"Name Not Valid\": Watermark can be at most 63"},
        {"a predefined name", "type EDT_D026_wmName DRAFT\n",
         "message \"Watermark Name\": A standard watermark has this name."},
        {"a bitmap without a file", "select CMB_D026_wmType Bitmap\n",
         "message \"Watermark Bitmap\": Choose the bitmap file of the watermark."},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Sheet(std::string("page Watermark\nclick BTN_T014_NewWatermark\n") + c.steps +
                                      "answer ok\nsubmit\nlist\ncancel\nok\n");
        ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.err << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.what;
        // The listing after the refused OK is still the dialog's.
        const std::size_t stayed = r.out.find("stayed \"Edit Watermark\"\n");
        ASSERT_NE(stayed, std::string::npos) << c.what << "\n" << r.out;
        EXPECT_THAT(r.out.substr(stayed), HasSubstr("EDT_D026_wmName\n")) << c.what << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr("closed \"Edit Watermark\" IDCANCEL\n")) << c.what;
        EXPECT_EQ(Value("wmName"), "") << c.what;
    }
    const ProcessResult menu = Sheet("page Layout\nclick BTN_T006_Watermark\ncancel\n");
    EXPECT_THAT(menu.out, HasSubstr("menu: None [checked] | CONFIDENTIAL | DRAFT | COPY | URGENT | --- | &New..."));
}

// The dialog's OK stores the watermark in the user's list (the sheet's
// Cancel then leaves the devmode as it was, not the list); a name that is
// already stored asks before replacing: OK replaces that watermark and
// closes, Cancel keeps the dialog and the stored one, and an answer the
// box has no button for is refused.
TEST_F(SheetWatermarkEditTest, TheDialogsOkStoresTheWatermarkAndReplacesAStoredOneOnlyWhenAsked)
{
    ASSERT_EQ(Sheet("ok\n").exitCode, 0);
    const ProcessResult cancelled =
        Sheet("page Watermark\nclick BTN_T014_NewWatermark\ntype EDT_D026_wmName CancelMark\nok\ncancel\n");
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.err << cancelled.out;
    EXPECT_THAT(cancelled.out, HasSubstr("\nresult cancel\n"));
    EXPECT_EQ(Value("wmName"), "");
    const ProcessResult kept = Sheet("page Layout\nclick BTN_T006_Watermark\ncancel\n");
    EXPECT_THAT(kept.out, HasSubstr("| URGENT | CancelMark | --- | &New..."));

    const auto make = [&](const char* text, const char* answer) {
        return Sheet(std::string("page Watermark\nclick BTN_T014_NewWatermark\ntype EDT_D026_wmName Stamp\n"
                                 "type EDT_D026_wmText ") +
                     text + "\n" + answer + "submit\nlist\nleave\nok\n");
    };
    ASSERT_EQ(make("FIRST", "").exitCode, 0);
    EXPECT_EQ(Value("wmText"), "FIRST");
    const struct {
        const char* answer;
        int exitCode;
        const char* listed;  // after the message
        const char* stored;  // the text of "Stamp" afterwards
    } cases[] = {
        {"answer cancel\n", 0, "stayed \"Edit Watermark\"", "FIRST"},
        {"answer yes\n", 1, "stayed \"Edit Watermark\"", "FIRST"},
        {"answer ok\n", 0, "closed \"Edit Watermark\" IDOK", "SECOND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const ProcessResult r = make("SECOND", c.answer);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err << r.out;
        EXPECT_THAT(r.out, HasSubstr("message \"Confirm Replace\": Watermark \"Stamp\" already exists. Do you want to "
                                     "replace it?\n"));
        EXPECT_THAT(r.out, HasSubstr(c.listed));
        if (c.exitCode != 0)
            EXPECT_THAT(r.err, HasSubstr("script line 5: the message box \"Confirm Replace\" has no yes button (its "
                                         "buttons: ok, cancel)"));
        // The stored "Stamp" is what choosing it by name takes.
        Output({"set", kSamplePrinter, "wmName", "Stamp", "--devmode", File("chosen.dm")});
        EXPECT_EQ(Value("wmText", "chosen.dm"), c.stored);
    }
    const ProcessResult listed = Sheet("page Layout\nclick BTN_T006_Watermark\ncancel\n");
    EXPECT_THAT(listed.out, HasSubstr("| URGENT | CancelMark | Stamp [checked] | --- |"));
    EXPECT_EQ(Value("wmText"), "SECOND");
}

TEST_F(SheetWatermarkEditTest, AnotherAnchorStartsFromZeroOffsets)
{
    const ProcessResult r = Sheet(
        "page Watermark\nclick BTN_T014_NewWatermark\ntype EDT_D026_wmName Off\nclick RB_D026_Millimeter\n"
        "type SPN_D026_wmHorizontal 12\nclick RB_D026_Center\nlist\nclick RB_D026_LeftTop\nlist\nok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The chosen anchor again keeps the offset; another one clears it.
    const std::size_t kept = r.out.find("  41038 Edit enabled \"12\" SPN_D026_wmHorizontal\n");
    ASSERT_NE(kept, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  41038 Edit enabled \"0\" SPN_D026_wmHorizontal\n", kept), std::string::npos) << r.out;
    EXPECT_EQ(Value("wmHorizontal"), "0");
    EXPECT_EQ(Value("wmPosition"), "LeftTop");
}

TEST_F(SheetWatermarkEditTest, TheTextWatermarkMadeInTheDialogIsPrintedWithEachOfItsSettings)
{
    // Choosing the anchor puts the offsets back to 0: they are typed after it.
    const ProcessResult r = Sheet(
        "page Watermark\nclick BTN_T014_NewWatermark\ntype EDT_D026_wmName Mine\ntype EDT_D026_wmText HELLO\n"
        "type EDT_D026_wmAngle 30\nclick RB_D026_LeftTop\nclick RB_D026_Millimeter\n"
        "type SPN_D026_wmHorizontal 12\ntype SPN_D026_wmVertical 8\nok\nok\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const auto print = [&](const std::vector<std::string>& sets, const char* name) {
        std::vector<std::string> args = {"print", kSamplePrinter, "--devmode", File("job.dm")};
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), {std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", File(name)});
        const ProcessResult printed = Run(args);
        EXPECT_EQ(printed.exitCode, 0) << printed.out << printed.err;
        return ReadHostFile(File(name));
    };
    const std::string job = print({}, "mine.prn");
    EXPECT_NE(job, print({"wmName="}, "none.prn")) << "the job draws the watermark";
    // Each setting back at the new watermark's default: another job.
    for (const char* fresh : {"wmText=SAMPLE", "wmAngle=45", "wmPosition=Center", "wmHorizontal=0", "wmVertical=0"})
        EXPECT_NE(job, print({fresh}, "back.prn")) << fresh;
}

}  // namespace
