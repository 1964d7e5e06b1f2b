// Drives every item adapter of the device data model with arbitrary item
// operations over settings whose options are arbitrary too: each record of
// the input either gives a feature one of a few option texts (the adapters'
// keywords, numbers, custom sizes, empty and long texts) or reads or writes
// an item chosen among the registered ones with an arbitrary value or text.
// Three managers answer, one per page-description language, so every
// registration of the table is reached.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/ddm_item_model.h"
#include "support/machine_root.h"

namespace {

constexpr const char* kFeatures[] = {
    "PDLKind", "StapleInMenu", "1Staple", "2Staple", "PunchHoleInMenu", "EnableMixSizePrint", "OutputPaperSize",
    "FitToNewPage", "BookletFitToNewPage", "BookletOutputPaperSize", "ProGammaCorrection", "RGBGammaCorrection",
    "TonerSave", "pfsst_TonerSave", "MiddleDensity_Magenta", "GraphicsMode", "ImageAdjustmentMode",
    "ProfileInputImage", "SecurePrintPasscode", "JobType", "DelayedPrintTime", "MailboxNumber", "AccountingSystem",
    "TrayComposition", "PaperSize_Tray2", "PaperDirection_Tray2", "PaperType_Tray2", "PaperWidth_Tray2",
    "PaperLength_Tray2", "PaperColor_Tray2", "pfsst_FeedDirection", "FoldingType", "OffsetStacking", "MultipleUp",
    "ImageOrder", "PageLayout", "wmScale", "FontSetupNotAppFontSize", "HFFontSize", "NetworkAddress",
    "pfsst_FeatureSet", "GetTrayInfomation", "InstalledMemory", "OSType"};
constexpr const char* kTexts[] = {
    "", "Off", "On", "None", "True", "Staple1", "Staple4", "P_L_L_T", "CoilPunchTab", "A4", "SameAsPaperSize",
    "Darkest", "Lighter", "-3", "3", "99999999999", "Expert", "ICMAdjustment", "Monitor", "Form", "2334", "UseTool",
    "4TrayHC", "*Size:210000,297000", "SEF", "FB", "CTriFoldSingleOutside", "OffsetPerJob", "2Up", "Converse_Vert",
    "Poster", "10.5", "fe80::1", "MN", "WindowsVista", "PS", "PCL", "PLW",
    "0123456789012345678901234567890123456789012345678901234567890123456789"};

struct Models {
    std::vector<std::unique_ptr<ddmtest::DdmItemModel>> models;
    Models()
    {
        // The adapters read machine settings: in a machine of the target's own.
        testsupport::UseOwnMachine("kvpf-fuzz-ddm");
        for (const char* pdl : {"PS", "PCL", "PLW"}) {
            auto model = std::make_unique<ddmtest::DdmItemModel>(pdl, "0x07B3");
            model->options["OSType"] = "WindowsVista";
            model->optionLists["OutputPaperSize"] = {"SameAsPaperSize", "A4"};
            model->optionAttributes[{"OutputPaperSize", "A4", "*DdmMap:"}] = {"9"};
            model->AddNumberedOption("PaperSize", "A4", "9");
            model->AddNumberedOption("PaperType", "Plain", "1");
            model->optionLists["PunchHoleInMenu"] = {"None", "2Hole"};
            model->optionLists["TrayComposition"] = {"4Tray", "4TrayHC"};
            model->optionLists["InstalledMemory"] = {"128MB", "256MB"};
            model->featureAttributes[{"SecurePrintPasscode", "*MaxLength:"}] = {"12"};
            model->Build();
            models.push_back(std::move(model));
        }
    }
};

std::uint32_t Take(const std::uint8_t*& data, std::size_t& size, std::size_t bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes && size > 0; ++i, ++data, --size) value |= std::uint32_t{*data} << (8 * i);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Models all;
    if (size < 1) return 0;
    ddmtest::DdmItemModel& model = *all.models[data[0] % all.models.size()];
    ++data;
    --size;
    std::vector<WORD> ids;
    model.GetAllItemIDs(ids);
    while (size >= 2) {
        const std::uint32_t operation = Take(data, size, 1);
        const std::uint32_t which = Take(data, size, 1);
        const WORD id = ids.empty() ? 0 : ids[which % ids.size()];
        switch (operation % 6) {
        case 0:
            model.options[kFeatures[which % std::size(kFeatures)]] = kTexts[Take(data, size, 1) % std::size(kTexts)];
            break;
        case 1: model.Read(id); break;
        case 2: model.Write(id, static_cast<std::int32_t>(Take(data, size, 4))); break;
        case 3: model.ReadText(id); break;
        case 4: model.WriteText(id, kTexts[Take(data, size, 1) % std::size(kTexts)]); break;
        default: {
            std::vector<std::int32_t> values;
            model.GetItemValueList(id, values);
            std::int32_t valueClass = 0;
            model.GetItemSize(id, &valueClass);
            break;
        }
        }
    }
    return 0;
}
