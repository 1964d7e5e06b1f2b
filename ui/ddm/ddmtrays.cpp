// The tray paper and tray module item adapters.
#include "ddm/ddmtrays.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ddm/ddmpaperout.h"
#include "idevicemodelmgr.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

// Maps a flat range of item IDs onto a tray and one of six properties, and each property onto a
// feature named by prefix and tray number. Both accessors first resolve the ID with FindTrayRow
// and then branch on the kind; trays without features read as 0 and accept writes without effect.
// The kinds are not independent: a custom size is built from the tray's width and length items,
// and a changed width or length sets the custom size again. The second adapter maps the tray
// module to 1 or 2, with some models fixed at 1.
enum TrayKind : int { kTraySize = 1, kTrayFeed, kTrayType, kTrayWidth, kTrayLength, kTrayColor };

constexpr int kTrayCount = 20;
constexpr int kTraysWithFeatures = 7;
// Items of tray t: trays 1 to 15 from the first base, 16 to 20 from the second.
struct KindItems {
    TrayKind kind;
    WORD low;   // item = low + t for trays 1 to 15
    WORD high;  // item = high + t for trays 16 to 20
    // The tray number is appended, so tray 3 has its size in "PaperSize_Tray3".
    const char* prefix;
};
// In the order GetItemIDs lists a tray's items.
constexpr KindItems kKindItems[] = {
    {kTrayWidth, 6189, 6249, "PaperWidth_Tray"},   {kTrayLength, 6204, 6264, "PaperLength_Tray"},
    {kTraySize, 6144, 6204, "PaperSize_Tray"},     {kTrayFeed, 6159, 6219, "PaperDirection_Tray"},
    {kTrayType, 6174, 6234, "PaperType_Tray"},     {kTrayColor, 6294, 6294, "PaperColor_Tray"},
};
// The width and length items of a tray lie at these distances from its
// size item.
constexpr WORD kWidthFromSize = 45;
// Both distances hold for the low and the high bases alike, so they work for any tray: the size of
// tray 3 is item 6147, its width 6192 and its length 6207. A change to the bases in the table must
// keep them.
constexpr WORD kLengthFromSize = 60;

constexpr std::int32_t kFirstFormCodes = 262;  // forms 1 to 5
constexpr std::int32_t kLastFirstFormCode = 266;
constexpr std::int32_t kMoreFormCodes = 287;  // forms 6 to 20
constexpr std::int32_t kLastFormCode = 301;
constexpr std::int32_t kUnknownPaper = 273;
constexpr std::int32_t kCustomSize = 275;
constexpr std::int32_t kNoPaperType = 28;
// Compared with lengths in tenths of a millimetre, so a form may be off by up to 10 mm on each
// side and still match.
constexpr std::int32_t kFormTolerance = 100;

constexpr const char* kTrayOutputSize = "OutputPaperSize";
constexpr const char* kComposition = "TrayComposition";
constexpr const char* kHighCapacity = "4TrayHC";
constexpr const char* kUndefined = "*Undefined";

struct TrayRow {
    int tray = 0;
    TrayKind kind = kTraySize;
    std::string feature;  // empty for trays without features
};

// Searches trays and kinds for the one pair whose base plus tray number equals the ID. Item 6147
// is 6144 + 3, the size of tray 3; item 6220 is 6204 + 16, the size of tray 16. The ID ranges of
// the kinds do not overlap, so the order of the search does not affect the result. The row stays
// unchanged when nothing matches.
bool FindTrayRow(WORD id, TrayRow& row)
{
    for (int tray = 1; tray <= kTrayCount; ++tray)
        for (const KindItems& items : kKindItems)
            if ((tray <= 15 ? items.low : items.high) + tray == id) {
                row.tray = tray;
                row.kind = items.kind;
                row.feature = tray <= kTraysWithFeatures ? items.prefix + std::to_string(tray) : std::string();
                return true;
            }
    return false;
}

// Trays 3 and 4 do not exist with the high-capacity module, trays 5 and 6
// only with it.
bool ExcludedByComposition(int tray, bool highCapacity)
{
    // Other trays are never excluded, whichever module is present.
    return ((tray == 3 || tray == 4) && highCapacity) || ((tray == 5 || tray == 6) && !highCapacity);
}

// The custom-form code of list position k: forms 1 to 20, else a custom size.
constexpr std::size_t kCodedForms = 20;
// The codes have a gap: positions 0 to 4 give 262 to 266, positions 5 to 19 give 287 to 301, and
// from position 20 on the result is 275. SetInteger holds the inverse, so the two must change
// together.
std::int32_t FormCode(std::size_t k)
{
    if (k < 5) return kFirstFormCodes + static_cast<std::int32_t>(k);
    if (k < kCodedForms) return kMoreFormCodes + static_cast<std::int32_t>(k - 5);
    return kCustomSize;
}

