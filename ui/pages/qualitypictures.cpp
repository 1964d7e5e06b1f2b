/*
 * Picks the sample picture for the current image-type settings and recolours another preview to
 * show the current lightness, contrast and saturation. The first preview adds option codes into a
 * key and looks it up among its pictures, so both of its maps have to be filled before a query
 * arrives. The second passes the picture's palette to a callback that turns the settings into a
 * fixed-point matrix for an index range and applies it entry by entry, averaging to grey last when
 * the output is monochrome.
 */
#include "pages/qualitypictures.h"

#include <algorithm>

#include "idatamgr.h"
#include "pages/nupbooklet.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/user.h"
#include "settingread.h"

namespace Kvpf {

// ----- Image-type preview -----------------------------------------------------

namespace {

// The codes are spaced so that their sums stay distinct: quality takes 0 to 4, image types and
// colour corrections step by 8, and adjustment modes start at 256.
struct ImageTypeCodeRow {
    const char* keyword;
    int code;
};

// One table for every feature the key reads; "Standard" is entered twice
// with the same code, as the option lists of two features hold it.
constexpr ImageTypeCodeRow kImageTypeCodes[] = {
    {"Gray", 0},
    {"Auto", 128},
    // Colour output chosen outright shows the colour samples, as automatic
    // colour does.
    {"Color", 128},
    {"Standard", 0},
    {"Photo", 8},
    {"Presentation", 16},
    {"Web", 24},
    {"CAD", 32},
    {"POP", 40},
    {"HighSpeed", 1},
    {"HighResolution", 2},
    {"HighQuality", 3},
    {"HalfSpeed", 4},
    {"General", 0},
    {"Expert", 64},
    {"Perceptual", 0},
    {"Saturation", 8},
    {"RelativeColorimetric", 16},
    {"AbsoluteColorimetric", 24},
    {"Standard", 0},
    {"Recommended", 0},
    {"ICMAdjustment", 256},
    {"CMSAdjustment", 512},
    {"ComplementaryColorConversion", 768},
};

// The pictures of one key base for the quality codes 0 to 4, under "PDLKind"
// "PS" and under any other language.
struct ImageTypePictureRow {
    int base;
    unsigned postScript[5];
    unsigned other[5];
};

constexpr ImageTypePictureRow kImageTypePictureRows[] = {
    {0, {59029, 59029, 59030, 59031, 59031}, {59029, 59029, 59030, 59031, 59031}},
    {128, {59026, 59026, 59027, 59028, 59028}, {59063, 59063, 59065, 59064, 59064}},
    {136, {59032, 59032, 59033, 59034, 59034}, {59066, 59066, 59068, 59067, 59067}},
    {144, {59035, 59035, 59036, 59037, 59037}, {59072, 59072, 59074, 59073, 59073}},
    {152, {59038, 59038, 59039, 59040, 59040}, {59078, 59078, 59080, 59079, 59079}},
    {160, {59041, 59041, 59042, 59043, 59043}, {59075, 59075, 59077, 59076, 59076}},
    {168, {59044, 59044, 59045, 59046, 59046}, {59069, 59069, 59071, 59070, 59070}},
    {192, {59038, 59038, 59039, 59040, 59040}, {59078, 59078, 59080, 59079, 59079}},
    {200, {59047, 59047, 59048, 59049, 59049}, {59047, 59047, 59048, 59049, 59049}},
    {208, {59032, 59032, 59033, 59034, 59034}, {59066, 59066, 59068, 59067, 59067}},
    {216, {59050, 59050, 59051, 59052, 59052}, {59050, 59050, 59051, 59052, 59052}},
};

// The adjustment-mode pictures, without a quality code, for either language.
constexpr struct {
    int key;
    unsigned picture;
} kImageAdjustmentPictures[] = {{384, 59054}, {640, 59053}, {896, 59055}};

}  // namespace

void CBitmapCtrl_ImageTypePreview::InitOptionCodeMap()
{
    optionCodes_.clear();
    // A keyword has one code whatever feature holds it, and a later row replaces an earlier one,
    // so rows that share a keyword must agree on the code.
    for (const ImageTypeCodeRow& row : kImageTypeCodes) optionCodes_[row.keyword] = row.code;
}

// Stores the pictures of one language only, so it has to run again after "PDLKind" changes; a
// failed read selects the pictures of the other languages.
void CBitmapCtrl_ImageTypePreview::InitPictureMap()
{
    pictures_.clear();
    std::string kind;
    const bool postScript = dataMgr_ != nullptr && dataMgr_->GetOptionA("PDLKind", kind) == S_OK && kind == "PS";
    for (const ImageTypePictureRow& row : kImageTypePictureRows)
        for (int quality = 0; quality < 5; ++quality)
            pictures_[row.base + quality] = postScript ? row.postScript[quality] : row.other[quality];
    for (const auto& row : kImageAdjustmentPictures) pictures_[row.key] = row.picture;
}

// An unlisted keyword yields 0, the same as "Gray", "Standard" or "General", so callers cannot
// tell these cases apart.
int CBitmapCtrl_ImageTypePreview::Code(const std::string& feature)
{
    const std::string keyword = CurrentSettingOrEmpty(dataMgr_, feature);
    const auto found = optionCodes_.find(keyword);
    return found != optionCodes_.end() ? found->second : 0;
}

// Returns 0 when "PDLKind" cannot be read or is none of "PS", "PLW" and "PCL", or when the key has
// no picture. Under "PS" with colour output, graphics mode "General", image type "Photo" and
// quality "HighQuality", the key is 8 + 128 + 3 = 139, which is entry 3 of the row for 136,
// picture 59034.
unsigned CBitmapCtrl_ImageTypePreview::LoadNamedBitmap()
{
    std::string kind;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA("PDLKind", kind) != S_OK) return 0;
    const bool postScript = kind == "PS";
    if (!postScript && kind != "PLW" && kind != "PCL") return 0;
    const int quality = Code("ImageQuality");
    int key = quality;
    if (Code("OutputColor") != 0) {
        if (postScript) {
            // Graphics mode "Expert" moves the key to the rows from 192 on: "Saturation" with
            // "HighResolution" gives 8 + 192 + 2 = 202, picture 59048.
            key = Code("GraphicsMode") != 0 ? Code("RGBColorCorrection") + 192 + quality
                                             : Code("ImageType") + 128 + quality;
        } else {
            const int adjustment = Code("ImageAdjustmentMode");
            // An adjustment mode replaces both image type and quality, since its picture has a
            // single key: 256 + 128 = 384.
            key = adjustment != 0 ? adjustment + 128 : Code("ImageType") + 128 + quality;
        }
    }
    const auto found = pictures_.find(key);
    return found != pictures_.end() ? found->second : 0;
}

