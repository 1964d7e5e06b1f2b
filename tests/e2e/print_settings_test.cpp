// What a user's settings do to the printed job, checked as a person checks
// paper: the sample letter printed by `drvhost print` with the settings of
// each row, its PostScript run by Ghostscript after the printer's resident
// procedures, and the sheets it renders (size, colour coverage, where the
// pages land) or the page-device requests it makes looked at. Then settings
// made by `set` without a devmode file reach a job printed without --set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/watermark/bmp_builder.h"
#include "machine/machine.h"
#include "print_fixture.h"

namespace {

using hosttest::ProcessResult;

// Points of a sheet at the rendering resolution.
constexpr int kDpi = 20;

int Pixels(double points) { return static_cast<int>(std::lround(points * kDpi / 72.0)); }

// One sheet's colour coverage as Ghostscript's inkcov device reports it.
struct Coverage {
    double c = 0, m = 0, y = 0, k = 0;
};

// What Ghostscript made of a job: the sheets rendered, their coverage, and
// each page-device request ("/Duplex true /Tumble false") in order.
struct Rendering {
    std::vector<machine::PngImage> sheets;
    std::vector<Coverage> coverage;
    std::vector<std::string> requests;
    std::string failure;  // the interpreter's complaint, empty when it ran
};

// The part of an ink-bounding box of a sheet, in pixels.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

bool Inked(std::uint32_t pixel)
{
    const int r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
    return r + g + b < 600;
}

Box InkBox(const machine::PngImage& image, int left, int top, int right, int bottom)
{
    Box box;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width); ++x)
            if (Inked(image.pixels[static_cast<std::size_t>(y) * image.width + x])) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Inked pixels in the rectangle.
int Ink(const machine::PngImage& image, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width); ++x)
            count += Inked(image.pixels[static_cast<std::size_t>(y) * image.width + x]) ? 1 : 0;
    return count;
}

// Where the heading of a page lies in its box: the letter's pages carry a
// large heading and a line of text at their top and one small line at their
// bottom, so inside the page's frame the heavier end of the ink is its top.
// Along the sheet's height (across false) that is Top or Bottom, along its
// width Left or Right.
enum class Side { Top, Bottom, Left, Right };

Side HeadingSide(const machine::PngImage& image, const Box& page, bool across)
{
    // Inside the frame's lines.
    const int left = page.left + 2, top = page.top + 2, right = page.right - 1, bottom = page.bottom - 1;
    if (!across) {
        const int quarter = (bottom - top) / 4;
        return Ink(image, left, top, right, top + quarter) >= Ink(image, left, bottom - quarter, right, bottom)
                   ? Side::Top
                   : Side::Bottom;
    }
    const int quarter = (right - left) / 4;
    return Ink(image, left, top, left + quarter, bottom) >= Ink(image, right - quarter, top, right, bottom) ? Side::Left
                                                                                                             : Side::Right;
}

class PrintSettingsTest : public printtest::PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(std::system("gs --version > /dev/null 2>&1"), 0) << "no Ghostscript (scripts/setup.sh installs it)";
    }

    // Prints the letter with the arguments given after the printer's name;
    // the job's PostScript, or empty (with a failure) when it did not print.
    std::string PrintLetter(const std::vector<std::string>& arguments,
                            const std::string& document = std::string(KVPF_SOURCE_DIR) +
                                                          "/samples/printer/jobs/letter.ps")
    {
        const std::string output = Root() + "/out.prn";
        std::vector<std::string> args{"print", printtest::kSamplePrinter};
        args.insert(args.end(), arguments.begin(), arguments.end());
        args.push_back(document);
        args.push_back(output);
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        if (r.exitCode != 0) return {};
        const std::string spool = ReadHostFile(output);
        const std::size_t start = spool.find("%!PS");
        const std::size_t end = spool.find("\x1B%-12345X", start);
        return start == std::string::npos ? std::string() : spool.substr(start, end == std::string::npos ? end : end - start);
    }

    // Ghostscript's output goes through `log`, a file of the caller's.
    std::string Gs(const std::string& device, const std::string& files, const std::string& output,
                   const std::string& log)
    {
        const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -r" + std::to_string(kDpi) + " -sDEVICE=" +
                                    device + " -sOutputFile=" + output + " " + std::string(KVPF_SOURCE_DIR) +
                                    "/samples/printer/gs/resident.ps " + files + " > " + log + " 2>&1";
        const int status = std::system(command.c_str());
        const std::string text = ReadHostFile(log);
        if (status != 0 || text.find("Error") != std::string::npos) return "gs failed: " + text;
        return text;
    }

    // Renders the job in the folder `name` of the machine's root, which must
    // be its own for each rendering made at the same time.
    Rendering Render(const std::string& job, const std::string& name = "render")
    {
        Rendering rendering;
        const std::string folder = Root() + "/" + name;
        const std::string log = folder + "/gs.log";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string jobFile = folder + "/job.ps", logger = folder + "/requests.ps";
        WriteHostFile(jobFile, job);
        // Each page-device request of the job, logged before the device takes it.
        WriteHostFile(logger, "userdict /setpagedevice {(REQUEST) print dup {exch ( /) print =only ( ) print ==only} "
                              "forall () = systemdict /setpagedevice get exec} bind put\n");
        std::string text = Gs("png16m", logger + " " + jobFile, folder + "/sheet%03d.png", log);
        if (text.rfind("gs failed", 0) == 0) {
            rendering.failure = text;
            return rendering;
        }
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("REQUEST ", 0) == 0) rendering.requests.push_back(line.substr(8));
        for (int sheet = 1;; ++sheet) {
            char name[32];
            std::snprintf(name, sizeof name, "/sheet%03d.png", sheet);
            machine::PngImage image;
            if (!machine::ReadPng(folder + name, image)) break;
            rendering.sheets.push_back(std::move(image));
        }
        text = Gs("inkcov", jobFile, "-", log);
        if (text.rfind("gs failed", 0) == 0) {
            rendering.failure = text;
            return rendering;
        }
        std::istringstream coverage(text);
        for (std::string line; std::getline(coverage, line);) {
            Coverage c;
            if (line.find("CMYK") != std::string::npos &&
                std::sscanf(line.c_str(), "%lf %lf %lf %lf", &c.c, &c.m, &c.y, &c.k) == 4)
                rendering.coverage.push_back(c);
        }
        return rendering;
    }
};

