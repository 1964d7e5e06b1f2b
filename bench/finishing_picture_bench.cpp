// The composed finishing picture's work on every refresh of the Basic tab:
// the settings snapshot read and compared (unchanged: no repaint), and the
// part list a repaint builds. Goals in Release: snapshot and compare well
// under 0.2 ms; snapshot, compare and part list under 10 ms. The full
// repaint on the sample's Basic page (parts loaded, composed and drawn) is
// measured with the sheet in sheet_bench.cpp.
#include <benchmark/benchmark.h>

#include "pages/finishing/finishingbitmap.h"
#include "support/map_settings_model.h"

namespace {

struct FinishingBenchWorld {
    FinishingBenchWorld()
    {
        model.options = {{"Orientation", "Portrait"}, {"MultipleUp", "4Up"},      {"ImageOrder", "Regular_Horz"},
                         {"Duplex", "DuplexLongEdge"}, {"ColorMode", "Color"},    {"PageLayout", "None"},
                         {"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"},     {"PunchHoleInMenu", "2Hole"},
                         {"EnableMixSizePrint", "False"}, {"FoldingType", "Off"}, {"Collate", "On"}};
    }
    testsupport::MapDeviceModelMgr model;
    testsupport::NamedMapDataMgr dataMgr{&model};
};

void BM_UnchangedSnapshotCompare(benchmark::State& state)
{
    FinishingBenchWorld world;
    Kvpf::CFinishingBitmap picture(nullptr, &world.dataMgr, nullptr, "BMP_T013_FinishingBitmap", 0);
    Kvpf::finishing::FinishingState stored;
    picture.ReadSettings(&stored);
    for (auto _ : state) {
        Kvpf::finishing::FinishingState fresh;
        picture.ReadSettings(&fresh);
        benchmark::DoNotOptimize(fresh == stored);
    }
}
BENCHMARK(BM_UnchangedSnapshotCompare)->Unit(benchmark::kMicrosecond);

void BM_SnapshotAndPartList(benchmark::State& state)
{
    FinishingBenchWorld world;
    for (auto _ : state) {
        Kvpf::CFinishingBitmap picture(nullptr, &world.dataMgr, nullptr, "BMP_T013_FinishingBitmap", 0);
        benchmark::DoNotOptimize(picture.BuildPartList());
    }
}
BENCHMARK(BM_SnapshotAndPartList)->Unit(benchmark::kMicrosecond);

}  // namespace
