// What a printed job does, as a person checks paper: one run of Ghostscript
// over the job draws every sheet at 72 dots an inch (a dot a point), and
// each question about the job is answered from that drawing: the sheets and
// their paper size, where the ink lies on each and whether any of it is
// coloured, which page of the job before a change each part of a sheet
// shows (the pages' order, several pages a sheet) and how far the ink
// moved. What the device does alone (a stapler, an offset, a cover from a
// tray) is not drawn: the job's text is checked for the request instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

// One sheet as Ghostscript drew it, in points from its lower left corner.
struct DrawnSheet {
    int width = 0;
    int height = 0;
    bool inked = false;  // any ink at all; the extent below only then
    int left = 0, bottom = 0, right = 0, top = 0;
    bool coloured = false;  // ink other than black and greys
    // Each dot, row by row from the top: 1 where there is ink.
    std::vector<unsigned char> ink;
    // Each dot's lightness (its darkest channel), row by row from the top:
    // which grey it was printed in.
    std::vector<unsigned char> light;
};

struct DrawnJob {
    std::vector<DrawnSheet> sheets;
    std::string failure;  // why Ghostscript drew nothing, empty when it did
};

namespace jobdrawing {

// Reads a binary portable pixmap ("P6", 8 bits a channel) into the sheet's
// size, ink extent and colour.
inline bool ReadSheet(const std::string& path, DrawnSheet& sheet)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    if (!(in >> magic) || magic != "P6") return false;
    int numbers[3] = {0, 0, 0};
    for (int& n : numbers) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        if (!(in >> n)) return false;
    }
    in.get();
    const int width = numbers[0], height = numbers[1];
    if (width <= 0 || height <= 0 || numbers[2] != 255) return false;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()))) return false;
    sheet = DrawnSheet{width, height, false, 0, 0, 0, 0, false, {}, {}};
    sheet.ink.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    sheet.light.assign(sheet.ink.size(), 255);
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                              static_cast<std::size_t>(x)) * 3];
            const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            sheet.light[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                static_cast<unsigned char>(low);
            if (low >= 250) continue;  // paper
            sheet.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 1;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            if (high - low > 24) sheet.coloured = true;
        }
    }
    if (maxX >= 0) {
        sheet.inked = true;
        sheet.left = minX;
        sheet.right = maxX + 1;
        sheet.top = height - minY;
        sheet.bottom = height - 1 - maxY;
    }
    return true;
}

// A rectangle of a sheet in dots, x from the left edge, y from the top, the
// far ends outside it.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

inline bool Inked(const DrawnSheet& s, int x, int y)
{
    return s.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)] != 0;
}

// The smallest box holding the ink inside `within` (empty: none).
inline Box InkBox(const DrawnSheet& s, const Box& within)
{
    Box b{within.x1, within.y1, within.x0, within.y0};
    for (int y = within.y0; y < within.y1; ++y)
        for (int x = within.x0; x < within.x1; ++x)
            if (Inked(s, x, y))
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
    return b.Empty() ? Box{} : b;
}

// The ink of a box as a grid of kGrid by kGrid parts, each the share of
// its dots that are inked, less the mean share and scaled to a length of 1:
// the same page drawn at another size (its lines thinner or thicker) gives
// nearly the same grid, so that the sum of the products of two grids' parts
// is near 1 for the same page and less for pages of other texts.
inline constexpr int kGrid = 32;
inline std::vector<double> InkGrid(const DrawnSheet& s, const Box& b)
{
    std::vector<double> ink(kGrid * kGrid, 0.0), dots(kGrid * kGrid, 0.0);
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const auto part = static_cast<std::size_t>((y - b.y0) * kGrid / b.Height() * kGrid +
                                                       (x - b.x0) * kGrid / b.Width());
            dots[part] += 1;
            ink[part] += Inked(s, x, y) ? 1 : 0;
        }
    // The parts along the box's edges are left out: a page's border, the
    // same on every page, would make every two pages alike.
    double mean = 0;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const auto x = static_cast<int>(i) % kGrid, y = static_cast<int>(i) / kGrid;
        const bool edge = x < 2 || y < 2 || x >= kGrid - 2 || y >= kGrid - 2;
        mean += ink[i] = dots[i] > 0 && !edge ? ink[i] / dots[i] : 0.0;
    }
    mean /= static_cast<double>(ink.size());
    double length = 0;
    for (double& part : ink) {
        part -= mean;
        length += part * part;
    }
    if (length > 0)
        for (double& part : ink) part /= std::sqrt(length);
    return ink;
}

