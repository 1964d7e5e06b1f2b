// Halftone screens (TSCR, GSCR, ISCR) and colour-conversion profiles (TCPR,
// GCPR, ICPR and the under-colour removal TUCR, GUCR, IUCR). Both reduce the
// image-quality settings of the job to a key of bit values and write the
// numbers of the first row of the engine's table that takes the key.
//
// The tables are built from their cases: a base set of quality, guarantee
// and screen cases with the numbers of each engine, laid under the masks of
// mode, colour, image type and halftone where the engine applies them.
#include <array>
#include <cstdio>
#include <initializer_list>
#include <tuple>

#include "pjlattr_bits.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

// Bit values of the key fields.
constexpr std::uint16_t kAny = 255;
constexpr std::uint16_t kRecommended = 1;
constexpr std::uint16_t kAdjusted = 2 | 4 | 8;  // ICM, CMS, complementary colours
constexpr std::uint16_t kComplementary = 8;
constexpr std::uint16_t kAuto = 1, kGray = 2;
constexpr std::uint16_t kStandard = 1, kHighQuality = 2, kHighResolution = 4;
constexpr std::uint16_t kStandardOrHigh = kStandard | kHighQuality;
constexpr std::uint16_t kOn = 1, kOff = 2;
constexpr std::uint16_t kImageStandard = 1, kPhoto = 2, kPresentation = 4, kWeb = 8, kCad = 16, kPop = 32;
constexpr std::uint16_t kPictures = kImageStandard | kPhoto | kPresentation | kWeb | kPop;
constexpr std::uint16_t kScreenAuto = 1, kFineness = 2, kScreenStandard = 4, kGradation = 8;

constexpr BitName kAdjustmentModes[] = {{"Recommended", kRecommended},
                                        {"ICMAdjustment", 2},
                                        {"CMSAdjustment", 4},
                                        {"ComplementaryColorConversion", kComplementary}};
constexpr BitName kColours[] = {{"Auto", kAuto}, {"Gray", kGray}};
constexpr BitName kQualities[] = {
    {"Standard", kStandard}, {"HighQuality", kHighQuality}, {"HighResolution", kHighResolution}};
constexpr BitName kImageTypes[] = {{"Standard", kImageStandard}, {"Photo", kPhoto}, {"Presentation", kPresentation},
                                   {"Web", kWeb}, {"CAD", kCad}, {"POP", kPop}, {"Off", 64}};
constexpr BitName kScreens[] = {
    {"Auto", kScreenAuto}, {"Fineness", kFineness}, {"Standard", kScreenStandard}, {"Gradation", kGradation}};

// --- Screen tables.

// The quality, guarantee and screen of one case and its three numbers.
struct ScreenCase {
    std::uint16_t quality, guarantee, screen;
    std::int32_t tscr, gscr, iscr;
};

// The numbers of an engine's six base cases: standard or high quality
// without guarantee in the automatic or standard, the fine and the
// gradation screen; guaranteed standard quality; high resolution in the
// other screens and in the fine screen.
using CaseNumbers = std::array<std::int32_t, 6>;

// The first three base cases: standard or high quality without guarantee.
constexpr std::array<ScreenCase, 3> Screened(const CaseNumbers& n, bool autoIsFineness)
{
    const std::uint16_t plain = autoIsFineness ? kScreenStandard : kScreenAuto | kScreenStandard;
    const std::uint16_t fine = autoIsFineness ? kScreenAuto | kFineness : kFineness;
    return {{{kStandardOrHigh, kOff, plain, n[0], n[0], n[0]},
             {kStandardOrHigh, kOff, fine, n[1], n[1], n[1]},
             {kStandardOrHigh, kOff, kGradation, n[2], n[2], n[2]}}};
}

// The last three: guaranteed standard quality, and high resolution.
constexpr std::array<ScreenCase, 3> Fixed(const CaseNumbers& n, bool autoIsFineness)
{
    const std::uint16_t fine = autoIsFineness ? kScreenAuto | kFineness : kFineness;
    const std::uint16_t others = static_cast<std::uint16_t>((kScreenAuto | kScreenStandard | kGradation) & ~fine);
    return {{{kStandard, kOn, kAny, n[3], n[3], n[3]},
             {kHighResolution, kAny, others, n[4], n[4], n[4]},
             {kHighResolution, kAny, fine, n[5], n[5], n[5]}}};
}

