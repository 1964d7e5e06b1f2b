/*
 * Turns a job's devmode into the PostScript text that carries its settings. PaperOf settles the
 * paper, which MarkedFeatures needs to choose between the ordinary page size and the custom one.
 * TurnDuplexEdge may then rewrite entries of that list, and FeatureFrame wraps an entry for
 * output. SheetLayout works separately on plain numbers: its constructor fixes the grid and scale,
 * CellMatrix derives each page's place from them, and SetDevice must run before the methods that
 * deal in device pixels.
 */
#include "host/coredriver/corefeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host::coredriver {
namespace {

constexpr double kDefaultOrder = 50;
constexpr const char* kDefaultSection = "AnySetup";

// An attribute's bytes as a string, cut at the first NUL, so it makes no difference whether the
// size counts a terminator.
std::string Text(const BYTE* data, DWORD size)
{
    if (data == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(data), size);
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

// Copies with memcpy, so the attribute's bytes need no alignment. Bytes left over after the last
// whole LONG are dropped, and null data gives an empty list, so callers check the length before
// indexing.
std::vector<LONG> Longs(const BYTE* data, DWORD size)
{
    std::vector<LONG> values(data != nullptr ? size / sizeof(LONG) : 0);
    if (!values.empty()) std::memcpy(values.data(), data, values.size() * sizeof(LONG));
    return values;
}

// An inch is 72 points, 25400 micrometres or 254 tenths of a millimetre: 210000 micrometres and
// 2100 tenths both give about 595.28 points.
double MicrometresToPoints(LONG um) { return static_cast<double>(um) * 72.0 / 25400.0; }
double TenthsToPoints(int tenths) { return static_cast<double>(tenths) * 72.0 / 254.0; }

// Points with at most two decimals, as a data file writes them (matrices
// keep four).
std::string Number(double value, int decimals = 2)
{
    // `decimals` must be at least 1: the loop below strips zeros up to the decimal point, and
    // without a point 100 would shrink to 1. So 612 goes from "612.00" to "612." to "612", 0.5
    // becomes "0.5", and -0.001 becomes "-0" and then "0".
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string number = text;
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    return number == "-0" ? "0" : number;
}

// The feature's "*OrderDependency"; the default section and order when it
// has none.
void OrderOf(IPrintCoreHelperPS* core, const char* feature, FeatureCode& code)
{
    // The defaults go in first, so that every early return leaves a usable pair. Section and value
    // are replaced only together: a feature that gives just one of them keeps both defaults.
    code.section = kDefaultSection;
    code.order = kDefaultOrder;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (core->GetFeatureAttribute(feature, "OrderDependencySection", &type, &data, &size) != S_OK) return;
    // The section is copied out before the next call, which reuses `data` and `size`.
    const std::string section = Text(data, size);
    if (core->GetFeatureAttribute(feature, "OrderDependencyValue", &type, &data, &size) != S_OK ||
        size < sizeof(LONG) || section.empty())
        return;
    code.section = section;
    code.order = static_cast<double>(Longs(data, size).front());
}

// The custom size's numbers in the order the data file's parameters give,
// then its invocation: width, length, the two offsets and the orientation.
bool CustomPageSizeCode(IPrintCoreHelperPS* core, const JobPaper& paper, FeatureCode& code)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (core->GetOptionAttribute("PageSize", "CustomPageSize", "Invocation", &type, &data, &size) != S_OK)
        return false;
    // Taken by its size and not through Text, so that a NUL byte inside the invocation does not
    // cut it short.
    const std::string invocation(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    std::string numbers[5] = {"0", "0", "0", "0", "0"};
    std::size_t widthAt = 0, lengthAt = 1;
    if (core->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size) == S_OK) {
        const std::vector<LONG> params = Longs(data, size);
        // Items 0 and 3 are the places of the width and the length, counted from 1. With 2 and 1
        // the length is written first: "841.89 595.28 0 0 0" for A4. A place outside 1 to 5 would
        // index past `numbers`, and two equal places would lose one of the values, so either
        // leaves the order width, length.
        if (params.size() >= 6 && params[0] >= 1 && params[0] <= 5 && params[3] >= 1 && params[3] <= 5 &&
            params[0] != params[3]) {
            widthAt = static_cast<std::size_t>(params[0] - 1);
            lengthAt = static_cast<std::size_t>(params[3] - 1);
        }
    }
    numbers[widthAt] = Number(paper.width);
    numbers[lengthAt] = Number(paper.length);
    code.keyword = "*CustomPageSize";
    code.option.clear();
    code.code = numbers[0] + " " + numbers[1] + " " + numbers[2] + " " + numbers[3] + " " + numbers[4] + "\r\n" +
                invocation;
    return true;
}

}  // namespace

