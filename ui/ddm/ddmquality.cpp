// The image-quality and colour item adapters.
#include "ddm/ddmquality.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "ddm/ddmadapters.h"
#include "idevicemodelmgr.h"
#include "routines/publicfields.h"
#include "support/convert.h"
#include "win/devmode.h"

namespace Kvpf {

namespace {

// The position of an option is its item value, so Lightest is 0, Standard 2 and Darkest 4.
// Reordering or inserting an option changes the meaning of the numbers callers send. The adapter
// keeps only a span over the array, which is valid because the array has static storage.
constexpr const char* kGammaOptions[] = {"Lightest", "Light", "Standard", "Dark", "Darkest"};
constexpr const char* kTemperatureOptions[] = {"5000K", "6500K", "9300K"};

// Both items are views of the one TonerSave feature: this one is a plain switch, the next one a
// level from 0 to 3.
constexpr WORD kTonerSaveItem = 1320;
constexpr WORD kTonerLevelItem = 29199;
constexpr const char* kTonerSave = "TonerSave";

// One density item: its feature and the shift of its level bits.
struct DensityRow {
    // The key of the row; FindDensity searches the table by it.
    WORD item;
    const char* feature;
    // Low, middle and high levels of a colour take the bytes at shifts 0, 8 and 16, so the masks
    // of its three items do not overlap.
    int shift;
};
constexpr DensityRow kDensityRows[] = {
    {392, "LowDensity_Cyan", 0},     {393, "MiddleDensity_Cyan", 8},     {394, "HighDensity_Cyan", 16},
    {395, "LowDensity_Magenta", 0},  {396, "MiddleDensity_Magenta", 8},  {397, "HighDensity_Magenta", 16},
    {398, "LowDensity_Yellow", 0},   {399, "MiddleDensity_Yellow", 8},   {400, "HighDensity_Yellow", 16},
    {401, "LowDensity_Black", 0},    {402, "MiddleDensity_Black", 8},    {403, "HighDensity_Black", 16},
};
// The seven levels from -3 to 3 become bits 0 to 6. That fits in the eight bits between two
// shifts; a range of more than eight levels would run into the next density's bits.
constexpr int kLowestLevel = -3;
constexpr int kHighestLevel = 3;

// The result points into the static table and needs no release; it is null for an id that is no
// density item, which the callers test.
const DensityRow* FindDensity(WORD id)
{
    for (const DensityRow& row : kDensityRows)
        if (row.item == id) return &row;
    return nullptr;
}

constexpr WORD kIcmModeItem = 293;
// The "ImageAdjustmentMode" option of each expert value.
struct IcmRow {
    std::int32_t value;
    const char* adjustment;
};
// Value 2 has no row because it is a GraphicsMode option of its own and not an adjustment;
// SetInteger relies on its absence to reach its General branch.
constexpr IcmRow kIcmRows[] = {{1, "CMSAdjustment"}, {3, "ICMAdjustment"}, {4, "ComplementaryColorConversion"}};
constexpr std::int32_t kIcmGeneral = 2;

constexpr WORD kNegativeItem = 29215;
constexpr WORD kAdjustObjectItem = 273;
constexpr WORD kAdjustPerObjectItem = 1314;
// Groups of three items and the bits a non-zero item of the group adds.
struct AdjustGroup {
    // One non-zero adjustment among the three is enough to add the group's bits.
    WORD items[3];
    std::int32_t bits;
};
// The groups must use separate bits, since GetInteger adds them up.
constexpr AdjustGroup kPerObjectGroups[] = {{{275, 279, 283}, 1}, {{276, 280, 284}, 2}, {{277, 281, 285}, 4}};
// 7 is 1 + 2 + 4, all three per-object bits at once, because this group's adjustments are not
// split by object kind.
constexpr AdjustGroup kAllObjectsGroup = {{274, 278, 282}, 7};

constexpr WORD kPrintQualityItem = 14;
constexpr WORD kResolutionItem = 20;
constexpr WORD kYResolutionItem = 21;

}  // namespace

// --- CDdmPdlScaleAdapter.

CDdmPdlScaleAdapter::CDdmPdlScaleAdapter(IDeviceModelMgr* manager, WORD item, const char* psFeature,
                                         const char* otherFeature, std::span<const char* const> options)
    : CDdmAdapter(manager, 0, 4), item_(item), psFeature_(psFeature), otherFeature_(otherFeature), options_(options)
{
}

void CDdmPdlScaleAdapter::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(item_); }

