// Paper geometry and the zoom percent between two papers.
#include "papergeometry.h"

#include <cstdlib>
#include <vector>

#include "feature.h"
#include "optionreads.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

// Stands for whatever PaperSize currently is; it must be replaced by that option before attributes
// are asked for.
constexpr const char* kSameAsPaperSize = "SameAsPaperSize";

// The decimal numbers of an attribute list, as atoi reads each text: the
// description's paper numbers are read by their leading digits.
bool ReadNumbers(IDeviceModelMgr* manager, const std::string& paper, const char* attribute, std::size_t needed,
                 std::vector<std::int32_t>& numbers)
{
    std::vector<std::string> texts;
    if (manager == nullptr || FAILED(manager->GetOptionAttributeList("PaperSize", paper, attribute, texts)) ||
        texts.size() < needed)
        return false;
    // Cleared only after the checks, so a failed read leaves the caller's numbers alone. More
    // entries than needed are accepted.
    numbers.clear();
    for (const std::string& text : texts) numbers.push_back(LeadingDecimal(text));
    return true;
}

// Device units of 1/1200 inch to micrometres; the text is read as atoi reads it.
std::int32_t FromDeviceUnits(const std::string& text)
{
    // An inch has 25400 micrometres, and 25400 / 1200 is 254 / 12. Multiplying first keeps the
    // precision: 100 units give 25400 / 12 = 2116. Unsigned arithmetic makes a huge number wrap
    // instead of overflowing a signed one.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LeadingDecimal(text)) * 254u / 12u);
}

bool OptionAttributeText(IDeviceModelMgr* manager, const std::string& option, const char* attribute,
                         std::string& text)
{
    DWORD type = 0;
    DWORD size = 0;
    const BYTE* data = nullptr;
    if (manager == nullptr ||
        FAILED(manager->GetOptionAttribute("PaperSize", option.c_str(), attribute, &type, &data, &size)) ||
        data == nullptr)
        return false;
    text = CFeature::AttributeText(data, size);
    return true;
}

}  // namespace

CPaperInfo::CPaperInfo(IDeviceModelMgr* manager, const std::string& paper) : manager(manager), paper(paper) {}

// The result of Load is not passed on: an unreadable paper still gives an object, whose fields are
// as the constructor left them.
std::unique_ptr<CPaperInfo> CPaperInfo::CreateForPaperSize(IDeviceModelMgr* manager, const std::string& paper)
{
    auto info = std::make_unique<CPaperInfo>(manager, paper == kSameAsPaperSize ? CurrentOptionText(manager, "PaperSize")
                                                                                : paper);
    info->Load();
    return info;
}

bool CPaperInfo::Load()
{
    std::vector<std::int32_t> numbers;
    if (!ReadNumbers(manager, paper, "PaperDimension", 2, numbers)) return false;
    width = numbers[0];
    height = numbers[1];
    if (!ReadNumbers(manager, paper, "ImageableArea", 4, numbers)) return false;
    // The list runs upper, lower, right, left, with heights counted from the bottom edge. For a
    // paper of 210000 by 297000 and the area 292000, 5000, 205000, 5000, the imageable size is
    // 200000 by 287000 and each margin is 5000.
    const std::int32_t upper = numbers[0], lower = numbers[1], right = numbers[2], left = numbers[3];
    imageableWidth = right - left;
    imageableHeight = upper - lower;
    leftMargin = left;
    bottomMargin = lower;
    rightMargin = width - right;
    topMargin = height - upper;
    return true;
}

bool CPaperInfo::IsOptionSelected(IDeviceModelMgr* manager, const char* feature, const char* option)
{
    return IsCurrentOptionText(manager, feature, option);
}