// The last value a page-device request gave the key ("true", "[1200 1200]").
std::string Requested(const Rendering& r, const std::string& key)
{
    std::string value;
    for (const std::string& request : r.requests) {
        const std::size_t at = request.find("/" + key + " ");
        if (at == std::string::npos) continue;
        const std::size_t start = at + key.size() + 2;
        std::size_t end = request[start] == '[' ? request.find(']', start) + 1 : request.find(" /", start);
        value = request.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return value;
}

// Whether the job's last two-sided request turns the back over the paper's
// short edge ("/Tumble true"); none when the job makes no such request.
std::optional<bool> LastTumble(const std::string& job)
{
    const std::string request = "<</Duplex true /Tumble ";
    const std::size_t at = job.rfind(request);
    if (at == std::string::npos) return std::nullopt;
    return job.compare(at + request.size(), 4, "true") == 0;
}

void SheetSize(const Rendering& r, double width, double length)
{
    ASSERT_FALSE(r.sheets.empty());
    for (const machine::PngImage& sheet : r.sheets) {
        EXPECT_NEAR(sheet.width, Pixels(width), 1);
        EXPECT_NEAR(sheet.height, Pixels(length), 1);
    }
}

// Every page of the sheet sits upright in a cell of its own: the sheet's
// cells (across x down) each hold at most one page's ink, whose heading is
// at the side given.
void PagesInCells(const machine::PngImage& sheet, int across, int down, int pages, Side heading)
{
    int found = 0;
    const int cellWidth = sheet.width / across, cellHeight = sheet.height / down;
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column) {
            const Box page = InkBox(sheet, column * cellWidth + 1, row * cellHeight + 1, (column + 1) * cellWidth - 1,
                                    (row + 1) * cellHeight - 1);
            if (page.Empty()) continue;
            ++found;
            // The page's frame does not reach over the cell's edges.
            EXPECT_EQ(Ink(sheet, column * cellWidth, row * cellHeight, (column + 1) * cellWidth, row * cellHeight + 1) +
                          Ink(sheet, column * cellWidth, (row + 1) * cellHeight - 1, (column + 1) * cellWidth,
                              (row + 1) * cellHeight),
                      0)
                << "cell " << column << "," << row;
            EXPECT_EQ(HeadingSide(sheet, page, heading == Side::Left || heading == Side::Right), heading)
                << "cell " << column << "," << row;
        }
    EXPECT_EQ(found, pages);
}

struct PrintCase {
    const char* name;
    std::vector<std::string> arguments;  // after the printer's name
    std::function<void(const Rendering&)> check;
};

// A new user's paper on a machine that measures in U.S. units.
constexpr double kLetterWidth = 612;
constexpr double kMillimetre = 72 / 25.4;

// One machine prints every row: a job's --set values stay with the job.
const PrintCase kRuns[] = {
        PrintCase{"A3", {"--set", "PaperSize=A3"}, [](const Rendering& r) { SheetSize(r, 841.86, 1190.58); }},
        PrintCase{"A5", {"--set", "PaperSize=A5"}, [](const Rendering& r) { SheetSize(r, 419.52, 595.26); }},
        PrintCase{"EnvelopeDL", {"--set", "Duplex=None", "--set", "PaperSize=EnvDL"}, [](const Rendering& r) { SheetSize(r, 311.82, 623.64); }},
        PrintCase{"CustomSize",
                  {"--set", "CustomPageWidth=1500", "--set", "CustomPageLength=2000", "--set", "PaperSize=SpecifySize"},
                  [](const Rendering& r) { SheetSize(r, 150 * kMillimetre, 200 * kMillimetre); }},
        PrintCase{"LocalForm", {"--set", "PaperSize=KVL_1"},
                  [](const Rendering& r) { SheetSize(r, 100 * kMillimetre, 150 * kMillimetre); }},
        PrintCase{"Gray", {"--set", "OutputColor=Gray"},
                  [](const Rendering& r) {
                      ASSERT_EQ(r.coverage.size(), 3u);
                      for (const Coverage& c : r.coverage) {
                          EXPECT_EQ(c.c + c.m + c.y, 0.0);
                          EXPECT_GT(c.k, 0.0);
                      }
                  }},
        PrintCase{"Color", {"--set", "OutputColor=Color"},
                  [](const Rendering& r) {
                      ASSERT_EQ(r.coverage.size(), 3u);
                      EXPECT_GT(r.coverage[0].c + r.coverage[0].m + r.coverage[0].y, 0.0);
                  }},
        PrintCase{"Resolution1200", {"--set", "Resolution=1200dpi"},
                  [](const Rendering& r) { EXPECT_EQ(Requested(r, "HWResolution"), "[1200 1200]"); }},
        PrintCase{"TwoUp", {"--set", "%PagePerSheet=2"},
                  [](const Rendering& r) {
                      ASSERT_EQ(r.sheets.size(), 2u);
                      // Side by side on the turned sheet: one above the other
                      // on the paper, each page turned a quarter.
                      const Side first = HeadingSide(
                          r.sheets[0], InkBox(r.sheets[0], 0, 0, r.sheets[0].width, r.sheets[0].height / 2 - 1), true);
                      PagesInCells(r.sheets[0], 1, 2, 2, first);
                      PagesInCells(r.sheets[1], 1, 2, 1, first);
                  }},
        PrintCase{"FourUp", {"--set", "%PagePerSheet=4"},
                  [](const Rendering& r) {
                      ASSERT_EQ(r.sheets.size(), 1u);
                      PagesInCells(r.sheets[0], 2, 2, 3, Side::Top);
                  }},
        PrintCase{"Landscape", {"--set", "Orientation=Landscape"},
                  [](const Rendering& r) {
                      ASSERT_EQ(r.sheets.size(), 3u);
                      const machine::PngImage& sheet = r.sheets[0];
                      EXPECT_NEAR(sheet.width, Pixels(kLetterWidth), 1);
                      const Box page = InkBox(sheet, 0, 0, sheet.width, sheet.height);
                      // The letter's portrait frame lies across the sheet.
                      EXPECT_GT(page.Width(), page.Height());
                  }},
        PrintCase{"TwoCopies", {"--set", "Copies=2"},
                  [](const Rendering& r) {
                      EXPECT_EQ(r.sheets.size(), 6u);
                      EXPECT_EQ(Requested(r, "NumCopies"), "2");
                  }},
        PrintCase{"DuplexLongEdge", {"--set", "Duplex=DuplexLongEdge"},
                  [](const Rendering& r) {
                      EXPECT_EQ(Requested(r, "Duplex"), "true");
                      EXPECT_EQ(Requested(r, "Tumble"), "false");
                  }},
        PrintCase{"Staples", {"--set", "StapleInMenu=Staple2"},
                  [](const Rendering& r) { EXPECT_EQ(Requested(r, "Staple"), "3"); }},
        PrintCase{"NoStaples", {}, [](const Rendering& r) { EXPECT_EQ(Requested(r, "Staple"), "0"); }},
        PrintCase{"DuplexShortEdge", {"--set", "Duplex=DuplexShortEdge"},
                  [](const Rendering& r) {
                      EXPECT_EQ(Requested(r, "Duplex"), "true");
                      EXPECT_EQ(Requested(r, "Tumble"), "true");
                  }},
};