// The language is read anew from the request's DEVMODE on each call, so the same item can address
// another feature after the language changes. Any PDLKind other than PS selects the second
// feature. On failure the feature argument is left as it was.
HRESULT CDdmPdlScaleAdapter::Feature(DEVMODEW* devmode, DWORD size, const char*& feature)
{
    std::string pdl;
    if (FAILED(ReadFeature(devmode, size, "PDLKind", pdl))) return E_FAIL;
    feature = pdl == "PS" ? psFeature_ : otherFeature_;
    return S_OK;
}

HRESULT CDdmPdlScaleAdapter::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    const char* feature = nullptr;
    std::string option;
    if (value == nullptr || FAILED(Feature(devmode, size, feature)) ||
        FAILED(ReadFeature(devmode, size, feature, option)))
        return E_FAIL;
    // The value is the distance from the first option: with the temperature options, 9300K is
    // found at index 2 and answers 2.
    const auto found = std::find(options_.begin(), options_.end(), option);
    // An option outside the list has no number, so the get fails and leaves the caller's value
    // untouched.
    if (found == options_.end()) return E_FAIL;
    *value = static_cast<std::int32_t>(found - options_.begin());
    return S_OK;
}

HRESULT CDdmPdlScaleAdapter::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    const char* feature = nullptr;
    if (FAILED(Feature(devmode, size, feature))) return RefuseUnreadFeature("PDLKind");
    // This test also guards the index used in the write below. Five gamma options allow 0 to 4; a
    // 5 is refused, and the refusal lists each number with its option.
    if (value < 0 || static_cast<std::size_t>(value) >= options_.size()) {
        std::vector<Choice> choices;
        for (std::size_t i = 0; i < options_.size(); ++i) choices.push_back({static_cast<std::int32_t>(i), options_[i]});
        return RefuseChoice(value, feature, choices);
    }
    return WriteFeature(devmode, size, feature, options_[static_cast<std::size_t>(value)]);
}

bool CDdmPdlScaleAdapter::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    // Values are appended, here and in the other value lists; what the vector already holds stays.
    for (std::size_t i = 0; i < options_.size(); ++i) values.push_back(static_cast<std::int32_t>(i));
    return true;
}

CDdmAdpt_GammaCorrection::CDdmAdpt_GammaCorrection(IDeviceModelMgr* manager)
    : CDdmPdlScaleAdapter(manager, 288, "ProGammaCorrection", "RGBGammaCorrection", kGammaOptions)
{
}

CDdmAdpt_ColorTemperature::CDdmAdpt_ColorTemperature(IDeviceModelMgr* manager)
    : CDdmPdlScaleAdapter(manager, 287, "ProColorTemperature", "RGBColorTemperature", kTemperatureOptions)
{
}

// --- CDdmAdpt_TonerSave.

void CDdmAdpt_TonerSave::GetItemIDs(std::vector<WORD>& ids)
{
    ids.push_back(kTonerSaveItem);
    ids.push_back(kTonerLevelItem);
}

