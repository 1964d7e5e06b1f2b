// Resolution, bits per pixel, image adaptation and the raster and quality
// modes of the engine, and the single-setting image-processing attributes:
// rendering mode, MTF correction, barcode mode, transparency processing,
// gradation correction and eco mode.
#include <string>

#include "pjlattr_bits.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

constexpr std::uint16_t kAny = 255;
constexpr std::uint16_t kStandard = 1, kHighQuality = 2, kHighResolution = 4;
constexpr std::uint16_t kAuto = 1, kGray = 2;
constexpr std::uint16_t kOn = 1, kOff = 2;
constexpr std::int32_t kRaster = 1, kTslFast = 2, kTslQuality = 4;
constexpr std::int32_t kStandardQuality = 1;

constexpr BitName kQualities[] = {
    {"Standard", kStandard}, {"HighQuality", kHighQuality}, {"HighResolution", kHighResolution}};
constexpr BitName kColours[] = {{"Auto", kAuto}, {"Gray", kGray}};

// Rows by quality, colour, halftone and guarantee. A standard-quality case
// is one row for colour pages and one for gray pages, so that the LYNX
// engine can tell gray pages without halftone apart.
constexpr ResolutionRow kHalcyonResolution[] = {
    {{kStandard, kAny, kAny, kOff}, 600, 8, kRaster, 0},
    {{kStandard, kAny, kAny, kOn}, 600, 1, kRaster, 0},
    {{kHighQuality, kAny, kAny, kAny}, 600, 8, kRaster, 0},
    {{kHighResolution, kAny, kAny, kAny}, 1200, 1, kRaster, 0},
};

constexpr ResolutionRow kTslResolution[] = {
    {{kStandard, kAny, kAny, kOff}, 300, 8, kTslFast, 0},
    {{kStandard, kAny, kAny, kOn}, 600, 1, kRaster, 0},
    {{kHighQuality, kAny, kAny, kAny}, 300, 8, kTslQuality, 0},
    {{kHighResolution, kAny, kAny, kAny}, 1200, 1, kRaster, 0},
};

constexpr ResolutionRow kLynxResolution[] = {
    {{kStandard, kAuto, kAny, kOff}, 600, 8, kRaster, kStandardQuality},
    {{kStandard, kGray, kOn, kOff}, 600, 8, kRaster, kStandardQuality},
    {{kStandard, kAuto, kAny, kOn}, 600, 1, kRaster, kStandardQuality},
    {{kStandard, kGray, kOn, kOn}, 600, 1, kRaster, kStandardQuality},
    {{kStandard, kGray, kOff, kAny}, 600, 1, kRaster, kStandardQuality},
    {{kHighQuality, kAny, kAny, kAny}, 600, 8, kRaster, kStandardQuality},
    {{kHighResolution, kAny, kAny, kAny}, 1200, 1, kRaster, kStandardQuality},
};

// Mono engines print standard quality only for gray pages, and no high
// quality.
constexpr ResolutionRow kMonoResolution[] = {
    {{kStandard, kGray, kAny, kAny}, 600, 1, kRaster, 0},
    {{kHighResolution, kAny, kAny, kAny}, 1200, 1, kRaster, 0},
};

template <std::size_t N>
void Lookup(CPjlAttr& generator, std::string& out, const ResolutionRow (&rows)[N], ResolutionKey key)
{
    PjlAttrLookupResolution(generator, out, rows, static_cast<int>(N), key);
}

const char* RasterModeName(std::int32_t code)
{
    switch (code) {
    case kRaster:
        return "RASTER";
    case kTslFast:
        return "TSLFAST";
    case kTslQuality:
        return "TSLQUALITY";
    default:
        return nullptr;
    }
}

constexpr const char* kOnOffWords[][2] = {{"On", "ON"}, {"Off", "OFF"}};

}  // namespace

void PjlAttrLookupResolution(CPjlAttr& generator, std::string& out, const ResolutionRow* rows, int count,
                             ResolutionKey key)
{
    const ResolutionRow* found = FirstRow(rows, count, key);
    if (found == nullptr) return;
    const ResolutionRow& row = *found;
    if (row.resolution != 0) generator.PjlAttrWritePjlSet(out, "RESOLUTION", std::to_string(row.resolution), false);
    if (row.bitsPerPixel != 0)
        generator.PjlAttrWritePjlSet(out, "BITSPERPIXEL", std::to_string(row.bitsPerPixel), false);
    // High quality always adapts the image; otherwise the guarantee
    // keeps the image as it is.
    const bool adapt = key.quality == kHighQuality || key.guarantee == kOff;
    generator.PjlAttrWritePjlSet(out, "IMAGEADAPT", adapt ? "ON" : "OFF", false);
    if (const char* raster = RasterModeName(row.rasterMode)) generator.PjlAttrWriteJobAttr(out, "DRDM", raster);
    if (row.qualityMode == kStandardQuality) generator.PjlAttrWriteJobAttr(out, "DDQM", "STANDARD");
}