TEST_F(PrintSettingsTest, EachJobCarriesItsSettings)
{
    // A local form of 100 x 150 mm, offered as KVL_1.
    ASSERT_EQ(Run({"forms", printtest::kSamplePrinter, "add", "Card", "100", "150", "local"}).exitCode, 0);
    // The jobs print one after another on the machine; each job's rendering
    // runs beside the prints that follow it (a few at once), and the checks
    // follow in the rows' order.
    constexpr std::size_t kRenderingsAtOnce = 4;
    std::vector<std::future<Rendering>> renderings(std::size(kRuns));
    std::vector<bool> printed(std::size(kRuns), false);
    for (std::size_t i = 0; i < std::size(kRuns); ++i) {
        if (i >= kRenderingsAtOnce && renderings[i - kRenderingsAtOnce].valid())
            renderings[i - kRenderingsAtOnce].wait();
        SCOPED_TRACE(kRuns[i].name);
        std::string job = PrintLetter(kRuns[i].arguments);
        if (job.empty()) continue;
        printed[i] = true;
        renderings[i] = std::async(std::launch::async, [this, i, job = std::move(job)] {
            return Render(job, "render-" + std::to_string(i));
        });
    }
    for (std::size_t i = 0; i < std::size(kRuns); ++i) {
        if (!printed[i]) continue;
        SCOPED_TRACE(kRuns[i].name);
        const Rendering rendering = renderings[i].get();
        EXPECT_EQ(rendering.failure, "");
        if (rendering.failure.empty()) kRuns[i].check(rendering);
    }
}

TEST_F(PrintSettingsTest, SettingsSetWithoutADevmodeFileReachTheNextJob)
{
    for (const auto& [feature, option] :
         std::vector<std::pair<std::string, std::string>>{{"PaperSize", "A3"}, {"OutputColor", "Color"},
                                                          {"Duplex", "DuplexShortEdge"}}) {
        const ProcessResult r = Run({"set", printtest::kSamplePrinter, feature, option});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    const std::string job = PrintLetter({});
    ASSERT_FALSE(job.empty());
    const Rendering r = Render(job);
    ASSERT_EQ(r.failure, "");
    SheetSize(r, 841.86, 1190.58);
    ASSERT_EQ(r.coverage.size(), 3u);
    EXPECT_GT(r.coverage[0].c + r.coverage[0].m + r.coverage[0].y, 0.0);
    EXPECT_EQ(Requested(r, "Duplex"), "true");
    EXPECT_EQ(Requested(r, "Tumble"), "true");
}

}  // namespace

int SheetInk(const machine::PngImage& sheet) { return Ink(sheet, 0, 0, sheet.width, sheet.height); }

TEST_F(PrintSettingsTest, BackToFrontPrintsTheLastPageFirst)
{
    const Rendering front = Render(PrintLetter({}));
    const std::string backJob = PrintLetter({"--set", "%PageOrder=BackToFront"});
    const Rendering back = Render(backJob);
    ASSERT_EQ(front.failure, "");
    ASSERT_EQ(back.failure, "");
    ASSERT_EQ(front.sheets.size(), 3u);
    ASSERT_EQ(back.sheets.size(), 3u);
    // The same sheets, the last one first.
    for (std::size_t i = 0; i < front.sheets.size(); ++i)
        EXPECT_EQ(back.sheets[i].pixels, front.sheets[2 - i].pixels) << "sheet " << i;
    EXPECT_NE(front.sheets.front().pixels, front.sheets.back().pixels);
    EXPECT_LT(backJob.find("%%Page: 3 1"), backJob.find("%%Page: 1 3"));

    // Two pages a sheet: the sheets are made of the pages last first.
    const std::string nup = PrintLetter({"--set", "%PagePerSheet=2", "--set", "%PageOrder=BackToFront"});
    const Rendering sheets = Render(nup);
    ASSERT_EQ(sheets.failure, "");
    EXPECT_EQ(sheets.sheets.size(), 2u);
    const std::size_t third = nup.find("%%Page: 3 1"), second = nup.find("%%Page: 2 2"), first = nup.find("%%Page: 1 3");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(third, second);
    EXPECT_LT(second, first);
    EXPECT_EQ(printtest::Count(nup, "showpage\r\nuserdict/sheetsave get restore"), 2u);
}