bool Within(std::int32_t a, std::int32_t b) { return std::abs(a - b) <= kFormTolerance; }

constexpr WORD kTrayModuleItem = 4357;
constexpr WORD kTrayModelIdItem = 5137;

// Models whose module is always the four-tray one.
bool FixedFourTrayModel(std::int32_t model)
{
    // The low four bits are masked off, so 0x7C5 counts as 0x7C0.
    const std::int32_t number = model & 0xFFF0;
    return number == 0x7C0 || number == 0x860;
}

}  // namespace

// --- CDdmAdpt_PaperInDevice.

void CDdmAdpt_PaperInDevice::GetItemIDs(std::vector<WORD>& ids)
{
    // Must use the same arithmetic as FindTrayRow, or a listed ID could not be resolved. It gives
    // 120 IDs, including those of trays without features.
    for (int tray = 1; tray <= kTrayCount; ++tray)
        for (const KindItems& items : kKindItems)
            ids.push_back(static_cast<WORD>((tray <= 15 ? items.low : items.high) + tray));
}

HRESULT CDdmAdpt_PaperInDevice::GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::string composition;
    // A composition that cannot be read counts as the module without high capacity, which excludes
    // trays 5 and 6.
    const bool highCapacity = SUCCEEDED(ReadFeature(devmode, size, kComposition, composition)) &&
                              composition == kHighCapacity;
    std::vector<std::string> feeders;
    OptionList("HCFTray", feeders);
    TrayRow row;
    if (!FindTrayRow(id, row)) return E_FAIL;
    // Trays 8 to 20 end here with 0, whatever the kind.
    if (row.feature.empty()) {
        *value = 0;
        return S_OK;
    }
    std::string option;
    switch (row.kind) {
    case kTraySize: {
        // A tray the module does not have reports an unknown paper, whatever its feature still
        // holds.
        if (row.tray >= 3 && row.tray <= 6 && ExcludedByComposition(row.tray, highCapacity)) {
            *value = kUnknownPaper;
            return S_OK;
        }
        std::vector<std::string> outputs;
        // A failed read is no error for the size: the caller's value stays as it was and the
        // result is S_OK.
        if (FAILED(ReadFeature(devmode, size, row.feature.c_str(), option)) || FAILED(OptionList(kTrayOutputSize, outputs)))
            return S_OK;
        // An option among the output sizes is a numbered paper or a custom form. The number is
        // tried first; without one, the name is looked up among the custom forms, and 275 remains
        // if no form carries it.
        if (std::find(outputs.begin(), outputs.end(), option) != outputs.end()) {
            std::int32_t number = 0;
            if (SUCCEEDED(OptionMapNumber(kTrayOutputSize, option, number))) {
                *value = number;
                return S_OK;
            }
            const std::vector<FormRecord> forms = DdmCustomForms(manager_);
            *value = kCustomSize;
            for (std::size_t k = 0; k < forms.size(); ++k)
                if (forms[k].kind == kFormCommon && DdmFormNarrowName(forms[k]) == option) {
                    *value = FormCode(k);
                    break;
                }
            return S_OK;
        }
        // Options outside the output sizes: explicit dimensions are a custom size, anything else
        // is unknown paper for a tray taken as present. Tray 7 counts as present only when
        // "HCFTray" has options, otherwise it gives 0.
        if (option.starts_with("*Size:"))
            *value = kCustomSize;
        else
            *value = row.tray <= (feeders.empty() ? 6 : 7) ? kUnknownPaper : 0;
        return S_OK;
    }
    case kTrayFeed: {
        std::string convention;
        // The "FB" convention swaps the two numbers: "SEF" is 1 with it and 2 without, "LEF" the
        // reverse. Any other option gives 0.
        const bool frontToBack = SUCCEEDED(ReadFeature(devmode, size, "pfsst_FeedDirection", convention)) &&
                                 convention == "FB";
        const HRESULT hr = ReadFeature(devmode, size, row.feature.c_str(), option);
        if (FAILED(hr)) return hr;
        *value = option == "SEF" ? (frontToBack ? 1 : 2) : option == "LEF" ? (frontToBack ? 2 : 1) : 0;
        return S_OK;
    }
    case kTrayType:
    case kTrayColor: {
        const char* list = row.kind == kTrayType ? "PaperType" : "PaperColor";
        const HRESULT hr = ReadFeature(devmode, size, row.feature.c_str(), option);
        std::vector<std::string> options;
        // Only an option the model still lists is mapped to its number. Otherwise the value
        // becomes 28 for a type or 0 for a colour, and the result is that of the read, so an
        // unlisted option still succeeds.
        if (SUCCEEDED(hr) && !option.empty() && SUCCEEDED(OptionList(list, options)) &&
            std::find(options.begin(), options.end(), option) != options.end())
            return OptionMapNumber(list, option, *value);
        *value = row.kind == kTrayType ? kNoPaperType : 0;
        return hr;
    }
    case kTrayWidth:
    case kTrayLength: {
        const HRESULT hr = ReadFeature(devmode, size, row.feature.c_str(), option);
        // Lenient: an option's number.
        if (SUCCEEDED(hr)) *value = TenthsOfMillimetre(StringToInt(option));
        // Comes after the read so that 0 overrides the stored dimension of an excluded tray.
        if (ExcludedByComposition(row.tray, highCapacity)) *value = 0;
        return hr;
    }
    }
    return E_FAIL;
}