LRESULT CBitmapCtrl_ImageTypePreview::OnMessage(CMsgInfo& msg)
{
    if (msg.message != kLayoutPictureQuery) return CBitmapCtrl::OnMessage(msg);
    if (msg.lParam == 0) return 0;
    *reinterpret_cast<DWORD*>(msg.lParam) = LoadNamedBitmap();
    return 1;
}

// ----- Palette recolouring ------------------------------------------------------

const std::array<ImageAdjustmentRecord, 4> kImageAdjustmentRecords = {{
    {"All", "LightnessAll", "ContrastAll", "SaturationAll", 2, 127},
    {"Image", "LightnessImage", "ContrastImage", "SaturationImage", 2, 97},
    {"Text", "LightnessText", "ContrastText", "SaturationText", 98, 113},
    {"Graph", "LightnessGraph", "ContrastGraph", "SaturationGraph", 114, 127},
}};

namespace {

// Only the low 16 bits count, as a signed number, so 65535 becomes -1 before the limits of -100
// and 100 apply.
int LimitAdjustment(int value) { return std::clamp<int>(static_cast<std::int16_t>(value), -100, 100); }

// The real value x 65536, truncated toward zero.
std::int32_t FixedPoint16(double value) { return static_cast<std::int32_t>(value * 65536.0); }

int ReadAdjustmentValue(IDataMgr& data, const char* feature)
{
    std::int32_t value = 0;
    if (data.GetOptionInt(feature, value) != S_OK) value = 0;
    return LimitAdjustment(value);
}

bool IsQualityOption(IDataMgr& data, const char* feature, const char* option)
{
    std::string value;
    return data.GetOptionA(feature, value) == S_OK && value == option;
}

}  // namespace

// Builds rows and columns in the order red, green, blue, whatever the order in a palette entry.
// Lightness shifts the result by up to 50 levels, contrast gives a factor from 0.7 to 1.3, and
// saturation one from 0.5 to 2.0, so even -100 keeps half of the colour.
ColourMatrix ComputeColourMatrix(int lightness, int contrast, int saturation)
{
    const double l = LimitAdjustment(lightness);
    const double cv = LimitAdjustment(contrast);
    const double sv = LimitAdjustment(saturation);
    const double c = 1.0 + 0.003 * cv;
    const double s = sv >= 0 ? 1.0 + 0.01 * sv : 1.0 + 0.005 * sv;
    // The second term holds the bright end in place as contrast changes: at contrast 100, 255 *
    // 1.3 = 331.5, and the offset of -76.5 brings it back to 255.
    const double offset = 0.5 * l + 255.0 * (1.0 - c);
    const double rows[3][3] = {
        {0.3 * c + 0.7 * s, 0.59 * c - 0.59 * s, 0.11 * c - 0.11 * s},
        {0.3 * c - 0.3 * s, 0.59 * c + 0.401 * s, 0.11 * c - 0.11 * s},
        {0.3 * c - 0.3 * s, 0.59 * c - 0.59 * s, 0.11 * c + 0.89 * s},
    };
    ColourMatrix matrix;
    for (int out = 0; out < 3; ++out) {
        for (int in = 0; in < 3; ++in) matrix.coefficients[out][in] = FixedPoint16(rows[out][in]);
        matrix.offsets[out] = FixedPoint16(offset);
    }
    return matrix;
}

