// Tray paper decoding: each tray the device reports becomes six settings
// (size, feed direction, media type, colour, width, length) of its tray
// number, matched against the description's paper sizes and the device's
// media and colour names (see adcinfo.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "cstrecords.h"
#include "devinfo/adcinfo.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/nls.h"

namespace Kvpf {
namespace {

// The device name is compared exactly, upper and lower case included; the option is the text that
// goes into the setting.
struct NameRow {
    const char* device;
    const char* option;
};

// The device's media names and the "PaperType" options they select.
constexpr NameRow kMediaRows[] = {
    {"", "None"},
    {"fineQuality", "Bond"},
    {"fineQuality(reverse)", "BondBackside"},
    {"stationery", "Plain"},
    {"stationeryS1", "PlainS1"},
    {"reverse", "PlainBackside"},
    {"stationeryS1(reverse)", "PlainBacksideS1"},
    {"recycled", "Recycled"},
    {"recycledS1", "RecycledS1"},
    {"recycled(reverse)", "RecycledBackside"},
    {"lightWeight", "Thin"},
    {"heavyWeight", "Thick1"},
    {"heavyWeight(reverse)", "Thick1Backside"},
    {"heavyWeightS1", "Thick1S1"},
    {"heavyWeightA", "Thick1A"},
    {"heavyWeightA(reverse)", "Thick1ABackside"},
    {"heavyWeightB", "Thick1B"},
    {"heavyWeightB(reverse)", "Thick1BBackside"},
    {"heavyWeightC", "Thick1C"},
    {"heavyWeightC(reverse)", "Thick1CBackside"},
    {"heavyWeightS", "Thick1S"},
    {"heavyWeightS(reverse)", "Thick1SBackside"},
    {"heavyWeight2", "Thick2"},
    {"heavyWeight2(reverse)", "Thick2Backside"},
    {"heavyWeight2S1", "Thick2S1"},
    {"heavyWeight2A", "Thick2A"},
    {"heavyWeight2A(reverse)", "Thick2ABackside"},
    {"heavyWeight2B", "Thick2B"},
    {"heavyWeight2B(reverse)", "Thick2BBackside"},
    {"heavyWeight2C", "Thick2C"},
    {"heavyWeight2C(reverse)", "Thick2CBackside"},
    {"envelope", "Envelope"},
    {"postCard(reverse)", "HagakiBackside"},
    {"customPaper", "Custom_PaperType01"},
    {"customPaper3", "Custom_PaperType03"},
    {"customPaper5", "Custom_PaperType05"},
    {"heavyWeight2D", "Thick2D"},
    {"heavyWeight2D(reverse)", "Thick2DBackside"},
    {"heavyWeight2S", "Thick2S"},
    {"heavyWeight2S(reverse)", "Thick2SBackside"},
    {"heavyWeight3", "Thick3"},
    {"heavyWeight3(reverse)", "Thick3Backside"},
    {"heavyWeight1F", "Thick_F"},
    {"heavyWeightFA", "Thick_FA"},
    {"heavyWeightFB", "Thick_FB"},
    {"heavyWeightFC", "Thick_FC"},
    {"heavyWeightFS", "Thick_FS"},
    {"transparency", "OHP"},
    {"pre-punched", "Punched"},
    {"letterhead", "LetterHead"},
    {"preprinted", "PrePrinted"},
    {"labels", "Label"},
    {"labels1", "Label1"},
    {"labels2", "Label2"},
    {"labels3", "Label3"},
    {"tabHeavyWeight1", "Tab1"},
    {"tabHeavyWeight2", "Tab2"},
    {"coated", "Coated1"},
    {"coated(reverse)", "Coated1Backside"},
    {"coatedA", "Coated1A"},
    {"coatedB", "Coated1B"},
    {"coated2", "Coated2"},
    {"coated2(reverse)", "Coated2Backside"},
    {"coated3", "Coated3"},
    {"coated3(reverse)", "Coated3Backside"},
    {"coated1F", "Coated_F"},
    {"tackFilm", "TackFilm"},
    {"postCard", "Hagaki"},
    {"xxxxx", "Glossy"},
    {"customPaper2", "Custom_PaperType02"},
    {"customPaper4", "Custom_PaperType04"},
    {"other", "Other"},
};
// Stops the build when a row is lost or added without the count being changed.
static_assert(std::size(kMediaRows) == 72);

// The device's colour names and the "PaperColor" options they select.
constexpr NameRow kColorRows[] = {
    {"white", "White"},       {"blue", "Blue"},         {"yellow", "Yellow"},     {"green", "Green"},
    {"pink", "Pink"},         {"transparent", "Clear"}, {"ivory", "Ivory"},       {"gray", "Gray"},
    {"buff", "Buff"},         {"goldenrod", "Goldenrod"}, {"red", "Red"},         {"orange", "Orange"},
    {"custom1", "Custom01"},  {"custom2", "Custom02"},  {"custom3", "Custom03"},  {"custom4", "Custom04"},
    {"custom5", "Custom05"},  {"other", "Other"},       {"xxxxx", "Auto"},
};
static_assert(std::size(kColorRows) == 19);

// MapDeviceName builds these names as the option plus "_CustomName". A new custom option in the
// tables needs its entry here too, or its old name outlives the next retrieval.
constexpr const char* kCustomNameSettings[] = {
    "Custom01_CustomName",           "Custom02_CustomName",           "Custom03_CustomName",
    "Custom04_CustomName",           "Custom05_CustomName",           "Custom_PaperType01_CustomName",
    "Custom_PaperType02_CustomName", "Custom_PaperType03_CustomName", "Custom_PaperType04_CustomName",
    "Custom_PaperType05_CustomName",
};

// Applied to the width and length as the tray record gives them.
constexpr std::int32_t kSizeTolerance = 1000;
// The record at this index is passed over, and TrayNumber leaves room for it.
constexpr std::uint16_t kSkippedTrayIndex = 4;

// The tray number of a device record index.
int TrayNumber(std::uint16_t index, bool highCapacity)
{
    // Normally 0 to 3 give trays 1 to 4, and 5 gives 7. With the high-capacity set-up 2 and 3 give
    // 5 and 6, numbers that the other indexes do not produce because index 4 is skipped. Two
    // records therefore never share a tray number.
    if (highCapacity && (index == 2 || index == 3)) return index + 3;
    if (index < kSkippedTrayIndex) return index + 1;
    return index + 2;
}

}  // namespace

void CADCInfomationControl::ClearCustomPaperNames()
{
    // An empty text removes the name but keeps the setting.
    for (const char* setting : kCustomNameSettings) data_->SetOptionA(setting, "");
}

HRESULT CADCInfomationControl::ReadTrayPapers(AdcSettings& trays)
{
    // Must come before the trays are read: MapDeviceName writes a name just for the custom papers
    // it meets, so the others would keep names from an earlier run.
    ClearCustomPaperNames();
    std::string composition;
    // A pending "TrayComposition" is preferred, so ReadInstalledOptions has to run first if the
    // trays are to be numbered by the device's present set-up.
    const bool highCapacity =
        GetPendingOrCurrentOption("TrayComposition", composition) == S_OK && composition == "4TrayHC";

    std::int16_t count = 0;
    if (!AdcSucceeded(AdcGetNumberOfInputTrayInfo(device_, &count))) return E_FAIL;
    // A count of zero or less runs no pass and still returns S_OK, with `trays` unchanged. The
    // wider index type avoids a wrap in the comparison.
    for (std::int32_t index = 0; index < count; ++index) {
        if (index == kSkippedTrayIndex) continue;
        TrayInfoRecord record;
        if (!AdcSucceeded(AdcGetInputTrayInfo(device_, static_cast<std::uint16_t>(index), &record))) {
            // One unreadable tray discards those already decoded, so the caller does not get
            // settings for part of the trays.
            trays.clear();
            return E_FAIL;
        }
        const std::string tray = std::to_string(TrayNumber(static_cast<std::uint16_t>(index), highCapacity));
        const std::int32_t width = record.Width();
        const std::int32_t length = record.Length();
        const std::string size = MatchPaperSize(record);
        std::string direction = width < length ? "LEF" : "SEF";
        // A sheet without a named size that is nearly square counts as "SEF" whichever side is
        // longer. Width 210000 and length 210500 differ by -500, within the tolerance, so "LEF"
        // becomes "SEF". A named size keeps the direction found above.
        if (size.rfind("*Size:", 0) == 0) {
            // Subtracted in 64 bits, as the record's values are unchecked and their difference
            // could overflow 32 bits.
            const std::int64_t difference = std::int64_t{width} - length;
            if (difference >= -kSizeTolerance && difference <= kSizeTolerance) direction = "SEF";
        }
        trays["PaperSize_Tray" + tray] = size;
        trays["PaperDirection_Tray" + tray] = direction;
        trays["PaperType_Tray" + tray] = MapMediaType(record);
        trays["PaperColor_Tray" + tray] = MapPaperColor(record);
        // The raw numbers are stored even when the size came out as "*Undefined".
        trays["PaperWidth_Tray" + tray] = std::to_string(width);
        trays["PaperLength_Tray" + tray] = std::to_string(length);
    }
    return S_OK;
}

std::string CADCInfomationControl::MatchPaperSize(const TrayInfoRecord& record)
{
    const std::int32_t width = record.Width();
    const std::int32_t length = record.Length();
    if (width <= 0 || length <= 0) return "*Undefined";
    std::vector<std::string> options;
    if (FAILED(data_->EnumOptionsToVector("PaperSize", options, 0))) return "*Undefined";
    // A size known to the description is preferred; the "*Size:" text below is the fallback for
    // dimensions without a name.
    const std::string named = PaperSizeOfDimensions(*data_, width, length);
    if (!named.empty()) return named;
    char text[64];
    // The smaller side goes first, so a sheet gives the same text in both feed directions: 297000
    // by 210000 becomes "*Size:210000,297000". The direction is kept in its own setting.
    std::snprintf(text, sizeof text, "*Size:%ld,%ld", static_cast<long>(std::min(width, length)),
                  static_cast<long>(std::max(width, length)));
    return text;
}

std::string CADCInfomationControl::MapDeviceName(const std::string& reported, const char* customPrefix, bool media)
{
    std::string name = reported;
    std::string customName;
    const std::size_t open = name.find('(');
    // Just names with the custom prefix are split, because in others the bracket is part of the
    // table name, as in "heavyWeight(reverse)". "customPaper2(My Stock)" becomes "customPaper2"
    // with the custom name "My Stock".
    if (name.rfind(customPrefix, 0) == 0 && open != std::string::npos) {
        // Searching for the last bracket keeps inner ones: "custom1(A (B))" gives "A (B)". If
        // there is no closing bracket, for instance because the text filled its field, the rest of
        // the text is taken.
        const std::size_t close = name.find_last_of(')');
        customName = close != std::string::npos && close > open ? name.substr(open + 1, close - open - 1)
                                                                 : name.substr(open + 1);
        name.erase(open);
    }
    const NameRow* begin = media ? std::begin(kMediaRows) : std::begin(kColorRows);
    const NameRow* end = media ? std::end(kMediaRows) : std::end(kColorRows);
    for (const NameRow* row = begin; row != end; ++row) {
        // An empty media name matches the first media row and gives "None". The colour table has
        // no empty row, so an empty colour name ends as "*Undefined".
        if (name != row->device) continue;
        if (!customName.empty()) {
            IDeviceModelMgr* manager = data_->GetDeviceModelMgr();
            // The custom name arrives as bytes and is converted with the device model's code page,
            // or with the system's ANSI code page when there is no manager.
            const UINT codePage = manager ? GetDxdCodePage(*manager) : CP_ACP;
            // Goes straight to the data manager and not into the tray settings, so the caller of
            // ReadTrayPapers does not find it in `trays`.
            data_->SetOptionW(std::string(row->option) + "_CustomName", MultiByteToWideString(customName, codePage));
        }
        return row->option;
    }
    // No row matched; a custom name split off above is dropped with the unknown name.
    return "*Undefined";
}

std::string CADCInfomationControl::MapMediaType(const TrayInfoRecord& record)
{
    return MapDeviceName(record.MediaName(), "customPaper", true);
}

std::string CADCInfomationControl::MapPaperColor(const TrayInfoRecord& record)
{
    // The shorter prefix fits the colour names "custom1" to "custom5", so "custom3(Sky)" selects
    // "Custom03" and stores "Sky" as its name.
    return MapDeviceName(record.ColorName(), "custom", false);
}

}  // namespace Kvpf