// The switch item answers 1 for every option but Off. The level item answers 1 for Light, 2 for
// Lighter, 3 for Lightest and 0 for the rest; a plain On counts as level 2, the same as Lighter.
HRESULT CDdmAdpt_TonerSave::GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    std::string option;
    if (value == nullptr || FAILED(ReadFeature(devmode, size, kTonerSave, option))) return E_FAIL;
    if (id == kTonerSaveItem) {
        *value = option != "Off" ? 1 : 0;
    } else if (id == kTonerLevelItem) {
        *value = option == "Light" ? 1 : option == "Lighter" || option == "On" ? 2 : option == "Lightest" ? 3 : 0;
    } else {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CDdmAdpt_TonerSave::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    if (id != kTonerSaveItem && id != kTonerLevelItem) return Refuse("the item is none of " + SettingName(kTonerSave));
    // "Off": the device saves toner on or off; "On": it has levels.
    std::string kind;
    // The result is not checked. With a kind that is neither Off nor On, switching on still works
    // through Lighter, while a level changes nothing.
    ReadFeature(devmode, size, "pfsst_TonerSave", kind);
    std::int32_t saving = 0;
    // An unreadable state counts as not saving, so that a request to switch on still writes an
    // option.
    if (FAILED(GetItem(devmode, size, kTonerSaveItem, saving))) saving = 0;
    if (id == kTonerSaveItem) {
        if (value == 0) return WriteFeature(devmode, size, kTonerSave, "Off");
        if (kind == "Off") return WriteFeature(devmode, size, kTonerSave, "On");
        // Lighter is the starting level only when saving was off. If the feature is already at
        // Lightest, setting the switch to 1 keeps Lightest instead of resetting the chosen level.
        if (saving == 0) return WriteFeature(devmode, size, kTonerSave, "Lighter");
    } else if (kind == "On") {
        // A value outside 1 to 3 turns saving off, which matches level 0 in GetInteger.
        return WriteFeature(devmode, size, kTonerSave,
                            value == 1 ? "Light" : value == 2 ? "Lighter" : value == 3 ? "Lightest" : "Off");
    }
    // Nothing needed writing: saving was already on, or a level was sent to a device without
    // levels. Both count as success, so the request does not report the item as not set.
    return S_OK;
}

bool CDdmAdpt_TonerSave::GetValueList(WORD id, std::vector<std::int32_t>& values)
{
    // For a foreign id, -1 keeps the loop from running and the list gains nothing.
    const std::int32_t last = id == kTonerSaveItem ? 1 : id == kTonerLevelItem ? 3 : -1;
    for (std::int32_t v = 0; v <= last; ++v) values.push_back(v);
    return true;
}

// --- CDdmAdpt_FixedQuality.

void CDdmAdpt_FixedQuality::GetItemIDs(std::vector<WORD>& ids)
{
    for (const DensityRow& row : kDensityRows) ids.push_back(row.item);
}

HRESULT CDdmAdpt_FixedQuality::GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    const DensityRow* row = FindDensity(id);
    std::string text;
    if (row == nullptr || value == nullptr || FAILED(ReadFeature(devmode, size, row->feature, text))) return E_FAIL;
    // Lenient: an option's number.
    std::int32_t level = StringToInt(text);
    // A number outside the range reads as the neutral level 0. The level then picks its bit: level
    // 2 of a middle density is 1 << 5, or 32, shifted by 8 to 8192, while level 0 of a low density
    // is 8.
    if (level < kLowestLevel || level > kHighestLevel) level = 0;
    *value = (1 << (level - kLowestLevel)) << row->shift;
    return S_OK;
}

HRESULT CDdmAdpt_FixedQuality::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    const DensityRow* row = FindDensity(id);
    if (row == nullptr) return Refuse("the item is no density");
    // This undoes the shift of GetInteger: 8192 >> 8 is 32, bit 5, which gives level 2. The
    // unsigned type makes a negative value shift in zeros instead of copies of its sign.
    const std::uint32_t bits = static_cast<std::uint32_t>(value) >> row->shift;
    // Level 0 is also what gets written when the bits are not exactly one level's bit, such as 0
    // or a mask with two bits set; such a value is not refused.
    int level = 0;
    for (int candidate = kLowestLevel; candidate <= kHighestLevel; ++candidate)
        if (bits == (1u << (candidate - kLowestLevel))) level = candidate;
    return WriteFeature(devmode, size, row->feature, std::to_string(level));
}

bool CDdmAdpt_FixedQuality::GetValueList(WORD id, std::vector<std::int32_t>& values)
{
    const DensityRow* row = FindDensity(id);
    const int shift = row != nullptr ? row->shift : 0;
    // For a shift of 8 this lists 256, 512 and so on up to 16384, the very masks GetInteger can
    // answer for the item.
    for (int bit = 0; bit <= kHighestLevel - kLowestLevel; ++bit) values.push_back((1 << bit) << shift);
    return true;
}

// --- CDdmAdpt_ICMMode.

void CDdmAdpt_ICMMode::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kIcmModeItem); }