// The grid turned a quarter round, `turns` times.
inline std::vector<double> Turned(std::vector<double> grid, int turns)
{
    for (int n = 0; n < turns; ++n) {
        std::vector<double> turned(grid.size());
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x)
                turned[static_cast<std::size_t>(x * kGrid + kGrid - 1 - y)] =
                    grid[static_cast<std::size_t>(y * kGrid + x)];
        grid = std::move(turned);
    }
    return grid;
}

// The ink of a sheet as PageShown compares it: its box on the sheet, and
// its grid (empty for a blank sheet).
struct PageInk {
    Box box;
    std::vector<double> grid;
};

// The ink of each sheet of a job, read once for all the boxes compared
// with it.
inline std::vector<PageInk> PagesInk(const DrawnJob& job)
{
    std::vector<PageInk> pages;
    for (const DrawnSheet& page : job.sheets) {
        PageInk& ink = pages.emplace_back();
        ink.box = InkBox(page, {0, 0, page.width, page.height});
        if (!ink.box.Empty()) ink.grid = InkGrid(page, ink.box);
    }
    return pages;
}

// Which sheet of the job before (from 1; its sheets' ink in `before`) the
// ink of the box shows, drawn at any size and turned by any quarters: the
// one whose ink is most alike; 0 for a box without ink. -1, with `why`,
// when no sheet is like it or two are alike enough to be taken for each
// other.
inline int PageShown(const DrawnSheet& s, const Box& box, const std::vector<PageInk>& before, std::string& why)
{
    const Box ink = InkBox(s, box);
    if (ink.Empty()) return 0;
    const std::vector<double> grid = InkGrid(s, ink);
    std::vector<double> unlike;  // by sheet of before, the least difference
    for (const PageInk& page : before) {
        double least = 1e9;
        const Box& pageInk = page.box;
        if (!pageInk.Empty()) {
            const std::vector<double>& pageGrid = page.grid;
            for (int turns = 0; turns < 4; ++turns) {
                // A page keeps its shape at any size.
                const double wide = double(ink.Width()) / ink.Height();
                const double shape = turns % 2 == 0 ? wide : 1 / wide;
                if (std::abs(std::log(shape * pageInk.Height() / pageInk.Width())) > 0.15) continue;
                const std::vector<double> turned = Turned(grid, turns);
                double alike = 0;
                for (std::size_t i = 0; i < turned.size(); ++i) alike += turned[i] * pageGrid[i];
                least = std::min(least, 1 - alike);
            }
        }
        unlike.push_back(least);
    }
    std::vector<double> sorted = unlike;
    std::sort(sorted.begin(), sorted.end());
    std::ostringstream said;
    if (sorted.empty() || sorted[0] > 0.08) {
        said << "its ink is like no page of the job before";
    } else if (sorted.size() > 1 && sorted[1] < sorted[0] * 1.5) {
        said << "its ink is as like page "
             << std::find(unlike.begin(), unlike.end(), sorted[0]) - unlike.begin() + 1 << " as page "
             << std::find(unlike.begin(), unlike.end(), sorted[1]) - unlike.begin() + 1;
    } else {
        return static_cast<int>(std::find(unlike.begin(), unlike.end(), sorted[0]) - unlike.begin()) + 1;
    }
    why = said.str();
    return -1;
}

}  // namespace jobdrawing

// A note of three pages whose ink lies within an A5 page, so that the
// favorite's paper cuts none of it: a blue heading on each page and as many
// grey bars as the page's number, which tell the pages apart at any size.
inline constexpr const char* kNoteWithinA5 =
    "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n%%BeginProlog\n"
    "/note { 0.1 0.3 0.7 setrgbcolor 60 480 300 60 rectfill 0.5 setgray\n"
    "  1 1 3 -1 roll { 70 mul 380 exch sub 60 exch 200 40 rectfill } for } bind def\n"
    "%%EndProlog\n"
    "%%Page: 1 1\n1 note\n%%Page: 2 2\n2 note\n%%Page: 3 3\n3 note\n%%EOF\n";

