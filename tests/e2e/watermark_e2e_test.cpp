// The printed watermark end to end, on the road a user takes: the sample
// printer installed, `drvhost print` run with the watermark's settings, and
// the job's PostScript rendered by Ghostscript. The checks count the
// watermark's own colour (pure red) page by page: it must be on every page
// that shows one, on the sheet and inside the cell of its logical page when
// several pages share a sheet, and the document's own drawing (black) must
// still be there. On the PCL road the plug-in draws on the application's
// context, and `print` lists what it drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/watermark/bmp_builder.h"
#include "print_fixture.h"
#include "sample_host_fixture.h"
#include "support/machine_root.h"

namespace {

using hosttest::ProcessResult;

// The rendering resolution: coarse, but a text watermark still covers
// hundreds of pixels.
constexpr int kWatermarkDpi = 36;

// A document of `pages` pages, each with a black block in its lower left
// corner and its number, both in default user space.
std::string WatermarkDocument(int pages)
{
    std::string text = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages) + "\n%%EndComments\n";
    for (int page = 1; page <= pages; ++page)
        text += "%%Page: " + std::to_string(page) + " " + std::to_string(page) +
                "\n0 setgray 40 40 120 80 rectfill\n/Helvetica findfont 24 scalefont setfont 40 140 moveto (Page " +
                std::to_string(page) + ") show\nshowpage\n";
    return text + "%%EOF\n";
}

// Where the black of a page of that document is, as a share of the page
// from its top left corner.
constexpr double kDocumentInkX = 0.16, kDocumentInkY = 0.88;

// One rendered sheet: its size, and for each of its cells (columns x rows,
// left to right, top to bottom) the red and the black pixels and the red
// pixels' centre.
struct InkSheet {
    int width = 0, height = 0;
    struct Cell {
        long red = 0, black = 0;
        long pink = 0;  // red lightened towards white
        long grey = 0;
        double redX = 0, redY = 0;  // centre of the red pixels, as a share of the cell
        double blackX = 0, blackY = 0;  // centre of the black pixels, likewise
    };
    std::vector<Cell> cells;
};

// Reads a binary PPM picture that Ghostscript wrote; false when it is none.
bool ReadInkSheet(const std::string& path, int columns, int rows, InkSheet& sheet)
{
    std::ifstream in(path, std::ios::binary);
    // "P6", the width, height and largest value, with comment lines between.
    std::vector<std::string> fields;
    for (std::string line; fields.size() < 4 && std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        for (std::string word; words >> word;) fields.push_back(word);
    }
    if (fields.size() != 4 || fields[0] != "P6" || fields[3] != "255") return false;
    sheet.width = std::atoi(fields[1].c_str());
    sheet.height = std::atoi(fields[2].c_str());
    if (sheet.width <= 0 || sheet.height <= 0) return false;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(sheet.width) * sheet.height * 3);
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()))) return false;
    sheet.cells.assign(static_cast<std::size_t>(columns * rows), {});
    std::vector<double> sumX(sheet.cells.size()), sumY(sheet.cells.size());
    std::vector<double> blackX(sheet.cells.size()), blackY(sheet.cells.size());
    const int cellWidth = sheet.width / columns, cellHeight = sheet.height / rows;
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * sheet.width + x) * 3];
            const int column = std::min(x / cellWidth, columns - 1), row = std::min(y / cellHeight, rows - 1);
            const auto index = static_cast<std::size_t>(row * columns + column);
            if (p[0] >= 200 && p[1] <= 80 && p[2] <= 80) {
                ++sheet.cells[index].red;
                sumX[index] += static_cast<double>(x - column * cellWidth) / cellWidth;
                sumY[index] += static_cast<double>(y - row * cellHeight) / cellHeight;
            } else if (p[0] <= 60 && p[1] <= 60 && p[2] <= 60) {
                ++sheet.cells[index].black;
                blackX[index] += static_cast<double>(x - column * cellWidth) / cellWidth;
                blackY[index] += static_cast<double>(y - row * cellHeight) / cellHeight;
            } else if (p[0] >= 200 && p[1] >= 90 && p[1] <= 200 && p[2] >= 90 && p[2] <= 200) {
                ++sheet.cells[index].pink;
            } else if (p[0] >= 90 && p[0] <= 220 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12) {
                ++sheet.cells[index].grey;
            }
        }
    for (std::size_t i = 0; i < sheet.cells.size(); ++i) {
        if (sheet.cells[i].red > 0) {
            sheet.cells[i].redX = sumX[i] / sheet.cells[i].red;
            sheet.cells[i].redY = sumY[i] / sheet.cells[i].red;
        }
        if (sheet.cells[i].black > 0) {
            sheet.cells[i].blackX = blackX[i] / sheet.cells[i].black;
            sheet.cells[i].blackY = blackY[i] / sheet.cells[i].black;
        }
    }
    return true;
}