// The cases under one set of mode, colour, image type and halftone masks.
template <std::size_t N>
constexpr std::array<ScreenRow, N> Under(std::uint16_t mode, std::uint16_t colour, std::uint16_t imageType,
                                         std::uint16_t halftone, const std::array<ScreenCase, N>& cases)
{
    std::array<ScreenRow, N> rows{};
    for (std::size_t i = 0; i < N; ++i) {
        const ScreenCase& c = cases[i];
        rows[i] = {{mode, colour, c.quality, imageType, c.screen, c.guarantee, halftone}, c.tscr, c.gscr, c.iscr};
    }
    return rows;
}

template <typename Row, std::size_t... N>
constexpr auto Join(const std::array<Row, N>&... parts)
{
    std::array<Row, (N + ...)> all{};
    std::size_t at = 0;
    auto put = [&](const auto& part) {
        for (const Row& row : part) all[at++] = row;
    };
    (put(parts), ...);
    return all;
}

// Colour jobs of every engine with a colour table: the base cases for the
// picture types of the recommended mode and for every image type of the
// adjusted modes; CAD drawings take the automatic screen as the fine one; no
// screens for the image type "Off".
constexpr auto ColourScreens(const CaseNumbers& n)
{
    return Join(Under(kRecommended, kAuto, kPictures, kAny, Screened(n, false)),
                Under(kRecommended, kAuto, kPictures, kAny, Fixed(n, false)),
                Under(kRecommended, kAuto, kCad, kAny, Screened(n, true)),
                Under(kRecommended, kAuto, kCad, kAny, Fixed(n, true)),
                Under(kAdjusted, kAuto, kAny, kAny, Screened(n, false)),
                Under(kAdjusted, kAuto, kAny, kAny, Fixed(n, false)));
}

// Gray jobs in the recommended mode, any image type, any halftone.
constexpr auto GrayScreens(const CaseNumbers& n)
{
    return Join(Under(kRecommended, kGray, kAny, kAny, Screened(n, false)),
                Under(kRecommended, kGray, kAny, kAny, Fixed(n, false)));
}

constexpr CaseNumbers kHalcyonCases = {5, 3, 6, 1, 2, 11};
constexpr CaseNumbers kTslLaserCases = {4, 4, 6, 1, 2, 11};
constexpr CaseNumbers kLynxCases = {5, 3, 6, 1, 2, 11};

constexpr auto kHalcyonScreens = Join(GrayScreens(kHalcyonCases), ColourScreens(kHalcyonCases));
constexpr auto kTslLaserScreens = Join(GrayScreens(kTslLaserCases), ColourScreens(kTslLaserCases));

// LYNX screens gray pages by the first three cases only with halftone on,
// and standard quality without guarantee and without halftone as 1; a
// presentation in the automatic screen takes its own three numbers.
constexpr auto kLynxScreens =
    Join(Under(kRecommended, kAuto, kPresentation, kAny,
               std::array<ScreenCase, 1>{{{kStandardOrHigh, kOff, kScreenAuto, 3, 6, 5}}}),
         Under(kRecommended, kGray, kAny, kOn, Screened(kLynxCases, false)),
         Under(kRecommended, kGray, kAny, kAny, Fixed(kLynxCases, false)),
         Under(kRecommended, kGray, kAny, kOff, std::array<ScreenCase, 1>{{{kStandard, kOff, kAny, 1, 1, 1}}}),
         ColourScreens(kLynxCases));

// Mono engines screen gray pages of the recommended mode only.
constexpr auto kMonoScreens = Under(kRecommended, kGray, kAny, kAny,
                                    std::array<ScreenCase, 4>{{{kStandardOrHigh, kAny, kFineness, 2, 2, 2},
                                                               {kStandardOrHigh, kAny, kGradation, 1, 1, 1},
                                                               {kHighResolution, kAny,
                                                                kScreenAuto | kScreenStandard | kGradation, 2, 2, 2},
                                                               {kHighResolution, kAny, kFineness, 11, 11, 11}}});

// --- Colour-conversion tables.

// One image type (or mode) and its numbers: all six without guarantee, the
// first three with it or at high resolution.
struct ConversionCase {
    std::uint16_t mode, imageType;
    std::array<std::int32_t, 6> unguaranteed;
    std::array<std::int32_t, 3> guaranteed;
};