TEST_F(PrintSettingsTest, NupPageBordersAreDrawnOnlyWhenAsked)
{
    const Rendering plain = Render(PrintLetter({"--set", "%PagePerSheet=2"}));
    const Rendering framed = Render(PrintLetter({"--set", "%PagePerSheet=2", "--set", "DrawOutlines=On"}));
    ASSERT_EQ(plain.failure, "");
    ASSERT_EQ(framed.failure, "");
    ASSERT_EQ(plain.sheets.size(), 2u);
    ASSERT_EQ(framed.sheets.size(), 2u);
    for (std::size_t i = 0; i < plain.sheets.size(); ++i) {
        // The frame around each page adds ink to the sheet; without it the
        // sheet holds only the pages themselves.
        EXPECT_GT(SheetInk(framed.sheets[i]), SheetInk(plain.sheets[i])) << "sheet " << i;
    }
}

// A local form chosen and left again, on each road a person takes back to a
// fixed paper: the job prints the paper chosen last, not the form.
TEST_F(PrintSettingsTest, APaperChosenAfterALocalFormIsThePaperPrinted)
{
    ASSERT_EQ(Run({"forms", printtest::kSamplePrinter, "add", "MyForm", "100", "150", "local"}).exitCode, 0);
    ASSERT_EQ(Run({"set", printtest::kSamplePrinter, "PaperSize", "A4"}).exitCode, 0);
    ASSERT_EQ(Run({"favorite", printtest::kSamplePrinter, "save", "OnA4"}).exitCode, 0);
    const std::string script = Root() + "/a4.txt", formScript = Root() + "/form.txt";
    WriteHostFile(script, "page Basic\nselect CMB_T013_PaperSize A4\nok\n");
    WriteHostFile(formScript, "page Basic\nselect CMB_T013_PaperSize KVL_1\nok\n");
    const std::vector<std::string> setForm = {"set", printtest::kSamplePrinter, "PaperSize", "KVL_1"};
    struct Road {
        const char* name;
        std::vector<std::string> form;   // the command that chooses the form
        std::vector<std::string> back;   // the command that chooses A4 again; none: print --set does
        std::vector<std::string> print;  // print's arguments before the document
    };
    const Road roads[] = {
        {"set", setForm, {"set", printtest::kSamplePrinter, "PaperSize", "A4"}, {}},
        {"sheet",
         {"sheet", printtest::kSamplePrinter, "document", "--script", formScript},
         {"sheet", printtest::kSamplePrinter, "document", "--script", script},
         {}},
        {"favorite", setForm, {"favorite", printtest::kSamplePrinter, "load", "OnA4"}, {}},
        {"print --set", setForm, {}, {"--set", "PaperSize=A4"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const ProcessResult local = Run(road.form);
        ASSERT_EQ(local.exitCode, 0) << local.out << local.err;
        ASSERT_NE(Output({"options", printtest::kSamplePrinter, "PaperSize"}).find("(list): KVL_1 "), std::string::npos);
        if (!road.back.empty()) {
            const ProcessResult back = Run(road.back);
            ASSERT_EQ(back.exitCode, 0) << back.out << back.err;
            EXPECT_NE(Output({"options", printtest::kSamplePrinter, "PaperSize"}).find("(list): A4 "), std::string::npos);
        }
        const std::string job = PrintLetter(road.print);
        EXPECT_NE(job.find("*PageSize A4"), std::string::npos);
        EXPECT_EQ(job.find("*CustomPageSize"), std::string::npos);
        const Rendering r = Render(job);
        ASSERT_EQ(r.failure, "");
        SheetSize(r, 595.26, 841.86);
    }
}

// The print margins typed in the Advanced tab's dialog cut each paper's ink
// where its own entry says: the first entry's on its paper (Letter), the
// other-size entry's on a paper no entry names (A4), neither on the other.
TEST_F(PrintSettingsTest, EachMarginsEntryCutsTheInkOfThePaperItNames)
{
    const std::string opening = "page Advanced\npush Print Margins\n";
    struct Step {
        const char* name;
        std::string script;  // empty: no change, print again
        std::vector<std::string> print;
        double left, top;  // where the ink starts on the sheet, in points
    };
    // The letter's frame starts 54 points from the left and 54 from the top
    // on Letter, 104 from the top on A4.
    const Step steps[] = {
        {"Letter, its entry's left margin of 30 mm",
         opening + "click CHK_D071_SpecifyMargins\nclick RB_D071_Millimeter\ntype SPN_D071_MarginsEntry_Left 30.0\nok\nok\n",
         {}, 30 * kMillimetre, 54},
        {"A4, the other sizes' top margin of 60 mm",
         opening + "click RB_D071_Millimeter\nselect LST_D071_MarginsEntryList Other Sizes\n"
                   "type SPN_D071_MarginsEntry_Top 60.0\nok\nok\n",
         {"--set", "PaperSize=A4"}, 54, 60 * kMillimetre},
        {"Letter again", "", {}, 30 * kMillimetre, 54},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.script.empty()) {
            WriteHostFile(Root() + "/margins.txt", step.script);
            const ProcessResult r = Run({"sheet", printtest::kSamplePrinter, "document", "--script", Root() + "/margins.txt"});
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            ASSERT_NE(r.out.find("closed \"Print Margins\" IDOK"), std::string::npos) << r.out;
        }
        const Rendering r = Render(PrintLetter(step.print));
        ASSERT_EQ(r.failure, "");
        ASSERT_EQ(r.sheets.size(), 3u);
        const machine::PngImage& sheet = r.sheets[0];
        const Box ink = InkBox(sheet, 0, 0, sheet.width, sheet.height);
        ASSERT_FALSE(ink.Empty());
        EXPECT_NEAR(ink.left, Pixels(step.left), 1);
        EXPECT_NEAR(ink.top, Pixels(step.top), 1);
    }
}

// A black and white job prints no colour ink, whatever the watermark's
// colour and style: every mark the plug-in adds is grey, as the document's
// own colours are, and it is there (more black than the job without it).
// A job prints in black and white by the core's colour mode "Black and
// White" (the printing preferences' default, or set for the job, chosen on
// the Basic tab or loaded with a favorite) or by the plug-in's own colour
// mode "Mono"; on the core's roads the plug-in's colour mode stays "Color".
TEST_F(PrintSettingsTest, EveryWatermarkOfABlackAndWhiteJobIsGrey)
{
    // A solid red picture, an inch square.
    WriteHostFile(Root() + "/drive_c/wm.bmp",
                  watermarktest::BuildBmp({72, 72, 24, 40, 2835}, [](int, int) { return 0xFF0000u; }));
    const std::vector<std::string> red = {"--set", "wmColor=255", "--set", "wmDensity=100"};
    const std::vector<std::string> text = {"--set", "wmName=DRAFT", "--set", "wmType=Text", "--set", "wmText=DRAFT"};
    // A name chooses the stored watermark with its values: the picture is
    // DRAFT made over into one, as the edit dialog makes a bitmap watermark.
    const std::vector<std::string> picture = {"--set", "wmName=DRAFT",        "--set", "wmType=Bitmap",
                                              "--set", "wmBitmap=C:\\wm.bmp", "--set", "wmScale=100",
                                              "--set", "wmAngle=0",           "--set", "wmBorder=Off",
                                              "--set", "wmRepeatOnWholePage=Off"};
    const struct {
        const char* name;
        const std::vector<std::string>& kind;
        std::vector<std::string> style;
        bool hatched = false;  // too fine for the rendering: looked for in the job
        bool onEveryRoad = false;  // also printed on the roads that choose black and white
    } styles[] = {
        {"text, transparent", text, {"--set", "WatermarkOptions=Transparency"}, true, true},
        {"text, over the page", text, {"--set", "WatermarkOptions=Foreground"}, false, true},
        {"text, under the page", text, {"--set", "WatermarkOptions=Background"}},
        {"text, framed, all over the page", text,
         {"--set", "WatermarkOptions=Foreground", "--set", "wmBorder=Circle", "--set", "wmRepeatOnWholePage=On"}},
        {"time stamp", text, {"--set", "wmType=TimeStamp", "--set", "WatermarkOptions=Foreground"}},
        {"picture, over the page", picture, {"--set", "WatermarkOptions=Foreground"}},
        {"picture, under the page", picture, {"--set", "WatermarkOptions=Background"}, false, true},
    };
    const std::string printer = printtest::kSamplePrinter;
    const std::string basicTab = Root() + "/grey.txt";
    WriteHostFile(basicTab, "page Basic\nselect CMB_T001_OutputColor Gray\nok\n");
    const std::vector<std::string> inColour = {"set", printer, "OutputColor", "Color"};
    // In the rows' order: each road starts from the settings the one before left.
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> before;  // the commands that choose black and white
        std::vector<std::string> print;                // the print's own settings
        bool everyStyle;
    } roads[] = {
        {"the printing preferences' defaults", {}, {}, true},
        {"the plug-in's colour mode Mono", {}, {"--set", "ColorMode=Mono"}, true},
        {"Black and White set for the job", {inColour}, {"--set", "OutputColor=Gray"}, true},
        {"Black and White chosen on the Basic tab", {{"sheet", printer, "document", "--script", basicTab}}, {}, false},
        {"a favorite in Black and White",
         {{"set", printer, "OutputColor", "Gray"}, {"favorite", printer, "save", "Grey"}, inColour,
          {"favorite", printer, "load", "Grey"}},
         {},
         false},
    };
    // The jobs print one after another; each one's rendering runs beside
    // the prints that follow it, and the checks follow in the rows' order.
    struct Printed {
        std::string name;
        bool hatched;
        std::string job;
        std::future<Rendering> rendering;
    };
    std::vector<Printed> printed;
    constexpr std::size_t kRenderingsAtOnce = 4;
    const auto render = [this, &printed](std::string name, bool hatched, std::string job) {
        if (printed.size() >= kRenderingsAtOnce) printed[printed.size() - kRenderingsAtOnce].rendering.wait();
        const std::string folder = "render-" + std::to_string(printed.size());
        std::future<Rendering> rendering =
            std::async(std::launch::async, [this, job, folder] { return Render(job, folder); });
        printed.push_back({std::move(name), hatched, std::move(job), std::move(rendering)});
    };
    render("plain", false, PrintLetter({}));
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        for (const std::vector<std::string>& command : road.before) {
            const ProcessResult r = Run(command);
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        }
        for (const auto& style : styles) {
            if (!road.everyStyle && !style.onEveryRoad) continue;
            std::vector<std::string> arguments = road.print;
            arguments.insert(arguments.end(), red.begin(), red.end());
            arguments.insert(arguments.end(), style.kind.begin(), style.kind.end());
            arguments.insert(arguments.end(), style.style.begin(), style.style.end());
            render(std::string(road.name) + ", " + style.name, style.hatched, PrintLetter(arguments));
        }
    }
    const Rendering plain = printed.front().rendering.get();
    ASSERT_EQ(plain.failure, "");
    ASSERT_EQ(plain.coverage.size(), 3u);
    for (std::size_t i = 1; i < printed.size(); ++i) {
        Printed& row = printed[i];
        SCOPED_TRACE(row.name);
        const Rendering r = row.rendering.get();
        EXPECT_NE(row.job.find("*ColorModel Gray"), std::string::npos);
        ASSERT_EQ(r.failure, "");
        ASSERT_EQ(r.coverage.size(), 3u);
        for (std::size_t page = 0; page < r.coverage.size(); ++page) {
            EXPECT_EQ(r.coverage[page].c + r.coverage[page].m + r.coverage[page].y, 0.0) << "page " << page + 1;
            if (!row.hatched) EXPECT_GT(r.coverage[page].k, plain.coverage[page].k) << "page " << page + 1;
        }
        if (row.hatched) {
            EXPECT_NE(row.job.find("[/Pattern /DeviceGray] setcolorspace"), std::string::npos);
            EXPECT_EQ(row.job.find("[/Pattern /DeviceRGB]"), std::string::npos);
        }
    }
}

