// The page blocks and placement lines of the printed watermark, read from a
// map model (whose manager class renders no body, so the texts hold only
// what surrounds it), and the 'FPDo' pieces a text is sent in.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "devmode_map_model.h"
#include "watermark/print/wmjobgen.h"
#include "watermark/print/wmpagecontext.h"
#include "watermark/print/wmpsgen.h"

namespace {

using Options = std::vector<std::pair<const char*, const char*>>;

// Holds a model of printer options and the page context that points to it. A test changes options
// through Apply, then lets the builders append PostScript to a string and compares the text. Tests
// with several cases call SetUp again for each one.
class PageBlocks : public ::testing::Test {
protected:
    // Does not touch pageIndex, landscape or nupCount. A test that loops over cases has to set the
    // first two itself when it changes them, while Apply works out nupCount.
    void SetUp() override
    {
        watermarktest::SetWatermarkDefaults(model_);
        model_.options["wmName"] = "DRAFT";
        model_.options["MultipleUp"] = "None";
        model_.options["WatermarkOptions"] = "Transparency";
        model_.options["WatermarkFirstPageOnly"] = "Off";
        model_.options["EnableMixSizePrint"] = "False";
        model_.options["ImageRotation"] = "Off";
        model_.options["MirroringImage"] = "False";
        model_.options["BookletLayout"] = "Off";
        model_.options["FitToNewPage"] = "Off";
        model_.options["PaperSize"] = "A4";
        ctx_.manager = &model_;
        ctx_.resolution = 600;
        // The paper size is in tenths of a millimetre, while the area below is in thousandths:
        // 2100 and 210000 are both 210 mm.
        ctx_.paperWidth = 2100;
        ctx_.paperLength = 2970;
        ctx_.area = {0, 0, 210000, 297000};
    }

    // The count of pages per sheet is kept in the context, so it must be worked out again after
    // the options change. Writing to model_.options directly leaves the old count in place.
    void Apply(const Options& options)
    {
        for (const auto& [feature, value] : options) model_.options[feature] = value;
        ctx_.nupCount = Kvpf::GetMultipleUpCount(ctx_);
    }

    std::string Placement()
    {
        std::string out;
        Kvpf::WritePlacementTransforms(ctx_, out);
        return out;
    }