class WatermarkPrintTest : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (HasFatalFailure()) return;
        // A solid red picture, an inch square at 2835 pixels per metre.
        testsupport::WriteHostFile(Root() + "/drive_c/wm.bmp",
                                   watermarktest::BuildBmp({72, 72, 24, 40, 2835}, [](int, int) { return 0xFF0000u; }));
        // The watermark's red shows on a job in colour: the printing
        // preferences print in black and white, which draws every mark grey.
        const ProcessResult colour = Run({"set", hosttest::kSamplePrinter, "OutputColor", "Color"});
        ASSERT_EQ(colour.exitCode, 0) << colour.out << colour.err;
    }

    // Prints a document of `pages` pages with these settings (besides the
    // watermark's own, which the row chooses).
    ProcessResult Print(const std::vector<std::string>& sets, int pages, const std::vector<std::string>& options = {})
    {
        const std::string document = io_ + "/document.ps";
        testsupport::WriteHostFile(document, WatermarkDocument(pages));
        std::vector<std::string> args{"print", hosttest::kSamplePrinter};
        args.insert(args.end(), options.begin(), options.end());
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        args.insert(args.end(), {document, io_ + "/job.prn"});
        return Run(args);
    }

    // Ghostscript's rendering of the printed job, one sheet per page it
    // output, each cut into columns x rows cells; the interpreter's errors.
    std::string Render(int columns, int rows, std::vector<InkSheet>& sheets, int dpi = kWatermarkDpi)
    {
        if (std::system("gs --version > /dev/null 2>&1") != 0) return "no Ghostscript";
        const std::string spool = testsupport::ReadHostFile(io_ + "/job.prn");
        const std::size_t start = spool.find("%!PS");
        if (start == std::string::npos) return "no PostScript in the job";
        const std::size_t end = spool.find("\x1B%-12345X", start);
        const std::string job = io_ + "/job.ps", log = io_ + "/gs.log";
        testsupport::WriteHostFile(job, spool.substr(start, end == std::string::npos ? std::string::npos : end - start));
        const std::string command = "rm -f " + io_ + "/sheet-*.ppm; gs -q -dBATCH -dNOPAUSE -dSAFER -r" +
                                    std::to_string(dpi) + " -sDEVICE=ppmraw -sOutputFile=" + io_ +
                                    "/sheet-%d.ppm " + KVPF_SOURCE_DIR + "/samples/printer/gs/resident.ps " + job +
                                    " > " + log + " 2>&1";
        const int status = std::system(command.c_str());
        const std::string output = testsupport::ReadHostFile(log);
        if (status != 0 || output.find("Error") != std::string::npos) return output.empty() ? "failed" : output;
        sheets.clear();
        for (int n = 1;; ++n) {
            InkSheet sheet;
            if (!ReadInkSheet(io_ + "/sheet-" + std::to_string(n) + ".ppm", columns, rows, sheet)) break;
            sheets.push_back(std::move(sheet));
        }
        return {};
    }
};

// The watermarks the rows print: red, at full density, centred.
const std::vector<std::string> kTextWatermark = {
    "wmName=DRAFT", "wmType=Text",   "wmText=DRAFT",        "wmColor=255",           "wmDensity=100",
    "wmAngle=0",    "wmBorder=Off", "wmPosition=Center", "wmRepeatOnWholePage=Off"};
// A name chooses the stored watermark with its values (a name no store
// holds is refused): the picture is DRAFT made over into one, as the edit
// dialog makes a bitmap watermark (no angle, border or colour).
const std::vector<std::string> kBitmapWatermark = {
    "wmName=DRAFT",      "wmType=Bitmap", "wmBitmap=C:\\wm.bmp", "wmScale=100", "wmDensity=100",
    "wmPosition=Center", "wmAngle=0",     "wmBorder=Off",        "wmColor=0",   "wmRepeatOnWholePage=Off"};

struct WatermarkLayout {
    const char* name;
    std::vector<std::string> sets;
    int pages;            // of the document
    int sheets;           // printed
    int columns, rows;    // cells of a sheet
    // Which cells of each sheet hold a page (and so a watermark), sheet by
    // sheet, as one string of '1' and '0' per sheet.
    std::vector<std::string> filled;
};