// Where a page of a booklet lies on the paper, seen from the sheet's front
// (the back's side turned over as the printer turns it): the half of the
// paper (0 the upper, 1 the lower, as the front is rendered) and the way its
// top points (a unit step across or down the paper).
struct PlacedPage {
    int page = 0;
    int half = 0;
    int upX = 0, upY = 0;
};

// The pages of one rendered side of a booklet's sheet: each half holds at
// most one page of the booklet document below, known by the length of the
// bar along its top.
std::vector<PlacedPage> PagesOfSide(const machine::PngImage& side, bool back, bool tumble, double scale)
{
    std::vector<PlacedPage> pages;
    for (int half = 0; half < 2; ++half) {
        const int top = half * side.height / 2, bottom = (half + 1) * side.height / 2;
        const Box bar = InkBox(side, 0, top, side.width, bottom);
        if (bar.Empty()) continue;
        PlacedPage placed;
        // The bar lies along the page's top edge: its long side gives the
        // page, its offset from the half's middle the way the top points.
        const bool across = bar.Width() >= bar.Height();
        const double length = (across ? bar.Width() : bar.Height()) * 72.0 / kDpi / scale;
        placed.page = static_cast<int>(std::lround((length - 80) / 40));
        const double offsetX = (bar.left + bar.right) / 2.0 - side.width / 2.0;
        const double offsetY = (bar.top + bar.bottom) / 2.0 - (top + bottom) / 2.0;
        if (across)
            placed.upY = offsetY < 0 ? -1 : 1;
        else
            placed.upX = offsetX < 0 ? -1 : 1;
        placed.half = half;
        if (back && tumble) {
            // Turned over its short edge: its upper half lies behind the front's lower.
            placed.half = 1 - half;
            placed.upY = -placed.upY;
        } else if (back) {
            placed.upX = -placed.upX;
        }
        pages.push_back(placed);
    }
    return pages;
}

