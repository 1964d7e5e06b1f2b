// The two core forms of "PaperSize": sizes and areas from the PostScript core
// driver, or from the description's options in the Unidrv printer's master
// units.
#include <cstdlib>
#include <cstring>

#include "featurepaper.h"
#include "idevicemodelmgr.h"
#include "support/convert.h"

namespace Kvpf {
namespace {

// Fails on a null answer or one shorter than count longs and then leaves out untouched; extra
// bytes are ignored. The bytes are copied, not cast, because a BYTE pointer promises no alignment
// for a 32-bit read.
bool ReadLongs(const BYTE* data, DWORD size, std::int32_t* out, DWORD count)
{
    if (data == nullptr || size < count * 4) return false;
    std::memcpy(out, data, count * 4);
    return true;
}

}  // namespace

// --- PostScript.

HRESULT CFeature_PaperSize_PS::CoreOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                                   const BYTE** data, DWORD* size)
{
    CDeviceModel* core = Model(kCoreDriverModel);
    if (core == nullptr || option == nullptr) return E_FAIL;
    // Callers use the plug-in's option names while the core has its own keyword and names, so both
    // are translated before the question is passed on.
    std::string coreOption;
    FindKeywordMapEntry(option, coreOption);
    return core->GetOptionAttribute(GetCoreKeyword().c_str(), coreOption.c_str(), attribute, type, data, size);
}

HRESULT CFeature_PaperSize_PS::GetPaperDimensionOfOption(const char* option, std::int32_t& width,
                                                         std::int32_t& length)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    std::int32_t values[2] = {};
    // Success must be exactly S_OK, so S_FALSE counts as failure too. Width and length are written
    // only once both numbers are in hand.
    if (CoreOptionAttribute(option, "PaperDimension", &type, &data, &size) != S_OK || !ReadLongs(data, size, values, 2))
        return E_FAIL;
    width = values[0];
    length = values[1];
    return S_OK;
}

bool CFeature_PaperSize_PS::GetOptionFormName(const char* option, std::u16string& name)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (CoreOptionAttribute(option, "DisplayName", &type, &data, &size) != S_OK || data == nullptr) return false;
    name = WideAttributeText(data, size);
    return true;
}

// A result equal to count means that no form matches or that the option has no name, so callers
// must compare with count before they index the array.
DWORD CFeature_PaperSize_PS::FindFormIndex(const char* option, const FORM_INFO_1W* forms, DWORD count)
{
    std::u16string name;
    if (!GetOptionFormName(option, name)) return count;
    for (DWORD i = 0; i < count; ++i)
        if (forms[i].pName != nullptr && SameFormName(forms[i].pName, name)) return i;
    return count;
}

bool CFeature_PaperSize_PS::FillFixedImageableArea(FormRecord& entry)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    std::int32_t area[4] = {};
    if (CoreOptionAttribute(entry.keyword.c_str(), "ImageableArea", &type, &data, &size) != S_OK ||
        !ReadLongs(data, size, area, 4))
        return false;
    entry.imageableLeft = area[0];
    entry.imageableTop = area[1];
    entry.imageableRight = area[2];
    entry.imageableBottom = area[3];
    return true;
}

bool CFeature_PaperSize_PS::ReadHardwareMargins(std::int32_t margins[4])
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    return GetOptionAttribute("SpecifySize", "HWMargins", &type, &data, &size) == S_OK &&
           ReadLongs(data, size, margins, 4);
}

// Needs entry.width and entry.length filled in first. Heights count up from the bottom edge, so
// top is the larger number, and m[0] serves both sides as m[3] serves both ends. A sheet of 210000
// by 297000 with m[0] = 4000 and m[3] = 5000 gives left 4000, top 292000, right 206000 and bottom
// 5000.
bool CFeature_PaperSize_PS::FillFormImageableArea(FormRecord& entry)
{
    std::int32_t m[4] = {};
    if (!ReadHardwareMargins(m)) return false;
    entry.imageableLeft = m[0];
    entry.imageableTop = entry.length - m[3];
    entry.imageableRight = entry.width - m[0];
    entry.imageableBottom = m[3];
    return true;
}

// Works as FillFormImageableArea does, but on customWidth_ and customLength_, which must be set
// before the call; on failure customArea_ keeps its old values.
bool CFeature_PaperSize_PS::ReadCustomMargins()
{
    std::int32_t m[4] = {};
    if (!ReadHardwareMargins(m)) return false;
    customArea_[0] = m[0];
    customArea_[1] = customLength_ - m[3];
    customArea_[2] = customWidth_ - m[0];
    customArea_[3] = m[3];
    return true;
}

