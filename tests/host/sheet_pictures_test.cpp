// The picture, slider and tree controls on the sample printer's sheets:
// the finishing tab's toner-density slider pages by its "*Frequency:" and
// stops at the range's ends; the device-options tree lists its nodes; the
// staple picture is drawn at its scaled size, its magenta showing the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"

#include "geometry_listing.h"
#include "job_effects.h"
#include "run_process.h"
#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::Box;
using hosttest::GeometryOf;
using hosttest::ProcessResult;

// The colours the finishing pictures draw staples and punched holes in, and
// the numbers of the pages of an N-up sheet.
constexpr std::uint32_t kStaple = RGB(90, 90, 100), kHole = RGB(50, 50, 50), kNumberInk = RGB(64, 64, 64);

class SheetPicturesTest : public hosttest::SamplePrinterHostTest {
protected:
    // The smallest rectangle (edges included) holding every pixel of the
    // colour; right -1 when there is none.
    static RECT Bounds(const machine::PngImage& image, COLORREF colour)
    {
        RECT box{image.width, image.height, -1, -1};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                if (image.pixels[static_cast<std::size_t>(y) * image.width + x] != colour) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x);
                box.bottom = std::max<LONG>(box.bottom, y);
            }
        return box;
    }
    // The document sheet opened on a new devmode with the settings
    // (FEATURE=OPTION, blank-separated) and on the page: its listing and
    // its picture. A setting is made with `set` (whose proposal of an output
    // tray the sample cannot keep leaves the setting made). The devmode of
    // each run of first settings is kept, and a later case that starts with
    // the same settings starts from a copy of it: the tables' settings are
    // the devmode's, but for the finisher, which the printer keeps and
    // every case that names it sets alike.
    void ShowPage(const std::string& settings, const std::string& title, std::string& out,
                  hosttest::DialogPicture& picture)
    {
        const std::string devmode = io_ + "/shown.dm";
        std::remove(devmode.c_str());
        std::istringstream words(settings);
        std::string made;
        for (std::string word; words >> word;) {
            made += word + " ";
            const auto kept = madeDevmodes_.find(made);
            if (kept != madeDevmodes_.end()) {
                WriteHostFile(devmode, ReadHostFile(kept->second));
                continue;
            }
            const std::size_t equals = word.find('=');
            Run({"set", kSamplePrinter, word.substr(0, equals), word.substr(equals + 1), "--devmode", devmode});
            if (!std::filesystem::exists(devmode)) continue;
            const std::string keep = io_ + "/made" + std::to_string(madeDevmodes_.size()) + ".dm";
            WriteHostFile(keep, ReadHostFile(devmode));
            madeDevmodes_.emplace(made, keep);
        }
        const std::string pictures = io_ + "/png";
        std::filesystem::remove_all(pictures);
        WriteHostFile(io_ + "/shown.txt", "page " + title + "\ncancel\n");
        const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--devmode", devmode, "--script",
                                     io_ + "/shown.txt", "--png", pictures, "--geometry"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        out = r.out;
        const std::string heading = "\"" + title + "\" @0,0,";
        const std::size_t page = r.out.find(heading);
        Box area;
        ASSERT_TRUE(page != std::string::npos &&
                    std::sscanf(r.out.c_str() + page + heading.size(), "%d,%d", &area.w, &area.h) == 2)
            << r.out;
        std::string file = "02-" + title + ".png";
        std::replace(file.begin(), file.end(), ' ', '_');
        ASSERT_TRUE(picture.Read(pictures + "/" + file, area)) << file;
    }
    // The devmode files made by the first settings of a case, by those
    // settings.
    std::map<std::string, std::string> madeDevmodes_;

};

TEST_F(SheetPicturesTest, SliderPagesByItsFrequencyAndStopsAtTheEnds)
{
    // 50 at first; 45 steps to 95; a page stops at 100, not 105; back to 5
    // a page up stops at 0; two pages from there give 20.
    const ProcessResult r = Sheet("page Finishing\n"
                                  "scroll 1160 45\nlist\n"
                                  "scroll 1160 1 page\nlist\n"
                                  "scroll 1160 -95\nlist\n"
                                  "scroll 1160 -1 page\nlist\n"
                                  "scroll 1160 2 pages\nlist\n"
                                  "ok\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> shown;
    const std::string key = "1160 msctls_trackbar32 enabled \"";
    for (std::size_t at = r.out.find(key); at != std::string::npos; at = r.out.find(key, at + 1)) {
        const std::size_t begin = at + key.size();
        shown.push_back(r.out.substr(begin, r.out.find('"', begin) - begin));
    }
    const std::vector<std::string> expected = {"50", "95", "100", "5", "0", "20"};
    EXPECT_EQ(shown, expected) << r.out;
}

TEST_F(SheetPicturesTest, StaplePictureIsScaledAndItsMagentaShowsThePage)
{
    ASSERT_EQ(Run({"setting", "logpixels", "120"}).exitCode, 0);
    // In colour, the print's heading bars are blue (grey in black and white).
    ASSERT_EQ(Run({"set", kSamplePrinter, "OutputColor", "Color"}).exitCode, 0);
    const std::string pictures = io_ + "/png";
    const std::string script = io_ + "/finishing.txt";
    WriteHostFile(script, "page Finishing\ncancel\n");
    const ProcessResult r =
        Run({"sheet", kSamplePrinter, "document", "--script", script, "--png", pictures, "--geometry"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string page;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        if (entry.path().filename().string().find("Finishing") != std::string::npos) page = entry.path().string();
    const std::size_t line = r.out.find("\"Finishing\" @0,0,");
    const std::optional<Box> staple = GeometryOf(r.out, 5401);
    ASSERT_TRUE(line != std::string::npos && staple) << r.out;
    Box area;
    ASSERT_EQ(std::sscanf(r.out.c_str() + line, "\"Finishing\" @0,0,%d,%d", &area.w, &area.h), 2) << r.out;
    hosttest::DialogPicture picture;
    ASSERT_TRUE(picture.Read(page, area)) << page;
    // Staples off: the sheets upright and lying, their heading bars 142 x 14
    // pixels from the first's left to the second's right at 96 dots per
    // inch: 178 x 18 at 120.
    constexpr std::uint32_t kHeading = RGB(52, 101, 164), kMagenta = RGB(255, 0, 255);
    EXPECT_EQ(picture.Count(*staple, [&](std::uint32_t pixel) { return pixel == kMagenta; }), 0);
    int left = staple->w, top = staple->h, right = -1, bottom = -1;
    for (int y = 0; y < staple->h; ++y)
        for (int x = 0; x < staple->w; ++x)
            if (picture.At(staple->x + x, staple->y + y) == kHeading) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no staple picture on the page";
    EXPECT_NEAR(right - left + 1, 178, 2);
    EXPECT_NEAR(bottom - top + 1, 18, 2);
    // The magenta gap between the two sets shows what the page shows.
    EXPECT_EQ(picture.At(staple->x + left + 78, staple->y + top + 28), picture.At(2, 2));
}

namespace {

// A mark of the finishing picture (a staple or a hole, or the paper of a
// sheet): where it lies.
struct Mark {
    int x = 0, y = 0;  // its centre
    RECT bounds{};     // its pixels' bounds, edges included
    long pixels = 0;
};

// The marks of one colour in the box: each group of touching pixels.
template <typename Picture>
std::vector<Mark> MarksOf(const Picture& picture, const Box& box, std::uint32_t colour)
{
    std::vector<char> seen(static_cast<std::size_t>(box.w) * box.h, 0);
    std::vector<Mark> marks;
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x) {
            if (seen[y * box.w + x] || picture.At(box.x + x, box.y + y) != colour) continue;
            long sx = 0, sy = 0, n = 0;
            RECT bounds{x, y, x, y};
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[y * box.w + x] = 1;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                sx += px, sy += py, ++n;
                bounds = {std::min<LONG>(bounds.left, px), std::min<LONG>(bounds.top, py),
                          std::max<LONG>(bounds.right, px), std::max<LONG>(bounds.bottom, py)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= box.w || qy >= box.h || seen[qy * box.w + qx] ||
                            picture.At(box.x + qx, box.y + qy) != colour)
                            continue;
                        seen[qy * box.w + qx] = 1;
                        todo.push_back({qx, qy});
                    }
            }
            marks.push_back({box.x + static_cast<int>(sx / n), box.y + static_cast<int>(sy / n),
                             RECT{box.x + bounds.left, box.y + bounds.top, box.x + bounds.right, box.y + bounds.bottom},
                             n});
        }
    return marks;
}

// The edges of the sheet a mark lies along ("L", "T", "R", "B", two for a
// corner): within `near` pixels of the white paper's bounds in the box.
std::string EdgesOf(const Mark& mark, const RECT& sheet, int near)
{
    const int kNear = near;
    std::string edges;
    if (mark.y - sheet.top <= kNear) edges += "T";
    if (sheet.bottom - mark.y <= kNear) edges += "B";
    if (mark.x - sheet.left <= kNear) edges += "L";
    if (sheet.right - mark.x <= kNear) edges += "R";
    return edges;
}

// The bounds of the pixels of the colour (white by default) in the box;
// right -1 when there is none.
RECT BoundsOf(const hosttest::DialogPicture& picture, const Box& box, std::uint32_t colour = 0xFFFFFFu)
{
    RECT bounds{box.x + box.w, box.y + box.h, -1, -1};
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            if (picture.At(x, y) != colour) continue;
            bounds.left = std::min<LONG>(bounds.left, x);
            bounds.top = std::min<LONG>(bounds.top, y);
            bounds.right = std::max<LONG>(bounds.right, x);
            bounds.bottom = std::max<LONG>(bounds.bottom, y);
        }
    return bounds;
}

}  // namespace

