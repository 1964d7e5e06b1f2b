// The mixed-size preview of the "PLW" interface: the settings it reads, the
// 14-byte picture state derived from them, and its fixed part tables. The
// state holds one table index per layer kind (sheet s0, page pictures s2,
// Z-fold mark s4, staples s6, punch holes s8), whether the job mixes two
// sizes, and on which side a Z-fold lies; two equal states draw the same
// picture.
//
// Error style: none; settings that cannot be read take their defaults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kvpf {
namespace finishing {

// A table index that selects no part.
inline constexpr std::int16_t kNoMixPart = 0x7FFF;

// One part of the preview: picture id (0 draws nothing), offset in the
// picture's canvas, and the part class (3 in every record).
struct MixPartRecord {
    std::int32_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t kind = 0;
    bool operator==(const MixPartRecord&) const = default;
};
static_assert(sizeof(MixPartRecord) == 16);

// The settings as numbers (see ReadPictureSettings); the defaults stand for
// a setting whose keyword has no number.
struct MixPictureSettings {
    std::int32_t orient = 1;     // "Orientation": 1 portrait, 2 landscape
    std::int32_t mixOrient = 1;  // "MixPageOrientation"
    std::int32_t paper = 9;      // "PaperSize" number (A4)
    std::int32_t staple = 0;     // "StapleInMenu": 0, 1 or 2
    std::int32_t rotation = 0;   // "ImageRotation": Off 0, Landscape 1, Portrait 2, All 3
    std::int32_t zfold = 0;      // "ZFoldHalfSheet": 0 or 1
    bool punchPresent = false;   // "PunchHoleInMenu" is a hole option
    std::int32_t punch = 0;      // its number: 2Hole 0, 4Hole 1, 3Hole 2
};

struct MixPictureState {
    std::int16_t s0 = 0;
    std::int16_t s2 = 0;
    std::int16_t s4 = kNoMixPart;
    std::int16_t s6 = 0;
    std::int16_t s8 = 0;
    std::int8_t mixed = 0;
    std::int16_t side = 0;  // 0 no Z-fold, 1 left binding, 2 right binding

    // Field by field: padding never takes part.
    bool operator==(const MixPictureState&) const = default;
};
static_assert(sizeof(MixPictureState) == 14);

// The number of a keyword in the settings map (paper sizes, orientations,
// On/Off, staples, holes); false when the map lacks it.
bool MixSettingNumber(const char* keyword, std::int32_t& number);
// The number of an "ImageRotation" keyword; false when it has none.
bool MixRotationNumber(const char* keyword, std::int32_t& number);

// The state of the numbers: table indexes, and the Z-fold side when
// `zFoldLeftBind` tells the fold's binding. `mixed` is stored as given.
MixPictureState DeriveMixPictureState(const MixPictureSettings& settings, bool mixed, bool zFoldLeftBind);

// The fixed tables, indexed by the state: A and C by s0, B, D and E by s2,
// H by s4, G (staples) by s6, F (punch holes) by s8.
enum class MixTable { A, B, C, D, E, F, G, H };
// The record of `index` in `table`; false (an empty record) for an index
// outside the table.
bool MixTableRecord(MixTable table, std::int32_t index, MixPartRecord& record);

}  // namespace finishing
}  // namespace Kvpf