// Draws the PostScript of a spooled job (from "%!PS" to the closing
// universal exit) after the printer's resident procedures, in `folder`,
// which must be the caller's own.
inline DrawnJob DrawJob(const std::string& job, const std::string& folder)
{
    DrawnJob drawn;
    const std::size_t start = job.find("%!PS");
    if (start == std::string::npos) {
        drawn.failure = "no PostScript in the job";
        return drawn;
    }
    const std::size_t end = job.find("\x1B%-12345X", start);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/job.ps", log = folder + "/gs.log";
    std::ofstream(file, std::ios::binary) << job.substr(start, end == std::string::npos ? end : end - start);
    const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -r72 -sDEVICE=ppmraw -sOutputFile=" + folder +
                                "/sheet%03d.ppm " + std::string(KVPF_SOURCE_DIR) + "/samples/printer/gs/resident.ps " +
                                file + " > " + log + " 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        drawn.failure = "Ghostscript failed: " + text.str();
        return drawn;
    }
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/sheet%03d.ppm", n);
        DrawnSheet sheet;
        if (!jobdrawing::ReadSheet(folder + name, sheet)) break;
        drawn.sheets.push_back(sheet);
    }
    return drawn;
}

// The drawing of each job once, however many questions are asked of it.
class JobDrawings {
public:
    explicit JobDrawings(std::string folder) : folder_(std::move(folder)) {}

    const DrawnJob& Of(const std::string& job)
    {
        const auto known = drawn_.find(job);
        if (known != drawn_.end()) return known->second;
        return drawn_.emplace(job, DrawJob(job, folder_)).first->second;
    }

private:
    std::string folder_;
    std::map<std::string, DrawnJob> drawn_;
};

// What a setting is to do to the job.
struct ExpectedEffect {
    enum Kind {
        Request,
        OnEveryPage,
        Sheets,
        Paper,
        TurnedHalfWay,
        NoColourInk,
        ColourInk,
        InkInside,
        PagesPlaced,
        InkMoved
    } kind;
    std::string text;  // Request, OnEveryPage: the text the job carries
    int count = 0;     // Sheets: the sheets drawn
    int width = 0, height = 0;  // Paper: the sheets' size in points
    // InkInside: the least distance of the ink from the left, bottom,
    // right and top edge of each sheet, in points.
    int left = 0, bottom = 0, right = 0, top = 0;
    // PagesPlaced: the sheet cut into `columns` by `rows` cells, and the
    // page of the job before (from 1; 0 none) each cell shows, cell by
    // cell left to right, top to bottom, sheet after sheet.
    int columns = 0, rows = 0;
    std::vector<int> pages = {};
    // InkMoved: how far the ink of each sheet moved right and up against
    // the job before, in points, on the front sides and on the back sides.
    int frontRight = 0, frontUp = 0, backRight = 0, backUp = 0;

    bool operator==(const ExpectedEffect&) const = default;
};

// The rows' words for the effects.
inline ExpectedEffect Request(const char* text) { return {ExpectedEffect::Request, text}; }
// Each page of the job carries the text: what the job prints on every page
// where the drawing cannot show it (a header or footer the renderer draws
// on the Unidrv road, listed as the texts drawn on each page).
inline ExpectedEffect OnEveryPage(const char* text) { return {ExpectedEffect::OnEveryPage, text}; }
inline ExpectedEffect SheetsDrawn(int count) { return {ExpectedEffect::Sheets, "", count}; }
inline ExpectedEffect PaperOf(int width, int height) { return {ExpectedEffect::Paper, "", 0, width, height}; }
// Every sheet's ink turned half way round on its paper, against the job before.
inline ExpectedEffect TurnedHalfWay() { return {ExpectedEffect::TurnedHalfWay, ""}; }
inline ExpectedEffect NoColourInk() { return {ExpectedEffect::NoColourInk, ""}; }
// Some sheet has coloured ink.
inline ExpectedEffect ColourInk() { return {ExpectedEffect::ColourInk, ""}; }
inline ExpectedEffect InkInside(int left, int bottom, int right, int top)
{
    return {ExpectedEffect::InkInside, "", 0, 0, 0, left, bottom, right, top};
}

