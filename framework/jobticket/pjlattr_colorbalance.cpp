// Colour balance and image quality of PCL XL and PLW jobs: the toners'
// balance, printing colours as gray, smoothing, the gray guarantee, image
// enhancement and trapping.
#include <cstdint>
#include <iterator>

#include "devicemodelmgr.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

struct ColorBalanceRow {
    const char* key;
    const char* feature;
};

// Cyan, magenta, yellow and black, each at high, middle and low density.
constexpr ColorBalanceRow kColorBalanceRows[] = {
    {"AJCH", "HighDensity_Cyan"},    {"AJCM", "MiddleDensity_Cyan"},    {"AJCL", "LowDensity_Cyan"},
    {"AJMH", "HighDensity_Magenta"}, {"AJMM", "MiddleDensity_Magenta"}, {"AJML", "LowDensity_Magenta"},
    {"AJYH", "HighDensity_Yellow"},  {"AJYM", "MiddleDensity_Yellow"},  {"AJYL", "LowDensity_Yellow"},
    {"AJKH", "HighDensity_Black"},   {"AJKM", "MiddleDensity_Black"},   {"AJKL", "LowDensity_Black"},
};
// A fax prints in black only: the colour rows come first and stay neutral.
constexpr std::size_t kColourRowsOfFax = 9;

const char* const kOnOff[][2] = {{"On", "ON"}, {"Off", "OFF"}};

// "On" counts only while no constraint dims or hides the setting.
void WriteSelectableOnOff(CPjlAttr& generator, std::string& out, const char* feature, PjlLineKind kind,
                          const char* key)
{
    std::string option;
    if (!generator.Read(feature, option) || (option != "On" && option != "Off")) return;
    const bool on = option == "On" && PjlAttrIsOptionSelectable(generator, feature);
    PjlAttrWriteKeyValue(generator, out, kind, key, on ? "ON" : "OFF");
}

}  // namespace

bool PjlAttrIsOptionSelectable(CPjlAttr& generator, const std::string& feature)
{
    auto* model = dynamic_cast<CDeviceModelMgr*>(&generator.Manager());
    return model == nullptr || model->IsOptionSelectable(feature);
}

void PjlAttrWriteColorBalance::Write(std::string& out)
{
    if (Pdl() == kPdlPostScript || PjlAttrGetJobType() == kJobForm) return;
    if (!Is("AdjustColorBalance", "On")) return;
    const bool fax = PjlAttrGetJobType() == kJobFax;
    for (std::size_t row = 0; row < std::size(kColorBalanceRows); ++row) {
        std::int32_t density = 0;
        if (!(fax && row < kColourRowsOfFax) &&
            Manager().GetOptionInt(kColorBalanceRows[row].feature, density) != S_OK)
            density = 0;
        // The device takes -3 to 3; the balance ends at the first density
        // outside, with the rows before it already sent.
        if (density < -3 || density > 3) return;
        PjlAttrWriteJobAttr(out, kColorBalanceRows[row].key, std::to_string(density + 3));
    }
}

void PjlAttrWritePrintAsGray::Write(std::string& out)
{
    if (Pdl() != kPdlPlw || !PjlAttrIsPclPrintJob(*this)) return;
    WriteSelectableOnOff(*this, out, "PrintAsGray", PjlLineKind::kJobAttr, "PBLK");
}

void PjlAttrWriteTextSmoothing::Write(std::string& out)
{
    if (PjlAttrIsPclPrintJob(*this))
        PjlAttrWriteMapped(*this, out, "TextSmoothing", PjlLineKind::kJobAttr, "TGRT", kOnOff);
}

void PjlAttrWriteLineSmoothing::Write(std::string& out)
{
    if (PjlAttrIsPclPrintJob(*this))
        PjlAttrWriteMapped(*this, out, "LineSmoothing", PjlLineKind::kJobAttr, "GGRT", kOnOff);
}

void PjlAttrWriteBitmapSmoothing::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    std::string option;
    if (!Read("BitmapSmoothing", option)) return;
    const bool on = option == "On" && PjlAttrIsOptionSelectable(*this, "BitmapSmoothing");
    PjlAttrWriteJobAttr(out, "IREC", on ? "ON" : "OFF");
}

void PjlAttrWriteGrayGuarantee::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    std::string guarantee;
    if (!Read("GrayGuaranteed", guarantee)) return;
    std::string engine;
    if (!Read("pfsst_ImagerType", engine) || (engine != "Halcyon" && engine != "LYNX" && engine != "TSLLED"))
        return;
    if (engine == "TSLLED") {
        // This engine guarantees gray only at standard quality, and there
        // only when the print guarantee is on.
        std::string quality;
        if (Read("ImageQuality", quality)) {
            if (quality == "HighQuality" || (quality == "Standard" && Is("GuaranteePrint", "Off")))
                guarantee = "Off";
        }
    }
    // Gray output is all gray already.
    if (Is("OutputColor", "Gray")) guarantee = "Off";
    static const char* const kGuarantee[][2] = {
        {"Off", "OFF"}, {"TextOnly", "TEXT"}, {"GraphicOnly", "GRAPHICS"}, {"TextGraphic", "TEXTGRAPHICS"}};
    if (const char* value = PjlAttrLookup(kGuarantee, guarantee)) PjlAttrWriteJobAttr(out, "GRGU", value);
}

void PjlAttrWriteImageEnhancement::Write(std::string& out)
{
    if (PjlAttrIsPclPrintJob(*this))
        WriteSelectableOnOff(*this, out, "ImageEnhancement", PjlLineKind::kPjlSet, "RET");
}

void PjlAttrWriteTrapping::Write(std::string& out)
{
    if (PjlAttrIsPclPrintJob(*this))
        PjlAttrWriteMapped(*this, out, "Trapping", PjlLineKind::kJobAttr, "TRAP", kOnOff);
}

}  // namespace Kvpf