// A booklet printed on every road a person takes, its sheets folded as the
// printer delivers them: the stack reads in order and upright. Booklet
// Binding turns two-sided printing on, and the sheet says so as the page
// layout's own change says it.
TEST_F(PrintSettingsTest, AFoldedBookletReadsInOrderAndUpright)
{
    // Eight pages, each with a bar along its top, 80 + 40 x N points long.
    std::string document = "%!PS-Adobe-3.0\n%%Pages: 8\n%%EndComments\n";
    for (int page = 1; page <= 8; ++page)
        document += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n0 setgray 60 730 " +
                    std::to_string(80 + 40 * page) + " 20 rectfill\nshowpage\n";
    document += "%%EOF\n";
    const std::string booklet = Root() + "/booklet.ps";
    WriteHostFile(booklet, document);
    const std::string script = Root() + "/booklet.txt";
    WriteHostFile(script, "page Layout\nanswer ok\nselect CMB_T005_BookletLayout On\nok\n");

    ASSERT_EQ(Run({"set", printtest::kSamplePrinter, "Duplex", "None"}).exitCode, 0);
    const ProcessResult sheet = Run({"sheet", printtest::kSamplePrinter, "document", "--script", script});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.out << sheet.err;
    EXPECT_NE(sheet.out.find("message \"Settings Changed\": The following settings were changed to match your "
                             "selection:\n2-Sided Printing: 2-Sided, Flip on Long Edge\n"),
              std::string::npos)
        << sheet.out;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } roads[] = {{"sheet", {}}, {"print --set", {"--set", "BookletLayout=Off", "--set", "Duplex=None"}}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        std::vector<std::string> arguments = road.arguments;
        if (!arguments.empty()) arguments.insert(arguments.end(), {"--set", "BookletLayout=On"});
        const std::string job = PrintLetter(arguments, booklet);
        const Rendering r = Render(job);
        ASSERT_EQ(r.failure, "");
        ASSERT_EQ(r.sheets.size(), 4u);  // two sheets, both sides
        // The booklet's fitting takes the page-device requests past the
        // rendering's log: the job's last duplex request is the one made.
        const std::optional<bool> lastTumble = LastTumble(job);
        ASSERT_TRUE(lastTumble.has_value());
        EXPECT_EQ(job.find("<</Duplex false"), std::string::npos);
        const bool tumble = *lastTumble;
        // A page of Letter on half a sheet of Letter, turned.
        const double scale = std::min(612.0 / 792.0, 396.0 / 612.0);
        std::vector<PlacedPage> pages;
        for (std::size_t side = 0; side < r.sheets.size(); ++side)
            for (PlacedPage placed : PagesOfSide(r.sheets[side], side % 2 == 1, tumble, scale)) {
                placed.half += 2 * static_cast<int>(side / 2);  // the sheet's own halves
                pages.push_back(placed);
            }
        ASSERT_EQ(pages.size(), 8u);
        const auto find = [&](int page) {
            for (const PlacedPage& placed : pages)
                if (placed.page == page) return placed;
            ADD_FAILURE() << "page " << page << " is not printed";
            return PlacedPage{};
        };
        const PlacedPage first = find(1);
        // Every page's top points one way, along the paper's width: the fold
        // runs across the middle of the paper.
        EXPECT_EQ(first.upY, 0);
        for (const PlacedPage& placed : pages)
            EXPECT_TRUE(placed.upX == first.upX && placed.upY == first.upY) << "page " << placed.page;
        // Turned so that the tops point up, the front's page 1 is on the
        // right: the upper half when the tops point left.
        EXPECT_EQ(first.half, first.upX < 0 ? 0 : 1);
        // Of the outer sheet, 2 lies behind 1 and 7 behind 8; of the inner
        // sheet, 4 behind 3 and 5 behind 6; the inner sheet folds inside.
        for (const auto& [front, behind] : std::vector<std::pair<int, int>>{{1, 2}, {8, 7}, {3, 4}, {6, 5}})
            EXPECT_EQ(find(front).half, find(behind).half) << front << " and " << behind;
        EXPECT_EQ(find(8).half, 1 - first.half);
        EXPECT_EQ(find(3).half, first.half + 2);
    }
}