HRESULT CFeature_PaperSize_PS::ApplyCustomSize(std::int32_t width, std::int32_t length, DWORD* status)
{
    CDeviceModel* core = Model(kCoreDriverModel);
    if (core == nullptr) return E_FAIL;
    const std::string text =
        std::to_string(ToPoints(width, 1000, true)) + " " + std::to_string(ToPoints(length, 1000, true)) +
        " 0 0 ShortEdge";
    // The choice of the custom size and its numbers go to the core in one call. The pairs only
    // borrow the characters of text, so it has to live until SetOptions returns.
    const PRINT_FEATURE_OPTION pairs[2] = {{"PageSize", "CustomPageSize"}, {"%CustomPageSize", text.c_str()}};
    DWORD written = 0;
    const HRESULT hr = core->SetOptions(nullptr, 0, TRUE, pairs, 2, &written, status);
    // The core takes the size in whole points; the public devmode carries
    // it in tenths of a millimetre as the settings give it, so that the
    // size an application reads back is the size chosen.
    if (hr == S_OK) SetDevmodeCustomSize(width, length, status);
    return hr;
}

// --- Unidrv.

void ParseNumberPair(const std::string& text, std::int32_t& x, std::int32_t& y)
{
    // With both zeroed first, the early returns below still leave defined values: text without "("
    // or without a comma after it gives 0, 0.
    x = 0;
    y = 0;
    const std::size_t open = text.find('(');
    if (open == std::string::npos) return;
    const std::size_t comma = text.find(',', open + 1);
    if (comma == std::string::npos) return;
    // Each number is read as atoi reads it, so blanks around it are allowed.
    x = LeadingDecimal(text.substr(open + 1, comma - open - 1));
    // A missing ")" is tolerated: the second number then runs to the end of the text. For
    // "PAIR(600, 1200)" the bracket is at 4, the comma at 8 and the close at 14, so x comes from
    // "600" and y from " 1200".
    const std::size_t close = text.find(')', comma + 1);
    y = LeadingDecimal(text.substr(comma + 1, close == std::string::npos ? std::string::npos : close - comma - 1));
}

DWORD CFeature_PaperSize_Uni::GetMasterUnits()
{
    // Zero stands for not read yet. The fallback is not zero either, so the description is asked
    // only once; x alone sets the units for both directions.
    if (masterUnits_ == 0) {
        std::string text;
        std::int32_t x = 0, y = 0;
        if (SUCCEEDED(Manager()->GetGlobalAttributeString("*MasterUnits:", text)) && !text.empty())
            ParseNumberPair(text, x, y);
        // Below 100 the conversion would divide by zero or be meaningless.
        masterUnits_ = x >= 100 ? static_cast<DWORD>(x) : 1200;
    }
    return masterUnits_;
}

// An inch is 25400 micrometres, so this is value * 25400 / units with 100 cancelled on both sides.
// At 1200 units, 9921 gives 9921 * 254 / 12 = 209994, the fraction dropped. The product is 64 bits
// wide because 32 bits would overflow from about 8.45 million units on.
std::int32_t CFeature_PaperSize_Uni::FromMasterUnits(std::int32_t value)
{
    const std::int64_t micrometres = static_cast<std::int64_t>(value) * 254 / (GetMasterUnits() / 100);
    return static_cast<std::int32_t>(micrometres);
}

bool CFeature_PaperSize_Uni::OptionAttributeText(const char* option, const char* attribute, std::string& text)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(Manager()->GetOptionAttribute("PaperSize", option, attribute, &type, &data, &size)) || data == nullptr)
        return false;
    text = AttributeText(data, size);
    return true;
}

HRESULT CFeature_PaperSize_Uni::GetPaperDimensionOfOption(const char* option, std::int32_t& width,
                                                          std::int32_t& length)
{
    std::string text;
    if (!OptionAttributeText(option, "*PageDimensions:", text)) return E_FAIL;
    std::int32_t x = 0, y = 0;
    ParseNumberPair(text, x, y);
    width = FromMasterUnits(x);
    length = FromMasterUnits(y);
    return S_OK;
}

bool CFeature_PaperSize_Uni::GetOptionFormName(const char* option, std::u16string& name)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(CFeature_PlugIn::GetOptionAttribute(option, "*rcRegisterNameID:", &type, &data, &size)) ||
        data == nullptr)
        return false;
    // Text not marked as UTF-16 is taken as UTF-8.
    name = type == kADT_UNICODE ? WideAttributeText(data, size) : Utf8ToWide(AttributeText(data, size));
    return true;
}

