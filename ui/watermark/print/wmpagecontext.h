// The per-page parameters of the printed watermark and the placement lines
// that bring the PostScript coordinate system at an injection point into the
// shape the watermark body paints in: device pixels of one page, origin at
// its top-left corner, y growing downwards. Covers plain pages, N-up sheets,
// image rotation, mirroring and pages scaled onto another output paper
// (booklet, fit to new page).
//
// Units: sizes and areas in micrometres, placement numbers in device pixels
// at the context's resolution, sheet offsets in points.
//
// Numbers are written by our own formatter in the "C" form whatever the
// process locale is (the plug-in lives in the application's process), and a
// negated value carries its own sign.
//
// Error style: bool and empty texts; nothing is thrown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "win/devmode.h"
#include "win/types.h"

namespace Kvpf {

class IDeviceModelMgr;
class CWMJobGenerator;

using WmSize = std::array<std::int32_t, 2>;  // width, height
using WmArea = std::array<std::int32_t, 4>;  // x0, y0, x1, y1

struct WatermarkPageContext {
    CWMJobGenerator* generator = nullptr;
    std::uint16_t nupCount = 1;
    std::uint32_t resolution = 0;
    IDeviceModelMgr* manager = nullptr;
    const DEVMODEW* devmode = nullptr;
    bool landscape = false;
    std::int16_t paperLength = 0;  // 0.1 mm
    std::int16_t paperWidth = 0;   // 0.1 mm
    WmArea area{};                 // micrometres
    HANDLE printer = nullptr;
    std::uint16_t pageIndex = 0;
};

// "C" numbers: a signed decimal, and a fixed form with the given decimals.
std::string PsInt(std::int64_t value);
std::string PsFixed(double value, int decimals);
// Truncation toward zero into int32, held at the type's limits.
std::int32_t TruncToInt32(double value);

// Micrometres to pixels at the resolution (single-precision steps as the
// job format has them); 0.1 mm to points.
std::int32_t MicronsToPixels(std::int32_t microns, std::uint32_t resolution);
std::int32_t TenthMmToPoints(std::int32_t tenths);

std::uint16_t GetMultipleUpCount(const WatermarkPageContext& ctx);
// The feature's current option (else the devmode's) is exactly the keyword.
bool IsPageOptionValue(const WatermarkPageContext& ctx, const char* feature, const char* keyword);

WmSize GetPageSizeMicrons(const WatermarkPageContext& ctx);
WmSize GetPageSizePixels(const WatermarkPageContext& ctx);
WmArea GetImageableAreaMicrons(const WatermarkPageContext& ctx);
WmArea GetImageableAreaPixels(const WatermarkPageContext& ctx);

std::string BuildImageableOriginShift(const WatermarkPageContext& ctx);
std::string BuildSheetClipReset(const WatermarkPageContext& ctx);
std::string BuildSheetMatrixReset(const WatermarkPageContext& ctx);
std::string BuildSheetOriginShift(const WatermarkPageContext& ctx);
std::string BuildSheetRotation(const WatermarkPageContext& ctx);
std::string BuildDeviceScale(const WatermarkPageContext& ctx);
std::string BuildImageableClip(const WatermarkPageContext& ctx);
std::string BuildImageRotation(const WatermarkPageContext& ctx);
std::string BuildMirroring(const WatermarkPageContext& ctx);
std::string BuildRotationAndMirroring(const WatermarkPageContext& ctx);
void WritePlacementTransforms(const WatermarkPageContext& ctx, std::string& out);

// The booklet's output paper for the document paper and the booklet option.
bool GetBookletOptions(IDeviceModelMgr* manager, const std::string& paper, const std::string& option,
                       std::string& out);
bool GetBookletOutputPaper(const WatermarkPageContext& ctx, std::string& out);
bool IsScaledToOutputPaper(const WatermarkPageContext& ctx);
std::int32_t GetOutputScalePercent(const WatermarkPageContext& ctx);
WmArea GetOutputImageableAreaMicrons(const WatermarkPageContext& ctx);
WmArea GetOutputImageableAreaPixels(const WatermarkPageContext& ctx);
WmSize GetOutputPaperSizeMicrons(const WatermarkPageContext& ctx);
// Whether the job defines the procedure "DrawWatermark" once and every
// page's block calls it: no mixed paper sizes, and a single watermark or a
// repeated one (whose body, every tile a call of one figure or picture, is as
// much the same on every page); a picture also when the repeat setting reads
// neither "On" nor "Off".
bool WatermarkUsesProcedure(const WatermarkPageContext& ctx, std::uint32_t type);
// The body the procedure holds.
void AppendProcedureBody(const WatermarkPageContext& ctx, std::string& out);
// The block of a page scaled onto another output paper; nothing when the
// record cannot be read or the scale is unknown (0 %).
void WriteScaledPaperBlock(const WatermarkPageContext& ctx, std::string& out);

}  // namespace Kvpf