HRESULT CDdmAdpt_PaperInDevice::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    TrayRow row;
    if (!FindTrayRow(id, row)) return Refuse("the item is no tray's");
    // Writes to trays 8 to 20 succeed without storing anything, in line with the 0 they read as.
    if (row.feature.empty()) return S_OK;
    const char* feature = row.feature.c_str();
    switch (row.kind) {
    case kTraySize: {
        const std::vector<FormRecord> forms = DdmCustomForms(manager_);
        if (value == kCustomSize) {
            std::int32_t width = 0;
            std::int32_t length = 0;
            // The custom size carries no dimensions of its own, so the tray's width and length
            // must be set before it. An item that cannot be read leaves its 0 here if the call
            // does not change it.
            GetItem(devmode, size, static_cast<WORD>(id + kWidthFromSize), width);
            GetItem(devmode, size, static_cast<WORD>(id + kLengthFromSize), length);
            for (const FormRecord& form : forms) {
                const std::int32_t w = TenthsOfMillimetre(form.width);
                const std::int32_t l = TenthsOfMillimetre(form.length);
                // A form matches in either orientation: one of 2100 by 2970 also serves a tray of
                // 2970 by 2150. The first match in list order wins, and its name is stored in
                // place of the dimensions.
                if ((Within(w, width) && Within(l, length)) || (Within(w, length) && Within(l, width)))
                    return WriteFeature(devmode, size, feature, DdmFormNarrowName(form));
            }
            // "*Size:%ld,%ld", at most 31 characters.
            const std::string text = "*Size:" + std::to_string(static_cast<long long>(width) * 100) + "," +
                                     std::to_string(static_cast<long long>(length) * 100);
            // Tenths of a millimetre are stored a hundredfold: 2100 by 2970 becomes
            // "*Size:210000,297000". The products are 64-bit, so large values do not overflow.
            return WriteFeature(devmode, size, feature, text.substr(0, 31));
        }
        if ((value >= kFirstFormCodes && value <= kLastFirstFormCode) || (value >= kMoreFormCodes && value <= kLastFormCode)) {
            // Undoes FormCode: 264 gives position 2, and 287 - 282 gives position 5.
            const std::size_t position =
                static_cast<std::size_t>(value <= kLastFirstFormCode ? value - kFirstFormCodes : value - 282);
            // A code beyond the end of the form list is accepted but writes nothing.
            return position < forms.size() ? WriteFeature(devmode, size, feature, DdmFormNarrowName(forms[position]))
                                           : S_OK;
        }
        if (value == kUnknownPaper) return WriteFeature(devmode, size, feature, kUndefined);
        // 0 is what trays without known paper may read as, so writing it back is accepted and
        // changes nothing.
        if (value == 0) return S_OK;
        std::vector<std::string> outputs;
        OptionList(kTrayOutputSize, outputs);
        // No paper, an unknown one, a custom size and the forms, then the
        // numbered papers.
        std::vector<Choice> choices{{0, std::string()}, {kUnknownPaper, std::string()}, {kCustomSize, std::string()}};
        for (std::size_t k = 0; k < forms.size() && k < kCodedForms; ++k)
            choices.push_back({FormCode(k), std::string()});
        // One pass both looks for the number and collects the choices named in the refusal, so the
        // list is complete only when nothing matched.
        for (const std::string& output : outputs) {
            std::int32_t number = 0;
            if (output == "SameAsPaperSize" || FAILED(OptionMapNumber(kTrayOutputSize, output, number))) continue;
            if (number == value) return WriteFeature(devmode, size, feature, output);
            choices.push_back({number, std::string()});
        }
        return RefuseChoice(value, feature, choices);
    }
    case kTrayFeed: {
        std::string convention;
        const bool frontToBack = SUCCEEDED(ReadFeature(devmode, size, "pfsst_FeedDirection", convention)) &&
                                 convention == "FB";
        // The inverse of the mapping in GetInteger, so a number written under one convention reads
        // back the same under it. Numbers other than 1 and 2 store "*Undefined", which reads back
        // as 0.
        const char* option = value == 1 ? (frontToBack ? "SEF" : "LEF")
                             : value == 2 ? (frontToBack ? "LEF" : "SEF")
                                          : kUndefined;
        return WriteFeature(devmode, size, feature, option);
    }
    case kTrayType:
    case kTrayColor: {
        // 28 is the number GetInteger gives for a type that is not listed, so it is handled before
        // the options are searched.
        if (row.kind == kTrayType && value == kNoPaperType) return WriteFeature(devmode, size, feature, kUndefined);
        const char* list = row.kind == kTrayType ? "PaperType" : "PaperColor";
        std::vector<std::string> options;
        OptionList(list, options);
        std::vector<Choice> choices;
        if (row.kind == kTrayType) choices.push_back({kNoPaperType, std::string()});
        for (const std::string& option : options) {
            std::int32_t number = 0;
            if (FAILED(OptionMapNumber(list, option, number))) continue;
            // If several options share a number, the first in the list is stored.
            if (number == value) return WriteFeature(devmode, size, feature, option);
            choices.push_back({number, option});
        }
        return RefuseChoice(value, list, choices, SettingName(feature));
    }
    case kTrayWidth:
    case kTrayLength: {
        // The widening to 64 bits precedes the multiplication; a 32-bit product would overflow
        // above 21474836.
        const HRESULT hr = WriteFeature(devmode, size, feature, std::to_string(static_cast<long long>(value) * 100));
        // A custom size follows its new width or length.
        const WORD sizeItem =
            static_cast<WORD>(id - (row.kind == kTrayWidth ? kWidthFromSize : kLengthFromSize));
        std::int32_t code = 0;
        // Setting 275 again reruns the size branch, which reads the width just written and may now
        // find a matching form or store new "*Size:" text. It therefore has to follow the write.
        // Its own result is dropped; the caller gets that of the width or length.
        if (SUCCEEDED(GetItem(devmode, size, sizeItem, code)) && code == kCustomSize)
            SetItem(devmode, size, sizeItem, kCustomSize);
        return hr;
    }
    }
    return Refuse("the item is no tray's");
}