struct WatermarkRow {
    bool bitmap;
    bool background;
    WatermarkLayout layout;
};

std::string WatermarkRowName(const WatermarkRow& row)
{
    return std::string(row.bitmap ? "bitmap" : "text") + ", " + (row.background ? "background" : "foreground") + ", " +
           row.layout.name;
}

const WatermarkLayout kWatermarkLayouts[] = {
    {"1-up", {}, 2, 2, 1, 1, {"1", "1"}},
    {"4-up", {"MultipleUp=4Up", "%PagePerSheet=4"}, 3, 1, 2, 2, {"1110"}},
    {"mixed sizes", {"EnableMixSizePrint=True"}, 2, 2, 1, 1, {"1", "1"}},
    {"fit to new page", {"FitToNewPage=On", "OutputPaperSize=A3"}, 2, 2, 1, 1, {"1", "1"}},
    // A fit onto the paper's own size is the page as it is.
    {"fit to the same size", {"FitToNewPage=On", "OutputPaperSize=SameAsPaperSize"}, 2, 2, 1, 1, {"1", "1"}},
};

std::vector<WatermarkRow> WatermarkRows()
{
    std::vector<WatermarkRow> rows;
    for (const bool bitmap : {false, true})
        for (const bool background : {false, true})
            for (const WatermarkLayout& layout : kWatermarkLayouts) rows.push_back({bitmap, background, layout});
    return rows;
}

class WatermarkLayoutTest : public WatermarkPrintTest, public ::testing::WithParamInterface<WatermarkRow> {};