void PjlAttrWriteResolution::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    std::string engine;
    if (!Read("pfsst_ImagerType", engine)) return;
    // Barcodes go out in one bit at 600 dpi on every engine.
    if (Is("BarcodeMode", "On")) {
        PjlAttrWritePjlSet(out, "RESOLUTION", "600", false);
        PjlAttrWritePjlSet(out, "BITSPERPIXEL", "1", false);
        PjlAttrWritePjlSet(out, "IMAGEADAPT", "ON", false);
        PjlAttrWriteJobAttr(out, "DRDM", "RASTER");
        if (engine == "LYNX") PjlAttrWriteJobAttr(out, "DDQM", "STANDARD");
        return;
    }
    ResolutionKey key{};
    key.colour = ReadBit(*this, "OutputColor", kColours);
    key.quality = ReadBit(*this, "ImageQuality", kQualities);
    key.guarantee = ReadBit(*this, "GuaranteePrint", kOnOff);
    key.halftone = ReadBit(*this, "HalftonePrint", kOnOff);
    if (engine == "Halcyon")
        Lookup(*this, out, kHalcyonResolution, key);
    else if (engine == "TSLLED" || engine == "TSLLaser")
        Lookup(*this, out, kTslResolution, key);
    else if (engine == "LYNX")
        Lookup(*this, out, kLynxResolution, key);
    else if (engine == "Mono")
        Lookup(*this, out, kMonoResolution, key);
}

void PjlAttrWriteRenderMode::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this)) return;
    std::string colour;
    if (!Read("OutputColor", colour)) return;
    if (colour == "Auto")
        PjlAttrWritePjlSet(out, "RENDERMODE", "COLOR", false);
    else if (colour == "Gray")
        PjlAttrWritePjlSet(out, "RENDERMODE", "GRAYSCALE", false);
}

void PjlAttrWriteMtfCorrection::Write(std::string& out)
{
    if (PjlAttrIsPclPrintJob(*this))
        PjlAttrWriteMapped(*this, out, "MTFCorrection", PjlLineKind::kJobAttr, "DSHP", kOnOffWords);
}

void PjlAttrWriteBarcodeMode::Write(std::string& out)
{
    if (PjlAttrIsPclPrintJob(*this))
        PjlAttrWriteMapped(*this, out, "BarcodeMode", PjlLineKind::kJobAttr, "AOTB", kOnOffWords);
}

void PjlAttrWriteTransparency::Write(std::string& out)
{
    // Fax jobs are rendered with transparency too.
    if (Pdl() == kPdlPostScript || PjlAttrGetJobType() == kJobForm) return;
    static const char* const kProcessing[][2] = {{"Standard", "NORMAL"}, {"ROP", "ROP"}, {"Automatic", "BOTH"}};
    PjlAttrWriteMapped(*this, out, "TransparentProcessing", PjlLineKind::kJobAttr, "FSCM", kProcessing);
}

void PjlAttrWriteGradationCorrection::Write(std::string& out)
{
    if (Pdl() == kPdlPostScript || PjlAttrGetJobType() == kJobForm) return;
    // Only the Halcyon engine corrects gradation; an engine that cannot be
    // told is taken to.
    std::string engine;
    if (Read("pfsst_ImagerType", engine) && engine != "Halcyon") return;
    if (Is("GuaranteePrint", "On") || Is("ImageQuality", "HighResolution")) {
        PjlAttrWriteJobAttr(out, "GREN", "OFF");
        return;
    }
    std::string correction;
    if (Read("GradationCorrection", correction)) PjlAttrWriteJobAttr(out, "GREN", correction == "On" ? "ON" : "OFF");
}

void PjlAttrWriteEcoMode::Write(std::string& out)
{
    if (Pdl() == kPdlPlw)
        PjlAttrWriteMapped(*this, out, "LeafwisePrint", PjlLineKind::kJobAttr, "EMOD", kOnOffWords);
}

}  // namespace Kvpf