// The white paper of the sheet.
template <typename Picture>
RECT SheetOf(const Picture& picture, const Box& box)
{
    // Its white and the white of the pages printed on it (an N-up sheet's
    // pages are framed), not the small white of the two-sided mark beside
    // it.
    RECT sheet{box.x + box.w, box.y + box.h, -1, -1};
    for (const Mark& patch : MarksOf(picture, box, 0xFFFFFFu)) {
        if (patch.pixels < 100) continue;
        sheet = {std::min(sheet.left, patch.bounds.left), std::min(sheet.top, patch.bounds.top),
                 std::max(sheet.right, patch.bounds.right), std::max(sheet.bottom, patch.bounds.bottom)};
    }
    return sheet.right >= sheet.left ? sheet : RECT{0, 0, -1, -1};
}

// The finishing picture of the Tray Output tab (the Basic tab draws the
// same) shows the sheet and the print of its page in the shape the job lays
// them, one- and two-sided, the reverse side under the sheet (none of the
// sheet's corners covered), and the staples and holes the job makes: as
// many as chosen, on the sheet, along the edge (or in the corner) the
// position puts them on a sheet upright and lying. The table's groups are a
// test each, so that ctest runs them side by side.
struct FinishingPictureCase {
    const char* group;
    struct {
        const char* settings;  // after Duplex=None
        bool holes;            // count the holes, else the staples
        const char* edges;     // each mark's edges, in the order found
        bool lying = false;    // the sheet and its print are landscape
    } shown;
};

const FinishingPictureCase kFinishingPictureCases[] = {
    {"TwoStaples", {"StapleInMenu=Staple2 2Staple=P_L_L_T Orientation=Portrait", false, "L L"}},
    {"TwoStaples", {"StapleInMenu=Staple2 2Staple=P_L_L_T Orientation=Landscape", false, "T T", true}},
    {"TwoStaples", {"StapleInMenu=Staple2 2Staple=P_R_L_B Orientation=Portrait", false, "R R"}},
    {"TwoStaples", {"StapleInMenu=Staple2 2Staple=P_R_L_B Orientation=Landscape", false, "B B", true}},
    {"TwoStaples", {"StapleInMenu=Staple2 2Staple=P_T_L_R Orientation=Portrait", false, "T T"}},
    {"TwoStaples", {"StapleInMenu=Staple2 2Staple=P_B_L_L Orientation=Landscape", false, "L L", true}},
    {"OneStaple", {"StapleInMenu=Staple1 1Staple=P_TL_L_TR Orientation=Portrait", false, "TL"}},
    {"OneStaple", {"StapleInMenu=Staple1 1Staple=P_TL_L_TR Orientation=Landscape", false, "TR", true}},
    {"OneStaple", {"StapleInMenu=Staple1 1Staple=P_BL_L_TL Orientation=Portrait", false, "BL"}},
    {"OneStaple", {"StapleInMenu=Staple1 1Staple=P_TR_L_BR Orientation=Landscape", false, "BR", true}},
    {"Holes", {"PunchHoleInMenu=2Hole 2Staple=P_L_L_T Orientation=Portrait", true, "L L"}},
    {"Holes", {"PunchHoleInMenu=2Hole 2Staple=P_L_L_T Orientation=Landscape", true, "T T", true}},
    {"Holes", {"PunchHoleInMenu=4Hole 2Staple=P_R_L_B Orientation=Portrait", true, "R R R R"}},
    {"Holes", {"PunchHoleInMenu=2Hole 2Staple=P_R_L_B Orientation=Landscape", true, "B B", true}},
    {"Holes", {"PunchHoleInMenu=2Hole 2Staple=P_B_L_L Orientation=Portrait", true, "B B"}},
    {"Holes", {"PunchHoleInMenu=4Hole 2Staple=P_T_L_R Orientation=Portrait", true, "T T T T"}},
    {"Holes", {"PunchHoleInMenu=4Hole 2Staple=P_T_L_R Orientation=Landscape", true, "R R R R", true}},
    // Two-sided: the reverse side lies under the sheet at each corner
    // the sheet turns over by.
    {"TwoSidedLongEdge",
     {"Duplex=DuplexLongEdge StapleInMenu=Staple2 2Staple=P_L_L_T Orientation=Portrait", false, "L L"}},
    {"TwoSidedLongEdge",
     {"Duplex=DuplexLongEdge StapleInMenu=Staple2 2Staple=P_R_L_B Orientation=Portrait", false, "R R"}},
    {"TwoSidedLongEdge",
     {"Duplex=DuplexLongEdge StapleInMenu=Staple2 2Staple=P_L_L_T Orientation=Landscape", false, "T T", true}},
    {"TwoSidedLongEdge",
     {"Duplex=DuplexLongEdge StapleInMenu=Staple2 2Staple=P_R_L_B Orientation=Landscape", false, "B B", true}},
    {"TwoSidedShortEdge",
     {"Duplex=DuplexShortEdge PunchHoleInMenu=2Hole 2Staple=P_T_L_R Orientation=Portrait", true, "T T"}},
    {"TwoSidedShortEdge",
     {"Duplex=DuplexShortEdge PunchHoleInMenu=2Hole 2Staple=P_B_L_L Orientation=Portrait", true, "B B"}},
    {"TwoSidedShortEdge",
     {"Duplex=DuplexShortEdge StapleInMenu=Staple1 1Staple=P_TR_L_BR Orientation=Landscape", false, "BR", true}},
    {"TwoSidedShortEdge",
     {"Duplex=DuplexShortEdge StapleInMenu=Staple1 1Staple=P_TL_L_TR Orientation=Landscape", false, "TR", true}},
    // 2-up lays two landscape pages on a portrait sheet, and the
    // reverse.
    {"TwoUp", {"MultipleUp=2Up StapleInMenu=Staple2 2Staple=P_L_L_T Orientation=Landscape", false, "L L"}},
    {"TwoUp", {"MultipleUp=2Up StapleInMenu=Staple2 2Staple=P_L_L_T Orientation=Portrait", false, "T T", true}},
};

// The table's groups, each once, in the table's order: every row's group is
// a test.
std::vector<const char*> FinishingPictureGroups()
{
    std::vector<const char*> groups;
    for (const FinishingPictureCase& row : kFinishingPictureCases)
        if (std::none_of(groups.begin(), groups.end(), [&](const char* g) { return std::string(g) == row.group; }))
            groups.push_back(row.group);
    return groups;
}

