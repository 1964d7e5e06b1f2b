// What a printed job does, as a person checks paper: one run of Ghostscript
// over the job draws every sheet at 72 dots an inch (a dot a point), and
// each question about the job is answered from that drawing: the sheets and
// their paper size, where the ink lies on each and whether any of it is
// coloured. What the device does alone (a stapler, an offset, a cover from a
// tray) is not drawn: the job's text is checked for the request instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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
    sheet = DrawnSheet{width, height};
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                              static_cast<std::size_t>(x)) * 3];
            const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            if (low >= 250) continue;  // paper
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

}  // namespace jobdrawing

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
    enum Kind { Request, Sheets, Paper, TurnedHalfWay, NoColourInk, ColourInk, InkInside } kind;
    std::string text;  // Request: the text the job carries
    int count = 0;     // Sheets: the sheets drawn
    int width = 0, height = 0;  // Paper: the sheets' size in points
    // InkInside: the least distance of the ink from the left, bottom,
    // right and top edge of each sheet, in points.
    int left = 0, bottom = 0, right = 0, top = 0;
};

// The rows' words for the effects.
inline ExpectedEffect Request(const char* text) { return {ExpectedEffect::Request, text}; }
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

// "" when the job does what the effect says, else what it does instead.
// `before` is the drawing of the job without the setting.
inline std::string UnmetEffect(const ExpectedEffect& effect, const std::string& job, const DrawnJob& drawn,
                               const DrawnJob& before)
{
    if (effect.kind == ExpectedEffect::Request)
        return job.find(effect.text) != std::string::npos ? "" : "the job does not carry \"" + effect.text + "\"";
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
        if (before.sheets.size() != drawn.sheets.size()) {
            why << drawn.sheets.size() << " sheets drawn, " << before.sheets.size() << " before";
            break;
        }
        for (std::size_t i = 0; i < drawn.sheets.size(); ++i) {
            const DrawnSheet& was = before.sheets[i];
            const DrawnSheet& is = drawn.sheets[i];
            if (was.inked != is.inked) {
                why << "sheet " << i + 1 << (is.inked ? " has ink, none before; " : " is blank, inked before; ");
                continue;
            }
            if (!is.inked) continue;
            if (std::abs(is.left - (was.width - was.right)) > 2 || std::abs(is.bottom - (was.height - was.top)) > 2 ||
                std::abs(is.right - (was.width - was.left)) > 2 || std::abs(is.top - (was.height - was.bottom)) > 2)
                why << "sheet " << i + 1 << "'s ink at " << is.left << " " << is.bottom << " " << is.right << " "
                    << is.top << ", before at " << was.left << " " << was.bottom << " " << was.right << " "
                    << was.top << "; ";
        }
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
    case ExpectedEffect::Request:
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
inline bool ComparesWithTheJobBefore(const ExpectedEffect& effect) { return effect.kind == ExpectedEffect::TurnedHalfWay; }

// Compares the job with the effect, the job's drawing made once by
// `drawings`. `fault` is the reason the setting is on its test's list of
// faults (none: not on it): an effect not met is lost but for a fault on the
// list, which is said; a fault on the list whose job does what was set is
// lost too, so that the row is taken off. `before` is the job without the
// change, read only where the effect compares with it.
inline void CheckEffect(const std::string& label, const ExpectedEffect& effect, const char* fault,
                        const std::string& job, const std::string& before, JobDrawings& drawings,
                        std::vector<std::string>& lost, std::string& said)
{
    static const DrawnJob kNotDrawn;
    const bool drawn = effect.kind != ExpectedEffect::Request;
    const std::string unmet = UnmetEffect(effect, job, drawn ? drawings.Of(job) : kNotDrawn,
                                          ComparesWithTheJobBefore(effect) ? drawings.Of(before) : kNotDrawn);
    if (unmet.empty() && fault != nullptr)
        lost.push_back(label + ": does what was set: off the list of faults");
    else if (!unmet.empty() && fault == nullptr)
        lost.push_back(label + ": not what was set: " + unmet);
    else if (!unmet.empty())
        said += label + ": not yet what was set (" + fault + "): " + unmet + "\n";
}

}  // namespace hosttest