// Several pages a sheet: the sheet cut into columns by rows cells, each
// page of the job before (by its place in it, from 1; 0 for a blank cell)
// drawn whole inside its cell, at any size and turned by any quarters, in
// the cells left to right, top to bottom, sheet after sheet. One cell a
// sheet gives the pages' order.
inline ExpectedEffect PagesPlaced(int columns, int rows, std::vector<int> pages)
{
    ExpectedEffect effect{ExpectedEffect::PagesPlaced, ""};
    effect.columns = columns;
    effect.rows = rows;
    effect.pages = std::move(pages);
    return effect;
}
inline ExpectedEffect PagesInOrder(std::vector<int> pages) { return PagesPlaced(1, 1, std::move(pages)); }
// Every sheet's ink moved as it is, by the points given (to the right and
// up) against the job before: `right`, `up` on the front sides (the odd
// sheets of a two-sided job, every sheet of a one-sided one),
// `backRight`, `backUp` on the back sides.
inline ExpectedEffect InkMoved(int right, int up, int backRight, int backUp)
{
    ExpectedEffect effect{ExpectedEffect::InkMoved, ""};
    effect.frontRight = right;
    effect.frontUp = up;
    effect.backRight = backRight;
    effect.backUp = backUp;
    return effect;
}

// Compares each sheet's ink extent (left, bottom, right, top) with the one
// `expected` gives from the same sheet of the job before, within 2 points;
// what differs is said in `why`.
template <typename Expected>
void CompareInkWithBefore(const DrawnJob& drawn, const DrawnJob& before, std::ostringstream& why,
                          const Expected& expected)
{
    if (before.sheets.size() != drawn.sheets.size()) {
        why << drawn.sheets.size() << " sheets drawn, " << before.sheets.size() << " before";
        return;
    }
    for (std::size_t i = 0; i < drawn.sheets.size(); ++i) {
        const DrawnSheet& was = before.sheets[i];
        const DrawnSheet& is = drawn.sheets[i];
        if (was.inked != is.inked) {
            why << "sheet " << i + 1 << (is.inked ? " has ink, none before; " : " is blank, inked before; ");
            continue;
        }
        if (!is.inked) continue;
        const std::array<int, 4> want = expected(i, was);
        if (std::abs(is.left - want[0]) > 2 || std::abs(is.bottom - want[1]) > 2 || std::abs(is.right - want[2]) > 2 ||
            std::abs(is.top - want[3]) > 2)
            why << "sheet " << i + 1 << "'s ink at " << is.left << " " << is.bottom << " " << is.right << " " << is.top
                << ", before at " << was.left << " " << was.bottom << " " << was.right << " " << was.top << "; ";
    }
}

// Whether the effect is seen in Ghostscript's drawing of the job (else in
// the job's text).
inline bool SeenInTheDrawing(const ExpectedEffect& effect)
{
    return effect.kind != ExpectedEffect::Request && effect.kind != ExpectedEffect::OnEveryPage;
}

// The text of each page of a job: from each page's start (a PostScript
// job's "%%Page:" comment, the Unidrv road's StartPage in the listing of
// what was drawn) to the next.
inline std::vector<std::string> PagesOf(const std::string& job)
{
    std::vector<std::string> pages;
    for (const char* start : {"\n%%Page: ", "\n  StartPage\n"}) {
        for (std::size_t at = job.find(start); at != std::string::npos;) {
            const std::size_t next = job.find(start, at + 1);
            pages.push_back(job.substr(at, next == std::string::npos ? next : next - at));
            at = next;
        }
        if (!pages.empty()) break;
    }
    return pages;
}