// Every row prints without an error, with the right number of sheets; a
// cell that holds a page shows the watermark's red near its middle and the
// document's black where the document drew it (its lower left corner), an
// empty cell neither.
TEST_P(WatermarkLayoutTest, TheWatermarkIsOnEveryPageInsideItsCell)
{
    const WatermarkRow& row = GetParam();
    std::vector<std::string> sets = row.bitmap ? kBitmapWatermark : kTextWatermark;
    sets.push_back(std::string("WatermarkOptions=") + (row.background ? "Background" : "Foreground"));
    sets.insert(sets.end(), row.layout.sets.begin(), row.layout.sets.end());
    const ProcessResult printed = Print(sets, row.layout.pages);
    ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
    EXPECT_EQ(printed.out.find("Plug-in: "), std::string::npos) << printed.out;

    std::vector<InkSheet> sheets;
    const std::string errors = Render(row.layout.columns, row.layout.rows, sheets);
    if (errors == "no Ghostscript") GTEST_SKIP() << errors;
    ASSERT_EQ(errors, "") << testsupport::ReadHostFile(io_ + "/job.ps").substr(0, 4000);
    ASSERT_EQ(sheets.size(), static_cast<std::size_t>(row.layout.sheets));
    for (std::size_t s = 0; s < sheets.size(); ++s)
        for (std::size_t c = 0; c < sheets[s].cells.size(); ++c) {
            const InkSheet::Cell& cell = sheets[s].cells[c];
            const std::string where = "sheet " + std::to_string(s + 1) + " cell " + std::to_string(c + 1);
            if (row.layout.filled[s][c] == '0') {
                EXPECT_EQ(cell.red, 0) << where;
                EXPECT_EQ(cell.black, 0) << where;
                continue;
            }
            EXPECT_GT(cell.red, 40) << where;
            EXPECT_GT(cell.black, 40) << where << ": the document's drawing";
            EXPECT_NEAR(cell.blackX, kDocumentInkX, 0.06) << where << ": the document's drawing";
            EXPECT_NEAR(cell.blackY, kDocumentInkY, 0.06) << where << ": the document's drawing";
            EXPECT_NEAR(cell.redX, 0.5, 0.15) << where;
            EXPECT_NEAR(cell.redY, 0.5, 0.15) << where;
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WatermarkLayoutTest, ::testing::ValuesIn(WatermarkRows()),
                         [](const ::testing::TestParamInfo<WatermarkRow>& info) {
                             std::string name = WatermarkRowName(info.param);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A page painted all over hides the watermark under it but not the one over
// it; a lighter density paints the same place lighter; the transparent
// watermark paints about every other pixel of the solid one.
TEST_F(WatermarkPrintTest, PlacementDensityAndTransparencyShowInTheInk)
{
    const std::string document = io_ + "/document.ps";
    // The transparent watermark's hatching is a few device pixels fine: it
    // shows at a finer rendering.
    const auto print = [&](const std::vector<std::string>& more, bool opaque, InkSheet::Cell& cell,
                           int dpi = kWatermarkDpi) {
        std::vector<std::string> sets = kTextWatermark;
        sets.insert(sets.end(), more.begin(), more.end());
        if (opaque) {
            testsupport::WriteHostFile(io_ + "/opaque.ps", "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
                                                           "0.5 setgray 0 0 595 842 rectfill\nshowpage\n%%EOF\n");
        }
        std::vector<std::string> args{"print", hosttest::kSamplePrinter};
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        if (opaque) {
            args.insert(args.end(), {io_ + "/opaque.ps", io_ + "/job.prn"});
            const ProcessResult printed = Run(args);
            ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
        } else {
            const ProcessResult printed = Print(sets, 1);
            ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
        }
        std::vector<InkSheet> sheets;
        const std::string errors = Render(1, 1, sheets, dpi);
        if (errors == "no Ghostscript") GTEST_SKIP() << errors;
        ASSERT_EQ(errors, "");
        ASSERT_EQ(sheets.size(), 1u);
        cell = sheets[0].cells[0];
    };
    InkSheet::Cell under, over, solid, light, transparent;
    print({"WatermarkOptions=Background"}, true, under);
    print({"WatermarkOptions=Foreground"}, true, over);
    print({"WatermarkOptions=Foreground"}, false, solid);
    print({"WatermarkOptions=Foreground", "wmDensity=50"}, false, light);
    InkSheet::Cell fine;
    print({"WatermarkOptions=Foreground"}, false, fine, 150);
    print({"WatermarkOptions=Transparency"}, false, transparent, 150);
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_EQ(under.red, 0);
    EXPECT_GT(over.red, 40);
    ASSERT_GT(solid.red, 40);
    EXPECT_EQ(light.red, 0);
    EXPECT_NEAR(static_cast<double>(light.pink) / solid.red, 1.0, 0.3);
    ASSERT_GT(fine.red, 0);
    EXPECT_NEAR(static_cast<double>(transparent.red) / fine.red, 0.5, 0.2);
}

// As a new user: the watermark chosen on the sheet, the letter printed with
// that devmode and the first page only; the watermark is on page 1 alone.
TEST_F(WatermarkPrintTest, ANewUsersLetterCarriesTheWatermarkOnItsFirstPageOnly)
{
    const std::string devmode = io_ + "/letter.dm", script = io_ + "/choose.txt", spool = io_ + "/job.prn";
    testsupport::WriteHostFile(script, "page Watermark\nselect LST_T014_Watermark DRAFT\nok\n");
    EXPECT_NE(Output({"sheet", hosttest::kSamplePrinter, "document", "--devmode", devmode, "--script", script})
                  .find("result ok"),
              std::string::npos);
    const std::string printed = Output({"print", hosttest::kSamplePrinter, "--devmode", devmode, "--set",
                                        "WatermarkFirstPageOnly=On",
                                        std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps", spool});
    EXPECT_EQ(printtest::Count(printed, "private escape 'FPDo'"), 3u + 2u + 2u) << printed;
    // The predefined watermark prints transparent (hatched): a finer
    // rendering shows it.
    std::vector<InkSheet> sheets;
    const std::string errors = Render(1, 1, sheets, 150);
    if (errors == "no Ghostscript") GTEST_SKIP() << errors;
    ASSERT_EQ(errors, "");
    ASSERT_EQ(sheets.size(), 3u);
    // The predefined DRAFT is grey, which the letter has nowhere.
    for (std::size_t page = 0; page < 3; ++page)
        EXPECT_EQ(sheets[page].cells[0].grey > 40, page == 0) << "page " << page + 1;
    const std::string job = testsupport::ReadHostFile(spool);
    std::vector<std::size_t> starts;
    for (std::size_t at = job.find("%%Page: "); at != std::string::npos; at = job.find("%%Page: ", at + 1))
        starts.push_back(at);
    ASSERT_EQ(starts.size(), 3u);
    starts.push_back(job.size());
    for (std::size_t page = 0; page < 3; ++page) {
        const std::string text = job.substr(starts[page], starts[page + 1] - starts[page]);
        EXPECT_EQ(text.find("DrawWatermark") != std::string::npos, page == 0) << "page " << page + 1;
    }
}

// A picture the printer cannot read: the job prints, its pages without the
// watermark, and print says why.
TEST_F(WatermarkPrintTest, AnUnreadablePictureIsLeftOutAndPrintSaysWhy)
{
    // 2000 x 2000 pixels of 24 bits stated, 4 bytes of image; and a picture
    // stated larger than the reader takes.
    std::string damaged = watermarktest::BuildBmp({2000, 2000, 24}, [](int, int) { return 0u; }).substr(0, 54) +
                          std::string(4, '\xFF');
    damaged.replace(2, 4, watermarktest::Le32(58));
    damaged.replace(34, 4, watermarktest::Le32(4));  // the image size
    std::string oversized = watermarktest::BuildBmp({1, 1, 24}, [](int, int) { return 0xFF0000u; });
    oversized.replace(18, 8, watermarktest::Le32(40000) + watermarktest::Le32(40000));
    // The same 2000 x 2000 pixels with an image size of 0, which once read
    // as a black block on the PCL road.
    std::string sizeZero = damaged;
    sizeZero.replace(34, 4, watermarktest::Le32(0));
    // Pixels said to lie past the end of the file.
    std::string farOffset = watermarktest::BuildBmp({2, 2, 24}, [](int, int) { return 0x808080u; });
    farOffset.replace(10, 4, watermarktest::Le32(4000));
    // Run-length pictures, which neither road reads.
    std::string runLength = watermarktest::BuildBmp({4, 2, 8, 40, 3780, 2}, [](int, int) { return 1u; },
                                                    watermarktest::Palette({0x000000, 0xFF0000}));
    runLength.replace(30, 4, watermarktest::Le32(1));  // BI_RLE8
    // Rendered: the pages carry no watermark (two rows show it; the others
    // are refused by the same reader).
    const struct {
        const char* name;
        std::string bytes;
        bool rendered;
    } pictures[] = {{"damaged", damaged, true},
                    {"oversized", oversized, true},
                    {"image size 0", sizeZero, false},
                    {"pixels past the end", farOffset, false},
                    {"run-length", runLength, false}};
    for (const auto& picture : pictures) {
        testsupport::WriteHostFile(Root() + "/drive_c/bad.bmp", picture.bytes);
        for (const bool pcl : {false, true}) {
            std::vector<std::string> sets = {"wmName=DRAFT",  "wmType=Bitmap", "wmBitmap=C:\\bad.bmp",
                                             "wmAngle=0",     "wmBorder=Off",  "wmRepeatOnWholePage=Off",
                                             "WatermarkOptions=Foreground"};
            const std::vector<std::string> options =
                pcl ? std::vector<std::string>{"--core", "unidrv", "--set", "PDLKind=PCL", "--overlay", "0=1,0,0"}
                    : std::vector<std::string>{};
            const ProcessResult printed = Print(sets, 2, options);
            const std::string name = std::string(picture.name) + (pcl ? " on PCL" : " on PostScript");
            ASSERT_EQ(printed.exitCode, 0) << name << "\n" << printed.out << printed.err;
            EXPECT_NE(printed.out.find("Plug-in: Watermark picture not printed: C:\\bad.bmp"), std::string::npos)
                << name << "\n" << printed.out;
            EXPECT_NE(printed.out.find("(2 pages)"), std::string::npos) << name;
            if (pcl) {
                EXPECT_EQ(printed.out.find("picture (StretchDIBits)"), std::string::npos) << name;
                continue;
            }
            if (!picture.rendered) continue;
            std::vector<InkSheet> sheets;
            const std::string errors = Render(1, 1, sheets);
            if (errors == "no Ghostscript") GTEST_SKIP() << errors;
            ASSERT_EQ(errors, "") << name;
            ASSERT_EQ(sheets.size(), 2u) << name;
            for (const InkSheet& sheet : sheets) {
                EXPECT_EQ(sheet.cells[0].red, 0) << name;
                EXPECT_GT(sheet.cells[0].black, 40) << name;
            }
        }
    }
}

// A picture repeated over the page is written once for the whole job, each
// copy a short call of it, and is kept no larger than the page's device
// pixels on either side: a small picture at a quarter of its size (thousands
// of copies) and a picture one pixel wide and far taller than any page.
TEST_F(WatermarkPrintTest, ARepeatedPictureCostsThePagesNoMoreThanASingleOne)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* scale;
    } pictures[] = {
        {"64 x 64 at 25 %", watermarktest::BuildBmp({64, 64, 24}, [](int x, int y) { return (x * 4u) << 8 | y * 4u; }),
         "25"},
        {"1 x 200000", watermarktest::BuildBmp({1, 200000, 24}, [](int, int y) { return y % 256u; }), "100"},
    };
    for (const auto& picture : pictures) {
        testsupport::WriteHostFile(Root() + "/drive_c/tile.bmp", picture.bytes);
        std::size_t jobBytes[2] = {};
        for (const bool repeated : {false, true}) {
            const ProcessResult printed =
                Print({"wmName=DRAFT", "wmType=Bitmap", "wmBitmap=C:\\tile.bmp", "wmAngle=0", "wmBorder=Off",
                       "WatermarkOptions=Foreground",
                       std::string("wmScale=") + picture.scale,
                       std::string("wmRepeatOnWholePage=") + (repeated ? "On" : "Off")},
                      3);
            ASSERT_EQ(printed.exitCode, 0) << picture.name << "\n" << printed.out << printed.err;
            const std::string job = testsupport::ReadHostFile(io_ + "/job.prn");
            jobBytes[repeated] = job.size();
            // Every page calls the procedure; none carries the picture.
            std::vector<std::size_t> starts;
            for (std::size_t at = job.find("%%Page: "); at != std::string::npos; at = job.find("%%Page: ", at + 1))
                starts.push_back(at);
            ASSERT_EQ(starts.size(), 3u) << picture.name;
            starts.push_back(job.size());
            for (std::size_t page = 1; page < 3; ++page) {
                const std::string text = job.substr(starts[page], starts[page + 1] - starts[page]);
                EXPECT_EQ(text.find("/wmstrarray ["), std::string::npos) << picture.name << " page " << page + 1;
            }
            EXPECT_EQ(job.find("/wmstrarray ["), job.rfind("/wmstrarray [")) << picture.name << ": written once";
        }
        // The copies cost their calls, not copies of the picture.
        EXPECT_LT(jobBytes[1], jobBytes[0] + 400000) << picture.name;
    }
}

// A text repeated over the page is written once for the whole job: its
// outline once, each tile a short call of it, and every page only calls the
// job's procedure, as a single text's page does. The tiles still cover the
// page: each ninth of the rendered sheet shows red.
TEST_F(WatermarkPrintTest, ARepeatedTextCostsThePagesNoMoreThanASingleOne)
{
    // A logical font of height 1 point: thousands of tiles a page.
    const std::string tiny = "01000000" + std::string(2 * 92 - 8, '0');
    const struct {
        const char* name;
        std::vector<std::string> sets;
        bool inked;  // large enough to count its red at the rendering's resolution
    } texts[] = {{"DRAFT at the default size", {}, true},
                 {"W at height 1", {"wmText=W", "wmLogfont=" + tiny}, false}};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.name);
        std::string pageText[2];
        std::size_t jobBytes[2] = {};
        for (const bool repeated : {false, true}) {
            std::vector<std::string> sets = kTextWatermark;
            sets.insert(sets.end(), text.sets.begin(), text.sets.end());
            sets.push_back("WatermarkOptions=Foreground");
            sets.push_back(std::string("wmRepeatOnWholePage=") + (repeated ? "On" : "Off"));
            const ProcessResult printed = Print(sets, 3);
            ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
            const std::string job = testsupport::ReadHostFile(io_ + "/job.prn");
            jobBytes[repeated] = job.size();
            const std::size_t last = job.find("%%Page: 3 3");
            ASSERT_NE(last, std::string::npos);
            pageText[repeated] = job.substr(last, job.find("%%Trailer", last) - last);
            EXPECT_NE(pageText[repeated].find("DrawWatermark\r\n"), std::string::npos) << pageText[repeated];
            if (!repeated) continue;
            EXPECT_EQ(job.find("/wmfigure {"), job.rfind("/wmfigure {")) << "the outline is written once";
            EXPECT_NE(job.find("/wmfigure {"), std::string::npos);
            EXPECT_GT(job.find("/wmfigure {"), job.find("/DrawWatermark {"));
            EXPECT_LT(job.find("/wmfigure {"), job.find("%%Page: 1 1"));
            std::vector<InkSheet> sheets;
            const std::string errors = Render(3, 3, sheets);
            if (errors == "no Ghostscript") GTEST_SKIP() << errors;
            ASSERT_EQ(errors, "");
            ASSERT_EQ(sheets.size(), 3u);
            if (!text.inked) continue;
            for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet)
                for (std::size_t cell = 0; cell < sheets[sheet].cells.size(); ++cell)
                    EXPECT_GT(sheets[sheet].cells[cell].red, 20) << "sheet " << sheet + 1 << " cell " << cell;
        }
        // The page calls the procedure as a single text's does, and the
        // tiles cost their calls once, not an outline each.
        EXPECT_LE(pageText[1].size(), pageText[0].size() + 64) << pageText[1];
        EXPECT_LT(jobBytes[1], jobBytes[0] + 200000);
    }
}