JobPaper PaperOf(IPrintCoreHelperPS* core, const DEVMODEW* devmode, DWORD size, double formWidth, double formLength)
{
    JobPaper paper;
    // A form size given by the caller wins before the devmode is looked at; both measures must be
    // positive.
    if (formWidth > 0 && formLength > 0) {
        paper = {formWidth, formLength, true};
        return paper;
    }
    LPCSTR option = nullptr;
    // On this and the later early returns the size stays 0, which SheetWidth and SheetLength
    // replace by the unknown paper's.
    if (core->GetOption(devmode, size, "PageSize", &option) != S_OK || option == nullptr) return paper;
    if (std::strcmp(option, "CustomPageSize") == 0) {
        if (devmode != nullptr && devmode->dmPaperWidth > 0 && devmode->dmPaperLength > 0)
            paper = {TenthsToPoints(devmode->dmPaperWidth), TenthsToPoints(devmode->dmPaperLength), true};
        return paper;
    }
    DWORD type = 0, bytes = 0;
    const BYTE* data = nullptr;
    if (core->GetOptionAttribute("PageSize", option, "PaperDimension", &type, &data, &bytes) != S_OK) return paper;
    const std::vector<LONG> dimension = Longs(data, bytes);
    if (dimension.size() < 2) return paper;
    paper = {MicrometresToPoints(dimension[0]), MicrometresToPoints(dimension[1]), false};
    // Left, upper, right and lower edges; the vertical ones counted upward
    // from the paper's lower edge.
    if (core->GetOptionAttribute("PageSize", option, "ImageableArea", &type, &data, &bytes) == S_OK) {
        const std::vector<LONG> area = Longs(data, bytes);
        // The left and upper edges are checked together: if either lies outside the paper, all
        // four margins stay 0. The right and lower edges are then checked one by one. On a paper
        // 297000 long, an upper edge at 292767 leaves 4233 micrometres, a top margin of about 12
        // points.
        if (area.size() >= 4 && area[0] >= 0 && area[0] < dimension[0] && area[1] > 0 && area[1] <= dimension[1]) {
            paper.marginLeft = MicrometresToPoints(area[0]);
            paper.marginTop = MicrometresToPoints(dimension[1] - area[1]);
            // A right or lower edge outside the paper leaves no margin there.
            if (area[2] > area[0] && area[2] <= dimension[0])
                paper.marginRight = MicrometresToPoints(dimension[0] - area[2]);
            if (area[3] >= 0 && area[3] < area[1]) paper.marginBottom = MicrometresToPoints(area[3]);
        }
    }
    return paper;
}

std::vector<FeatureCode> MarkedFeatures(IPrintCoreHelperPS* core, const DEVMODEW* devmode, DWORD size,
                                        const JobPaper& paper)
{
    std::vector<FeatureCode> features;
    LPCSTR* keywords = nullptr;
    DWORD count = 0;
    if (core->EnumFeatures(&keywords, &count) != S_OK || keywords == nullptr) return features;
    for (DWORD i = 0; i < count; ++i) {
        const char* feature = keywords[i];
        // The core's own features are its settings, not the printer's; the
        // paper region is the page size's twin for manual feed only.
        if (feature == nullptr || feature[0] == '%' || std::strcmp(feature, "PageRegion") == 0) continue;
        FeatureCode code;
        OrderOf(core, feature, code);
        // A custom paper takes the place of whatever page size the devmode marks. The `continue`
        // holds even when no custom code could be made, so the job never carries an ordinary page
        // size for a custom paper.
        if (std::strcmp(feature, "PageSize") == 0 && paper.custom) {
            if (paper.width > 0 && CustomPageSizeCode(core, paper, code)) features.push_back(std::move(code));
            continue;
        }
        LPCSTR option = nullptr;
        if (core->GetOption(devmode, size, feature, &option) != S_OK || option == nullptr) continue;
        DWORD type = 0, bytes = 0;
        const BYTE* data = nullptr;
        if (core->GetOptionAttribute(feature, option, "Invocation", &type, &data, &bytes) != S_OK || bytes == 0)
            continue;
        code.keyword = std::string("*") + feature;
        code.option = option;
        code.code.assign(reinterpret_cast<const char*>(data), bytes);
        features.push_back(std::move(code));
    }
    // The sort must be stable: features of equal order, such as those at the default 50, keep the
    // sequence EnumFeatures gave. Sections are not grouped, since only the order is compared.
    std::stable_sort(features.begin(), features.end(),
                     [](const FeatureCode& a, const FeatureCode& b) { return a.order < b.order; });
    return features;
}

