// The texts of the summary list's columns: which resource strings and
// display names make up the page, kind and settings text of each element,
// and how a custom paper size is written in millimetres, inches or points.
#include <charconv>
#include <cstdlib>

#include "idatamgr.h"
#include "sppages/spdisplayinfo.h"
#include "sppages/spelement.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

// Front and back covers differ in the page column but share kCoverKindText in the kind column.
constexpr DWORD kFrontCoverPageText = 54435;
constexpr DWORD kBackCoverPageText = 54436;
constexpr DWORD kCoverKindText = 54437;
constexpr DWORD kQuantityText = 54438;
constexpr DWORD kInsertKindText = 54439;
constexpr DWORD kExceptionKindText = 54440;
constexpr DWORD kCustomColorText = 54444;
constexpr DWORD kCustomTypeText = 54445;
// The CollectSolutions answer for SPTray8Inserter that makes PaperOrInserter show the paper even
// though the element's inserter is "On".
constexpr std::int32_t kInserterHiddenAction = 9;

// The clear() also drops whatever a failed call may have left in the text, so a missing manager or
// string gives an empty piece and the row is still built.
std::u16string DescriptionString(IDataMgr* dataMgr, DWORD id)
{
    std::u16string text;
    if (dataMgr == nullptr || !dataMgr->LoadDescriptionString(id, text)) text.clear();
    return text;
}

std::u16string OptionName(IDataMgr* dataMgr, const char* feature, const std::string& option)
{
    std::u16string text;
    if (dataMgr == nullptr || !dataMgr->GetOptionDisplayNameW(feature, option, text)) text.clear();
    return text;
}

std::u16string FeatureName(IDataMgr* dataMgr, const char* feature)
{
    std::u16string text;
    if (dataMgr == nullptr || !dataMgr->GetFeatureDisplayNameW(feature, text)) text.clear();
    return text;
}

// Every page number in full, whatever its size.
std::u16string Decimal(std::int64_t value)
{
    return Utf8ToWide(std::to_string(value));
}

// Fixed-point text with the digits given, independent of the process's
// locale (the separator is always ".").
std::string Fixed(double value, int digits)
{
    // If the digits do not fit the buffer, to_chars reports an error and the result is empty. A
    // 32-bit size needs only about a dozen characters.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

// Tenths of a millimetre to hundredths of an inch. The first division gives thousandths, cut off;
// adding 5 before dividing by 10 rounds them. For 2100 (210 mm): 2100000 / 254 = 8267, then 8272 /
// 10 = 827, shown as 8.27. Working on the magnitude makes negative values round the same way as
// positive ones.
std::int64_t Hundredths(std::int64_t tenthsMm)
{
    const std::int64_t magnitude = (std::llabs(tenthsMm) * 1000 / 254 + 5) / 10;
    return tenthsMm < 0 ? -magnitude : magnitude;
}

// Same scheme, in whole points at 72 to the inch: the thousandths of an inch become tenths of a
// point, which are then rounded. For 2100: 8267 * 72 / 100 = 5952, then 5957 / 10 = 595.
std::int64_t Points(std::int64_t tenthsMm)
{
    const std::int64_t magnitude = (std::llabs(tenthsMm) * 1000 / 254 * 72 / 100 + 5) / 10;
    return tenthsMm < 0 ? -magnitude : magnitude;
}

void ReplaceFirstDot(std::u16string& text, const std::u16string& comma)
{
    const std::size_t dot = text.find(u'.');
    if (dot != std::u16string::npos) text.replace(dot, 1, comma);
}

void ReplaceLastDot(std::u16string& text, const std::u16string& comma)
{
    const std::size_t dot = text.rfind(u'.');
    if (dot != std::u16string::npos) text.replace(dot, 1, comma);
}

// Size, colour and type of the element's paper, as the list shows them.
std::u16string PaperDescription(const CSPElement& element, IDataMgr* dataMgr)
{
    // Only "SpecifySize" has its measurements written out; other sizes go by their display name.
    // The ", " separators are added unconditionally, so a failed name lookup leaves an empty place
    // between them.
    std::u16string text = element.GetPaperSize() == "SpecifySize"
                              ? CSP_ListViewDisplayInfo::FormatCustomSize(element.GetCustomWidth(),
                                                                          element.GetCustomLength(),
                                                                          element.GetUnits(), dataMgr)
                              : OptionName(dataMgr, "SPPaperSize", element.GetPaperSize());
    text += u", ";
    // A colour whose option name contains "Custom" anywhere gets the custom text directly in front
    // of its display name; the paper type below is treated alike.
    if (element.GetPaperColor().find("Custom") != std::string::npos) text += DescriptionString(dataMgr, kCustomColorText);
    text += OptionName(dataMgr, "SPPaperColor", element.GetPaperColor());
    text += u", ";
    if (element.GetPaperType().find("Custom") != std::string::npos) text += DescriptionString(dataMgr, kCustomTypeText);
    text += OptionName(dataMgr, "SPPaperType", element.GetPaperType());
    text += CSP_ListViewDisplayInfo::GetTabSuffix(element, dataMgr);
    return text;
}

// The inserter's name in place of the paper when the sheet comes from it
// and the inserter is not hidden.
std::u16string PaperOrInserter(const CSPElement& element, IDataMgr* dataMgr)
{
    // The manager is tested before CollectSolutions is called on it. Without a manager the paper
    // is described, though its looked-up names are then empty.
    if (element.GetTray8Inserter() == "On" && dataMgr != nullptr &&
        dataMgr->CollectSolutions("SPTray8Inserter") != kInserterHiddenAction)
        return FeatureName(dataMgr, "SPTray8Inserter");
    return PaperDescription(element, dataMgr);
}

}  // namespace