    wmprinttest::DevmodeMapModel model_;
    Kvpf::WatermarkPageContext ctx_;
};

// A text and a picture alike: the body is written once, in the procedure,
// and every page calls it.
TEST_F(PageBlocks, FirstSingleUpPageDefinesTheProcedureAndCallsItOverTheContent)
{
    for (const char* type : {"Text", "Bitmap"}) {
        SetUp();
        ctx_.pageIndex = 0;
        Apply({{"wmType", type}});
        std::string setup, background, foreground;
        Kvpf::BuildWatermarkProcedure(ctx_, setup);
        Kvpf::BuildBackgroundWatermark(ctx_, background);
        Kvpf::BuildForegroundWatermark(ctx_, foreground);
        // The procedure is put in globaldict with global allocation on, so it outlives the save
        // and restore around a page. The previous allocation mode is left on the stack by
        // currentglobal and set back at the end.
        EXPECT_EQ(setup,
                  "\r\ncurrentglobal true setglobal globaldict /DrawWatermark {\r\ngsave\r\ngrestore} put setglobal\r\n")
            << type;
        // "Transparency" puts the watermark over the content, so the background block stays empty.
        EXPECT_EQ(background, "") << type;
        // The page is set up in device pixels with y pointing down: the origin moves to the top of
        // the sheet (297 mm is 842 points) and the scale is 72 / 600 = 0.12, negative for y. The
        // clip is A4 at 600 dpi, 4961 x 7016.
        EXPECT_EQ(foreground,
                  "gsave\r\ninitclip\r\ninitmatrix\r\n0 842 translate\r\n0.12 -0.12 scale\r\n0 0 4961 7016 rectclip\r\n"
                  "DrawWatermark\r\ngrestore\r\n")
            << type;
        // Only the page with index 0 defines the procedure; a later page must not define it again.
        ctx_.pageIndex = 1;
        std::string later;
        Kvpf::BuildWatermarkProcedure(ctx_, later);
        EXPECT_EQ(later, "") << type;
    }
}

TEST_F(PageBlocks, NoProcedureWhereBodiesAreWrittenOut)
{
    // Each case turns on mixed page sizes. Pages may then differ in size, so one shared procedure
    // does not serve and the body goes into each page.
    const Options cases[] = {{{"EnableMixSizePrint", "True"}},
                             {{"wmRepeatOnWholePage", "On"}, {"EnableMixSizePrint", "True"}},
                             {{"wmType", "Bitmap"}, {"EnableMixSizePrint", "True"}},
                             {{"wmType", "Bitmap"}, {"wmRepeatOnWholePage", "On"}, {"EnableMixSizePrint", "True"}}};
    for (const Options& c : cases) {
        SetUp();
        Apply(c);
        std::string name;
        for (const auto& [feature, value] : c) name += std::string(feature) + "=" + value + " ";
        std::string setup, foreground;
        Kvpf::BuildWatermarkProcedure(ctx_, setup);
        Kvpf::BuildForegroundWatermark(ctx_, foreground);
        EXPECT_EQ(setup, "") << name;
        // The line breaks on both sides are part of the search, as the bare word also occurs in
        // the "%%DrawWatermark" line, which PostScript reads as a comment and not as a call.
        EXPECT_EQ(foreground.find("\r\nDrawWatermark\r\n"), std::string::npos) << name;
    }
    SetUp();
    Apply({{"wmRepeatOnWholePage", "On"}, {"EnableMixSizePrint", "True"}});
    std::string repeated;
    Kvpf::BuildForegroundWatermark(ctx_, repeated);
    EXPECT_NE(repeated.find("%%DrawWatermark\r\n"), std::string::npos);
}

// A picture or a text repeated over the page is the same on every page, as
// a single one is: the job defines it once and every page calls it, on its
// own page and on a page scaled onto another paper.
TEST_F(PageBlocks, ARepeatedWatermarkIsDefinedOnceAndCalledOnEveryPage)
{
    const Options cases[] = {{{"wmType", "Bitmap"}, {"wmRepeatOnWholePage", "On"}},
                             {{"wmType", "Bitmap"}, {"wmRepeatOnWholePage", "On"}, {"MultipleUp", "4Up"}},
                             {{"wmType", "Text"}, {"wmRepeatOnWholePage", "On"}},
                             {{"wmType", "Text"}, {"wmRepeatOnWholePage", "On"}, {"MultipleUp", "4Up"}}};
    for (const Options& c : cases) {
        SetUp();
        Apply(c);
        std::string setup, foreground;
        Kvpf::BuildWatermarkProcedure(ctx_, setup);
        Kvpf::BuildForegroundWatermark(ctx_, foreground);
        // rfind with position 0 can match only at the start, so this tests for a prefix without
        // scanning the whole text.
        EXPECT_EQ(setup.rfind("\r\ncurrentglobal true setglobal globaldict /DrawWatermark {\r\n", 0), 0u) << c.size();
        EXPECT_NE(foreground.find("\r\nDrawWatermark\r\n"), std::string::npos) << c.size();
        EXPECT_EQ(foreground.find("%%DrawWatermark"), std::string::npos) << c.size();
    }
}

TEST_F(PageBlocks, NoWatermarkNameWritesNothing)
{
    // The builders append to the string they are given, so one string shows that none of the three
    // wrote anything.
    Apply({{"wmName", ""}, {"WatermarkOptions", "Background"}});
    std::string all;
    Kvpf::BuildWatermarkProcedure(ctx_, all);
    Kvpf::BuildBackgroundWatermark(ctx_, all);
    Kvpf::BuildForegroundWatermark(ctx_, all);
    EXPECT_EQ(all, "");
}

// Which page indexes write a watermark under the first-page-only and
// N-up rules.
TEST_F(PageBlocks, PagesThatCarryTheWatermark)
{
    // The index counts document pages, not sheets. In 4-up, pages 0 to 3 share the first sheet: a
    // repeated foreground limited to the first page is written for all four, a single one for page
    // 0 only. A repeated background is written once a sheet, at its first page: 0, 4, 8.
    struct Case {
        const char* name;
        Options options;
        bool background;
        std::vector<int> pages;  // of 0..9
    } cases[] = {
        {"single-up first only", {{"WatermarkFirstPageOnly", "On"}}, false, {0}},
        {"4-up first only, repeat", {{"WatermarkFirstPageOnly", "On"}, {"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}}, false, {0, 1, 2, 3}},
        {"4-up first only, single", {{"WatermarkFirstPageOnly", "On"}, {"MultipleUp", "4Up"}}, false, {0}},
        {"4-up background repeat", {{"WatermarkOptions", "Background"}, {"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}}, true, {0, 4, 8}},
        {"every page", {}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SetUp();
        Apply(c.options);
        std::vector<int> written;
        for (int page = 0; page < 10; ++page) {
            ctx_.pageIndex = static_cast<std::uint16_t>(page);
            std::string background, foreground;
            Kvpf::BuildBackgroundWatermark(ctx_, background);
            Kvpf::BuildForegroundWatermark(ctx_, foreground);
            // The block that the case does not use must be empty on every page, otherwise a
            // watermark would be printed both under and over the content.
            EXPECT_TRUE(c.background ? foreground.empty() : background.empty()) << c.name << " page " << page;
            if (!(c.background ? background : foreground).empty()) written.push_back(page);
        }
        EXPECT_EQ(written, c.pages) << c.name;
    }
}

TEST_F(PageBlocks, PlacementLinesForImposedRotatedAndMirroredPages)
{
    // A rotation or mirroring needs a translation first. Turning by 180 degrees about the corner
    // would throw the page off the sheet, so the origin moves to 4961 7016 beforehand; mirroring
    // flips x only, so it moves by 4961 0.
    struct Case {
        const char* name;
        Options options;
        bool landscape;
        std::string expected;
    } cases[] = {
        {"single-up background with margins",
         {{"WatermarkOptions", "Background"}}, false, "-100 -100 translate\r\n100 100 4761 6816 rectclip\r\n"},
        {"2-up repeat, portrait pages",
         {{"MultipleUp", "2Up"}, {"wmRepeatOnWholePage", "On"}}, false,
         "initclip\r\ninitmatrix\r\n90 rotate \r\n0.12 -0.12 scale\r\n100 100 6816 4761 rectclip\r\n"},
        {"4-up repeat foreground",
         {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}}, false,
         "initclip\r\ninitmatrix\r\n0 842 translate \r\n0.12 -0.12 scale\r\n100 100 4761 6816 rectclip\r\n"},
        {"4-up single background", {{"MultipleUp", "4Up"}, {"WatermarkOptions", "Background"}}, false,
         "-100 -100 translate\r\n"},
        {"4-up single foreground", {{"MultipleUp", "4Up"}}, false, "0 842 translate \r\n0.12 -0.12 scale\r\n"},
        {"image rotation of portrait pages", {{"ImageRotation", "Portrait"}}, false,
         "-100 -100 translate\r\n100 100 4761 6816 rectclip\r\n4961 7016 translate\r\n180 rotate\r\n"},
        {"portrait rotation leaves a landscape page (area exchanged)", {{"ImageRotation", "Portrait"}}, true,
         "-100 -100 translate\r\n100 100 6816 4761 rectclip\r\n"},
        {"mirrored portrait page", {{"MirroringImage", "True"}}, false,
         "-100 -100 translate\r\n100 100 4761 6816 rectclip\r\n4961 0 translate\r\n-1 1 scale\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        // Margins of 4.233 mm are 100 pixels at 600 dpi. The area left is 201.534 x 288.534 mm, or
        // 4761 x 6816 pixels, the numbers in the clip lines.
        ctx_.area = {4233, 4233, 205767, 292767};
        // The area itself stays in portrait; for a landscape page the placement code exchanges the
        // sides, which gives 6816 x 4761.
        ctx_.landscape = c.landscape;
        Apply(c.options);
        EXPECT_EQ(Placement(), c.expected) << c.name;
    }
}

TEST_F(PageBlocks, MultipleUpCountOfEachKeyword)
{
    // "8Up" is not among the supported keywords and counts as a single page, as does a missing
    // option below, so the count does not drop to 0.
    const std::pair<const char*, int> cases[] = {{"None", 1}, {"2Up", 2}, {"6Up", 6}, {"16Up", 16}, {"8Up", 1}};
    for (const auto& [keyword, count] : cases) {
        model_.options["MultipleUp"] = keyword;
        EXPECT_EQ(Kvpf::GetMultipleUpCount(ctx_), count) << keyword;
    }
    model_.options.erase("MultipleUp");
    EXPECT_EQ(Kvpf::GetMultipleUpCount(ctx_), 1);
}

TEST_F(PageBlocks, AScaledPageClipsTheOutputAreaAtItsScale)
{
    // A4 printed on A3 by fit to new page: 141 %.
    Apply({{"FitToNewPage", "On"}, {"OutputPaperSize", "A3"}});
    // The two attributes order their numbers differently: ImageableArea has the length first and
    // the width third, PaperDimension the width and then the length. The keys are feature, choice
    // and attribute, and the A3 size is stored under both paper features.
    model_.optionAttributes[{"PaperSize", "A3", "ImageableArea"}] = {"420000", "0", "297000", "0"};
    model_.optionAttributes[{"OutputPaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
    model_.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"297000", "0", "210000", "0"};
    model_.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
    model_.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    ASSERT_TRUE(Kvpf::IsScaledToOutputPaper(ctx_));
    const int percent = Kvpf::GetOutputScalePercent(ctx_);
    // Rules out 0 before the division below, and shows that the page is enlarged.
    ASSERT_GT(percent, 100);
    std::string foreground;
    Kvpf::BuildForegroundWatermark(ctx_, foreground);
    const double k = percent / 100.0;
    // The clip is written in the coordinates of the unscaled page, so A3's width of 7016 pixels is
    // divided by the scale. At 141 percent that is 7016 / 1.41 = 4975.9, rounded to 4976.
    const std::string width = std::to_string(static_cast<int>(7016 / k + 0.5));
    EXPECT_EQ(foreground.rfind("gsave\r\n", 0), 0u) << foreground;
    // The spaces on both sides keep the number from matching inside a longer one.
    EXPECT_NE(foreground.find(" " + width + " "), std::string::npos) << foreground;
    EXPECT_NE(foreground.find("0 0 translate \r\nDrawWatermark\r\n\r\ngrestore\r\n"), std::string::npos) << foreground;
}

TEST_F(PageBlocks, AnUnknownOutputPaperWritesNoScaledBlock)
{
    // The paper model knows neither paper: 0 %, nothing to divide by.
    Apply({{"FitToNewPage", "On"}, {"OutputPaperSize", "Custom"}});
    // The page still counts as scaled, because that is decided without a known paper size. The
    // builder therefore has to check the percentage itself.
    ASSERT_TRUE(Kvpf::IsScaledToOutputPaper(ctx_));
    ASSERT_EQ(Kvpf::GetOutputScalePercent(ctx_), 0);
    std::string foreground;
    Kvpf::BuildForegroundWatermark(ctx_, foreground);
    EXPECT_EQ(foreground, "");
}

TEST_F(PageBlocks, NumbersKeepTheirPointAndSignUnderADecimalCommaLocale)
{
    // The locale applies to the whole process. Under this one, printf-style formatting writes
    // "0,12", which PostScript cannot read as a number.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "no de_DE.UTF-8 locale (scripts/setup.sh makes it)";
    Apply({{"MultipleUp", "4Up"}});
    // A left edge of -4233 puts a negative coordinate through the number formatting.
    ctx_.area = {-4233, 4233, 205767, 292767};
    const std::string placement = Placement();
    // Set back before the checks, so a failing one cannot leave the comma locale to the tests that
    // follow.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(placement.find("0.12 -0.12 scale"), std::string::npos) << placement;
    EXPECT_EQ(Kvpf::PsInt(-std::int64_t{-5}), "5");
    // 0.125 is exact in binary, so this is a true tie; it goes to the even digit, -0.12 and not
    // -0.13.
    EXPECT_EQ(Kvpf::PsFixed(-0.125, 2), "-0.12");
}

// The 'FPDo' pieces of a text: flags, header and the text's bytes.
TEST(InjectionPieces, TextsAreSentInPiecesOfAtMost65535Bytes)
{
    // The first piece has flag 0 and each following one flag 1. An empty text still sends one
    // piece, and an exact multiple of 65535 sends no empty piece at the end.
    struct Case {
        std::size_t length;
        std::vector<std::pair<std::uint32_t, std::size_t>> pieces;  // flag, bytes
    } cases[] = {
        {0, {{0, 0}}},
        {65535, {{0, 65535}}},
        {65536, {{0, 65535}, {1, 1}}},
        {2 * 65535, {{0, 65535}, {1, 65535}}},
    };
    for (const Case& c : cases) {
        // Owned by the test and only pointed to by the handler, so it must live until
        // SendInjectionData returns.
        std::unique_ptr<BYTE[]> buffer;
        std::vector<std::pair<std::uint32_t, std::size_t>> seen;
        std::string joined;
        Kvpf::WatermarkJobHandler handler;
        handler.buffer = &buffer;
        handler.send = [&](const BYTE* bytes, std::size_t size) {
            // 12 bytes of header, 65535 of text and a terminating zero make 65548. The full size
            // is sent even for a piece of one byte, so the size says nothing about the text's
            // length.
            EXPECT_EQ(size, 65548u);
            std::uint32_t flag = 0, version = 0;
            std::uint16_t point = 0, page = 0;
            // The header is read field by field at its byte offsets: flag at 0, version at 4,
            // injection point at 8, page at 10.
            std::memcpy(&flag, bytes, 4);
            std::memcpy(&version, bytes + 4, 4);
            std::memcpy(&point, bytes + 8, 2);
            std::memcpy(&page, bytes + 10, 2);
            EXPECT_EQ(version, 0x10000u);
            EXPECT_EQ(point, 105);
            EXPECT_EQ(page, 7);
            const char* text = reinterpret_cast<const char*>(bytes + 12);
            // The zero byte alone marks where a piece ends. The search stops at the 65536 bytes
            // behind the header, so a piece without a terminator gives 65536 and fails the check
            // below.
            const std::size_t length = strnlen(text, 65536);
            EXPECT_LT(length, 65536u);
            seen.emplace_back(flag, length);
            joined.append(text, length);
            return 1;
        };
        std::string text(c.length, 'x');
        // A different last byte makes a lost or misplaced end visible, which a text of equal
        // characters would hide.
        if (!text.empty()) text.back() = 'y';
        EXPECT_EQ(Kvpf::CWMJobGenerator::SendInjectionData(handler, 105, text, 7), 1);
        EXPECT_EQ(seen, c.pieces) << c.length;
        // Joining the pieces must give back the text unchanged, so nothing is dropped or sent
        // twice at the 65535 boundary.
        EXPECT_EQ(joined, text) << c.length;
    }
}

}  // namespace
