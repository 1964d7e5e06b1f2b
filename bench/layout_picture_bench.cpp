// The N-up, booklet and poster layout picture: building its two maps from
// the naming rules (once per process in the plug-in), looking up each of the
// 760 codes, and choosing the picture from the settings for every
// combination the pages can make. Goals in Release: building the maps at
// most 5 ms; the pictures of all 760 codes at most 1 ms in total.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "pages/nupbooklet.h"

namespace {

namespace nb = Kvpf::nupbooklet;

// Settings whose codes cover the layout and poster maps: every N-up
// arrangement, every booklet and every poster the rules name.
std::vector<nb::LayoutPictureSettings> LayoutPictureBenchSettings()
{
    // Each of the 8 colour, orientation and rotation combinations adds 64 N-up, 24 booklet and 12
    // poster settings, so the list ends with 800 entries.
    std::vector<nb::LayoutPictureSettings> all;
    // One object is changed in place and copied at each push_back, so a field keeps its last value
    // until a loop sets it again. Poster entries, for example, still carry drawOutlines "On" and
    // divide "CustomSubsets" from the booklet loops before them.
    nb::LayoutPictureSettings s;
    s.bookletLayout = "Off";
    for (const bool colour : {true, false})
        for (const char* orientation : {"Portrait", "Landscape"})
            for (const char* rotation : {"Off", "All"}) {
                s.colour = colour;
                s.orientation = orientation;
                s.imageRotation = rotation;
                // The 8 counts, 4 orders and 2 outline choices give 64 entries. The layout has to
                // be set back here because the previous combination ended on "Poster".
                s.pageLayout = "None";
                for (const char* count : {"None", "2Up", "4Up", "6Up", "8Up", "9Up", "16Up", "32Up"})
                    for (const char* order : {"Regular_Horz", "Regular_Vert", "Converse_Horz", "Converse_Vert"})
                        for (const char* outlines : {"Off", "On"}) {
                            s.multipleUp = count;
                            s.imageOrder = order;
                            s.drawOutlines = outlines;
                            all.push_back(s);
                        }
                s.pageLayout = "Booklet";
                // The N-up loops leave "32Up" behind; without this reset the booklet and poster
                // entries would carry it too.
                s.multipleUp = "None";
                for (const char* finishing : {"Off", "Fold", "FoldAndStaple"})
                    for (const char* edge : {"LeftTop", "RightBottom"})
                        for (const char* divide : {"NoSubsets", "CustomSubsets"})
                            for (const char* outlines : {"Off", "On"}) {
                                s.bookletFinishing = finishing;
                                s.bindEdge = edge;
                                s.divide = divide;
                                s.drawOutlines = outlines;
                                all.push_back(s);
                            }
                s.pageLayout = "Poster";
                for (const char* mode : {"1x2", "1x3", "1x4", "2x2", "3x3", "4x4"})
                    for (const char* crop : {"Off", "On"}) {
                        s.posterMode = mode;
                        s.posterCropMarks = crop;
                        all.push_back(s);
                    }
            }
    return all;
}

void BM_BuildLayoutPictureMaps(benchmark::State& state)
{
    for (auto _ : state) {
        // The maps are local to the iteration, so the time covers destroying them as well as
        // building them.
        nb::PictureMaps maps = nb::BuildPictureMaps();
        benchmark::DoNotOptimize(maps.layout.size() + maps.poster.size());
    }
}
BENCHMARK(BM_BuildLayoutPictureMaps)->Unit(benchmark::kMillisecond);

void BM_FindEveryLayoutPictureCode(benchmark::State& state)
{
    // Fetched before the loop, so a first-time build of the shared maps is not counted as lookup
    // time.
    const nb::PictureMaps& maps = nb::GetPictureMaps();
    // The keys are copied out first, so the timed loop walks plain vectors and each code is looked
    // up in the map it came from.
    std::vector<std::string> layoutCodes;
    std::vector<std::string> posterCodes;
    for (const auto& entry : maps.layout) layoutCodes.push_back(entry.first);
    for (const auto& entry : maps.poster) posterCodes.push_back(entry.first);
    for (auto _ : state) {
        // The sum only gives the lookups a used result; it is unsigned, so wrapping round is
        // harmless.
        std::uint32_t sum = 0;
        for (const std::string& code : layoutCodes) sum += nb::FindPicture(maps.layout, code);
        for (const std::string& code : posterCodes) sum += nb::FindPicture(maps.poster, code);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["codes"] = static_cast<double>(layoutCodes.size() + posterCodes.size());
}
BENCHMARK(BM_FindEveryLayoutPictureCode)->Unit(benchmark::kMillisecond);

void BM_ChooseEveryLayoutPicture(benchmark::State& state)
{
    const nb::PictureMaps& maps = nb::GetPictureMaps();
    const std::vector<nb::LayoutPictureSettings> settings = LayoutPictureBenchSettings();
    // An untimed pass gathers the distinct results, since several settings may choose the same
    // picture.
    std::set<std::uint32_t> reached;
    for (const auto& s : settings) reached.insert(nb::SelectPicture(maps, s));
    // A result of 0 is not counted as a picture; erasing it does nothing when no setting returned
    // it.
    reached.erase(0);
    // Guards the coverage of the settings list: with fewer than 600 distinct pictures the run is
    // reported as an error and the timed loop makes no iterations.
    if (reached.size() < 600) state.SkipWithError("the settings reach too few pictures");
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (const auto& s : settings) sum += nb::SelectPicture(maps, s);
        benchmark::DoNotOptimize(sum);
    }
    // Counts distinct nonzero pictures, while each timed iteration makes one choice for every
    // setting in the list.
    state.counters["pictures"] = static_cast<double>(reached.size());
}
BENCHMARK(BM_ChooseEveryLayoutPicture)->Unit(benchmark::kMillisecond);

}  // namespace