// "" when the job does what the effect says, else what it does instead.
// `before` is the drawing of the job without the setting.
inline std::string UnmetEffect(const ExpectedEffect& effect, const std::string& job, const DrawnJob& drawn,
                               const DrawnJob& before)
{
    if (effect.kind == ExpectedEffect::Request)
        return job.find(effect.text) != std::string::npos ? "" : "the job does not carry \"" + effect.text + "\"";
    if (effect.kind == ExpectedEffect::OnEveryPage) {
        const std::vector<std::string> pages = PagesOf(job);
        if (pages.empty()) return "the job has no pages";
        std::ostringstream missing;
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].find(effect.text) == std::string::npos) missing << (missing.tellp() > 0 ? ", " : "") << i + 1;
        return missing.tellp() == 0 ? "" : "page " + missing.str() + " of " + std::to_string(pages.size()) +
                                               " does not carry \"" + effect.text + "\"";
    }
    if (!drawn.failure.empty()) return drawn.failure;
    if (drawn.sheets.empty()) return "Ghostscript drew no sheet";
    std::ostringstream why;
    switch (effect.kind) {
    case ExpectedEffect::Sheets:
        if (static_cast<int>(drawn.sheets.size()) != effect.count)
            why << drawn.sheets.size() << " sheets drawn, not " << effect.count;
        break;
    case ExpectedEffect::Paper:
        for (std::size_t i = 0; i < drawn.sheets.size(); ++i)
            if (std::abs(drawn.sheets[i].width - effect.width) > 2 ||
                std::abs(drawn.sheets[i].height - effect.height) > 2)
                why << "sheet " << i + 1 << " is " << drawn.sheets[i].width << " x " << drawn.sheets[i].height
                    << " points, not " << effect.width << " x " << effect.height << "; ";
        break;
    case ExpectedEffect::TurnedHalfWay:
        // The ink's extent mirrored on both axes of the sheet.
        CompareInkWithBefore(drawn, before, why, [](std::size_t, const DrawnSheet& was) {
            return std::array<int, 4>{was.width - was.right, was.height - was.top, was.width - was.left,
                                      was.height - was.bottom};
        });
        break;
    case ExpectedEffect::NoColourInk:
        for (std::size_t i = 0; i < drawn.sheets.size(); ++i)
            if (drawn.sheets[i].coloured) why << "sheet " << i + 1 << " has coloured ink; ";
        break;
    case ExpectedEffect::ColourInk:
        if (std::none_of(drawn.sheets.begin(), drawn.sheets.end(), [](const DrawnSheet& s) { return s.coloured; }))
            why << "no sheet has coloured ink";
        break;
    case ExpectedEffect::InkInside:
        for (std::size_t i = 0; i < drawn.sheets.size(); ++i) {
            const DrawnSheet& s = drawn.sheets[i];
            if (!s.inked) continue;
            if (s.left < effect.left || s.bottom < effect.bottom || s.width - s.right < effect.right ||
                s.height - s.top < effect.top)
                why << "sheet " << i + 1 << "'s ink reaches " << s.left << " " << s.bottom << " " << s.width - s.right
                    << " " << s.height - s.top << " points from its edges; ";
        }
        break;
    case ExpectedEffect::PagesPlaced: {
        const std::size_t cells = static_cast<std::size_t>(effect.columns * effect.rows);
        const std::size_t sheets = (effect.pages.size() + cells - 1) / cells;
        if (drawn.sheets.size() != sheets) {
            why << drawn.sheets.size() << " sheets drawn, not " << sheets << "; ";
            break;
        }
        const std::vector<jobdrawing::PageInk> pagesBefore = jobdrawing::PagesInk(before);
        for (std::size_t i = 0; i < sheets; ++i) {
            const DrawnSheet& s = drawn.sheets[i];
            for (int row = 0; row < effect.rows; ++row)
                for (int column = 0; column < effect.columns; ++column) {
                    const jobdrawing::Box cell{column * s.width / effect.columns, row * s.height / effect.rows,
                                               (column + 1) * s.width / effect.columns,
                                               (row + 1) * s.height / effect.rows};
                    const std::size_t at = i * cells + static_cast<std::size_t>(row * effect.columns + column);
                    const int expected = at < effect.pages.size() ? effect.pages[at] : 0;
                    std::string unlike;
                    const int shown = jobdrawing::PageShown(s, cell, pagesBefore, unlike);
                    if (shown != expected) {
                        why << "sheet " << i + 1 << ", cell " << row * effect.columns + column + 1 << " shows ";
                        if (shown < 0) why << "no page (" << unlike << ")";
                        else if (shown == 0) why << "nothing";
                        else why << "page " << shown;
                        why << ", not " << (expected == 0 ? std::string("nothing") : "page " + std::to_string(expected))
                            << "; ";
                    }
                }
            // A page drawn past its cell inks the line between the cells.
            for (int column = 1; column < effect.columns; ++column) {
                const int x = column * s.width / effect.columns;
                if (!jobdrawing::InkBox(s, {x - 1, 0, x + 1, s.height}).Empty())
                    why << "sheet " << i + 1 << "'s ink crosses between columns " << column << " and " << column + 1
                        << "; ";
            }
            for (int row = 1; row < effect.rows; ++row) {
                const int y = row * s.height / effect.rows;
                if (!jobdrawing::InkBox(s, {0, y - 1, s.width, y + 1}).Empty())
                    why << "sheet " << i + 1 << "'s ink crosses between rows " << row << " and " << row + 1 << "; ";
            }
        }
        break;
    }
    case ExpectedEffect::InkMoved:
        CompareInkWithBefore(drawn, before, why, [&](std::size_t i, const DrawnSheet& was) {
            const bool back = i % 2 == 1;
            const int right = back ? effect.backRight : effect.frontRight, up = back ? effect.backUp : effect.frontUp;
            return std::array<int, 4>{was.left + right, was.bottom + up, was.right + right, was.top + up};
        });
        break;
    case ExpectedEffect::Request:
    case ExpectedEffect::OnEveryPage:
        break;
    }
    return why.str();
}