// Succeeds without adding a value, so there is no list to choose from.
bool CDdmAdpt_PaperInDevice::GetValueList(WORD, std::vector<std::int32_t>&) { return true; }

// --- CDdmAdpt_TrayModuleSelect_Kisyu.

void CDdmAdpt_TrayModuleSelect_Kisyu::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kTrayModuleItem); }

HRESULT CDdmAdpt_TrayModuleSelect_Kisyu::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::int32_t model = 0;
    // If the model item cannot be read, the model stays 0 unless the call changes it, and 0 is not
    // a fixed model.
    GetItem(devmode, size, kTrayModelIdItem, model);
    std::string composition;
    *value = !FixedFourTrayModel(model) && SUCCEEDED(ReadFeature(devmode, size, kComposition, composition)) &&
                     composition == kHighCapacity
                 ? 2
                 : 1;
    return S_OK;
}

HRESULT CDdmAdpt_TrayModuleSelect_Kisyu::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    std::int32_t model = 0;
    GetItem(devmode, size, kTrayModelIdItem, model);
    // Any value but 2 selects "4Tray", and so does 2 on a fixed model, so nothing is refused here.
    return WriteFeature(devmode, size, kComposition,
                        !FixedFourTrayModel(model) && value == 2 ? kHighCapacity : "4Tray");
}

bool CDdmAdpt_TrayModuleSelect_Kisyu::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    std::string model;
    // There is no devmode in this call, so the model comes from the global attribute and not from
    // item 5137 as in the other two methods.
    manager_->GetGlobalAttributeString("*ModelID:", model);
    values.push_back(1);
    // Lenient: the "*ModelID:" is "0x" hexadecimal.
    if (!FixedFourTrayModel(StringToInt(model))) values.push_back(2);
    return true;
}

}  // namespace Kvpf
