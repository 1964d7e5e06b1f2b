// The Paper Output tab's words after one setting change: both summaries,
// the input-tray menu's entries and the zoom text rebuilt from the settings
// (goal: under 20 ms on the sample's settings, and at most four times that
// with 2,000 further features in the model).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/dspinfo.h"
#include "pages/papermenus.h"
#include "pages/summaries.h"
#include "pages/zoomtext.h"
#include "support/map_settings_model.h"

namespace {

// Measures how long the paper-output texts take to rebuild after stapling is switched. The struct
// holds an in-memory settings model and a data manager pointing at it, filled with a small feature
// set plus a chosen number of filler features. The benchmark creates its controls once on that
// data, then changes one option per iteration and asks each control for its text again. Comparing
// the runs with 0 and 2000 fillers shows how the cost grows with the size of the model.
struct PaperOutputWords {
    explicit PaperOutputWords(int extraFeatures)
    {
        const std::vector<std::pair<std::string, std::vector<std::string>>> features = {
            {"PaperSize", {"A4", "A3", "Letter"}},
            {"InputBin", {"Auto", "Auto_Type_Color", "Tray1", "Tray2", "Tray3", "Tray4", "Bypass", "Interposer"}},
            {"PaperType", {"Plain", "Tab1", "Thick"}},
            {"PaperColor", {"White", "Blue"}},
            {"StapleInMenu", {"Off", "Staple1", "Staple2"}},
            {"2Staple", {"P_L_L_T"}},
            {"Collate", {"On", "Off"}},
        };
        for (const auto& [feature, options] : features) {
            // Picks the second option, or the first where there is just one: PaperSize starts as
            // A3, while 2Staple has 1 % 1 = 0 and gets P_L_L_T.
            model.options[feature] = options[1 % options.size()];
            model.optionLists[{feature, 0}] = options;
            data.featureNames[feature] = std::u16string(feature.begin(), feature.end());
            for (const std::string& option : options)
                data.optionNames[{feature, option}] = std::u16string(option.begin(), option.end()) + u" (name)";
        }
        const std::pair<const char*, const char*> settings[] = {
            {"InputBin", "Tray2"},        {"EnableMixSizePrint", "False"}, {"pfsst_DeviceType", "Printer"},
            {"AddFrontCover", "On"},      {"FrontCoverTray", "Tray3"},     {"SeparatorOptions", "None"},
            {"pfsst_FeatureSet", "KV"},   {"GetTrayInfomation", "On"},     {"PaperSize_Tray2", "A4"},
            {"PaperColor_Tray2", "White"}, {"PaperType_Tray2", "Plain"},   {"PaperDirection_Tray2", "SEF"},
            {"MultipleUp", "None"},       {"PageLayout", "Normal"},        {"PDLKind", "PS"},
        };
        // Runs after the feature loop so that these values win: InputBin goes from Auto_Type_Color
        // to Tray2.
        for (const auto& [feature, value] : settings) model.options[feature] = value;
        // Fillers get a current value but no option list and no names, so they enlarge just the
        // options map.
        for (int i = 0; i < extraFeatures; ++i) model.options["Generated" + std::to_string(i)] = "Option1";
    }

    testsupport::MapDeviceModelMgr model;
    // Keeps the address of model, which is declared first and so outlives it. A copied struct
    // would still point at the old model.
    testsupport::NamedMapDataMgr data{&model};
};

void RebuildWords(benchmark::State& state)
{
    // Declared before the controls, which receive a pointer to its data, so it is destroyed after
    // them.
    PaperOutputWords words(static_cast<int>(state.range(0)));
    Kvpf::CEditBox_PaperSummary paper(nullptr, &words.data, nullptr, "EDT_T003_PaperSummary");
    Kvpf::CEditBox_FinishingSummary finishing(nullptr, &words.data, nullptr, "EDT_T003_FinishingSummary");
    Kvpf::CMenuItems_InputBin trays(nullptr, &words.data, nullptr, "MI_InputBin", 1);
    Kvpf::CStaticText_ZoomInfo_AdvancePaperSelection zoom(nullptr, &words.data, nullptr, "TXT_D007_ZoomInfo", "D", 0);
    std::unique_ptr<Kvpf::CDspInfo> bins(Kvpf::CDspInfo::CreateDspInfo(&words.data, "InputBin", nullptr));
    // Done once outside the loop, so filling the tray list is not part of the measured time.
    bins->Refresh("InputBin");
    // Flipped before use, so the first iteration sets Staple2, the second Off, and no iteration
    // repeats the previous value.
    bool staple = false;
    for (auto _ : state) {
        // The change: stapling on or off.
        words.model.options["StapleInMenu"] = (staple = !staple) ? "Staple2" : "Off";
        benchmark::DoNotOptimize(paper.BuildSummary());
        benchmark::DoNotOptimize(finishing.BuildSummary());
        // Starts at 2, leaving out the first two entries of the list.
        for (DWORD option = 2; option < bins->GetOptionCount(); ++option) {
            std::u16string text;
            trays.GetTrayItemText(text, *bins, option);
            benchmark::DoNotOptimize(text);
        }
        benchmark::DoNotOptimize(zoom.BuildZoomText());
    }
}
BENCHMARK(RebuildWords)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