// Printed from the print host for 32-bit applications, the document is
// rendered later by a rendering plug-in of its own, which is played the
// watermark texts the application's pages were sent: every page prints as
// the same job prints without the print host, whatever road its job data
// takes (the hand-over file, or the separate job-information job of a shared
// network printer that despools its jobs as they come).
TEST_F(WatermarkPrintTest, FromThePrintHostEveryPagePrintsTheWatermarkItPrintsWithout)
{
    const struct {
        const char* name;
        std::vector<std::string> sets;
        const char* marked;  // the pages that show it, one '1' or '0' each
    } watermarks[] = {
        {"CONFIDENTIAL", {"wmName=CONFIDENTIAL"}, "111"},
        {"CONFIDENTIAL on the first page only", {"wmName=CONFIDENTIAL", "WatermarkFirstPageOnly=On"}, "100"},
    };
    const struct {
        const char* name;
        std::vector<std::string> connection;
    } roads[] = {
        {"local printer", {"local"}},
        {"shared network printer, despooling 0", {"shared-network", "--emf-despooling", "0"}},
        {"shared network printer, despooling 1", {"shared-network", "--emf-despooling", "1"}},
    };
    constexpr int kPages = 3, kDpi = 50;
    // The sheets Ghostscript renders of the last job printed, pixel for pixel.
    const auto rendered = [&](const std::string& name, std::vector<std::string>& pages) {
        std::vector<InkSheet> sheets;
        const std::string errors = Render(1, 1, sheets, kDpi);
        if (errors == "no Ghostscript") GTEST_SKIP() << errors;
        ASSERT_EQ(errors, "") << name;
        ASSERT_EQ(sheets.size(), static_cast<std::size_t>(kPages)) << name;
        pages.clear();
        for (int n = 1; n <= kPages; ++n)
            pages.push_back(testsupport::ReadHostFile(io_ + "/sheet-" + std::to_string(n) + ".ppm"));
    };
    const auto differing = [](const std::string& a, const std::string& b) {
        long count = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i] ? 1 : 0;
        return count;
    };
    ASSERT_EQ(Print({}, kPages).exitCode, 0);
    std::vector<std::string> plain;
    rendered("no watermark", plain);
    if (HasFatalFailure() || IsSkipped()) return;
    for (const auto& watermark : watermarks) {
        ASSERT_EQ(Run({"connection", hosttest::kSamplePrinter, "local"}).exitCode, 0);
        const ProcessResult direct = Print(watermark.sets, kPages);
        ASSERT_EQ(direct.exitCode, 0) << watermark.name << "\n" << direct.out << direct.err;
        std::vector<std::string> expected;
        rendered(watermark.name, expected);
        if (HasFatalFailure()) return;
        for (int page = 0; page < kPages; ++page) {
            const long ink = differing(expected[page], plain[page]);
            if (watermark.marked[page] == '1') EXPECT_GT(ink, 400) << watermark.name << " page " << page + 1;
            else EXPECT_EQ(ink, 0) << watermark.name << " page " << page + 1;
        }
        for (const auto& road : roads) {
            const std::string name = std::string(watermark.name) + ", " + road.name;
            std::vector<std::string> connection{"connection", hosttest::kSamplePrinter};
            connection.insert(connection.end(), road.connection.begin(), road.connection.end());
            ASSERT_EQ(Run(connection).exitCode, 0) << name;
            const ProcessResult printed = Print(watermark.sets, kPages, {"--print-host"});
            ASSERT_EQ(printed.exitCode, 0) << name << "\n" << printed.out << printed.err;
            std::vector<std::string> pages;
            rendered(name, pages);
            if (HasFatalFailure()) return;
            for (int page = 0; page < kPages; ++page)
                EXPECT_EQ(differing(pages[page], expected[page]), 0) << name << " page " << page + 1;
            // Each watermark text the application's context was sent is kept,
            // then played before the page it was sent for.
            const std::size_t sent = printtest::Count(direct.out, "private escape 'FPDo'");
            ASSERT_GT(sent, 0u) << name << "\n" << direct.out;
            EXPECT_EQ(printtest::Count(printed.out, "'FPDo' {0, 65536}, 65548 bytes -> 1, kept "), sent) << name;
            EXPECT_EQ(printtest::Count(printed.out, "'FPDo' {0, 65536}, 65548 bytes -> 1, played "), sent) << name;
            std::size_t keptBefore = printtest::Count(printed.out, "-> 1, kept before the first page");
            EXPECT_EQ(keptBefore, printtest::Count(printed.out, "-> 1, played before page 1")) << name;
            for (int page = 2; page <= kPages; ++page) {
                const std::size_t kept =
                    printtest::Count(printed.out, "-> 1, kept after page " + std::to_string(page - 1) + "\n");
                const std::size_t played =
                    printtest::Count(printed.out, "-> 1, played before page " + std::to_string(page) + "\n");
                EXPECT_EQ(kept, played) << name << " page " << page;
                keptBefore += kept;
            }
            // Every text kept is kept before some page.
            EXPECT_EQ(keptBefore, sent) << name;
        }
    }
}