template <std::size_t N>
constexpr std::array<ColorConversionRow, N * 3> ConversionRows(const std::array<ConversionCase, N>& cases)
{
    std::array<ColorConversionRow, N * 3> rows{};
    std::size_t at = 0;
    for (const ConversionCase& c : cases) {
        const auto& u = c.unguaranteed;
        const auto& g = c.guaranteed;
        rows[at++] = {{c.mode, kAuto, kStandardOrHigh, c.imageType, kOff}, {u[0], u[1], u[2], u[3], u[4], u[5]}};
        rows[at++] = {{c.mode, kAuto, kStandard, c.imageType, kOn}, {g[0], g[1], g[2], 0, 0, 0}};
        rows[at++] = {{c.mode, kAuto, kHighResolution, c.imageType, kAny}, {g[0], g[1], g[2], 0, 0, 0}};
    }
    return rows;
}

constexpr auto kHalcyonConversion = ConversionRows(std::array<ConversionCase, 8>{{
    {kRecommended, kImageStandard, {24, 24, 25, 24, 24, 25}, {3, 3, 4}},
    {kRecommended, kPresentation, {26, 26, 27, 26, 26, 27}, {5, 5, 6}},
    {kRecommended, kPhoto, {22, 22, 22, 22, 22, 22}, {1, 1, 1}},
    {kRecommended, kWeb, {23, 23, 23, 23, 23, 23}, {2, 2, 2}},
    {kRecommended, kPop, {32, 32, 32, 32, 32, 32}, {11, 11, 11}},
    {kRecommended, kCad, {36, 36, 36, 36, 36, 36}, {13, 13, 13}},
    {kAdjusted & ~kComplementary, kAny, {29, 29, 22, 29, 29, 22}, {8, 8, 1}},
    {kComplementary, kAny, {28, 28, 28, 28, 28, 28}, {7, 7, 7}},
}});

constexpr auto kLynxConversion = ConversionRows(std::array<ConversionCase, 8>{{
    {kRecommended, kImageStandard, {3, 3, 4, 3, 3, 4}, {3, 3, 4}},
    {kRecommended, kPresentation, {5, 5, 6, 5, 5, 6}, {5, 5, 6}},
    {kRecommended, kPhoto, {1, 1, 1, 1, 1, 1}, {1, 1, 1}},
    {kRecommended, kWeb, {2, 2, 2, 2, 2, 2}, {2, 2, 2}},
    {kRecommended, kPop, {11, 11, 11, 11, 11, 11}, {11, 11, 11}},
    {kRecommended, kCad, {13, 13, 13, 13, 13, 13}, {13, 13, 13}},
    {kAdjusted & ~kComplementary, kAny, {8, 8, 1, 8, 8, 1}, {8, 8, 1}},
    {kComplementary, kAny, {7, 7, 7, 7, 7, 7}, {7, 7, 7}},
}});

// --- Reading the key.

// The mode field: PCL jobs by the image adjustment; PLW jobs by the graphics
// mode, whose expert setting names the adjustment (the recommended one
// counts as none there).
std::uint16_t ReadMode(CPjlAttr& generator)
{
    if (generator.Pdl() == kPdlPclXl) return ReadBitWithDefault(generator, "ImageAdjustmentMode", kAdjustmentModes);
    std::string graphics;
    if (!generator.PjlAttrGetDefaultOption("GraphicsMode", graphics)) return 0;
    if (graphics == "General") return kRecommended;
    if (graphics != "Expert") return 0;
    const std::uint16_t mode = ReadBitWithDefault(generator, "ImageAdjustmentMode", kAdjustmentModes);
    return mode == kRecommended ? 0 : mode;
}

void ReadPageFields(CPjlAttr& generator, std::uint16_t& mode, std::uint16_t& colour, std::uint16_t& quality,
                    std::uint16_t& imageType)
{
    mode = ReadMode(generator);
    colour = ReadBitWithDefault(generator, "OutputColor", kColours);
    quality = ReadBitWithDefault(generator, "ImageQuality", kQualities);
    imageType = ReadBitWithDefault(generator, "ImageType", kImageTypes);
}

template <typename Row, std::size_t N>
std::tuple<const Row*, int> Table(const std::array<Row, N>& rows)
{
    return {rows.data(), static_cast<int>(N)};
}

