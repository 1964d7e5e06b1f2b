// The special-pages list's round trip: a full stored list (two covers, 250
// inserts, 250 exception pages) loaded into the model, described in the
// three texts of every row and stored again. Goal: under 2 ms a round trip
// in Release.
#include <benchmark/benchmark.h>

#include <memory>

#include "sppages/spdisplayinfo.h"
#include "support/cover_papers.h"

namespace {

// The full list, as the model stores it.
std::vector<BYTE> FullList(testsupport::SpecialPapersDataMgr& dataMgr)
{
    Kvpf::CSP_ListViewDisplayInfo model;
    model.FillOptionMaps(&dataMgr);
    auto& elements = model.Elements();
    elements.push_back(std::make_unique<Kvpf::CSP_CoverElement>("Both", "SRA3", "Yellow", "Tab1", "PrintOutside", "Off",
                                                                "Millimeter", 0, 0, Kvpf::kSPFrontCover, 0));
    for (int i = 0; i < 250; ++i) {
        elements.push_back(std::make_unique<Kvpf::CSP_InsertElement>("After", "A4", "White", "Plain", "Off",
                                                                     "Millimeter", 1, 2 * i + 1, 0, 0, 0));
        elements.push_back(std::make_unique<Kvpf::CSP_ExceptionElement>(
            "DuplexLongEdge", "SpecifySize", "White", "CustomType", "Inches", 2970, 2100, 2 * i + 2, 2 * i + 2, 0));
    }
    elements.push_back(std::make_unique<Kvpf::CSP_CoverElement>("Both", "A4", "White", "Plain", "Blank", "Off",
                                                                "Millimeter", 0, 0, Kvpf::kSPBackCover, 0));
    DWORD length = 0;
    const BYTE* bytes = model.Serialize(&length);
    return std::vector<BYTE>(bytes, bytes + length);
}

void BM_SpecialPagesLoadTextsAndSerialize(benchmark::State& state)
{
    testsupport::MapDeviceModelMgr settings;
    testsupport::SpecialPapersDataMgr dataMgr(&settings);
    dataMgr.summary = FullList(dataMgr);
    Kvpf::CSP_ListViewDisplayInfo model;
    for (auto _ : state) {
        model.Reset();
        model.Load(&dataMgr);
        std::size_t characters = 0;
        for (const auto& element : model.Elements())
            characters += element->GetPageText(&dataMgr).size() + element->GetKindText(&dataMgr).size() +
                          element->GetSettingsText(&dataMgr).size();
        DWORD length = 0;
        benchmark::DoNotOptimize(model.Serialize(&length));
        benchmark::DoNotOptimize(characters);
    }
    state.counters["elements"] = static_cast<double>(model.Elements().size());
}
BENCHMARK(BM_SpecialPagesLoadTextsAndSerialize)->Unit(benchmark::kMicrosecond);

}  // namespace
