// The settings snapshot of the composed finishing picture: the settings the
// picture shows, reduced to small codes and flags. The picture reads its
// settings only into this record and builds its parts only from it; two
// snapshots that are equal field by field draw the same picture.
//
// Error style: none; an unreadable setting counts as no keyword at all.
#pragma once

#include <cstdint>

namespace Kvpf {
// Its own namespace: the output-bin rules have a settings record of the same
// name.
namespace finishing {

struct FinishingState {
    std::int16_t nupOrientation = 0;
    std::int16_t orientation = 0;
    std::int16_t sheetOrientation = 0;
    std::int32_t collate = 0;
    std::int16_t duplex = 0;
    std::int16_t monochrome = 0;
    std::int32_t ohpInsert = 0;
    std::int16_t nup = 0;
    std::int16_t imageOrder = 0;
    std::int32_t drawOutlines = 0;
    std::int16_t pageLayout = 0;
    std::int16_t posterMode = 0;
    std::int32_t posterCropMarks = 0;
    std::int8_t watermark = 0;
    std::int16_t staplePosition = 0;
    std::int16_t punchPosition = 0;
    std::int16_t bindEdge = 0;
    std::int8_t divide = 0;
    std::int8_t imageRotation = 0;
    std::int8_t ohpInsertPrinted = 0;
    std::int8_t punchHoles = 0;
    std::int32_t foldAndStaple = 0;
    std::int8_t bannerSheet = 0;
    std::int16_t frontCover = 0;
    std::int32_t printOnFrontCover = 0;
    std::int16_t backCover = 0;
    std::int16_t separators = 0;
    std::int8_t formOverlay = 0;
    std::int32_t mixedSize = 0;
    std::int8_t foldCode = 0;
    std::int8_t zFoldNotLeftBind = 0;
    std::int8_t outsideFold = 0;
    std::int32_t headerFooter = 0;

    // Field by field: padding never takes part.
    bool operator==(const FinishingState&) const = default;
};

}  // namespace finishing
}  // namespace Kvpf