class SheetFinishingPictureTest : public SheetPicturesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SheetFinishingPictureTest, TheFinishingPictureShowsTheStaplesAndHolesWhereTheJobPutsThem)
{
    constexpr std::uint32_t kPrintedLine = RGB(160, 160, 160), kReverseSide = RGB(235, 235, 228);
    // The page's heading bar, grey: the colour overlay says whether the job
    // prints in colour.
    constexpr std::uint32_t kHeadings[] = {RGB(110, 110, 110), RGB(140, 140, 140), RGB(90, 90, 90),
                                           RGB(125, 125, 125), RGB(100, 100, 100)};
    int shownHere = 0;
    for (const FinishingPictureCase& row : kFinishingPictureCases) {
        if (std::string(row.group) != GetParam()) continue;
        ++shownHere;
        const auto& c = row.shown;
        SCOPED_TRACE(c.settings);
        std::string out;
        hosttest::DialogPicture picture;
        ShowPage(std::string("Duplex=None ") + c.settings, "Tray Output", out, picture);
        if (HasFatalFailure()) return;
        const std::optional<Box> control = GeometryOf(out.substr(out.find("\"Tray Output\" @0,0,")), 5016);
        ASSERT_TRUE(control) << out;
        // The sheet's part of the picture: right of the icons' columns.
        const Box sheetPart{control->x + 80, control->y, control->w - 80, control->h};
        const RECT sheet = SheetOf(picture, sheetPart);
        ASSERT_GE(sheet.right, sheet.left) << "no sheet";
        // The sheet's shape, whole: each of its corners is paper.
        EXPECT_EQ(sheet.right - sheet.left > sheet.bottom - sheet.top, c.lying)
            << "sheet " << sheet.left << "," << sheet.top << " to " << sheet.right << "," << sheet.bottom;
        for (const POINT corner : {POINT{sheet.left, sheet.top}, POINT{sheet.right, sheet.top},
                                   POINT{sheet.left, sheet.bottom}, POINT{sheet.right, sheet.bottom}})
            EXPECT_EQ(picture.At(corner.x, corner.y), 0xFFFFFFu) << "a corner covered at " << corner.x << "," << corner.y;
        // Its edge unbroken: nothing lies over it.
        constexpr std::uint32_t kSheetEdge = RGB(96, 96, 96);
        int edgeCovered = 0;
        for (LONG x = sheet.left - 1; x <= sheet.right + 1; ++x)
            edgeCovered += (picture.At(x, sheet.top - 1) != kSheetEdge) + (picture.At(x, sheet.bottom + 1) != kSheetEdge);
        for (LONG y = sheet.top; y <= sheet.bottom; ++y)
            edgeCovered += (picture.At(sheet.left - 1, y) != kSheetEdge) + (picture.At(sheet.right + 1, y) != kSheetEdge);
        EXPECT_EQ(edgeCovered, 0) << "the sheet's edge covered";
        // The print of the page (its heading bar and lines, the numbers of
        // the pages of an N-up sheet): on the sheet, in the sheet's shape.
        const Box onSheet{sheet.left, sheet.top, sheet.right - sheet.left + 1, sheet.bottom - sheet.top + 1};
        RECT print = BoundsOf(picture, sheetPart, kPrintedLine);
        for (const RECT& bar : {BoundsOf(picture, sheetPart, kHeadings[0]), BoundsOf(picture, sheetPart, kHeadings[1]),
                                BoundsOf(picture, sheetPart, kHeadings[2]), BoundsOf(picture, sheetPart, kHeadings[3]),
                                BoundsOf(picture, sheetPart, kHeadings[4]), BoundsOf(picture, onSheet, kNumberInk)}) {
            if (bar.right < bar.left) continue;
            print = {std::min(print.left, bar.left), std::min(print.top, bar.top), std::max(print.right, bar.right),
                     std::max(print.bottom, bar.bottom)};
        }
        ASSERT_GE(print.right, print.left) << "no print";
        EXPECT_TRUE(print.left > sheet.left && print.right < sheet.right && print.top > sheet.top &&
                    print.bottom < sheet.bottom)
            << "the print off the sheet";
        EXPECT_EQ(print.right - print.left > print.bottom - print.top, c.lying)
            << "print " << print.left << "," << print.top << " to " << print.right << "," << print.bottom;
        // Two-sided: the reverse side shows, off the sheet.
        const RECT reverse = BoundsOf(picture, sheetPart, kReverseSide);
        const bool twoSided = std::string(c.settings).find("Duplex=Duplex") != std::string::npos;
        EXPECT_EQ(reverse.right >= reverse.left, twoSided);
        EXPECT_EQ(picture.Count(onSheet, [&](std::uint32_t pixel) { return pixel == kReverseSide; }), 0)
            << "the reverse side over the sheet";
        std::string edges;
        for (const Mark& mark : MarksOf(picture, sheetPart, c.holes ? kHole : kStaple)) {
            EXPECT_TRUE(mark.x > sheet.left && mark.x < sheet.right && mark.y > sheet.top && mark.y < sheet.bottom)
                << "a mark off the sheet at " << mark.x << "," << mark.y;
            edges += (edges.empty() ? "" : " ") + EdgesOf(mark, sheet, 12);
        }
        EXPECT_EQ(edges, c.edges);
    }
    EXPECT_GT(shownHere, 0) << "the table has no case of the group " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Settings, SheetFinishingPictureTest, ::testing::ValuesIn(FinishingPictureGroups()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ----- Several pages a sheet: where the picture and the job place them --------

namespace {

// The pages of a sheet as a person reads it, the sheet turned so that its
// pages stand upright: its cells across and down, and each page's cell
// (from 0, left to right, then down), page 1 first.
struct Placement {
    int columns = 0, rows = 0;
    std::vector<int> cells;
    bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    out << p.columns << " x " << p.rows << ":";
    for (const int cell : p.cells) out << " " << cell;
    return out;
}

// The placement of pages centred at the points (one per page, page 1
// first): the distinct centres across and down, told apart by more than
// `near`, are the columns and the rows.
Placement PlacementOf(const std::vector<std::pair<int, int>>& centres, int near)
{
    const auto lines = [&](auto coordinate) {
        std::vector<int> values;
        for (const auto& centre : centres) values.push_back(coordinate(centre));
        std::sort(values.begin(), values.end());
        std::vector<int> starts;
        for (const int v : values)
            if (starts.empty() || v - starts.back() > near) starts.push_back(v);
        return starts;
    };
    const std::vector<int> xs = lines([](const auto& c) { return c.first; });
    const std::vector<int> ys = lines([](const auto& c) { return c.second; });
    const auto index = [&](const std::vector<int>& starts, int v) {
        int i = 0;
        while (i + 1 < static_cast<int>(starts.size()) && v - starts[i + 1] >= -near) ++i;
        return i;
    };
    Placement placement{static_cast<int>(xs.size()), static_cast<int>(ys.size()), {}};
    for (const auto& [x, y] : centres) placement.cells.push_back(index(ys, y) * placement.columns + index(xs, x));
    return placement;
}

// The digits of the finishing picture's page numbers, 3 x 5 pixels each
// (rows top first; each pixel a square of 1 or 2 of the picture's).
constexpr const char* kDigitGlyphs[10][5] = {
    {"111", "101", "101", "101", "111"}, {"010", "110", "010", "010", "111"}, {"111", "001", "111", "100", "111"},
    {"111", "001", "011", "001", "111"}, {"101", "101", "111", "001", "001"}, {"111", "100", "111", "001", "111"},
    {"111", "100", "111", "101", "111"}, {"111", "001", "010", "010", "010"}, {"111", "101", "111", "101", "111"},
    {"111", "101", "111", "001", "111"}};

// The layout picture as drawn before it was stretched to its box (of
// `box` in the tab's picture): each of its pixels read at the first pixel
// of the box it is stretched to.
struct UnstretchedPicture {
    const hosttest::DialogPicture& shown;
    Box box;
    int width, height;  // the picture's own size
    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
        return shown.At(box.x + (x * box.w + width - 1) / width, box.y + (y * box.h + height - 1) / height);
    }
};

// The page numbers the picture shows in the box, by number: each number's
// centre. A digit is a mark of the ink (the finishing picture's, or the
// grey one of a layout picture in black and white) that is a glyph of the
// font at its size; a number is digits side by side on one line, a
// digit's pixel apart. Marks of the ink that are no digit (the duplex
// mark's frames) are passed over; a number shown twice is said in `why`.
constexpr std::uint32_t kGreyNumberInk = RGB(60, 60, 60);
template <typename Picture>
std::map<int, std::pair<int, int>> PageNumbersIn(const Picture& picture, const Box& box, std::string& why)
{
    struct Digit {
        int value, left, top, right, size;
    };
    std::vector<Digit> digits;
    for (const std::uint32_t ink : {kNumberInk, kGreyNumberInk})
        for (const Mark& mark : MarksOf(picture, box, ink)) {
            const int width = mark.bounds.right - mark.bounds.left + 1;
            const int height = mark.bounds.bottom - mark.bounds.top + 1;
            const int size = width / 3;
            for (int d = 0; d < 10 && size > 0 && width == 3 * size && height == 5 * size; ++d) {
                bool same = true;
                for (int row = 0; row < 5; ++row)
                    for (int column = 0; column < 3; ++column)
                        same = same && (picture.At(mark.bounds.left + column * size, mark.bounds.top + row * size) ==
                                        ink) == (kDigitGlyphs[d][row][column] == '1');
                if (same) digits.push_back({d, mark.bounds.left, mark.bounds.top, mark.bounds.right, size});
            }
        }
    std::sort(digits.begin(), digits.end(),
              [](const Digit& a, const Digit& b) { return std::pair(a.top, a.left) < std::pair(b.top, b.left); });
    std::map<int, std::pair<int, int>> numbers;
    for (std::size_t i = 0; i < digits.size();) {
        int value = digits[i].value;
        std::size_t last = i;
        while (last + 1 < digits.size() && digits[last + 1].top == digits[i].top &&
               digits[last + 1].size == digits[i].size &&
               digits[last + 1].left == digits[last].right + 1 + digits[i].size)
            value = value * 10 + digits[++last].value;
        const std::pair<int, int> centre{(digits[i].left + digits[last].right) / 2,
                                         digits[i].top + 5 * digits[i].size / 2};
        if (!numbers.emplace(value, centre).second) why += "page " + std::to_string(value) + " shown twice; ";
        i = last + 1;
    }
    return numbers;
}

// The grey each page of the numbered document is printed in (from 1).
int PageGrey(int page) { return 24 + 13 * (page - 1); }

// A document of `count` pages, each a square in its own grey with a black
// mark in its upper left corner, all within the lower 612 x 612 points of
// the page, so that a landscape page shows the same as a portrait one;
// with `yellowBars` each page has a yellow bar above its square too (grey
// a job in black and white prints lighter than any page's square; the
// procedure is not bound, so that it takes the colour operators the job's
// setup gives).
std::string GreyPagesDocument(int count, bool yellowBars = false)
{
    std::ostringstream doc;
    doc << "%!PS-Adobe-3.0\n%%Pages: " << count << "\n%%EndComments\n%%BeginProlog\n"
        << "/numbered { 255 div setgray 106 106 400 400 rectfill 0 setgray 106 446 60 60 rectfill"
        << (yellowBars ? " 1 1 0 setrgbcolor 106 540 400 40 rectfill } def\n" : " } bind def\n")
        << "%%EndProlog\n";
    for (int page = 1; page <= count; ++page)
        doc << "%%Page: " << page << " " << page << "\n" << PageGrey(page) << " numbered\nshowpage\n";
    doc << "%%EOF\n";
    return doc.str();
}

// Where the job's first sheet, as Ghostscript drew it, places the grey
// pages: each page found by its grey, the sheet turned a quarter at a time
// until the page's corner mark is at its upper left.
// A page's box on its sheet, as parts of the sheet's width and height from
// its upper left corner, the sheet turned so that the page stands upright.
struct PageBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

std::ostream& operator<<(std::ostream& out, const PageBox& b)
{
    return out << "(" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
}

// `turned`, when given, takes the quarter turns that bring the pages
// upright.
Placement JobPlacement(const hosttest::DrawnSheet& sheet, int count, std::string& why,
                       std::vector<PageBox>* boxes = nullptr, int* turned = nullptr)
{
    std::vector<std::pair<int, int>> centres;
    int turns = -1;
    for (int page = 1; page <= count; ++page) {
        int left = sheet.width, top = sheet.height, right = -1, bottom = -1;
        long markX = 0, markY = 0, marks = 0;
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                const int light = sheet.light[static_cast<std::size_t>(y) * sheet.width + x];
                if (std::abs(light - PageGrey(page)) > 3) continue;
                left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
            }
        if (right < 0) {
            why += "page " + std::to_string(page) + " is not on the sheet; ";
            continue;
        }
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (sheet.light[static_cast<std::size_t>(y) * sheet.width + x] < 16) markX += x, markY += y, ++marks;
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        const bool markLeft = marks > 0 && markX / marks < cx, markTop = marks > 0 && markY / marks < cy;
        // Quarter turns clockwise that bring the mark to the upper left.
        const int turn = marks == 0 ? -1 : markTop ? (markLeft ? 0 : 3) : (markLeft ? 1 : 2);
        if (turns < 0) turns = turn;
        if (turn != turns) why += "page " + std::to_string(page) + " is turned otherwise than page 1; ";
        int x = cx, y = cy, width = sheet.width, height = sheet.height;
        // The square's corners turned with the sheet.
        int x0 = left, y0 = top, x1 = right, y1 = bottom;
        for (int t = 0; t < turns; ++t) {
            const int was = x;
            x = height - 1 - y, y = was;
            const int wasX0 = x0, wasX1 = x1;
            x0 = height - 1 - y1, x1 = height - 1 - y0, y0 = wasX0, y1 = wasX1;
            std::swap(width, height);
        }
        centres.emplace_back(x, y);
        // The upright portrait page (612 x 792 points) around its square
        // (points 106 to 506 across, 286 to 686 down).
        if (boxes != nullptr) {
            const double across = (x1 - x0 + 1) / 400.0, down = (y1 - y0 + 1) / 400.0;
            const double pageLeft = x0 - 106 * across, pageTop = y0 - 286 * down;
            boxes->push_back({pageLeft / width, pageTop / height, (pageLeft + 612 * across) / width,
                              (pageTop + 792 * down) / height});
        }
    }
    if (turned != nullptr) *turned = turns;
    return PlacementOf(centres, 10);
}

// The boxes of the pages the picture shows by their numbers: each page's
// frame around its number, as parts of the sheet's paper (the picture's
// white within the box) from its upper left corner.
std::vector<PageBox> PictureBoxes(const hosttest::DialogPicture& picture, const Box& box,
                                  const std::map<int, std::pair<int, int>>& numbers, int pages)
{
    constexpr std::uint32_t kFrame = RGB(96, 96, 96);
    const RECT paper = SheetOf(picture, box);
    const double width = paper.right - paper.left + 1, height = paper.bottom - paper.top + 1;
    std::vector<PageBox> boxes;
    for (int page = 1; page <= pages; ++page) {
        if (!numbers.contains(page)) continue;
        const int cx = numbers.at(page).first, cy = numbers.at(page).second;
        const auto reach = [&](int dx, int dy) {
            int x = cx, y = cy;
            while (x >= paper.left && x <= paper.right && y >= paper.top && y <= paper.bottom &&
                   picture.At(x, y) != kFrame)
                x += dx, y += dy;
            return std::pair(x, y);
        };
        const int left = reach(-1, 0).first, right = reach(1, 0).first;
        const int top = reach(0, -1).second, bottom = reach(0, 1).second;
        boxes.push_back({(left - paper.left) / width, (top - paper.top) / height, (right - paper.left + 1) / width,
                         (bottom - paper.top + 1) / height});
    }
    return boxes;
}

// Pages per sheet, the rows' page orders and orientations: the picture of
// the Basic tab against the job, one group of rows a test.
struct PagePlacementCase {
    int pages;
    const char* order;
    bool landscape;
};
// The page order's item in the Layout tab's list, whose texts for two pages
// a sheet are not the options' own.
int PageOrderItem(const std::string& order)
{
    const char* items[] = {"Regular_Horz", "Converse_Horz", "Regular_Vert", "Converse_Vert"};
    return static_cast<int>(std::find(std::begin(items), std::end(items), order) - std::begin(items));
}

const PagePlacementCase kPagePlacementCases[] = {
    {2, "Regular_Horz", false},  {2, "Converse_Horz", false}, {2, "Regular_Vert", false},
    {2, "Converse_Vert", false}, {2, "Converse_Vert", true},  {4, "Regular_Horz", false},
    {4, "Converse_Horz", false}, {4, "Regular_Vert", false},  {4, "Converse_Vert", false},
    {4, "Converse_Vert", true},  {6, "Regular_Horz", false},  {6, "Converse_Horz", false},
    {6, "Regular_Vert", false},  {6, "Converse_Vert", false}, {6, "Regular_Vert", true},
    {6, "Converse_Vert", true},  {9, "Regular_Horz", false},  {9, "Converse_Horz", false},
    {9, "Regular_Vert", false},  {9, "Converse_Vert", false}, {16, "Regular_Horz", false},
    {16, "Converse_Horz", false}, {16, "Regular_Vert", false}, {16, "Converse_Vert", false},
};

class SheetPagePlacementTest : public SheetPicturesTest, public ::testing::WithParamInterface<int> {};

// The Basic tab's finishing picture and the Layout tab's picture show each
// page of an N-up sheet, by its number, in the cell the job prints it in
// (as Ghostscript draws the job), for every page order, upright pages and
// lying ones; the Basic tab's pages fill the sheet as the job's do: one
// sheet run pictures every row of an orientation, one print makes each
// row's job.
TEST_P(SheetPagePlacementTest, ThePicturesPlaceThePagesAsTheJobDoes)
{
    const int pages = GetParam();
    if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript (scripts/setup.sh)";
    const std::string document = File("pages.ps");
    WriteHostFile(document, GreyPagesDocument(pages));
    hosttest::JobDrawings drawings(io_ + "/drawn");
    for (const bool landscape : {false, true}) {
        std::vector<const PagePlacementCase*> rows;
        std::string script;
        for (const PagePlacementCase& row : kPagePlacementCases) {
            if (row.pages != pages || row.landscape != landscape) continue;
            rows.push_back(&row);
            script += "page Layout\nselect ICB_T005_MultipleUp " + std::to_string(pages) +
                      "Up\nselect CMB_T006_ImageOrder #" + std::to_string(PageOrderItem(row.order)) +
                      "\npage Basic\n";
        }
        // The Layout tab shown once more: each showing after the first
        // pictures the row before it.
        script += "page Layout\n";
        if (rows.empty()) continue;
        const std::string devmode = File(landscape ? "landscape.dm" : "portrait.dm");
        Output({"set", kSamplePrinter, "Orientation", landscape ? "Landscape" : "Portrait", "--devmode", devmode});
        const std::string pictures = File(landscape ? "landscape" : "portrait");
        const ProcessResult shown =
            Sheet(script + "cancel\n", {.devmode = devmode, .extra = {"--png", pictures, "--geometry"}});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        // Each tab's listing and picture at each showing, the first before
        // the rows' settings.
        const auto shownTab = [&](const std::string& title, std::vector<std::string>& listings,
                                  std::vector<std::string>& files) {
            const std::string heading = " \"" + title + "\" @0,0,";
            for (std::size_t at = shown.out.find(heading); at != std::string::npos;) {
                const std::size_t next = shown.out.find(heading, at + 1);
                listings.push_back(shown.out.substr(at, next == std::string::npos ? next : next - at));
                at = next;
            }
            for (const auto& entry : std::filesystem::directory_iterator(pictures))
                if (entry.path().filename().string().ends_with("-" + title + ".png"))
                    files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
        };
        std::vector<std::string> basicListings, basicFiles, layoutListings, layoutFiles;
        shownTab("Basic", basicListings, basicFiles);
        shownTab("Layout", layoutListings, layoutFiles);
        ASSERT_EQ(basicListings.size(), rows.size() + 1) << shown.out;
        ASSERT_EQ(basicFiles.size(), rows.size() + 1);
        ASSERT_EQ(layoutListings.size(), rows.size() + 1) << shown.out;
        ASSERT_EQ(layoutFiles.size(), rows.size() + 1);
        // Where the picture (control `id`) of the tab shown places the
        // numbered pages.
        // The Basic tab's finishing picture is drawn at its own size, its
        // sheet right of the icons' columns; the Layout tab's picture
        // (96 x 72) is stretched to its box.
        const auto previewed = [&](const std::string& listing, const std::string& file, int id, bool stretched,
                                   Placement& placement, std::vector<PageBox>* boxes = nullptr) {
            const std::size_t areaAt = listing.find(" @0,0,");
            Box area;
            ASSERT_EQ(std::sscanf(listing.c_str() + areaAt, " @0,0,%d,%d", &area.w, &area.h), 2) << listing;
            hosttest::DialogPicture picture;
            ASSERT_TRUE(picture.Read(file, area)) << file;
            const std::optional<Box> control = GeometryOf(listing, id);
            ASSERT_TRUE(control) << listing;
            std::string unread;
            const std::map<int, std::pair<int, int>> numbers =
                stretched ? PageNumbersIn(UnstretchedPicture{picture, *control, 96, 72}, Box{0, 0, 96, 72}, unread)
                          : PageNumbersIn(picture, Box{control->x + 80, control->y, control->w - 80, control->h},
                                          unread);
            EXPECT_EQ(unread, "");
            std::vector<std::pair<int, int>> centres;
            for (int page = 1; page <= pages; ++page)
                if (numbers.contains(page)) centres.push_back(numbers.at(page));
            ASSERT_EQ(numbers.size(), static_cast<std::size_t>(pages)) << listing;
            ASSERT_EQ(centres.size(), static_cast<std::size_t>(pages)) << listing;
            placement = PlacementOf(centres, 2);
            if (boxes != nullptr)
                *boxes = PictureBoxes(picture, Box{control->x + 80, control->y, control->w - 80, control->h}, numbers,
                                      pages);
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const PagePlacementCase& row = *rows[i];
            SCOPED_TRACE(std::to_string(pages) + "Up " + row.order + (landscape ? " landscape" : " portrait"));
            Placement basic, layout;
            std::vector<PageBox> basicBoxes;
            previewed(basicListings[i + 1], basicFiles[i + 1], 5013, false, basic, &basicBoxes);
            previewed(layoutListings[i + 1], layoutFiles[i + 1], 6626, true, layout);
            if (HasFatalFailure()) return;

            const std::string job = File("job.prn");
            std::vector<std::string> print = {"print", kSamplePrinter, "--set",
                                              "MultipleUp=" + std::to_string(pages) + "Up", "--set",
                                              std::string("ImageOrder=") + row.order, "--devmode", devmode};
            print.insert(print.end(), {document, job});
            const ProcessResult printed = Run(print);
            ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
            const hosttest::DrawnJob& drawn = drawings.Of(ReadHostFile(job));
            ASSERT_EQ(drawn.failure, "");
            ASSERT_EQ(drawn.sheets.size(), 1u) << "the pages on one sheet";
            std::string unplaced;
            std::vector<PageBox> jobBoxes;
            const Placement placed = JobPlacement(drawn.sheets[0], pages, unplaced, &jobBoxes);
            EXPECT_EQ(unplaced, "");
            EXPECT_EQ(basic, placed) << "the Basic tab's picture";
            EXPECT_EQ(layout, placed) << "the Layout tab's picture";
            // The Basic tab's pages fill the sheet as the job's do: each
            // page's box within a tenth of the sheet of the job's (upright
            // pages, whose place on the page the document gives).
            if (landscape) continue;
            ASSERT_EQ(basicBoxes.size(), jobBoxes.size());
            for (std::size_t page = 0; page < jobBoxes.size(); ++page) {
                const PageBox& shown = basicBoxes[page];
                const PageBox& job = jobBoxes[page];
                EXPECT_TRUE(std::abs(shown.left - job.left) < 0.1 && std::abs(shown.top - job.top) < 0.1 &&
                            std::abs(shown.right - job.right) < 0.1 && std::abs(shown.bottom - job.bottom) < 0.1)
                    << "page " << page + 1 << " shown at " << shown << ", printed at " << job;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PagesPerSheet, SheetPagePlacementTest, ::testing::Values(2, 4, 6, 9, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Up";
                         });

// ----- Black and white, and the layout, as the printed sheet -----------------

// Whether the pixel is of a colour of ink: its parts lie apart more than a
// grey's (the background pattern, the paper's edge, a staple's steel), and
// it is no transparent magenta.
bool IsInkColour(std::uint32_t pixel)
{
    const int r = static_cast<int>(pixel & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
              b = static_cast<int>((pixel >> 16) & 0xFF);
    return pixel != 0xFFFFFFFFu && !(r == 255 && g == 0 && b == 255) &&
           std::max({r, g, b}) - std::min({r, g, b}) > 24;
}

// Where page 1 lies on a sheet as a person reads it (turned so that its
// pages stand upright): whether the sheet lies, and the half of its long
// side page 1 is on (0 the left or top half, 1 the right or bottom one).
struct PageOnePlace {
    bool lying = false;
    int half = 0;
    bool operator==(const PageOnePlace&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PageOnePlace& p)
{
    return out << (p.lying ? "lying sheet, " : "upright sheet, ") << (p.half == 0 ? "first half" : "second half");
}

PageOnePlace PlaceOf(bool lying, double x, double y) { return {lying, (lying ? x : y) < 0.5 ? 0 : 1}; }

// The layouts of one page a sheet, several a sheet and a booklet (of
// upright and of lying pages), and a job of mixed paper sizes, each printed
// and pictured in black and white and in colour: every picture of a print
// (the Basic, Layout, Finishing, Tray Output and Special Pages tabs, the
// mixed sizes', exception pages' and print position's dialogs) shows its
// ink in colour exactly while the job prints in colour, and the Basic tab's
// picture lies as the job's sheet does, page 1 (and the Layout tab's for a
// booklet) on the half the job prints it on.
struct PictureLayoutCase {
    const char* name;
    const char* settings;  // FEATURE=OPTION, blank-separated
    bool numbered;         // the Basic tab's picture numbers page 1
};

const PictureLayoutCase kPictureLayoutCases[] = {
    {"OnePage", "", false},
    {"TwoUp", "MultipleUp=2Up", true},
    {"Booklet", "BookletLayout=On", true},
    {"BookletOfLyingPages", "BookletLayout=On Orientation=Landscape", true},
    // The mixed sizes' preview shows a sheet of each size.
    {"MixedSizes", "PaperSize=A4 EnableMixSizePrint=True MixPageOrientation=Landscape", false},
};

// The case's name in failure messages, not its bytes.
void PrintTo(const PictureLayoutCase& layout, std::ostream* out) { *out << layout.name; }

// The pictures of a print, by the tab or dialog that shows them (the sheet
// script below shows each once). Those that keep colours which are no ink
// (the paper a cover or an insert is on, the arrows of a shift) keep them
// in black and white as they are in colour: only the ink changes, to grey.
struct ColourPicture {
    const char* window;  // the tab's or dialog's title
    int id;
    int iconColumns;  // the width of the icons at the picture's left, not the print
    bool keepsPaper;  // shows colours that are no ink
};

const ColourPicture kColourPictures[] = {
    {"Basic", 5013, 80, false},        {"Layout", 6626, 0, false},         {"Finishing", 5401, 0, false},
    {"Finishing", 5402, 0, false},     {"Tray Output", 5016, 80, false},   {"Special Pages", 4412, 0, true},
    {"Special Pages", 4413, 0, true},  {"Special Pages", 4414, 0, true},   {"Add Exceptions", 3703, 0, false},
    {"Print Position", 2254, 0, true}, {"Mixed Sizes", 3126, 0, false},
};
constexpr const char* kColourPicturesScript =
    "page Basic\npage Layout\npage Finishing\nclick BTN_T004_MixedSizeSettings\ncancel\npage Tray Output\n"
    "page Special Pages\nclick BMP_T010_AddExceptions\ncancel\npage Quality\nclick BTN_T005_PrintPosition\ncancel\n"
    "cancel\n";

// The listing of the window `title` (a tab or dialog shown once) in the
// sheet's output `out`, up to the next page shown, and its picture in the
// folder of `--png`.
void ShownWindow(const std::string& out, const std::string& pictures, const std::string& title, std::string& listing,
                 hosttest::DialogPicture& picture)
{
    const std::string heading = " \"" + title + "\" @0,0,";
    const std::size_t at = out.find(heading);
    ASSERT_NE(at, std::string::npos) << out;
    listing = out.substr(at, out.find("\npage ", at + 1) - at);
    Box area;
    ASSERT_EQ(std::sscanf(listing.c_str() + heading.size() - 6, " @0,0,%d,%d", &area.w, &area.h), 2);
    std::string named = "-" + title + ".png";
    std::replace(named.begin(), named.end(), ' ', '_');
    std::string file;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        if (entry.path().filename().string().ends_with(named)) file = entry.path().string();
    ASSERT_TRUE(picture.Read(file, area)) << file;
}

class SheetPictureColourTest : public SheetPicturesTest, public ::testing::WithParamInterface<PictureLayoutCase> {};

TEST_P(SheetPictureColourTest, EveryPictureFollowsBlackAndWhiteAndTheLayoutAsTheJobPrints)
{
    const PictureLayoutCase& layout = GetParam();
    if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript (scripts/setup.sh)";
    constexpr int kPages = 4;
    const std::string document = File("pages.ps");
    WriteHostFile(document, GreyPagesDocument(kPages, true));
    hosttest::JobDrawings drawings(io_ + "/drawn");
    // Each picture in black and white, to hold its colour one against.
    std::map<int, hosttest::DialogPicture> greys;
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "in colour" : "in black and white");
        const std::string devmode = File(colour ? "colour.dm" : "grey.dm");
        std::istringstream words(std::string(layout.settings) + (colour ? " OutputColor=Color" : " OutputColor=Gray"));
        for (std::string word; words >> word;) {
            const std::size_t equals = word.find('=');
            Output({"set", kSamplePrinter, word.substr(0, equals), word.substr(equals + 1), "--devmode", devmode});
        }
        // The job: its first sheet's colour, and where page 1 lies on it.
        const std::string job = File(colour ? "colour.prn" : "grey.prn");
        const ProcessResult printed = Run({"print", kSamplePrinter, "--devmode", devmode, document, job});
        ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
        const hosttest::DrawnJob& drawn = drawings.Of(ReadHostFile(job));
        ASSERT_EQ(drawn.failure, "");
        ASSERT_FALSE(drawn.sheets.empty());
        const hosttest::DrawnSheet& sheet = drawn.sheets[0];
        EXPECT_EQ(sheet.coloured, colour) << "the job";
        std::string unplaced;
        std::vector<PageBox> boxes;
        int turns = 0;
        JobPlacement(sheet, 1, unplaced, &boxes, &turns);
        ASSERT_EQ(unplaced, "");
        ASSERT_EQ(boxes.size(), 1u);
        const bool jobLying = (sheet.width > sheet.height) != (turns % 2 == 1);
        const PageOnePlace printedAt = PlaceOf(jobLying, (boxes[0].left + boxes[0].right) / 2,
                                               (boxes[0].top + boxes[0].bottom) / 2);

        // The pictures, each window shown once.
        const std::string pictures = File(colour ? "colour" : "grey");
        const ProcessResult shown =
            Sheet(kColourPicturesScript, {.devmode = devmode, .extra = {"--png", pictures, "--geometry"}});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        for (const ColourPicture& p : kColourPictures) {
            SCOPED_TRACE(std::string(p.window) + " " + std::to_string(p.id));
            std::string listing;
            hosttest::DialogPicture picture;
            ShownWindow(shown.out, pictures, p.window, listing, picture);
            if (HasFatalFailure()) return;
            const std::optional<Box> control = GeometryOf(listing, p.id);
            ASSERT_TRUE(control) << listing;
            const Box print{control->x + p.iconColumns, control->y, control->w - p.iconColumns, control->h};
            if (!colour) {
                // No colour of ink, but for the paper's and the sheet's own.
                EXPECT_EQ(picture.Count(print, IsInkColour) > 0, p.keepsPaper) << "the picture's colour";
                greys.emplace(p.id, picture);
            } else if (const auto grey = greys.find(p.id); grey != greys.end()) {
                // In colour, ink that is grey in black and white; any other
                // colour the same in both.
                int inked = 0, changed = 0;
                for (int y = print.y; y < print.y + print.h; ++y)
                    for (int x = print.x; x < print.x + print.w; ++x) {
                        const std::uint32_t shade = grey->second.At(x, y), hue = picture.At(x, y);
                        if (IsInkColour(hue) && !IsInkColour(shade)) ++inked;
                        if (IsInkColour(shade) && shade != hue) ++changed;
                    }
                EXPECT_GT(inked, 0) << "the picture's ink in colour";
                EXPECT_EQ(changed, 0) << "colours that are no ink change";
            }
            if (p.id == 5013) {
                // The Basic tab's sheet in the job's shape, page 1 where the
                // job prints it.
                const RECT paper = SheetOf(picture, print);
                ASSERT_GE(paper.right, paper.left) << "no sheet";
                const bool lying = paper.right - paper.left > paper.bottom - paper.top;
                std::string unread;
                const auto numbers = PageNumbersIn(picture, print, unread);
                if (!layout.numbered) {
                    EXPECT_EQ(lying, printedAt.lying) << "the sheet's shape";
                    continue;
                }
                ASSERT_TRUE(numbers.contains(1)) << "page 1 not numbered";
                const double x = (numbers.at(1).first - paper.left) / double(paper.right - paper.left + 1);
                const double y = (numbers.at(1).second - paper.top) / double(paper.bottom - paper.top + 1);
                EXPECT_EQ(PlaceOf(lying, x, y), printedAt) << "page 1 on the Basic tab's picture";
            }
            if (p.id == 6626 && std::string(layout.settings).find("Booklet") != std::string::npos) {
                // The Layout tab's booklet is its printed sheet too.
                const UnstretchedPicture drawnAt{picture, *control, 96, 72};
                const RECT paper = SheetOf(drawnAt, Box{0, 0, 96, 72});
                ASSERT_GE(paper.right, paper.left) << "no sheet";
                std::string unread;
                const auto numbers = PageNumbersIn(drawnAt, Box{0, 0, 96, 72}, unread);
                ASSERT_TRUE(numbers.contains(1)) << "page 1 not numbered";
                const bool lying = paper.right - paper.left > paper.bottom - paper.top;
                const double x = (numbers.at(1).first - paper.left) / double(paper.right - paper.left + 1);
                const double y = (numbers.at(1).second - paper.top) / double(paper.bottom - paper.top + 1);
                EXPECT_EQ(PlaceOf(lying, x, y), printedAt) << "page 1 on the Layout tab's picture";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SheetPictureColourTest, ::testing::ValuesIn(kPictureLayoutCases),
                         [](const ::testing::TestParamInfo<PictureLayoutCase>& info) {
                             return std::string(info.param.name);
                         });

// On a PLW printer the mixed sizes' preview is composed of parts (the
// sheets, their pages, the marks): their print is in colour exactly while
// the job prints in colour, the orientation picture's as the two sizes'.
TEST_F(SheetPicturesTest, APlwPrintersMixedSizesPreviewFollowsBlackAndWhite)
{
    WriteHostFile(File("open.txt"), "cancel\n");
    ASSERT_EQ(Run({"sheet", kSamplePrinter, "document", "--script", File("open.txt")}).exitCode, 0);
    ASSERT_EQ(Run({"set-value", kSamplePrinter, "PDLKind", "PLW"}).exitCode, 0);
    for (const bool colour : {false, true})
        for (const bool mixed : {false, true}) {
            const std::string name = std::string(colour ? "colour" : "grey") + (mixed ? "-mixed" : "");
            SCOPED_TRACE(name);
            const std::string devmode = File(name + ".dm");
            for (const auto& [feature, option] :
                 {std::pair{"PaperSize", "B5"}, std::pair{"OutputColor", colour ? "Color" : "Gray"},
                  std::pair{"EnableMixSizePrint", mixed ? "True" : "False"}})
                Output({"set", kSamplePrinter, feature, option, "--devmode", devmode});
            const std::string pictures = File(name);
            const ProcessResult shown =
                Sheet("page Finishing\nclick BTN_T004_MixedSizeSettings\ncancel\ncancel\n",
                      {.devmode = devmode, .extra = {"--png", pictures, "--geometry"}});
            ASSERT_EQ(shown.exitCode, 0) << shown.err;
            const std::size_t last = shown.out.find("dialog \"Mixed Sizes\"");
            ASSERT_NE(last, std::string::npos) << shown.out;
            EXPECT_EQ(shown.out.find("    parts: 56568@0,0\n", last) != std::string::npos, !mixed) << shown.out;
            std::string listing;
            hosttest::DialogPicture picture;
            ShownWindow(shown.out, pictures, "Mixed Sizes", listing, picture);
            if (HasFatalFailure()) return;
            const std::optional<Box> preview = GeometryOf(listing, 3126);
            ASSERT_TRUE(preview) << listing;
            EXPECT_EQ(picture.Count(*preview, IsInkColour) > 0, colour) << "the preview's colour";
        }
}

}  // namespace

// The Finishing tab's staple and punch pictures show a set upright and one
// lying, each stapled or punched along the edge the position gives a sheet
// of that orientation; the picture beside the fold list shows the fold
// chosen (none without one), and the finishing picture's fold icon is the
// fold's own.
TEST_F(SheetPicturesTest, TheFinishingTabsPicturesFollowThePositionAndTheFold)
{
    struct Shown {
        std::string out;
        hosttest::DialogPicture page;
    };
    const auto show = [&](const std::string& settings, Shown& shown) {
        ShowPage(settings, "Finishing", shown.out, shown.page);
    };
    // The edges of the marks in the upright (left) and lying (right) half.
    // The staples' sets are stacks of sheets, the punched sheets single:
    // a hole lies 4 pixels in, a staple up to 11 from the stack's edge.
    const auto edges = [](const hosttest::DialogPicture& page, const Box& box, std::uint32_t colour) {
        std::string found;
        const int near = colour == kHole ? 4 : 11;
        for (const Box half : {Box{box.x, box.y, box.w / 2, box.h}, Box{box.x + box.w / 2, box.y, box.w / 2, box.h}}) {
            const RECT sheet = BoundsOf(page, half);
            for (const Mark& mark : MarksOf(page, half, colour)) found += EdgesOf(mark, sheet, near) + " ";
            found += "| ";
        }
        return found;
    };
    const struct {
        const char* settings;
        int id;
        std::uint32_t colour;
        const char* edges;
    } cases[] = {
        {"StapleInMenu=Staple2 2Staple=P_L_L_T", 5401, kStaple, "L L | T T | "},
        {"StapleInMenu=Staple2 2Staple=P_R_L_B", 5401, kStaple, "R R | B B | "},
        {"StapleInMenu=Staple1 1Staple=P_BL_L_TL", 5401, kStaple, "BL | TL | "},
        {"PunchHoleInMenu=2Hole 2Staple=P_T_L_R", 5402, kHole, "T T | R R | "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Shown shown;
        show(c.settings, shown);
        if (HasFatalFailure()) return;
        const std::optional<Box> box = GeometryOf(shown.out, c.id);
        ASSERT_TRUE(box) << shown.out;
        EXPECT_EQ(edges(shown.page, *box, c.colour), c.edges);
    }
    // Folds: the picture beside the list and the icon, one of each fold.
    Shown off, zFold, letterFold;
    show("Finisher=DFinisherFold", off);
    // The tri-folds leave on the tri-fold output tray.
    show("Finisher=DFinisherFold TriFoldOutputTray=True FoldingType=ZTriFoldSingleInside", zFold);
    show("Finisher=DFinisherFold TriFoldOutputTray=True FoldingType=CTriFoldSingleInside", letterFold);
    if (HasFatalFailure()) return;
    EXPECT_NE(off.out.find("5403 Static hidden"), std::string::npos) << off.out;
    const std::optional<Box> fold = GeometryOf(zFold.out, 5403);
    ASSERT_TRUE(fold && zFold.out.find("5403 Static enabled") != std::string::npos) << zFold.out;
    int differ = 0;
    for (int y = fold->y; y < fold->y + fold->h; ++y)
        for (int x = fold->x; x < fold->x + fold->w; ++x) differ += zFold.page.At(x, y) != letterFold.page.At(x, y);
    EXPECT_GT(differ, 50) << "the Z-fold and the letter fold look alike";
    EXPECT_NE(zFold.out.find(" 24249@36,32"), std::string::npos) << zFold.out;
    EXPECT_NE(letterFold.out.find(" 24251@36,32"), std::string::npos) << letterFold.out;
}

TEST_F(SheetPicturesTest, TheMakersBannerIsDrawnWholeAtItsOwnSize)
{
    const std::string pictures = io_ + "/png";
    const std::string script = io_ + "/paper.txt";
    WriteHostFile(script, "page Paper Output\ncancel\n");
    const ProcessResult r = Run({"sheet", kSamplePrinter, "document", "--script", script, "--png", pictures});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string page;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        if (entry.path().filename().string().find("Paper_Output") != std::string::npos) page = entry.path().string();
    machine::PngImage image;
    ASSERT_TRUE(machine::ReadPng(page, image)) << page;
    // The banner's field (96 x 24 pixels less its magenta corners) is drawn
    // whole, not cut to the window the template gave.
    const RECT field = Bounds(image, RGB(20, 40, 120));
    ASSERT_GE(field.right, 0) << "no banner on the page";
    EXPECT_EQ(field.right - field.left + 1, 96);
    EXPECT_EQ(field.bottom - field.top + 1, 24);
    // A banner, not a bar: the maker's letters in white on the field, no
    // striped band.
    int letters = 0, band = 0;
    for (int y = field.top; y <= field.bottom; ++y)
        for (int x = field.left; x <= field.right; ++x) {
            const COLORREF pixel = image.pixels[static_cast<std::size_t>(y) * image.width + x] & 0xFFFFFFu;
            letters += pixel == RGB(255, 255, 255) && x > field.left + 24 ? 1 : 0;
            band += pixel == RGB(200, 210, 240) ? 1 : 0;
        }
    EXPECT_GT(letters, 100);
    EXPECT_EQ(band, 0);
}

TEST_F(SheetPicturesTest, SpecialPagesTabShowsItsAddPicturesWhereTheGeometryPutsThem)
{
    const std::string pictures = io_ + "/png";
    const std::string script = io_ + "/special.txt";
    WriteHostFile(script, "page Special Pages\ncancel\n");
    const ProcessResult r =
        Run({"sheet", kSamplePrinter, "document", "--script", script, "--png", pictures, "--geometry"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::size_t page = r.out.find("\"Special Pages\" @");
    ASSERT_NE(page, std::string::npos) << r.out;
    const std::string listing = r.out.substr(page, r.out.find("\npage ", page) - page);
    // Every control's line ends with its rectangle.
    for (std::size_t at = listing.find("\n  "); at != std::string::npos; at = listing.find("\n  ", at + 1)) {
        if (listing.compare(at, 5, "\n    ") == 0) continue;  // a row or node under a control
        const std::string line = listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.rfind(" @"), std::string::npos) << line;
    }
    // Controls placed at the same left edge in the template start at the
    // same pixel, as each picture and its Add button do.
    const std::optional<Box> list = GeometryOf(listing, 4401);
    const std::optional<Box> edit = GeometryOf(listing, 4402);
    ASSERT_TRUE(list && edit) << listing;
    EXPECT_EQ(list->x, edit->x);
    EXPECT_GT(list->w, list->h);

    std::string file;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        if (entry.path().filename().string().find("Special") != std::string::npos) file = entry.path().string();
    machine::PngImage image;
    ASSERT_TRUE(machine::ReadPng(file, image)) << file;
    const COLORREF face = image.pixels[static_cast<std::size_t>(2) * image.width + 2];
    for (const auto& [pictureId, buttonId] : {std::pair{4412, 4408}, std::pair{4413, 4409}, std::pair{4414, 4410}}) {
        const std::optional<Box> picture = GeometryOf(listing, pictureId);
        const std::optional<Box> button = GeometryOf(listing, buttonId);
        ASSERT_TRUE(picture && button) << pictureId;
        EXPECT_EQ(picture->x, button->x) << pictureId;
        int drawn = 0;
        for (int y = picture->y; y < picture->y + picture->h && y < image.height; ++y)
            for (int x = picture->x; x < picture->x + picture->w && x < image.width; ++x)
                drawn += image.pixels[static_cast<std::size_t>(y) * image.width + x] != face ? 1 : 0;
        // The sample's pictures are 32 x 32 with a frame and a cross.
        EXPECT_GT(drawn, 100) << "picture " << pictureId << " is blank";
    }
}

TEST_F(SheetPicturesTest, ScrollAndTimeRefuseWhatTheyCannotDo)
{
    const char* refused[] = {"scroll 1160 x\n", "scroll 1160 0\n", "scroll 1160 1 lines\n", "time 1160 10:30\n"};
    for (const char* step : refused) {
        const ProcessResult r = Sheet(std::string("page Finishing\n") + step + "ok\n");
        EXPECT_EQ(r.exitCode, 1) << step;
        EXPECT_NE(r.err.find("script line 2"), std::string::npos) << step << r.err;
    }
}

// The tree opens with every folder open: each leaf's setting is read at
// once, without a click.
TEST_F(SheetPicturesTest, DeviceOptionsTreeListsItsNodesUnderTheirOpenFolders)
{
    const ProcessResult r = Sheet("cancel\n", {.kind = "device"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::size_t tree = r.out.find("1144 SysTreeView32 enabled");
    ASSERT_NE(tree, std::string::npos) << r.out;
    const std::string nodes = r.out.substr(tree);
    const std::size_t folder = nodes.find("\n    node \"");
    const std::size_t child = nodes.find("\n      node \"Finisher");
    EXPECT_NE(folder, std::string::npos) << nodes;
    EXPECT_NE(child, std::string::npos) << nodes;
    EXPECT_LT(folder, child);
    // A node with a node one level below it is a folder: it is open.
    std::vector<std::string> lines;
    std::istringstream listing(nodes);
    for (std::string line; std::getline(listing, line) && (lines.empty() || line.find("node \"") != std::string::npos);)
        lines.push_back(line);
    int folders = 0;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (lines[i + 1].find("node \"") != lines[i].find("node \"") + 2) continue;
        ++folders;
        EXPECT_NE(lines[i].find("[expanded]"), std::string::npos) << lines[i];
    }
    EXPECT_GE(folders, 2) << nodes;
}

// A line wider than the tree takes a scroll bar along the tree's bottom,
// and its steps bring the line's end into view: the arrow on the left,
// grey at first, turns dark, and the rows move.
TEST_F(SheetPicturesTest, TheDeviceOptionsTreeScrollsSidewaysToItsWidestLine)
{
    const std::string pictures = io_ + "/png";
    const std::string script = io_ + "/scroll.txt";
    WriteHostFile(script, "scroll 1144 6 across\npage Device Options\ncancel\n");
    const ProcessResult r =
        Run({"sheet", kSamplePrinter, "device", "--script", script, "--png", pictures, "--geometry"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("node \"Tray Configuration: Tray 1 to 4 with High Capacity Feeder\""), std::string::npos);
    const std::optional<Box> tree = GeometryOf(r.out, 1144);
    ASSERT_TRUE(tree) << r.out;
    machine::PngImage before, after;
    ASSERT_TRUE(machine::ReadPng(pictures + "/01-Device_Options.png", before));
    ASSERT_TRUE(machine::ReadPng(pictures + "/02-Device_Options.png", after));
    const int bar = 17;
    auto pixel = [](const machine::PngImage& image, int x, int y) {
        return image.pixels[static_cast<std::size_t>(y) * image.width + x] & 0xFFFFFFu;
    };
    auto count = [&](const machine::PngImage& image, int left, int top, int width, int height, auto test) {
        int n = 0;
        for (int y = top; y < top + height && y < image.height; ++y)
            for (int x = left; x < left + width && x < image.width; ++x) n += test(pixel(image, x, y)) ? 1 : 0;
        return n;
    };
    const auto white = [](std::uint32_t c) { return c == 0xFFFFFFu; };
    const auto dark = [](std::uint32_t c) { return (c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && (c >> 16) < 100; };
    // Along the bottom, inside the frame: the bar's track, no window white.
    const int barTop = tree->y + tree->h - 1 - bar;
    EXPECT_EQ(count(before, tree->x + bar + 2, barTop + bar / 2, tree->w - 3 * bar - 4, 1, white), 0);
    const int leftBefore = count(before, tree->x + 1, barTop, bar, bar, dark);
    const int leftAfter = count(after, tree->x + 1, barTop, bar, bar, dark);
    EXPECT_GT(leftAfter, leftBefore) << "more to the left once scrolled";
    int moved = 0;
    for (int y = tree->y + 2; y < barTop; ++y)
        for (int x = tree->x + 2; x < tree->x + tree->w - 2; ++x) moved += pixel(before, x, y) != pixel(after, x, y);
    EXPECT_GT(moved, 100) << "the rows moved";
}

}  // namespace