// Sizes come in tenths of a millimetre. With "," as separator, 2100 by 2970 gives "210,0 x 297,0
// mm", "8,27 x 11,69 Inches" or "595 x 842 Points". Units other than these three give an empty
// text.
std::u16string CSP_ListViewDisplayInfo::FormatCustomSize(std::int32_t width, std::int32_t length,
                                                         const std::string& units, IDataMgr* dataMgr)
{
    std::u16string comma;
    // With "." as the fallback, the two replacements below put back the same character and change
    // nothing.
    if (dataMgr == nullptr || dataMgr->GetOptionW("DecimalComma", comma) != S_OK) comma = u".";
    std::string widthText, lengthText;
    const char16_t* unitText = nullptr;
    if (units == "Millimeter") {
        widthText = Fixed(width / 10.0, 1);
        lengthText = Fixed(length / 10.0, 1);
        unitText = u"mm";
    } else if (units == "Inches") {
        widthText = Fixed(static_cast<double>(Hundredths(width)) / 100.0, 2);
        lengthText = Fixed(static_cast<double>(Hundredths(length)) / 100.0, 2);
        unitText = u"Inches";
    } else if (units == "Point") {
        widthText = Fixed(static_cast<double>(Points(width)), 0);
        lengthText = Fixed(static_cast<double>(Points(length)), 0);
        unitText = u"Points";
    } else {
        return {};
    }
    std::u16string text = Utf8ToWide(widthText);
    // The width's dot is replaced while the width stands alone. Once the length is appended, the
    // last dot of the whole text is the length's, as neither " x " nor the unit contains one.
    ReplaceFirstDot(text, comma);
    text += u" x " + Utf8ToWide(lengthText) + u" " + unitText;
    ReplaceLastDot(text, comma);
    return text;
}

// Applies to the four tab types by exact name. The number comes from the data manager and not from
// the element, so tab rows built from the same settings show the same number; 0 stands in when it
// cannot be read. The brackets are themselves looked up as feature names.
std::u16string CSP_ListViewDisplayInfo::GetTabSuffix(const CSPElement& element, IDataMgr* dataMgr)
{
    const std::string type = element.GetPaperType();
    if (type != "Tab1" && type != "Tab2" && type != "Tab1Exception" && type != "Tab2Exception") return {};
    std::int32_t sequence = 0;
    if (dataMgr == nullptr || dataMgr->GetOptionInt("NumberInSequence", sequence) != S_OK) sequence = 0;
    return FeatureName(dataMgr, "Parentheses_Left") + Decimal(sequence) + FeatureName(dataMgr, "Parentheses_Right");
}

std::u16string CSP_CoverElement::GetPageText(IDataMgr* dataMgr) const
{
    // Any kind other than kSPBackCover gets the front cover's text.
    return DescriptionString(dataMgr, GetKind() == kSPBackCover ? kBackCoverPageText : kFrontCoverPageText);
}

std::u16string CSP_CoverElement::GetKindText(IDataMgr* dataMgr) const
{
    return DescriptionString(dataMgr, kCoverKindText);
}

std::u16string CSP_CoverElement::GetSettingsText(IDataMgr* dataMgr) const
{
    return OptionName(dataMgr, "CoverPrintingOptions", GetPrintingOption()) + u"; " + PaperOrInserter(*this, dataMgr);
}

std::u16string CSP_InsertElement::GetPageText(IDataMgr* dataMgr) const
{
    // Page 0 is no page to count: the display name of the "Before" option takes the number's
    // place.
    if (GetPage() == 0) return OptionName(dataMgr, "InsertOptions", "Before");
    return Decimal(GetPage());
}

std::u16string CSP_InsertElement::GetKindText(IDataMgr* dataMgr) const
{
    return DescriptionString(dataMgr, kInsertKindText);
}

std::u16string CSP_InsertElement::GetSettingsText(IDataMgr* dataMgr) const
{
    // Nothing is put between the quantity label and the number, so any space there has to come
    // from the label's resource string.
    return DescriptionString(dataMgr, kQuantityText) + Decimal(GetQuantity()) + u"; " +
           PaperOrInserter(*this, dataMgr);
}

// Pages 5 to 8 give "5-8"; a last page equal to or below the first gives just "5". No resource
// text is needed, hence the unnamed manager.
std::u16string CSP_ExceptionElement::GetPageText(IDataMgr*) const
{
    std::u16string text = Decimal(GetFirstPage());
    if (GetFirstPage() < GetLastPage()) text += u"-" + Decimal(GetLastPage());
    return text;
}

std::u16string CSP_ExceptionElement::GetKindText(IDataMgr* dataMgr) const
{
    return DescriptionString(dataMgr, kExceptionKindText);
}

std::u16string CSP_ExceptionElement::GetSettingsText(IDataMgr* dataMgr) const
{
    // A duplex of "None" is left out along with its "; ". Exceptions go straight to
    // PaperDescription, so the inserter's name does not appear for them.
    if (GetDuplex() == "None") return PaperDescription(*this, dataMgr);
    return OptionName(dataMgr, "ExceptionDuplex", GetDuplex()) + u"; " + PaperDescription(*this, dataMgr);
}

}  // namespace Kvpf
