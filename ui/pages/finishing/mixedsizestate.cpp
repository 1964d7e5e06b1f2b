// The "PLW" mixed-size preview's numbers, state and fixed tables: see
// mixedsizestate.h.
#include "pages/finishing/mixedsizestate.h"

#include <string_view>

namespace Kvpf {
namespace finishing {

namespace {

struct MixKeywordNumber {
    std::string_view keyword;
    std::int32_t number;
};

// One map for every setting the preview reads but "ImageRotation".
constexpr MixKeywordNumber kMixSettingNumbers[] = {
    {"Portrait", 1},          {"Landscape", 2},      {"Letter", 1},          {"Tabloid", 3},
    {"Legal", 5},             {"Statement", 6},      {"Executive", 7},       {"A3", 8},
    {"A4", 9},                {"A5", 11},            {"B4", 12},             {"B5", 13},
    {"Folio", 14},            {"Env_COM10", 20},     {"Env_DL", 27},         {"Env_C5", 28},
    {"Env_C4", 30},           {"Env_YOU2", 31},      {"Env_MONARCH", 37},    {"Postcard", 43},
    {"Letter_Cover", 44},     {"10x11", 45},         {"A2", 66},             {"Postcard_Double", 69},
    {"A6", 70},               {"JEnv_Chou3", 73},    {"B6", 88},             {"SpecifySize", 256},
    {"8KAI", 257},            {"16KAI", 258},        {"8x10", 259},          {"12x18", 260},
    {"SRA3", 261},            {"LONG", 268},         {"JEnv_Chou3_YOU", 269}, {"A1", 270},
    {"Env_YOU3", 271},        {"Env_YOU4", 272},     {"12x19", 274},         {"11x15", 276},
    {"4x6", 278},             {"5x7", 279},          {"846x124", 280},       {"A4_Cover", 281},
    {"8KAI_GCO", 282},        {"16KAI_GCO", 283},    {"126x192", 284},       {"13x18", 285},
    {"13x19", 286},           {"Kanban_S", 302},     {"Kanban", 303},        {"Kanban_L", 304},
    {"Tag", 305},             {"Tag_L", 306},        {"LONG_Ax3", 307},      {"LONG_Ax4", 308},
    {"LONG_Bx3", 309},        {"LONG_Bx4", 310},     {"LONG_A", 311},        {"LONG_B", 312},
    {"DT_S_A3", 314},         {"S_A4", 315},         {"On", 1},              {"Off", 0},
    {"Staple1", 1},           {"Staple2", 2},        {"Staple4", 2},         {"None", 0},
    {"2Hole", 0},             {"3Hole", 2},          {"4Hole", 1},
};

constexpr MixKeywordNumber kMixRotationNumbers[] = {
    {"Off", 0},
    {"Landscape", 1},
    {"Portrait", 2},
    {"All", 3},
};

template <std::size_t N>
bool MixLookUp(const MixKeywordNumber (&rows)[N], const char* keyword, std::int32_t& number)
{
    if (keyword == nullptr) return false;
    for (const MixKeywordNumber& row : rows)
        if (row.keyword == keyword) {
            number = row.number;
            return true;
        }
    return false;
}

// The size class of a paper number (A 0, B 1, inch sizes 2, K sizes 3) and
// whether it is the big size of its pair; -1 (and big) for a paper of no
// pair.
struct MixSizeClass {
    std::int32_t sizeClass;
    bool big;
};

constexpr MixSizeClass MixClassOfPaper(std::int32_t paper)
{
    switch (paper) {
    case 1: return {2, false};
    case 3: return {2, true};
    case 8: return {0, true};
    case 9: return {0, false};
    case 12: return {1, true};
    case 13: return {1, false};
    case 257:
    case 282: return {3, true};
    case 258:
    case 283: return {3, false};
    default: return {-1, true};
    }
}

constexpr MixPartRecord MixPart(std::int32_t id, std::int32_t x, std::int32_t y)
{
    return id == 0 ? MixPartRecord{} : MixPartRecord{id, x, y, 3};
}

constexpr MixPartRecord kMixNone{};

// Sheets of the current size, by s0.
constexpr std::array<MixPartRecord, 8> kMixTableA = {
    MixPart(24034, 32, 31), MixPart(24035, 40, 19), MixPart(24036, 32, 31), MixPart(24037, 40, 19),
    MixPart(24038, 32, 31), MixPart(24039, 40, 19), MixPart(24036, 32, 31), MixPart(24037, 40, 19),
};

// Sheets of the paired size, by s0.
constexpr std::array<MixPartRecord, 8> kMixTableC = {
    MixPart(24036, 27, 26), MixPart(24037, 35, 14), MixPart(24120, 27, 26), MixPart(24121, 35, 14),
    MixPart(24036, 27, 26), MixPart(24037, 35, 14), MixPart(24122, 27, 14), MixPart(24123, 23, 14),
};

// Staples, by s6.
constexpr std::array<MixPartRecord, 12> kMixTableG = {
    kMixNone,
    MixPart(23806, 29, 28),
    MixPart(23805, 29, 42),
    kMixNone,
    MixPart(23806, 37, 16),
    MixPart(23807, 51, 16),
    kMixNone,
    MixPart(23806, 30, 29),
    MixPart(23805, 32, 42),
    kMixNone,
    MixPart(23806, 38, 17),
    MixPart(23807, 51, 19),
};

// Punch holes, by s8.
constexpr std::array<MixPartRecord, 16> kMixTableF = {
    kMixNone,
    MixPart(23823, 30, 53),
    MixPart(23827, 30, 36),
    MixPart(23825, 30, 36),
    kMixNone,
    MixPart(23828, 62, 17),
    MixPart(23832, 45, 17),
    MixPart(23830, 45, 17),
    kMixNone,
    MixPart(23823, 34, 53),
    MixPart(23827, 34, 36),
    MixPart(23825, 34, 36),
    kMixNone,
    MixPart(23828, 62, 21),
    MixPart(23832, 45, 21),
    MixPart(23830, 45, 21),
};

// The Z-fold mark of a landscape big sheet, by s4.
constexpr std::array<MixPartRecord, 1> kMixTableH = {MixPart(24156, 52, 39)};

// Tables B, D and E are indexed by s2, whose bits are: rotation (0-1), the
// big-size pages' landscape flag f10 (2), the small-size pages' landscape
// flag f8 (3), big paper (4), size class (5-6), Z-fold (7). Their rows are
// our own fill: only the id ranges, the position groups and a few rows are
// fixed; the rest follows the rules below, which keep every fixed row.
struct MixPageIndex {
    std::int32_t rotation;
    std::int32_t f10;
    std::int32_t f8;
    std::int32_t big;
    std::int32_t sizeClass;
    std::int32_t z;