// The percent that fits the printable area of one paper into that of the other; 0 means that no
// ratio could be found.
std::int32_t CPaperInfo::GetScalePercent(IDeviceModelMgr* manager, const std::string& paper,
                                         const std::string& outputPaper)
{
    std::int32_t inWidth = 0, inHeight = 0;
    {
        std::unique_ptr<CPaperInfo> info = CreateForPaperSize(manager, paper);
        if (!info) return 0;
        // The result needs no check: a failure leaves both sizes 0, which the test for a missing
        // size below turns into 0 percent.
        GetPrintableSize(manager, paper, *info, inWidth, inHeight);
    }
    std::int32_t outWidth = 0, outHeight = 0;
    if (!GetOutputPrintableSize(manager, outputPaper, outWidth, outHeight)) return 0;
    // A paper without a printable size has no ratio.
    if (inWidth == 0 || inHeight == 0) return 0;
    auto percent = [](std::int32_t out, std::int32_t in) {
        // Calculates in tenths of a percent and adds 5 before the last digit is cut, which rounds
        // to the nearest percent: 210000 to 297000 is 707.07, plus 5 is 712, giving 71.
        const auto tenths = static_cast<std::int32_t>(static_cast<float>(out) * 1000.0f / static_cast<float>(in) + 5.0f);
        return tenths / 10;
    };
    const std::int32_t byWidth = percent(outWidth, inWidth);
    const std::int32_t byHeight = percent(outHeight, inHeight);
    // The smaller ratio wins, so the page fits in both directions.
    return byWidth < byHeight ? byWidth : byHeight;
}

bool CPaperInfo::GetPrintableSize(IDeviceModelMgr* manager, const std::string& paper, const CPaperInfo& info,
                                  std::int32_t& width, std::int32_t& height)
{
    // For PS the description's imageable area is the answer, and neither the origin nor the
    // Margins setting is looked at.
    if (IsOptionSelected(manager, "PDLKind", "PS")) {
        std::vector<std::int32_t> area;
        if (!ReadNumbers(manager, paper, "ImageableArea", 4, area)) return false;
        width = area[2] - area[3];
        height = area[0] - area[1];
        return true;
    }
    // An origin that cannot be read leaves 0, and the whole paper then counts as printable.
    std::int32_t x = 0, y = 0;
    // Custom forms take the origin of the custom size.
    if (paper.rfind("KVC_", 0) == 0 || paper.rfind("KVL_", 0) == 0) {
        GetCustomPrintableOrigin(manager, "*CustPrintableOriginX:", x);
        GetCustomPrintableOrigin(manager, "*CustPrintableOriginY:", y);
    } else {
        GetPrintableOrigin(manager, paper, x, y);
    }
    // The origin is taken off on both sides, so opposite margins are assumed equal: an origin of
    // 4233 leaves 201534 of a width of 210000.
    width = info.width - 2 * x;
    height = info.height - 2 * y;
    if (IsOptionSelected(manager, "Margins", "None")) {
        width = info.width;
        height = info.height;
    }
    return true;
}