// On the PCL road the plug-in draws the watermark (its text, or its picture)
// and the header/footer's page number (at the bottom's centre) on the
// application's context, on every page.
TEST_F(WatermarkPrintTest, OnThePclRoadEveryPageCarriesTheWatermarkAndItsNumber)
{
    const struct {
        const char* name;
        std::vector<std::string> watermark;
        const char* drawn;
    } cases[] = {{"text", kTextWatermark, "  text \"DRAFT\" in "},
                 {"bitmap", kBitmapWatermark, "  picture (StretchDIBits)\n"}};
    for (const auto& c : cases) {
        std::vector<std::string> sets = c.watermark;
        sets.insert(sets.end(), {"HFPageNumberToPrint=On", "HFPageNumberPosition=Bottom"});
        const ProcessResult printed =
            Print(sets, 3, {"--core", "unidrv", "--set", "PDLKind=PCL", "--overlay", "0=1,0,1"});
        ASSERT_EQ(printed.exitCode, 0) << c.name << "\n" << printed.out << printed.err;
        const std::string drawn = printed.out.substr(printed.out.find("Drawn on the application's context:"));
        std::vector<std::string> pages;
        for (std::size_t at = drawn.find("  StartPage\n"); at != std::string::npos;) {
            const std::size_t next = drawn.find("  StartPage\n", at + 1);
            pages.push_back(drawn.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        ASSERT_EQ(pages.size(), 3u) << c.name << "\n" << drawn;
        for (std::size_t page = 0; page < pages.size(); ++page) {
            EXPECT_NE(pages[page].find(std::string("  0x5003 {1}\n") + c.drawn), std::string::npos)
                << c.name << " page " << page + 1 << "\n" << pages[page];
            EXPECT_NE(pages[page].find("  0x5008 {1}\n  text \"Page " + std::to_string(page + 1) + "\" in "),
                      std::string::npos)
                << c.name << " page " << page + 1 << "\n" << pages[page];
        }
    }
}

// On the PCL road a black and white job draws the watermark and the
// header/footer in grey: every text the plug-in draws in a colour is drawn
// in the colour's grey.
TEST_F(WatermarkPrintTest, OnThePclRoadABlackAndWhiteJobDrawsItsMarksInGrey)
{
    std::vector<std::string> sets = kTextWatermark;
    sets.insert(sets.end(), {"HFPageNumberToPrint=On", "HFPageNumberPosition=Bottom", "HFFontColor=Red"});
    for (const char* mode : {"Color", "Mono"}) {
        std::vector<std::string> job = sets;
        job.push_back(std::string("ColorMode=") + mode);
        const ProcessResult printed =
            Print(job, 1, {"--core", "unidrv", "--set", "PDLKind=PCL", "--overlay", "0=1,0,1"});
        ASSERT_EQ(printed.exitCode, 0) << mode << "\n" << printed.out << printed.err;
        // The colours of the texts drawn ("text ... #RRGGBB"), black ones
        // (the measuring of a text before its colour is set) left out.
        std::vector<std::string> colours;
        std::istringstream lines(printed.out.substr(printed.out.find("Drawn on the application's context:")));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t hash = line.rfind(" #");
            if (line.rfind("  text ", 0) == 0 && hash != std::string::npos && line.substr(hash + 2) != "000000")
                colours.push_back(line.substr(hash + 2));
        }
        ASSERT_EQ(colours.size(), 2u) << mode << "\n" << printed.out;  // the watermark's, the page number's
        for (const std::string& colour : colours) {
            const bool grey = colour.substr(0, 2) == colour.substr(2, 2) && colour.substr(2, 2) == colour.substr(4, 2);
            EXPECT_EQ(grey, std::string(mode) == "Mono") << mode << " #" << colour;
        }
    }
}

}  // namespace