bool CFeature_PaperSize_Uni::FillFixedImageableArea(FormRecord& entry)
{
    std::string origin, area;
    if (!OptionAttributeText(entry.keyword.c_str(), "*PrintableOrigin:", origin) ||
        !OptionAttributeText(entry.keyword.c_str(), "*PrintableArea:", area))
        return false;
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    ParseNumberPair(origin, x, y);
    ParseNumberPair(area, w, h);
    x = FromMasterUnits(x);
    y = FromMasterUnits(y);
    w = FromMasterUnits(w);
    h = FromMasterUnits(h);
    // The description gives a corner and an extent while the record wants edges, hence the sums.
    // At 1200 units, origin (100,100) and area (9720,13830) become 2116, 2116, 205740 and 292735,
    // so right is 207856 and top 294851.
    entry.imageableLeft = x;
    entry.imageableTop = y + h;
    entry.imageableRight = x + w;
    entry.imageableBottom = y;
    return true;
}

std::int32_t CFeature_PaperSize_Uni::GetSpecifySizeLength(const char* attribute)
{
    std::string text;
    // A missing attribute reads as 0 here, while ReadCustomMargins tests for each one and fails.
    if (!OptionAttributeText("SpecifySize", attribute, text)) return 0;
    // Read as atoi reads it: the description's leading digits are the length.
    return FromMasterUnits(LeadingDecimal(text));
}

std::int32_t CFeature_PaperSize_Uni::GetCustPrintableOriginX() { return GetSpecifySizeLength("*CustPrintableOriginX:"); }
std::int32_t CFeature_PaperSize_Uni::GetCustPrintableOriginY() { return GetSpecifySizeLength("*CustPrintableOriginY:"); }
std::int32_t CFeature_PaperSize_Uni::GetMaxPrintableWidth() { return GetSpecifySizeLength("*MaxPrintableWidth:"); }

void CFeature_PaperSize_Uni::CustomArea(std::int32_t width, std::int32_t length, std::int32_t originX,
                                        std::int32_t originY, std::int32_t maxWidth, std::int32_t area[4])
{
    // When the printer cannot cover the width between the margins, the printable strip is centred.
    // With width 297000, originX 4000 and maxWidth 280000, 280000 is below 289000, so originX
    // becomes 8500 and the area runs from 8500 to 288500.
    if (maxWidth < width - 2 * originX) originX = (width - maxWidth) / 2;
    area[0] = originX;
    area[1] = length - originY;
    area[2] = width - originX;
    area[3] = originY;
}

bool CFeature_PaperSize_Uni::FillFormImageableArea(FormRecord& entry)
{
    std::int32_t area[4] = {};
    CustomArea(entry.width, entry.length, GetCustPrintableOriginX(), GetCustPrintableOriginY(), GetMaxPrintableWidth(),
               area);
    entry.imageableLeft = area[0];
    entry.imageableTop = area[1];
    entry.imageableRight = area[2];
    entry.imageableBottom = area[3];
    return true;
}

bool CFeature_PaperSize_Uni::ReadCustomMargins()
{
    std::string x, y, w;
    if (!OptionAttributeText("SpecifySize", "*CustPrintableOriginX:", x) ||
        !OptionAttributeText("SpecifySize", "*CustPrintableOriginY:", y) ||
        !OptionAttributeText("SpecifySize", "*MaxPrintableWidth:", w))
        return false;
    // Read as atoi reads them, like every other length of this option.
    CustomArea(customWidth_, customLength_, FromMasterUnits(LeadingDecimal(x)), FromMasterUnits(LeadingDecimal(y)),
               FromMasterUnits(LeadingDecimal(w)), customArea_);
    return true;
}

// Has to run after the imageable area is filled, since "None" replaces it with the whole sheet and
// a later fill would undo that. Other settings leave the record alone and still return true; false
// means only that "Margins" could not be read.
bool CFeature_PaperSize_Uni::ApplyMarginsSetting(FormRecord& entry)
{
    std::string margins;
    if (FAILED(Manager()->GetOptionA("Margins", margins))) return false;
    if (margins == "None") {
        entry.imageableLeft = 0;
        entry.imageableTop = entry.length;
        entry.imageableRight = entry.width;
        entry.imageableBottom = 0;
    }
    return true;
}

HRESULT CFeature_PaperSize_Uni::ApplyCustomSize(std::int32_t width, std::int32_t length, DWORD* status)
{
    return SetDevmodeCustomSize(width, length, status);
}

HRESULT CFeature_PaperSize_Uni::QueryOptionFromDevmodeBase(const DEVMODEW* devmode, DWORD size, const char** option)
{
    if (FAILED(CFeature_PlugIn::QueryOptionFromDevmode(devmode, size, option))) return E_FAIL;
    // The user-defined paper id in the devmode outweighs the option the base class found.
    if (GetDevmodePaperSize(devmode, size) == kUserPaperId && option != nullptr) *option = "SpecifySize";
    return S_OK;
}

}  // namespace Kvpf