// The way a page's top points on a rendered side of a sheet: a unit step
// across (x) or down (y) the rendered side.
struct Up {
    int x = 0, y = 0;
    bool operator==(const Up& other) const { return x == other.x && y == other.y; }
};

// The grey bar each page of an N-up test document draws along the middle of
// its top: for each cell of a rendered side (the paper's grid, as rendered),
// the way the top of the page in it points, taken from where the bar lies
// from the cell's centre. The page frames the sheet draws are black, so only
// the bars are grey.
std::vector<Up> TopsOfSide(const machine::PngImage& side, int columns, int rows)
{
    std::vector<Up> tops;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int left = column * side.width / columns, right = (column + 1) * side.width / columns;
            const int top = row * side.height / rows, bottom = (row + 1) * side.height / rows;
            double sumX = 0, sumY = 0;
            int count = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const std::uint32_t pixel = side.pixels[static_cast<std::size_t>(y) * side.width + x];
                    const int r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
                    if (std::min({r, g, b}) > 80 && std::max({r, g, b}) < 180) {
                        sumX += x;
                        sumY += y;
                        ++count;
                    }
                }
            if (count == 0) {
                ADD_FAILURE() << "no page in cell " << column << "," << row;
                tops.push_back({});
                continue;
            }
            const double offsetX = sumX / count - (left + right) / 2.0, offsetY = sumY / count - (top + bottom) / 2.0;
            if (std::abs(offsetX) > std::abs(offsetY))
                tops.push_back({offsetX < 0 ? -1 : 1, 0});
            else
                tops.push_back({0, offsetY < 0 ? -1 : 1});
        }
    return tops;
}

// Two-sided N-up sheets in both orientations, each back turned over as the
// job's Tumble turns it and looked at through the paper from the front: the
// two-sided printing names the edge the pages are bound on as they are read
// (the long edge of a portrait page is its side, of a landscape page its
// top), also where two or six pages a sheet lay the pages across the paper.
// Turned over an edge that runs along the pages' tops (their side bound), the
// back's tops point the front's way; over one across them, the other way.
TEST_F(PrintSettingsTest, TwoSidedNUpSheetsTurnOverTheEdgeTheirPagesAreBoundOn)
{
    struct Row {
        int perSheet;
        int columns, rows;  // the cells of the paper, as rendered (portrait)
    };
    const Row layouts[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}};
    for (const Row& layout : layouts)
        for (const bool landscape : {false, true})
            for (const bool longEdge : {true, false}) {
                SCOPED_TRACE(std::to_string(layout.perSheet) + " a sheet, " +
                             (landscape ? "landscape, " : "portrait, ") + (longEdge ? "long edge" : "short edge"));
                // One sheet's pages, each with a grey bar along the middle of its top.
                const int width = landscape ? 792 : 612, height = landscape ? 612 : 792;
                const int pages = 2 * layout.perSheet;
                std::string document = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages) + "\n%%EndComments\n";
                for (int page = 1; page <= pages; ++page)
                    document += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n0.5 setgray " +
                                std::to_string(width / 2 - 150) + " " + std::to_string(height - 80) +
                                " 300 40 rectfill\nshowpage\n";
                document += "%%EOF\n";
                const std::string file = Root() + "/nup.ps";
                WriteHostFile(file, document);
                const std::string job = PrintLetter(
                    {"--set", "%PagePerSheet=" + std::to_string(layout.perSheet), "--set",
                     std::string("Orientation=") + (landscape ? "Landscape" : "Portrait"), "--set",
                     std::string("Duplex=") + (longEdge ? "DuplexLongEdge" : "DuplexShortEdge")},
                    file);
                const Rendering r = Render(job);
                ASSERT_EQ(r.failure, "");
                ASSERT_EQ(r.sheets.size(), 2u);  // one sheet, both sides
                const std::optional<bool> lastTumble = LastTumble(job);
                ASSERT_TRUE(lastTumble.has_value());
                const bool tumble = *lastTumble;
                const std::vector<Up> front = TopsOfSide(r.sheets[0], layout.columns, layout.rows);
                std::vector<Up> back = TopsOfSide(r.sheets[1], layout.columns, layout.rows);
                // Seen from the front: turned over the paper's short edge the
                // back's down is the front's up, over its long edge its left
                // the front's right.
                for (Up& up : back) (tumble ? up.y : up.x) *= -1;
                const Up first = front.front();
                const bool sideBound = longEdge != landscape;
                const Up behind = sideBound ? first : Up{-first.x, -first.y};
                for (std::size_t i = 0; i < front.size(); ++i) {
                    EXPECT_EQ(front[i], first) << "front cell " << i;
                    EXPECT_EQ(back[i], behind) << "back cell " << i << " (tumble " << tumble << ")";
                }
            }
}