HRESULT CDdmAdpt_ICMMode::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::string mode;
    if (value == nullptr || FAILED(ReadFeature(devmode, size, "GraphicsMode", mode))) return E_FAIL;
    // General is complete by itself, so ImageAdjustmentMode is not read for it, whatever option it
    // still holds.
    if (mode == "General") {
        *value = kIcmGeneral;
        return S_OK;
    }
    std::string adjustment;
    // The adjustment counts only in Expert mode; the order of the two tests keeps it from being
    // read in another mode.
    if (mode != "Expert" || FAILED(ReadFeature(devmode, size, "ImageAdjustmentMode", adjustment))) return E_FAIL;
    for (const IcmRow& row : kIcmRows)
        if (adjustment == row.adjustment) {
            *value = row.value;
            return S_OK;
        }
    return E_FAIL;
}

HRESULT CDdmAdpt_ICMMode::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    for (const IcmRow& row : kIcmRows)
        if (row.value == value) {
            // An adjustment needs both features: GetInteger looks at ImageAdjustmentMode only
            // while GraphicsMode is Expert.
            WriteFeature(devmode, size, "GraphicsMode", "Expert");
            return WriteFeature(devmode, size, "ImageAdjustmentMode", row.adjustment);
        }
    // Every value without a row ends here, not just 2. ImageAdjustmentMode is not written in this
    // case.
    return WriteFeature(devmode, size, "GraphicsMode", "General");
}

bool CDdmAdpt_ICMMode::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    values.insert(values.end(), {1, 2, 3, 4});
    return true;
}

// --- CDdmAdpt_NegativeImage.

void CDdmAdpt_NegativeImage::GetItemIDs(std::vector<WORD>& ids)
{
    std::string imager;
    // The imager type comes from the manager and not from a request's DEVMODE, as listing items
    // has none. A failed read leaves the item out, just like another imager.
    if (SUCCEEDED(manager_->GetOptionA("pfsst_ImagerType", imager)) && imager == "Mono") ids.push_back(kNegativeItem);
}

HRESULT CDdmAdpt_NegativeImage::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::string option;
    if (value == nullptr || FAILED(ReadFeature(devmode, size, "NegativeImage", option))) return E_FAIL;
    *value = option == "True" ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_NegativeImage::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    // Only 1 switches the negative on; 2 or -1 writes False like 0.
    return WriteFeature(devmode, size, "NegativeImage", value == 1 ? "True" : "False");
}

bool CDdmAdpt_NegativeImage::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    values.insert(values.end(), {1, 0});
    return true;
}

// --- CDdmAdpt_ProfileInputImage.

HRESULT CDdmAdpt_ProfileInputImage::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    // Two on/off items share one feature with the states None, FileName and Monitor, so the effect
    // of a set depends on the current state and must be worked out from it.
    std::string current;
    if (FAILED(ReadFeature(devmode, size, items_->feature, current))) return RefuseUnreadFeature(items_->feature);
    const bool used = id == items_->id1;
    const bool monitor = id == items_->id2;
    const char* option = nullptr;
    if (current == "None") {
        if (used && value == 1) option = "FileName";
        if (monitor && value == 1) option = "Monitor";
    } else if (current == "FileName") {
        if (used && value == 0) option = "None";
        if (monitor && value == 1) option = "Monitor";
    } else {
        // This branch takes Monitor and any other option. Switching the first item off clears the
        // profile altogether, while switching the second off falls back to FileName, so a profile
        // stays in use.
        if (used && value == 0) option = "None";
        if (monitor && value == 0) option = "FileName";
    }
    // No option means the request asks for no change of state, for instance the first item set to
    // 1 while FileName is current. That is a success without a write.
    return option != nullptr ? WriteFeature(devmode, size, items_->feature, option) : S_OK;
}

// --- CDdmAdpt_AdjustObject.

void CDdmAdpt_AdjustObject::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kAdjustObjectItem); }