void TurnDuplexEdge(IPrintCoreHelperPS* core, std::vector<FeatureCode>& features)
{
    for (FeatureCode& feature : features) {
        if (feature.keyword != "*Duplex") continue;
        // Any other option, such as one for single-sided printing, has no counterpart and keeps
        // its code.
        const char* other = feature.option == "DuplexNoTumble" ? "DuplexTumble"
                            : feature.option == "DuplexTumble" ? "DuplexNoTumble"
                                                               : nullptr;
        DWORD type = 0, bytes = 0;
        const BYTE* data = nullptr;
        if (other == nullptr || core->GetOptionAttribute("Duplex", other, "Invocation", &type, &data, &bytes) != S_OK ||
            bytes == 0)
            continue;
        // Option and code change together, and only once the other option's invocation is in hand,
        // so that the "%%BeginFeature" line names the code that follows it.
        feature.option = other;
        feature.code.assign(reinterpret_cast<const char*>(data), bytes);
    }
}

std::string FeatureFrame(const FeatureCode& feature)
{
    return "featurebegin{\r\n%%BeginFeature: " + feature.keyword + (feature.option.empty() ? "" : " ") +
           feature.option + "\r\n" + feature.code + "\r\n%%EndFeature\r\n}featurecleanup\r\n";
}

SheetLayout::SheetLayout(double width, double length, bool landscape, int pagesPerSheet, int scalePercent)
    : width_(width), length_(length), perSheet_(pagesPerSheet)
{
    // Pages across and down on a sheet whose long edge runs across.
    int across = 1, down = 1;
    // Any other count falls back to one page per sheet.
    switch (pagesPerSheet) {
    case 2: across = 2; break;
    case 4: across = down = 2; break;
    case 6: across = 3, down = 2; break;
    case 9: across = down = 3; break;
    case 16: across = down = 4; break;
    default: perSheet_ = 1; break;
    }
    landscape_ = landscape;
    pageWidth_ = landscape ? length : width;
    pageLength_ = landscape ? width : length;
    // Two and six pages sit side by side along the sheet's long edge, so
    // their sheet is turned against the pages.
    const bool sideBySide = perSheet_ == 2 || perSheet_ == 6;
    // True for landscape pages at 1, 4, 9 or 16 a sheet and for portrait pages at 2 or 6. In the
    // remaining cases the sheet is read as portrait.
    sheetTurned_ = landscape != sideBySide;
    const double sheetWidth = sheetTurned_ ? length_ : width_;
    const double sheetLength = sheetTurned_ ? width_ : length_;
    // `across` belongs to the sheet's long edge, so a sheet read upright exchanges the two. Two
    // landscape pages on A4 give a sheet of 595 x 842 with one column and two rows.
    columns_ = sheetWidth >= sheetLength ? across : down;
    rows_ = sheetWidth >= sheetLength ? down : across;
    if (perSheet_ == 1) {
        // The devmode's scale counts only here; a percentage of 0 or less means full size.
        scale_ = scalePercent > 0 ? scalePercent / 100.0 : 1.0;
    } else if (pageWidth_ > 0 && pageLength_ > 0) {
        // The smaller ratio wins, so the page fits its cell both ways. Two portrait A4 pages share
        // a sheet of 842 x 595: each cell is 421 x 595, and the scale is about 0.707. With a page
        // size of 0 the scale stays 1.
        scale_ = std::min(sheetWidth / columns_ / pageWidth_, sheetLength / rows_ / pageLength_);
    }
}

SheetLayout::Matrix SheetLayout::CellMatrix(int cell) const
{
    const double sheetWidth = sheetTurned_ ? length_ : width_;
    const double sheetLength = sheetTurned_ ? width_ : length_;
    const double cellWidth = sheetWidth / columns_, cellLength = sheetLength / rows_;
    // The row wraps, so a running page number works as well as a cell: on a 2 x 2 sheet, 5 gives
    // column 1, row 0, just as 1 does.
    const int column = cell % columns_, row = (cell / columns_) % rows_;
    double x = 0, y = 0;
    if (perSheet_ == 1) {
        // A scaled page keeps its upper left corner.
        y = sheetLength - pageLength_ * scale_;
    } else {
        x = column * cellWidth + (cellWidth - pageWidth_ * scale_) / 2;
        // Rows count from the top while y grows upward, so the cell's lower edge is (row + 1)
        // cells below the sheet's top.
        y = sheetLength - (row + 1) * cellLength + (cellLength - pageLength_ * scale_) / 2;
    }
    // On a turned sheet the page's x axis runs up the paper, and the sheet's upper edge lies on
    // the paper's left edge.
    if (!sheetTurned_) return {scale_, 0, 0, scale_, x, y};
    // The turned sheet's (u, v) is the paper's (width - v, u).
    return {0, scale_, -scale_, 0, width_ - y, x};
}