    // The landscape flags of the current size's pages and of the paired
    // size's pages.
    constexpr std::int32_t CurrentLandscape() const { return big != 0 ? f10 : f8; }
    constexpr std::int32_t PairedLandscape() const { return big != 0 ? f8 : f10; }
    // The image rotation turns pages of this orientation: "All", or the
    // rotation names the pages' own orientation.
    constexpr std::int32_t Turned(std::int32_t landscape) const
    {
        return (rotation == 3 || rotation == (landscape != 0 ? 1 : 2)) ? 1 : 0;
    }
};

constexpr MixPageIndex MixDecodePageIndex(std::int32_t index)
{
    return {index & 3, (index >> 2) & 1, (index >> 3) & 1, (index >> 4) & 1, (index >> 5) & 3, (index >> 7) & 1};
}

// Small shifts of a page picture by size class (A, B, inch, K).
constexpr std::array<std::int32_t, 4> kMixClassShiftB = {0, 2, 4, 1};
constexpr std::array<std::int32_t, 4> kMixClassShiftE = {0, 3, 4, 0};

// B: the paired size's page. A small paper without Z-fold shows its big
// partner (24040-24055, four a class: landscape adds 2, a turned page 1);
// a big paper without Z-fold shows none here (D has it); with Z-fold every
// combination has its picture (24056-24119).
constexpr MixPartRecord MixRowB(std::int32_t index)
{
    const MixPageIndex p = MixDecodePageIndex(index);
    if (p.z == 0) {
        if (p.big != 0) return kMixNone;
        return MixPart(24040 + 4 * p.sizeClass + 2 * p.f10 + p.Turned(p.f10),
                       80 - 5 * p.f10 - 22 * p.f8 + kMixClassShiftB[static_cast<std::size_t>(p.sizeClass)],
                       44 + 13 * p.f10 + 13 * p.f8);
    }
    const std::int32_t id = 24056 + 16 * p.sizeClass + 8 * p.big + 4 * p.CurrentLandscape() +
                            2 * p.PairedLandscape() + p.Turned(p.PairedLandscape());
    if (p.big == 0) return p.CurrentLandscape() != 0 ? MixPart(id, 96, 86) : MixPart(id, 97, 87);
    return p.CurrentLandscape() != 0 ? MixPart(id, 87, 85) : MixPart(id, 101, 74);
}

// D: the small partner of a big paper without Z-fold (24124-24139, four a
// class); none otherwise.
constexpr MixPartRecord MixRowD(std::int32_t index)
{
    const MixPageIndex p = MixDecodePageIndex(index);
    if (p.big == 0 || p.z != 0) return kMixNone;
    return MixPart(24124 + 4 * p.sizeClass + 2 * p.f8 + p.Turned(p.f8), 68 + 2 * p.sizeClass - 8 * p.f10,
                   26 + 10 * p.f8 + 8 * p.f10);
}

// E: the current size's page, always. Upright pictures and sideways ones
// alternate: a small page is sideways when landscape or turned (not both),
// a big page when portrait or turned (not both).
constexpr MixPartRecord MixRowE(std::int32_t index)
{
    const MixPageIndex p = MixDecodePageIndex(index);
    const std::int32_t landscape = p.CurrentLandscape();
    const std::int32_t turned = p.Turned(landscape);
    if (p.big == 0)
        return MixPart(24140 + 2 * p.sizeClass + (landscape ^ turned),
                       35 + kMixClassShiftE[static_cast<std::size_t>(p.sizeClass)], 53 + 7 * landscape);
    const std::int32_t sideways = (1 - landscape) ^ turned;
    if (p.z == 0)
        return MixPart(24042 + 4 * p.sizeClass + sideways, 48 + 2 * p.sizeClass - 4 * landscape, 63 + 6 * landscape);
    return landscape != 0 ? MixPart(24148 + 2 * p.sizeClass + sideways, 70, 41)
                          : MixPart(24148 + 2 * p.sizeClass + sideways, 41, 51);
}

template <MixPartRecord (*Row)(std::int32_t)>
constexpr std::array<MixPartRecord, 256> MixPageTable()
{
    std::array<MixPartRecord, 256> rows{};
    for (std::int32_t i = 0; i < 256; ++i) rows[static_cast<std::size_t>(i)] = Row(i);
    return rows;
}

constexpr std::array<MixPartRecord, 256> kMixTableB = MixPageTable<MixRowB>();
constexpr std::array<MixPartRecord, 256> kMixTableD = MixPageTable<MixRowD>();
constexpr std::array<MixPartRecord, 256> kMixTableE = MixPageTable<MixRowE>();

// The rows the tables must hold as given.
static_assert(kMixTableB[0] == MixPartRecord{24040, 80, 44, 3});
static_assert(kMixTableB[2] == MixPartRecord{24041, 80, 44, 3});
static_assert(kMixTableB[4] == MixPartRecord{24042, 75, 57, 3});
static_assert(kMixTableB[128] == MixPartRecord{24056, 97, 87, 3});
static_assert(kMixTableD[16] == MixPartRecord{24124, 68, 26, 3});
static_assert(kMixTableE[0] == MixPartRecord{24140, 35, 53, 3});
static_assert(kMixTableE[16] == MixPartRecord{24043, 48, 63, 3});

template <std::size_t N>
bool MixRowOf(const std::array<MixPartRecord, N>& table, std::int32_t index, MixPartRecord& record)
{
    record = MixPartRecord{};
    if (index < 0 || static_cast<std::size_t>(index) >= N) return false;
    record = table[static_cast<std::size_t>(index)];
    return true;
}

}  // namespace

bool MixSettingNumber(const char* keyword, std::int32_t& number)
{
    return MixLookUp(kMixSettingNumbers, keyword, number);
}

bool MixRotationNumber(const char* keyword, std::int32_t& number)
{
    return MixLookUp(kMixRotationNumbers, keyword, number);
}

MixPictureState DeriveMixPictureState(const MixPictureSettings& settings, bool mixed, bool zFoldLeftBind)
{
    const MixSizeClass size = MixClassOfPaper(settings.paper);
    const std::int32_t big = size.big ? 1 : 0;
    std::int32_t f6 = 0;
    std::int32_t f8 = 0;
    std::int32_t f10 = 0;
    if (big != 0) {
        f6 = settings.orient == 1 ? 1 : 0;
        f10 = 1 - f6;
        f8 = settings.mixOrient != 1 ? 1 : 0;
    } else {
        f6 = f8 = settings.orient != 1 ? 1 : 0;
        f10 = settings.mixOrient != 1 ? 1 : 0;
    }
    // Any other rotation number cannot come from the map; it counts as off.
    const std::int32_t rotation = settings.rotation >= 0 && settings.rotation <= 3 ? settings.rotation : 0;
    const std::int32_t z = settings.zfold != 0 ? 1 : 0;
    const std::int32_t staple = settings.staple == 1 ? 1 : settings.staple == 2 ? 2 : 0;
    std::int32_t punch = 0;
    if (settings.punchPresent) punch = settings.punch == 0 ? 1 : settings.punch == 2 ? 2 : 3;

    MixPictureState state;
    state.s0 = static_cast<std::int16_t>(4 * z + 2 * big + f6);
    state.s2 = size.sizeClass < 0
                   ? kNoMixPart
                   : static_cast<std::int16_t>(rotation + 4 * f10 + 8 * f8 + 16 * big + 32 * size.sizeClass + 128 * z);
    state.s4 = (z == 1 && big == 1 && f10 == 1) ? std::int16_t{0} : kNoMixPart;
    state.s6 = static_cast<std::int16_t>(6 * big + 3 * f6 + staple);
    state.s8 = static_cast<std::int16_t>(8 * big + 4 * f6 + punch);
    state.mixed = mixed ? 1 : 0;
    state.side = z == 0 ? std::int16_t{0} : zFoldLeftBind ? std::int16_t{1} : std::int16_t{2};
    return state;
}

bool MixTableRecord(MixTable table, std::int32_t index, MixPartRecord& record)
{
    switch (table) {
    case MixTable::A: return MixRowOf(kMixTableA, index, record);
    case MixTable::B: return MixRowOf(kMixTableB, index, record);
    case MixTable::C: return MixRowOf(kMixTableC, index, record);
    case MixTable::D: return MixRowOf(kMixTableD, index, record);
    case MixTable::E: return MixRowOf(kMixTableE, index, record);
    case MixTable::F: return MixRowOf(kMixTableF, index, record);
    case MixTable::G: return MixRowOf(kMixTableG, index, record);
    case MixTable::H: return MixRowOf(kMixTableH, index, record);
    }
    record = MixPartRecord{};
    return false;
}

}  // namespace finishing
}  // namespace Kvpf