// Each page of an N-up sheet is scaled to fit its cell, centred in it, and
// stays in it, whatever it draws past its paper's edge: each page of the
// document below fills far more than any paper, in a grey of its own, and on
// the first sheet each grey covers its page's paper, scaled, in a cell of
// its own. Two and six pages lie across the paper.
TEST_F(PrintSettingsTest, EachPageOfAnNUpSheetLiesWhollyInItsOwnCell)
{
    constexpr int kPages = 6;
    constexpr double kGreyStep = 0.15;
    std::string document = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(kPages) + "\n%%EndComments\n";
    for (int page = 0; page < kPages; ++page)
        document += "%%Page: " + std::to_string(page + 1) + " " + std::to_string(page + 1) + "\n" +
                    std::to_string(page * kGreyStep) + " setgray -3000 -3000 6000 6000 rectfill\nshowpage\n";
    document += "%%EOF\n";
    const std::string file = Root() + "/greys.ps";
    WriteHostFile(file, document);
    // The page of a sheet's pixel: the grey it was filled with, -1 for paper.
    const auto pageOf = [](std::uint32_t pixel) {
        const int level = pixel & 0xFF;
        for (int page = 0; page < kPages; ++page)
            if (std::abs(level - static_cast<int>(std::lround(page * kGreyStep * 255))) <= 12) return page;
        return -1;
    };
    struct Row {
        const char* paper;
        double width, length;  // the paper, portrait, in points
        bool landscape;
        const char* perSheet;
        int pages, columns, rows;  // the cells of the paper, as rendered (portrait)
    };
    const Row layouts[] = {
        {"A5", 419.52, 595.26, false, "2Up", 2, 1, 2}, {"A5", 419.52, 595.26, true, "2Up", 2, 1, 2},
        {"A5", 419.52, 595.26, false, "4Up", 4, 2, 2}, {"A5", 419.52, 595.26, true, "4Up", 4, 2, 2},
        {"A4", 595.26, 841.86, false, "2Up", 2, 1, 2}, {"A4", 595.26, 841.86, true, "2Up", 2, 1, 2},
        {"Letter", 612, 792, false, "6Up", 6, 2, 3},   {"Letter", 612, 792, true, "6Up", 6, 2, 3},
    };
    for (const Row& layout : layouts) {
        SCOPED_TRACE(std::string(layout.paper) + ", " + layout.perSheet + (layout.landscape ? ", landscape" : ", portrait"));
        const Rendering r = Render(PrintLetter({"--set", std::string("PaperSize=") + layout.paper, "--set",
                                                std::string("Orientation=") + (layout.landscape ? "Landscape" : "Portrait"),
                                                "--set", std::string("MultipleUp=") + layout.perSheet},
                                               file));
        ASSERT_EQ(r.failure, "");
        ASSERT_FALSE(r.sheets.empty());
        const machine::PngImage& sheet = r.sheets[0];
        SheetSize(r, layout.width, layout.length);
        // The page's paper as it lies on the sheet, scaled to fit its cell.
        const bool across = layout.pages == 2 || layout.pages == 6;
        const double pageWidth = across ? layout.length : layout.width, pageLength = across ? layout.width : layout.length;
        const double cellWidth = layout.width / layout.columns, cellLength = layout.length / layout.rows;
        const double scale = std::min(cellWidth / pageWidth, cellLength / pageLength);
        std::vector<Box> boxes(kPages);
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                const int page = pageOf(sheet.pixels[static_cast<std::size_t>(y) * sheet.width + x]);
                if (page < 0) continue;
                Box& box = boxes[static_cast<std::size_t>(page)];
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        std::vector<bool> taken(static_cast<std::size_t>(layout.columns * layout.rows), false);
        for (int page = 0; page < layout.pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            const Box& box = boxes[static_cast<std::size_t>(page)];
            ASSERT_FALSE(box.Empty());
            // The cell of the page's middle holds all of the page.
            const int column = (box.left + box.right) / 2 * layout.columns / sheet.width;
            const int row = (box.top + box.bottom) / 2 * layout.rows / sheet.height;
            const std::size_t cell = static_cast<std::size_t>(row * layout.columns + column);
            EXPECT_FALSE(taken[cell]) << "a second page in cell " << column << "," << row;
            taken[cell] = true;
            const double cellLeft = column * cellWidth, cellTop = row * cellLength;
            EXPECT_GE(box.left, Pixels(cellLeft) - 1);
            EXPECT_LE(box.right + 1, Pixels(cellLeft + cellWidth) + 1);
            EXPECT_GE(box.top, Pixels(cellTop) - 1);
            EXPECT_LE(box.bottom + 1, Pixels(cellTop + cellLength) + 1);
            // All of the page's paper is there, centred in its cell.
            EXPECT_NEAR(box.Width(), Pixels(pageWidth * scale), 2);
            EXPECT_NEAR(box.Height(), Pixels(pageLength * scale), 2);
            EXPECT_NEAR(box.left + box.Width() / 2.0, Pixels(cellLeft + cellWidth / 2), 2);
            EXPECT_NEAR(box.top + box.Height() / 2.0, Pixels(cellTop + cellLength / 2), 2);
        }
    }
}
