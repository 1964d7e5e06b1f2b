// The public devmode's fields as every part of the driver names them, in one
// table: the public settings model's keyword of each field, its place in
// DEVMODEW, its dmFields bit and the model's options with the field value
// each stands for. A field that a description feature also stands for
// (two-sided printing, colour) adds the feature and the field value each of
// the feature's options gives; the core driver's keyword and options are the
// ones the description's keyword map (routines/keywordmap.h) gives, asked by
// CoreFeatureOf and CoreOptionsOf rather than repeated here.
//
// Inside the framework: bool and empty results, no exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/devmode.h"
#include "win/types.h"

namespace Kvpf {

class CKeywordMap;

// An option and the value of the field it stands for; where the value has
// them, the Unidrv core's own option of it and the print ticket's keyword
// of it (in the Print Schema's namespace).
struct PublicFieldOption {
    const char* option;
    std::int32_t value;
    const char* unidrvOption = nullptr;
    const char16_t* ticketKeyword = nullptr;
};

struct PublicField {
    const char* keyword;  // the public settings model's feature
    std::size_t offset;   // in DEVMODEW
    std::size_t size;     // characters for a text field, else bytes
    DWORD bit;            // the field's dmFields bit; 0 for dmFields itself
    std::span<const PublicFieldOption> options;  // empty for a number or a text
    // A number field's values (a text's or a list's: none): the field's type
    // narrowed where the field counts or measures something.
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    // The PostScript core's feature that keeps the field, where the
    // plug-in sets the field through it by that name.
    const char* postScriptFeature = nullptr;
    // The print ticket's feature keyword of the field (in the Print Schema's
    // namespace), where its options have ticket keywords.
    const char16_t* ticketKeyword = nullptr;
};

// The range of a 16-bit and a 32-bit signed field.
inline constexpr std::int32_t kShortLowest = -32768;
inline constexpr std::int32_t kShortHighest = 32767;
inline constexpr std::int32_t kLongLowest = -2147483647 - 1;
inline constexpr std::int32_t kLongHighest = 2147483647;

namespace publicfields {
inline constexpr PublicFieldOption kColorMode[] = {{"Mono", DMCOLOR_MONOCHROME, "Mono", u"Monochrome"},
                                                   {"Color", DMCOLOR_COLOR, "Color", u"Color"}};
inline constexpr PublicFieldOption kTTOption[] = {{"Bitmap", 1}, {"SubDev", 3}, {"Download", 2}, {"DownloadOutline", 4}};
inline constexpr PublicFieldOption kICMMethod[] = {{"None", 1}, {"System", 2}, {"Driver", 3}, {"Device", 4}};
inline constexpr PublicFieldOption kICMIntent[] = {
    {"Saturate", 1}, {"Contrast", 2}, {"ColorIMetric", 3}, {"AbsColorIMetric", 4}};
inline constexpr PublicFieldOption kOrientation[] = {{"Portrait", DMORIENT_PORTRAIT, "PORTRAIT", u"Portrait"},
                                                     {"Landscape", DMORIENT_LANDSCAPE, "LANDSCAPE_CC90", u"Landscape"}};
// The description maps its two-sided options only onto the PostScript
// core's, so the Unidrv core's own names are kept here (a "*GPDKeywordMap:"
// of the description wins over them).
inline constexpr PublicFieldOption kDuplex[] = {
    {"None", DMDUP_SIMPLEX, "NONE", u"OneSided"},
    {"DuplexLongEdge", DMDUP_VERTICAL, "VERTICAL", u"TwoSidedLongEdge"},
    {"DuplexShortEdge", DMDUP_HORIZONTAL, "HORIZONTAL", u"TwoSidedShortEdge"}};
inline constexpr PublicFieldOption kCollate[] = {{"On", DMCOLLATE_TRUE}, {"Off", DMCOLLATE_FALSE}};

// The description's colour modes in the order the ".cfg" profile numbers
// them; automatic colour prints in colour.
inline constexpr PublicFieldOption kOutputColor[] = {
    {"Auto", DMCOLOR_COLOR}, {"Gray", DMCOLOR_MONOCHROME}, {"Color", DMCOLOR_COLOR}};
}  // namespace publicfields

// Every field of the public settings model, in the model's order.
// PaperLength and PaperWidth are tenths of a millimetre.
inline constexpr PublicField kPublicFields[] = {
    {"DMFields", offsetof(DEVMODEW, dmFields), 4, 0, {}, kLongLowest, kLongHighest},
    {"dmPaperSize", offsetof(DEVMODEW, dmPaperSize), 2, DM_PAPERSIZE, {}, 0, kShortHighest},
    {"PaperLength", offsetof(DEVMODEW, dmPaperLength), 2, DM_PAPERLENGTH, {}, 0, kShortHighest},
    {"PaperWidth", offsetof(DEVMODEW, dmPaperWidth), 2, DM_PAPERWIDTH, {}, 0, kShortHighest},
    {"dmFormName", offsetof(DEVMODEW, dmFormName), CCHFORMNAME, DM_FORMNAME, {}},
    {"InputBin", offsetof(DEVMODEW, dmDefaultSource), 2, DM_DEFAULTSOURCE, {}, 0, kShortHighest, "InputSlot"},
    {"AppZoomValue", offsetof(DEVMODEW, dmScale), 2, DM_SCALE, {}, 1, kShortHighest},
    {"Copies", offsetof(DEVMODEW, dmCopies), 2, DM_COPIES, {}, 1, kShortHighest},
    {"ColorMode", offsetof(DEVMODEW, dmColor), 2, DM_COLOR, publicfields::kColorMode, 0, 0, nullptr,
     u"PageOutputColor"},
    {"TTOption", offsetof(DEVMODEW, dmTTOption), 2, DM_TTOPTION, publicfields::kTTOption},
    {"ICMMethod", offsetof(DEVMODEW, dmICMMethod), 4, DM_ICMMETHOD, publicfields::kICMMethod},
    {"ICMIntent", offsetof(DEVMODEW, dmICMIntent), 4, DM_ICMINTENT, publicfields::kICMIntent},
    {"Orientation", offsetof(DEVMODEW, dmOrientation), 2, DM_ORIENTATION, publicfields::kOrientation, 0, 0, nullptr,
     u"PageOrientation"},
    {"Duplex", offsetof(DEVMODEW, dmDuplex), 2, DM_DUPLEX, publicfields::kDuplex, 0, 0, nullptr,
     u"JobDuplexAllDocumentsContiguously"},
    {"Collate", offsetof(DEVMODEW, dmCollate), 2, DM_COLLATE, publicfields::kCollate},
    {"PaperType", offsetof(DEVMODEW, dmMediaType), 2, DM_MEDIATYPE, {}, 0, kShortHighest},
    {"PrintQuality", offsetof(DEVMODEW, dmPrintQuality), 2, DM_PRINTQUALITY, {}, kShortLowest, kShortHighest},
    {"YResolution", offsetof(DEVMODEW, dmYResolution), 2, DM_YRESOLUTION, {}, kShortLowest, kShortHighest},
};

// A public field that a description feature stands for.
struct DescribedPublicField {
    const char* keyword;  // the public field's
    const char* feature;  // the description's
    // The feature's options with the field value each gives (and the Unidrv
    // core's option, where the description names none), in the order the
    // ".cfg" profile numbers them (its codes 0, 1, 2...).
    std::span<const PublicFieldOption> options;
};

inline constexpr DescribedPublicField kDescribedDuplex = {"Duplex", "Duplex", publicfields::kDuplex};
inline constexpr DescribedPublicField kDescribedColour = {"ColorMode", "OutputColor", publicfields::kOutputColor};

// The field of the public model's keyword; null for an unknown one.
constexpr const PublicField* FindPublicField(std::string_view keyword)
{
    for (const PublicField& field : kPublicFields)
        if (keyword == field.keyword) return &field;
    return nullptr;
}

// The field's dmFields bit; 0 for an unknown keyword (and for "DMFields").
constexpr DWORD PublicFieldBit(std::string_view keyword)
{
    const PublicField* field = FindPublicField(keyword);
    return field != nullptr ? field->bit : 0;
}

// The row of the option; null when the list has none of that name.
constexpr const PublicFieldOption* FindFieldOption(std::span<const PublicFieldOption> options, std::string_view option)
{
    for (const PublicFieldOption& row : options)
        if (option == row.option) return &row;
    return nullptr;
}

// The first option standing for the value; null when none does.
constexpr const PublicFieldOption* FindFieldValue(std::span<const PublicFieldOption> options, std::int32_t value)
{
    for (const PublicFieldOption& row : options)
        if (row.value == value) return &row;
    return nullptr;
}

// One of the core driver's options of a described field.
struct CoreFieldOption {
    std::string option;      // the description feature's option
    std::string coreOption;  // the core driver's
    std::int32_t value;      // the field's
};

// The core driver's feature keyword of a described field: the one the
// feature's keyword map names (under the Unidrv core, else the feature's own
// name). Empty when the description lacks the feature, or under the
// PostScript core, its map.
std::string CoreFeatureOf(const CKeywordMap& map, const DescribedPublicField& field);

// The core driver's options of a described field, in the table's order,
// each with the description option it maps and the field value it gives:
// each option's core option in the keyword map (under the Unidrv core, else
// the row's Unidrv option). An option the description does not have or does
// not map is left out.
std::vector<CoreFieldOption> CoreOptionsOf(const CKeywordMap& map, const DescribedPublicField& field);

}  // namespace Kvpf