// A row of a table of effects: the setting (a tree item, a control, a
// feature) and what its change is to do to the job.
struct EffectRow {
    const char* key;
    ExpectedEffect effect;
};

// The row of `rows` for the key, or none.
template <std::size_t N>
const EffectRow* EffectRowOf(const EffectRow (&rows)[N], const std::string& key)
{
    const auto row = std::find_if(std::begin(rows), std::end(rows), [&](const EffectRow& r) { return key == r.key; });
    return row == std::end(rows) ? nullptr : row;
}

// Whether the effect compares the job with the one before the change.
inline bool ComparesWithTheJobBefore(const ExpectedEffect& effect)
{
    return effect.kind == ExpectedEffect::TurnedHalfWay || effect.kind == ExpectedEffect::PagesPlaced ||
           effect.kind == ExpectedEffect::InkMoved;
}

// UnmetEffect of the job, the job's drawing made once by `drawings`.
// `before` is the job without the change, read only where the effect
// compares with it.
inline std::string UnmetEffectOf(const ExpectedEffect& effect, const std::string& job, const std::string& before,
                                 JobDrawings& drawings)
{
    static const DrawnJob kNotDrawn;
    const bool drawn = SeenInTheDrawing(effect);
    return UnmetEffect(effect, job, drawn ? drawings.Of(job) : kNotDrawn,
                       ComparesWithTheJobBefore(effect) ? drawings.Of(before) : kNotDrawn);
}

// Judges what the job did of a setting's effect (`unmet`, see UnmetEffect).
// `fault` is the reason the setting is on its test's list of faults (none:
// not on it): an effect not met is lost but for a fault on the list, which
// is said; a fault on the list whose job does what was set is lost too, so
// that the row is taken off.
inline void JudgeEffect(const std::string& label, const std::string& unmet, const char* fault,
                        std::vector<std::string>& lost, std::string& said)
{
    if (unmet.empty() && fault != nullptr)
        lost.push_back(label + ": does what was set: off the list of faults");
    else if (!unmet.empty() && fault == nullptr)
        lost.push_back(label + ": not what was set: " + unmet);
    else if (!unmet.empty())
        said += label + ": not yet what was set (" + fault + "): " + unmet + "\n";
}

// Compares the job with the effect and judges it (UnmetEffectOf,
// JudgeEffect).
inline void CheckEffect(const std::string& label, const ExpectedEffect& effect, const char* fault,
                        const std::string& job, const std::string& before, JobDrawings& drawings,
                        std::vector<std::string>& lost, std::string& said)
{
    JudgeEffect(label, UnmetEffectOf(effect, job, before, drawings), fault, lost, said);
}

}  // namespace hosttest