void WriteNumber(CPjlAttr& generator, std::string& out, const char* key, std::int32_t value)
{
    if (value == 0) return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    generator.PjlAttrWriteJobAttr(out, key, text);
}

// Barcodes are printed with their own numbers on every engine: true when
// "BarcodeMode" is on and the keys are written with the value.
bool WroteBarcodeNumbers(CPjlAttr& generator, std::string& out, std::initializer_list<const char*> keys,
                         const char* value)
{
    if (!generator.Is("BarcodeMode", "On")) return false;
    for (const char* key : keys) generator.PjlAttrWriteJobAttr(out, key, value);
    return true;
}

}  // namespace

void PjlAttrLookupScreens(CPjlAttr& generator, std::string& out, const ScreenRow* rows, int count, ScreenKey key)
{
    const ScreenRow* row = FirstRow(rows, count, key);
    if (row == nullptr) return;
    WriteNumber(generator, out, "TSCR", row->tscr);
    WriteNumber(generator, out, "GSCR", row->gscr);
    WriteNumber(generator, out, "ISCR", row->iscr);
}

void PjlAttrLookupColorConversion(CPjlAttr& generator, std::string& out, const ColorConversionRow* rows, int count,
                                  ColorConversionKey key)
{
    static constexpr const char* kKeys[] = {"TCPR", "GCPR", "ICPR", "TUCR", "GUCR", "IUCR"};
    if (const ColorConversionRow* row = FirstRow(rows, count, key))
        for (int v = 0; v < 6; ++v) WriteNumber(generator, out, kKeys[v], row->values[v]);
}

void PjlAttrWriteScreens::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this) || WroteBarcodeNumbers(*this, out, {"TSCR", "GSCR", "ISCR"}, "12")) return;
    ScreenKey key{};
    ReadPageFields(*this, key.mode, key.colour, key.quality, key.imageType);
    std::string screen;
    if (PjlAttrGetDefaultOption("Screen", screen)) {
        key.screen = BitOf(screen, kScreens);
        std::string leafwise;
        // Pages printed leaf by leaf take the fine screen for the automatic one.
        if (key.screen == kScreenAuto && PjlAttrGetDefaultOption("LeafwisePrint", leafwise) && leafwise == "On")
            key.screen = kFineness;
    }
    // High quality and high resolution never print with the guarantee.
    key.guarantee = key.quality == kHighQuality || key.quality == kHighResolution
                        ? kOff
                        : ReadBitWithDefault(*this, "GuaranteePrint", kOnOff);
    key.halftone = ReadBitWithDefault(*this, "HalftonePrint", kOnOff);

    std::string engine;
    Read("pfsst_ImagerType", engine);
    const ScreenRow* rows = nullptr;
    int count = 0;
    if (engine == "Halcyon" || engine == "TSLLED")
        std::tie(rows, count) = Table(kHalcyonScreens);
    else if (engine == "TSLLaser")
        std::tie(rows, count) = Table(kTslLaserScreens);
    else if (engine == "LYNX")
        std::tie(rows, count) = Table(kLynxScreens);
    else if (engine == "Mono")
        std::tie(rows, count) = Table(kMonoScreens);
    PjlAttrLookupScreens(*this, out, rows, count, key);
}

void PjlAttrWriteColorConversion::Write(std::string& out)
{
    if (!PjlAttrIsPclPrintJob(*this) || WroteBarcodeNumbers(*this, out, {"TCPR", "GCPR", "ICPR"}, "14")) return;
    ColorConversionKey key{};
    ReadPageFields(*this, key.mode, key.colour, key.quality, key.imageType);
    // Unlike the screens, the guarantee is taken as set at every quality.
    key.guarantee = ReadBitWithDefault(*this, "GuaranteePrint", kOnOff);

    std::string engine;
    Read("pfsst_ImagerType", engine);
    if (engine == "Halcyon" || engine == "TSLLED" || engine == "TSLLaser")
        PjlAttrLookupColorConversion(*this, out, kHalcyonConversion.data(),
                                     static_cast<int>(kHalcyonConversion.size()), key);
    else if (engine == "LYNX")
        PjlAttrLookupColorConversion(*this, out, kLynxConversion.data(), static_cast<int>(kLynxConversion.size()),
                                     key);
}

}  // namespace Kvpf