std::string SheetLayout::Border() const
{
    // The width is divided by the scale so that the line comes out one point wide on paper: at
    // 0.707 it is written as 1.41. The trailing "if" draws the frame only when `framenup` leaves
    // true.
    return "framenup{gsave " + Number(1 / (scale_ > 0 ? scale_ : 1)) + " setlinewidth 0 setgray 0 0 " +
           Number(pageWidth_) + " " + Number(pageLength_) + " rectstroke grestore}if\r\n";
}

std::string SheetLayout::PageClip() const
{
    return "0 0 " + Number(pageWidth_) + " " + Number(pageLength_) + " rectclip\r\n";
}

void SheetLayout::SetDevice(int dpi, double marginLeft, double marginTop)
{
    // Until this has run, the pixel methods work with 600 dpi and a corner at 0. A resolution of 0
    // or less also counts as 600.
    unit_ = 72.0 / (dpi > 0 ? dpi : 600);
    // A landscape page's corner is the portrait one's, exchanged, as the
    // watermark's placement takes it.
    cornerX_ = landscape_ ? marginTop : marginLeft;
    cornerY_ = landscape_ ? marginLeft : marginTop;
}

SheetLayout::Matrix SheetLayout::PixelsToPage() const
{
    // Pixel (0, 0) lands on the printable area's upper left corner, and the negative factor turns
    // y over: at 600 dpi, 600 pixels down is 72 points lower on the page.
    return {unit_, 0, 0, -unit_, cornerX_, pageLength_ - cornerY_};
}

SheetLayout::Matrix SheetLayout::Product(const Matrix& first, const Matrix& then)
{
    // A point goes through `first` and then through `then`; exchanging the two gives another
    // matrix as soon as a turn or an offset is involved.
    return {first.a * then.a + first.b * then.c,
            first.a * then.b + first.b * then.d,
            first.c * then.a + first.d * then.c,
            first.c * then.b + first.d * then.d,
            first.tx * then.a + first.ty * then.c + then.tx,
            first.tx * then.b + first.ty * then.d + then.ty};
}

std::string SheetLayout::Concat(const Matrix& m)
{
    // The factors need more places than the offsets because they multiply pixel counts: an error
    // of 0.005 in a factor would shift a point 5000 pixels away by 25 points.
    return "[" + Number(m.a, 6) + " " + Number(m.b, 6) + " " + Number(m.c, 6) + " " + Number(m.d, 6) + " " +
           Number(m.tx, 4) + " " + Number(m.ty, 4) + "] concat\r\n";
}

std::string SheetLayout::DeviceSetup(int cell) const
{
    std::string matrix = Concat(Product(PixelsToPage(), CellMatrix(cell)));
    // Only the bracketed matrix is to be stored under the name, not applied, so Concat's ending is
    // cut off. The length removed must match the text Concat appends.
    matrix.resize(matrix.size() - std::string(" concat\r\n").size());
    return "userdict/mysetup " + matrix + " put\r\n";
}

std::string SheetLayout::DeviceToPage() const
{
    // The inverse of PixelsToPage: the corner (cornerX_, pageLength_ - cornerY_) goes back to
    // pixel (0, 0). It has its meaning only while the matrix from DeviceSetup is in force.
    return Concat({1 / unit_, 0, 0, -1 / unit_, -cornerX_ / unit_, (pageLength_ - cornerY_) / unit_});
}

std::string SheetLayout::PaperFrame(int cell) const
{
    const Matrix m = CellMatrix(cell);
    // For a landscape page the quarter turn comes first, in unscaled points, and the cell's matrix
    // places the result. The constructor exchanged the measures, so pageLength_ is the paper's
    // width here.
    if (!landscape_) return Concat(m);
    // The portrait paper's (x, y) is the landscape page's (y, width - x).
    return Concat(Product({0, -1, 1, 0, 0, pageLength_}, m));
}

}  // namespace host::coredriver