void ApplyColourMatrix(const ColourMatrix& matrix, PaletteEntryBgr& entry)
{
    const std::int64_t input[3] = {entry.red * 257, entry.green * 257, entry.blue * 257};
    std::uint8_t output[3] = {};
    for (int out = 0; out < 3; ++out) {
        std::int64_t sum = 0;
        for (int in = 0; in < 3; ++in) sum += static_cast<std::int64_t>(matrix.coefficients[out][in] >> 2) * input[in];
        // The coefficients keep 14 fraction bits after their shift by 2, and the factor 257 widens
        // the input by 8 bits, hence 22. A coefficient of 1.0 becomes 16384, and 65535 * 16384
        // shifted by 22 gives 255 again.
        const std::int64_t value = (sum >> 22) + (matrix.offsets[out] >> 16);
        output[out] = value < 1 ? 0 : static_cast<std::uint8_t>(std::min<std::int64_t>(value, 255));
    }
    entry.red = output[0];
    entry.green = output[1];
    entry.blue = output[2];
}

void AdjustPaletteRange(PaletteEntryBgr* table, int first, int last, int lightness, int contrast, int saturation,
                        bool monochrome)
{
    first = std::max(first, 0);
    last = std::min(last, 255);
    if (table == nullptr || last < first) return;
    if (monochrome) saturation = 0;
    // With all three values at zero the matrix step is left out, so a colour palette stays exactly
    // as it was loaded.
    if (lightness != 0 || contrast != 0 || saturation != 0) {
        const ColourMatrix matrix = ComputeColourMatrix(lightness, contrast, saturation);
        for (int i = first; i <= last; ++i) ApplyColourMatrix(matrix, table[i]);
    }
    if (!monochrome) return;
    for (int i = first; i <= last; ++i) {
        PaletteEntryBgr& entry = table[i];
        if (entry.blue == entry.green && entry.green == entry.red) continue;
        // The weights 85, 86 and 85 add up to 256; pure red at 255 gives 255 * 85 / 256 = 84. This
        // runs after the matrix so that no later step can bring colour back.
        const auto grey = static_cast<std::uint8_t>(((entry.blue + entry.red) * 85 + entry.green * 86) / 256);
        entry.blue = entry.green = entry.red = grey;
    }
}

void AdjustPalette(IDataMgr& data, PaletteEntryBgr* table)
{
    const bool monochrome = IsQualityOption(data, "ColorSwitch", "Mono") || IsQualityOption(data, "OutputColor", "Gray");
    auto adjust = [&](const ImageAdjustmentRecord& record) {
        const int lightness = ReadAdjustmentValue(data, record.lightness);
        const int contrast = ReadAdjustmentValue(data, record.contrast);
        const int saturation = monochrome ? 0 : ReadAdjustmentValue(data, record.saturation);
        AdjustPaletteRange(table, record.first, record.last, lightness, contrast, saturation, monochrome);
    };
    if (IsQualityOption(data, "ElementSettingsMode", "All")) {
        adjust(kImageAdjustmentRecords[0]);
        return;
    }
    // The ranges 2 to 97, 98 to 113 and 114 to 127 do not overlap, so no entry is adjusted twice,
    // and together they cover the range of "All". Entries 0, 1 and from 128 on keep their colours
    // in both modes.
    for (std::size_t i = 1; i < kImageAdjustmentRecords.size(); ++i) adjust(kImageAdjustmentRecords[i]);
}

HBITMAP CBitmapCtrl_ImageSettingsPreview::LoadPicture(HMODULE module, int id)
{
    PaletteBitmapKind kind = PaletteBitmapKind::Broken;
    HBITMAP bitmap = LoadRecolouredPicture(module, id, ctrlWindow_ != nullptr ? ctrlWindow_ : dialog_,
                                           [this](PaletteEntryBgr* table) {
                                               if (dataMgr_ != nullptr) AdjustPalette(*dataMgr_, table);
                                           },
                                           &kind);
    // Only a picture reported as having no palette is loaded unchanged here; for every other kind
    // the recolouring loader's result is returned as it is.
    if (kind == PaletteBitmapKind::NotPalette) return LoadBitmapW(module, MAKEINTRESOURCEW(id));
    return bitmap;
}

// ----- Scale pictures -------------------------------------------------------------

int CBitmapCtrl_Lightness::ScaleX(int)
{
    // The scale is the full client width whatever the argument, and 0 while there is no window.
    RECT client{};
    if (ctrlWindow_ == nullptr || !GetClientRect(ctrlWindow_, &client)) return 0;
    return client.right - client.left;
}

}  // namespace Kvpf