bool CPaperInfo::GetOutputPrintableSize(IDeviceModelMgr* manager, const std::string& outputPaper,
                                        std::int32_t& width, std::int32_t& height)
{
    std::unique_ptr<CPaperInfo> info = CreateForPaperSize(manager, outputPaper);
    if (!info) return false;
    // The imageable size is the fallback for when GetPrintableSize fails.
    std::int32_t w = info->imageableWidth;
    std::int32_t h = info->imageableHeight;
    // GetPrintableSize looks at the keyword's prefix and reads its attributes, so it must get the
    // real paper and not the placeholder.
    const std::string keyword = outputPaper == kSameAsPaperSize ? CurrentOptionText(manager, "PaperSize") : outputPaper;
    std::int32_t printableWidth = 0, printableHeight = 0;
    if (GetPrintableSize(manager, keyword, *info, printableWidth, printableHeight)) {
        w = printableWidth;
        h = printableHeight;
    }

    const std::string position = CurrentOptionText(manager, "MarginShiftPosition");
    if (IsOptionSelected(manager, "MarginShiftAutoFit", "On") && position != "NoShift" &&
        !IsOptionSelected(manager, "PDLKind", "PS")) {
        std::int32_t side = 0;
        if (manager == nullptr || FAILED(manager->GetOptionInt("MarginShiftSide1", side))) side = 0;
        // Tenths of a millimetre become micrometres, the unit of the paper: 150 gives 15000.
        const std::int32_t shift = side * 100;
        // Each pair of positions names the same edge of the sheet, since a landscape page lies
        // turned on it. The shift replaces that edge's margin only when it is larger: with a
        // height of 297000, margins of 5000 and a shift of 15000, h becomes 277000. A smaller
        // shift already fits into the margin and changes nothing.
        if (position == "Landscape_Left" || position == "Portrait_Bottom") {
            if (info->bottomMargin < shift) h = info->height - info->topMargin - shift;
        } else if (position == "Landscape_Right" || position == "Portrait_Top") {
            if (info->topMargin < shift) h = info->height - info->bottomMargin - shift;
        } else if (position == "Portrait_Left" || position == "Landscape_Top") {
            if (info->leftMargin < shift) w = info->width - info->rightMargin - shift;
        } else if (position == "Portrait_Right" || position == "Landscape_Bottom") {
            if (info->rightMargin < shift) w = info->width - info->leftMargin - shift;
        }
    }

    std::uint16_t columns = 0, rows = 0;
    if (IsOptionSelected(manager, "PageLayout", "Poster") && GetPosterTiles(manager, columns, rows)) {
        // Two tiles in one column are laid turned, with their long sides across: 200000 by 287000
        // becomes 287000 by 400000. Other layouts only multiply, so 2x2 gives 400000 by 574000.
        if (columns == 1 && rows == 2) {
            const std::int32_t oldWidth = w;
            w = h;
            h = 2 * oldWidth;
        } else {
            w *= columns;
            h *= rows;
        }
    }
    width = w;
    height = h;
    return true;
}

// False when the mode cannot be read, has no x or ends with it; the caller then keeps the size of
// a single sheet.
bool CPaperInfo::GetPosterTiles(IDeviceModelMgr* manager, std::uint16_t& columns, std::uint16_t& rows)
{
    std::string mode;
    if (manager == nullptr || FAILED(manager->GetOptionA("PosterMode", mode))) return false;
    const std::size_t x = mode.find('x');
    if (x == std::string::npos || x + 1 >= mode.size()) return false;
    // Keywords such as "2x2": each side's leading digits, as atoi reads them.
    columns = static_cast<std::uint16_t>(LeadingDecimal(mode.substr(0, x)));
    rows = static_cast<std::uint16_t>(LeadingDecimal(std::string_view(mode).substr(x + 1)));
    return true;
}

bool CPaperInfo::GetPrintableOrigin(IDeviceModelMgr* manager, const std::string& paper, std::int32_t& x,
                                    std::int32_t& y)
{
    const std::string option = paper == kSameAsPaperSize ? CurrentOptionText(manager, "PaperSize") : paper;
    std::string text;
    if (!OptionAttributeText(manager, option, "*PrintableOrigin:", text)) return false;
    // Takes "(200,100)" apart into 4233 and 2116 micrometres. The parentheses may be missing, and
    // without a comma the second number is read from an empty text.
    const std::size_t open = text.find('(');
    const std::size_t start = open == std::string::npos ? 0 : open + 1;
    const std::size_t comma = text.find(',', start);
    const std::string first = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::string second;
    if (comma != std::string::npos) {
        const std::size_t close = text.find(')', comma + 1);
        second = text.substr(comma + 1, close == std::string::npos ? std::string::npos : close - comma - 1);
    }
    x = FromDeviceUnits(first);
    y = FromDeviceUnits(second);
    return true;
}

// Custom papers have their origin on the SpecifySize option, one attribute for each axis. On
// failure the value stays as the caller set it.
bool CPaperInfo::GetCustomPrintableOrigin(IDeviceModelMgr* manager, const char* key, std::int32_t& value)
{
    std::string text;
    if (!OptionAttributeText(manager, "SpecifySize", key, text)) return false;
    value = FromDeviceUnits(text);
    return true;
}

}  // namespace Kvpf
