// Geometry of a paper-size option: the sheet, its imageable area and its four
// margins from the option attributes "PaperDimension" and "ImageableArea" of
// "PaperSize", and the zoom percent that makes the printable area of the
// document's paper fit that of the output paper, with the margin shift
// (binding margin) and poster tiling taken into account.
//
// Lengths are micrometres; vertical positions count upward from the lower
// edge of the sheet. Error style: Booleans and a percent of 0 for "cannot be
// computed". Built over a manager it does not own; a CPaperInfo is a
// snapshot read once when it is created.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "idevicemodelmgr.h"

namespace Kvpf {

class CPaperInfo {
public:
    CPaperInfo(IDeviceModelMgr* manager, const std::string& paper);
    virtual ~CPaperInfo() = default;
    CPaperInfo(const CPaperInfo&) = delete;
    CPaperInfo& operator=(const CPaperInfo&) = delete;

    // The information of a "PaperSize" option ("SameAsPaperSize": the current
    // one), whether or not its attributes could be read.
    static std::unique_ptr<CPaperInfo> CreateForPaperSize(IDeviceModelMgr* manager, const std::string& paper);
    // Reads the attributes; false when either cannot be read.
    bool Load();

    // The zoom percent from the paper to the output paper, each ratio to the
    // nearest whole percent (halves upward), the smaller one; 0 when it
    // cannot be computed or the paper's printable size is zero.
    static std::int32_t GetScalePercent(IDeviceModelMgr* manager, const std::string& paper,
                                        const std::string& outputPaper);
    // The printable size of the paper: its imageable area under PostScript,
    // else the sheet less twice the printable origin (the whole sheet when
    // "Margins" is "None").
    static bool GetPrintableSize(IDeviceModelMgr* manager, const std::string& paper, const CPaperInfo& info,
                                 std::int32_t& width, std::int32_t& height);
    // The printable size of the output paper, less the margin shift beyond
    // its margin and multiplied by the poster tiles.
    static bool GetOutputPrintableSize(IDeviceModelMgr* manager, const std::string& outputPaper, std::int32_t& width,
                                       std::int32_t& height);
    // Columns and rows of "PosterMode" ("2x2").
    static bool GetPosterTiles(IDeviceModelMgr* manager, std::uint16_t& columns, std::uint16_t& rows);
    // "*PrintableOrigin:" "(x, y)" of the option, from 1/1200 inch.
    static bool GetPrintableOrigin(IDeviceModelMgr* manager, const std::string& paper, std::int32_t& x,
                                   std::int32_t& y);
    // An origin attribute of the custom size "SpecifySize", from 1/1200 inch.
    static bool GetCustomPrintableOrigin(IDeviceModelMgr* manager, const char* key, std::int32_t& value);
    // The feature's current option is exactly the option.
    static bool IsOptionSelected(IDeviceModelMgr* manager, const char* feature, const char* option);

    IDeviceModelMgr* manager;
    std::string paper;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t imageableWidth = 0;
    std::int32_t imageableHeight = 0;
    std::int32_t leftMargin = 0;
    std::int32_t bottomMargin = 0;
    std::int32_t rightMargin = 0;
    std::int32_t topMargin = 0;
};

}  // namespace Kvpf