// The answer is computed from other items through GetItem and not stored anywhere. Item 1314
// decides which groups count, and one unreadable item makes the whole get fail.
HRESULT CDdmAdpt_AdjustObject::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    std::int32_t perObject = 0;
    if (value == nullptr || FAILED(GetItem(devmode, size, kAdjustPerObjectItem, perObject))) return E_FAIL;
    // The single group is wrapped as a span of length one so that both cases run through the same
    // loop. Both spans view static tables.
    const std::span<const AdjustGroup> groups =
        perObject == 1 ? std::span<const AdjustGroup>(kPerObjectGroups) : std::span<const AdjustGroup>(&kAllObjectsGroup, 1);
    std::int32_t bits = 0;
    for (const AdjustGroup& group : groups)
        for (WORD item : group.items) {
            std::int32_t adjustment = 0;
            if (FAILED(GetItem(devmode, size, item, adjustment))) return E_FAIL;
            if (adjustment != 0) {
                // The break makes a group count once, however many of its items are set; without
                // it the sum would spill into other bits. With 275, 279 and 284 non-zero the
                // result is 1 + 2 = 3.
                bits += group.bits;
                break;
            }
        }
    *value = bits;
    return S_OK;
}

// Success without a change lets a caller send the item back with a whole item list; a failure here
// would make SetItems report an item as not set.
HRESULT CDdmAdpt_AdjustObject::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return S_OK; }

bool CDdmAdpt_AdjustObject::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    values.insert(values.end(), {0, 1, 2});
    return true;
}

// --- CDdmAdpt_ResolutionPQYR.

void CDdmAdpt_ResolutionPQYR::GetItemIDs(std::vector<WORD>& ids)
{
    ids.push_back(kResolutionItem);
    ids.push_back(kYResolutionItem);
}

HRESULT CDdmAdpt_ResolutionPQYR::GetInteger(DEVMODEW* devmode, DWORD, WORD id, std::int32_t* value)
{
    const DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr || value == nullptr) return E_FAIL;
    if (id == kResolutionItem)
        *value = target->dmPrintQuality;
    else if (id == kYResolutionItem)
        *value = target->dmYResolution;
    else
        return E_FAIL;
    return S_OK;
}

HRESULT CDdmAdpt_ResolutionPQYR::SetInteger(DEVMODEW* devmode, DWORD, WORD id, std::int32_t value)
{
    DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr) return Refuse("the session holds no devmode");
    // A resolution the field cannot hold is refused, as a paper size is,
    // rather than cut to its low 16 bits (70000 would become 4464).
    const char* feature = id == kResolutionItem ? "PrintQuality" : "YResolution";
    // The limits come from the table of public fields. The check has to precede the narrowing to
    // SHORT below, since afterwards the excess bits would be gone.
    const PublicField* range = FindPublicField(feature);
    if (range == nullptr) return Refuse("the item is no resolution field");
    if (value < range->lowest || value > range->highest)
        return RefuseRange(value, feature, range->lowest, range->highest, "dots per inch");
    const auto field = static_cast<SHORT>(value);
    if (id == kResolutionItem)
        target->dmPrintQuality = field;
    else if (id == kYResolutionItem)
        target->dmYResolution = field;
    else
        return E_FAIL;
    return S_OK;
}

// --- CDdmAdpt_PrintQuality.

void CDdmAdpt_PrintQuality::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kPrintQualityItem); }

// At 600 by 600 the value is 600 * 65536 + 600 = 39322200. The sign of a negative dmPrintQuality,
// as the DMRES constants have, survives: -4 with a zero dmYResolution answers -262144. The shift
// is done unsigned so that it is well defined for such a value.
HRESULT CDdmAdpt_PrintQuality::GetInteger(DEVMODEW* devmode, DWORD, WORD id, std::int32_t* value)
{
    const DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr || value == nullptr || id != kPrintQualityItem) return E_FAIL;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(target->dmPrintQuality) << 16) +
             target->dmYResolution;
    return S_OK;
}

HRESULT CDdmAdpt_PrintQuality::SetInteger(DEVMODEW* devmode, DWORD, WORD id, std::int32_t value)
{
    DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr) return Refuse("the session holds no devmode");
    if (id != kPrintQualityItem) return Refuse("the item is no resolution field");
    // The shift takes the high half back with its sign: 39322200 gives 600 and -262144 gives -4.
    // The low half is dropped, so the vertical resolution has to be set through item 21.
    target->dmPrintQuality = static_cast<SHORT>(value >> 16);
    return S_OK;
}

}  // namespace Kvpf
