/*
 * Works out the page geometry of a PostScript watermark and writes the operators that place it.
 * The option tests at the top decide whether width and height change places and which transforms
 * are written; the size and area functions turn paper data into micrometres and then pixels.
 * WritePlacementTransforms joins the operators in their execution order, while
 * WriteScaledPaperBlock writes a complete block for a page scaled onto another paper. Nothing is
 * cached between calls: the answers come from the WatermarkPageContext, its manager and its
 * devmode, so area, nupCount and resolution must be filled in first.
 */
#include "support/convert.h"
#include "watermark/print/wmpagecontext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "idevicemodelmgr.h"
#include "papergeometry.h"
#include "routines/queryroutines.h"
#include "watermark/print/wmjobgen.h"
#include "watermark/watermarkinfo.h"
#include "win/nls.h"

namespace Kvpf {

namespace {

constexpr const char* kPsEol = "\r\n";
constexpr float kMmPerInch = 25.4f;

// An option that cannot be read also counts as N-up, because IsPageOptionValue then answers false.
bool NupOn(const WatermarkPageContext& c) { return !IsPageOptionValue(c, "MultipleUp", "None"); }
bool Repeat(const WatermarkPageContext& c) { return IsPageOptionValue(c, "wmRepeatOnWholePage", "On"); }
// Not the opposite of Repeat: when the option is unreadable or has another value, both are false.
bool RepeatOff(const WatermarkPageContext& c) { return IsPageOptionValue(c, "wmRepeatOnWholePage", "Off"); }
bool Background(const WatermarkPageContext& c) { return IsPageOptionValue(c, "WatermarkOptions", "Background"); }
bool Mixed(const WatermarkPageContext& c) { return IsPageOptionValue(c, "EnableMixSizePrint", "True"); }
bool PairLayout(const WatermarkPageContext& c)
{
    return IsPageOptionValue(c, "MultipleUp", "2Up") || IsPageOptionValue(c, "MultipleUp", "6Up");
}
bool SquareLayout(const WatermarkPageContext& c)
{
    return IsPageOptionValue(c, "MultipleUp", "4Up") || IsPageOptionValue(c, "MultipleUp", "9Up") ||
           IsPageOptionValue(c, "MultipleUp", "16Up");
}
// True when the watermark is placed on the whole sheet instead of on a single N-up page: N-up is
// on and the watermark is repeated or not in the background.
bool SheetPlacement(const WatermarkPageContext& c) { return NupOn(c) && (Repeat(c) || !Background(c)); }
// Tells whether x and y change places. Normally that is landscape, but a repeated 2Up or 6Up
// watermark reverses it: portrait pages are exchanged and landscape pages are not.
bool Exchanged(const WatermarkPageContext& c) { return PairLayout(c) && Repeat(c) ? !c.landscape : c.landscape; }
// The layouts that need a quarter turn: 4Up, 9Up and 16Up in landscape, 2Up and 6Up in portrait
// when repeated, and 2Up and 6Up in landscape when not repeated.
bool RotationCase(const WatermarkPageContext& c)
{
    const bool pair = PairLayout(c);
    return (SquareLayout(c) && c.landscape) || (pair && !c.landscape && Repeat(c)) ||
           (pair && c.landscape && !Repeat(c));
}

WmArea ToPixels(const WmArea& area, std::uint32_t resolution)
{
    return {MicronsToPixels(area[0], resolution), MicronsToPixels(area[1], resolution),
            MicronsToPixels(area[2], resolution), MicronsToPixels(area[3], resolution)};
}

// The rectclip operator takes a corner with width and height, so the area 100, 100, 4860, 6916
// becomes "100 100 4760 6816 rectclip". The differences are taken in 64 bits because two 32-bit
// edges can be further apart than 32 bits hold.
std::string Clip(const WmArea& px)
{
    return PsInt(px[0]) + " " + PsInt(px[1]) + " " + PsInt(std::int64_t{px[2]} - px[0]) + " " +
           PsInt(std::int64_t{px[3]} - px[1]) + " rectclip" + kPsEol;
}

// The devmode's option of a feature; false when it cannot be read or is empty.
bool DevmodeOption(const WatermarkPageContext& c, const char* feature, std::string& out)
{
    if (c.manager == nullptr) return false;
    const DWORD size = c.devmode != nullptr ? DWORD{c.devmode->dmSize} + c.devmode->dmDriverExtra : 0;
    const char* option = nullptr;
    if (c.manager->GetOptionFromDevmode(c.devmode, size, feature, &option) != S_OK || option == nullptr ||
        *option == '\0')
        return false;
    out = option;
    return true;
}

// The "OutputPaperSize" option that keeps the document's paper.
constexpr const char* kSameAsPaperSize = "SameAsPaperSize";

// The output paper keyword of a scaled page.
bool OutputPaperKeyword(const WatermarkPageContext& c, std::string& out)
{
    if (IsPageOptionValue(c, "BookletLayout", "On")) return GetBookletOutputPaper(c, out);
    const bool fit = IsPageOptionValue(c, "FitToNewPage", "On");
    if (!DevmodeOption(c, fit ? "OutputPaperSize" : "PaperSize", out)) return false;
    // A fit onto the same size is the page as it is: the output paper is
    // the document's own.
    if (fit && out == kSameAsPaperSize) return DevmodeOption(c, "PaperSize", out);
    return true;
}

// The output paper whose attributes a scaled page reads: the booklet's, or
// the current "OutputPaperSize" option.
bool ScaledOutputKeyword(const WatermarkPageContext& c, std::string& out)
{
    if (IsPageOptionValue(c, "BookletLayout", "On")) return GetBookletOutputPaper(c, out);
    return c.manager != nullptr && c.manager->GetOptionA("OutputPaperSize", out) == S_OK;
}

// Needs at least count values and ignores further ones; numbers stays untouched on failure.
bool ReadNumbers(IDeviceModelMgr* manager, const char* feature, const std::string& option, const char* attribute,
                 std::size_t count, std::vector<std::int32_t>& numbers)
{
    std::vector<std::string> values;
    if (manager == nullptr || manager->GetOptionAttributeList(feature, option, attribute, values) != S_OK ||
        values.size() < count)
        return false;
    numbers.clear();
    // The description's paper numbers are read as atoi reads them.
    for (std::size_t i = 0; i < count; ++i) numbers.push_back(LeadingDecimal(values[i]));
    return true;
}

// Fails when no record can be read, so that callers write nothing instead of guessing a type.
bool ReadRecordType(const WatermarkPageContext& c, std::uint32_t& type)
{
    WatermarkRecord record{};
    if (!CWatermarkInfo(c.manager).GetRecord(record)) return false;
    type = static_cast<std::uint32_t>(record.wmType);
    return true;
}

// Without a generator the body stays empty, though the operators around it are still written.
void AppendBody(const WatermarkPageContext& c, const WmSize& size, const WmArea& area, std::string& out)
{
    if (c.generator != nullptr) c.generator->RenderWatermarkBody(out, c.manager, size, area, c.printer, c.devmode);
}

}  // namespace

// A 64-bit value needs at most 20 characters, so the conversion cannot run out of room. It also
// ignores the locale, which could otherwise add separators PostScript cannot read.
std::string PsInt(std::int64_t value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Writes plain decimals without an exponent. Infinity and NaN become 0, as they have no PostScript
// notation; the large buffer is for doubles with up to 309 digits before the point, and a number
// that still does not fit gives "0".
std::string PsFixed(double value, int decimals)
{
    if (!std::isfinite(value)) value = 0;
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

// Converting a double outside the 32-bit range is undefined in C++, so such values stop at the
// nearest limit and NaN gives 0. Fractions are cut towards zero; callers that want rounding add
// 0.5 first.
std::int32_t TruncToInt32(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// 210,000 micrometres at 600 dpi give 126,000,000 / 1000 / 25.4 = 4960.6, rounded to 4961. The
// product is held in 32 unsigned bits, so it must stay below 4,294,967,296.
std::int32_t MicronsToPixels(std::int32_t microns, std::uint32_t resolution)
{
    const std::uint32_t product = static_cast<std::uint32_t>(microns) * resolution;
    const float f = static_cast<float>(product) / 1000.0f / kMmPerInch;
    return TruncToInt32(static_cast<double>(f) + 0.5);
}

// An A4 length of 2970 gives 297 / 25.4 * 72 = 841.9, rounded to 842 points.
std::int32_t TenthMmToPoints(std::int32_t tenths)
{
    return TruncToInt32(tenths / 10.0 / static_cast<double>(kMmPerInch) * 72.0 + 0.5);
}

// "None", an unknown keyword and an unreadable option all count as one page per sheet.
std::uint16_t GetMultipleUpCount(const WatermarkPageContext& ctx)
{
    std::string keyword;
    if (ctx.manager != nullptr) ctx.manager->GetOptionA("MultipleUp", keyword);
    static constexpr struct {
        const char* keyword;
        std::uint16_t count;
    } kCounts[] = {{"2Up", 2}, {"4Up", 4}, {"6Up", 6}, {"9Up", 9}, {"16Up", 16}};
    for (const auto& row : kCounts)
        if (keyword == row.keyword) return row.count;
    return 1;
}

// The manager's current option comes first, and the devmode is asked only when the manager cannot
// answer. If neither can, the comparison is false for whichever keyword was asked, so a negated
// test turns true.
bool IsPageOptionValue(const WatermarkPageContext& ctx, const char* feature, const char* keyword)
{
    if (ctx.manager == nullptr) return false;
    std::string option;
    if (ctx.manager->GetOptionA(feature, option) != S_OK && !DevmodeOption(ctx, feature, option)) return false;
    return option == keyword;
}

// The devmode gives paper in tenths of a millimetre, hence the factor 100: 2100 becomes 210,000
// micrometres.
WmSize GetPageSizeMicrons(const WatermarkPageContext& ctx)
{
    const std::int32_t w = ctx.paperWidth * 100, h = ctx.paperLength * 100;
    return Exchanged(ctx) ? WmSize{h, w} : WmSize{w, h};
}

WmSize GetPageSizePixels(const WatermarkPageContext& ctx)
{
    const WmSize size = GetPageSizeMicrons(ctx);
    return {MicronsToPixels(size[0], ctx.resolution), MicronsToPixels(size[1], ctx.resolution)};
}

// Exchanging the axes swaps x and y within each corner: x0, y0, x1, y1 becomes y0, x0, y1, x1. It
// uses the same test as the page size, so the two always agree on orientation.
WmArea GetImageableAreaMicrons(const WatermarkPageContext& ctx)
{
    const WmArea& a = ctx.area;
    return Exchanged(ctx) ? WmArea{a[1], a[0], a[3], a[2]} : a;
}

WmArea GetImageableAreaPixels(const WatermarkPageContext& ctx)
{
    return ToPixels(GetImageableAreaMicrons(ctx), ctx.resolution);
}

// Written for a single page, and under N-up in just two cases: a background watermark with repeat
// off, or mixed page sizes while repeat is not off.
std::string BuildImageableOriginShift(const WatermarkPageContext& ctx)
{
    const bool nup = NupOn(ctx);
    const bool off = RepeatOff(ctx);
    if (nup && !(off && Background(ctx)) && !(!off && Mixed(ctx))) return {};
    const WmArea px = GetImageableAreaPixels(ctx);
    // Widened before the minus sign, since the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    return PsInt(-std::int64_t{px[0]}) + " " + PsInt(-std::int64_t{px[1]}) + " translate" + kPsEol;
}

std::string BuildSheetClipReset(const WatermarkPageContext& ctx)
{
    return NupOn(ctx) && Repeat(ctx) ? std::string("initclip") + kPsEol : std::string();
}

std::string BuildSheetMatrixReset(const WatermarkPageContext& ctx)
{
    return NupOn(ctx) && Repeat(ctx) ? std::string("initmatrix") + kPsEol : std::string();
}

// Moves the origin to the top of the sheet, in points, because BuildDeviceScale then turns y
// downwards. A 4Up sheet on portrait A4 gets "0 842 translate".
std::string BuildSheetOriginShift(const WatermarkPageContext& ctx)
{
    if (!SheetPlacement(ctx) || RotationCase(ctx) || (Mixed(ctx) && ctx.landscape)) return {};
    const bool pairRepeat = PairLayout(ctx) && Repeat(ctx);
    const std::int32_t length = pairRepeat == ctx.landscape ? ctx.paperLength : ctx.paperWidth;
    return "0 " + PsInt(TenthMmToPoints(length)) + " translate " + kPsEol;
}

// No shift is needed with the turn: after 90 degrees x runs up and y runs left, and the negative y
// scale of BuildDeviceScale makes y run right, so the sheet already lies in the positive quadrant.
std::string BuildSheetRotation(const WatermarkPageContext& ctx)
{
    return SheetPlacement(ctx) && RotationCase(ctx) ? std::string("90 rotate ") + kPsEol : std::string();
}

// Changes the unit from points to device pixels with y downwards: 600 dpi gives 72 / 600, written
// as "0.12 -0.12 scale". A resolution of 0 writes nothing, as there is nothing to divide by.
std::string BuildDeviceScale(const WatermarkPageContext& ctx)
{
    if (!SheetPlacement(ctx) || ctx.resolution == 0) return {};
    const double s = 72.0f / static_cast<float>(ctx.resolution);
    return PsFixed(s, 2) + " " + PsFixed(-s, 2) + " scale" + kPsEol;
}

// N-up without repeat gets no clip; otherwise the rectangle is in pixels, so it has to follow
// BuildDeviceScale.
std::string BuildImageableClip(const WatermarkPageContext& ctx)
{
    if (NupOn(ctx) && !Repeat(ctx)) return {};
    return Clip(GetImageableAreaPixels(ctx));
}

// Turning by 180 degrees around the origin would put the page outside its own area, so the origin
// first moves to the opposite corner. "Portrait" leaves landscape pages alone and "Landscape"
// leaves portrait pages alone.
std::string BuildImageRotation(const WatermarkPageContext& ctx)
{
    if (Mixed(ctx) || IsPageOptionValue(ctx, "ImageRotation", "Off")) return {};
    if (Background(ctx) && (ctx.nupCount == 1 || !Repeat(ctx))) return {};
    if (ctx.landscape ? IsPageOptionValue(ctx, "ImageRotation", "Portrait")
                      : IsPageOptionValue(ctx, "ImageRotation", "Landscape"))
        return {};
    const WmSize px = GetPageSizePixels(ctx);
    return PsInt(px[0]) + " " + PsInt(px[1]) + " translate" + kPsEol + "180 rotate" + kPsEol;
}

// Flips x on portrait pages and y on landscape ones. The shift by the full width or height comes
// first, so that the flipped page falls back onto itself.
std::string BuildMirroring(const WatermarkPageContext& ctx)
{
    if (Mixed(ctx) || IsPageOptionValue(ctx, "MirroringImage", "False") || Background(ctx)) return {};
    const WmSize px = GetPageSizePixels(ctx);
    if (ctx.landscape) return "0 " + PsInt(px[1]) + " translate" + kPsEol + "1 -1 scale" + kPsEol;
    return PsInt(px[0]) + " 0 translate" + kPsEol + "-1 1 scale" + kPsEol;
}

std::string BuildRotationAndMirroring(const WatermarkPageContext& ctx)
{
    return BuildImageRotation(ctx) + BuildMirroring(ctx);
}

// Each operator acts on the matrix left by those before it, so the order is fixed. The reset has
// to precede the sheet's shift and turn, or it would wipe them out; it also cancels an origin
// shift written just before. The sheet shift is in points and must come before the scale, while
// clip, rotation and mirroring count in pixels and must come after it.
void WritePlacementTransforms(const WatermarkPageContext& ctx, std::string& out)
{
    out += BuildImageableOriginShift(ctx);
    out += BuildSheetClipReset(ctx);
    out += BuildSheetMatrixReset(ctx);
    out += BuildSheetOriginShift(ctx);
    out += BuildSheetRotation(ctx);
    out += BuildDeviceScale(ctx);
    out += BuildImageableClip(ctx);
    out += BuildRotationAndMirroring(ctx);
}

// Each path fills the output and answers true. An unreadable fit option counts as fitted, since
// only "Off" turns it off; an option containing "PaperFromTray" is never used as a paper, even
// when fitted.
bool GetBookletOptions(IDeviceModelMgr* manager, const std::string& paper, const std::string& option,
                       std::string& out)
{
    // As the job's page size (GetBookletSheetSize): fitted, the booklet
    // paper chosen; unfitted, the page's own paper where it has a booklet
    // sheet of its own.
    std::string fit;
    if (manager != nullptr) manager->GetOptionA("BookletFitToNewPage", fit);
    const bool fromTray = option.find("PaperFromTray") != std::string::npos;
    if (fit != "Off" && !fromTray) {
        out = option;
        return true;
    }
    if (HasOwnBookletSheet(paper)) {
        out = paper;
        return true;
    }
    // The user's measurement system picks the large paper: US gets Tabloid.
    WCHAR measure[4] = {};
    const bool us = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0 && measure[0] == u'1';
    out = us ? "Tabloid" : "A3";
    return true;
}

// Applies to one page per sheet only, and fails if the booklet option or the document's paper is
// unreadable.
bool GetBookletOutputPaper(const WatermarkPageContext& ctx, std::string& out)
{
    if (ctx.nupCount != 1 || ctx.manager == nullptr) return false;
    std::string option, paper;
    if (ctx.manager->GetOptionA("BookletOutputPaperSize", option) != S_OK) return false;
    if (!DevmodeOption(ctx, "PaperSize", paper)) return false;
    return GetBookletOptions(ctx.manager, paper, option, out);
}

// Compares keywords, not dimensions. Without booklet or fit both sides are the document's
// "PaperSize", so the answer is false.
bool IsScaledToOutputPaper(const WatermarkPageContext& ctx)
{
    if (ctx.nupCount != 1) return false;
    std::string paper, output;
    if (!DevmodeOption(ctx, "PaperSize", paper) || !OutputPaperKeyword(ctx, output)) return false;
    return paper != output;
}

// Answers 0 when a paper keyword is unreadable, which WriteScaledPaperBlock takes as a reason to
// write nothing.
std::int32_t GetOutputScalePercent(const WatermarkPageContext& ctx)
{
    std::string paper, output;
    if (!DevmodeOption(ctx, "PaperSize", paper) || !OutputPaperKeyword(ctx, output)) return 0;
    return CPaperInfo::GetScalePercent(ctx.manager, paper, output);
}

// An unscaled page falls back to its own area, and unreadable paper data gives an area of zeros.
WmArea GetOutputImageableAreaMicrons(const WatermarkPageContext& ctx)
{
    if (!IsScaledToOutputPaper(ctx)) return GetImageableAreaMicrons(ctx);
    std::string output;
    if (!ScaledOutputKeyword(ctx, output)) return {};
    std::vector<std::int32_t> n;
    if (!ReadNumbers(ctx.manager, "PaperSize", output, "ImageableArea", 4, n)) return {};
    // The attribute's order is y1, y0, x1, x0 as in CWMJobGenerator::GetImageableArea; landscape
    // also swaps x and y.
    return ctx.landscape ? WmArea{n[1], n[3], n[0], n[2]} : WmArea{n[3], n[1], n[2], n[0]};
}

WmArea GetOutputImageableAreaPixels(const WatermarkPageContext& ctx)
{
    return ToPixels(GetOutputImageableAreaMicrons(ctx), ctx.resolution);
}

// Follows GetOutputImageableAreaMicrons in its fallbacks and in swapping for landscape, so size
// and area fit together. The dimensions are read under "OutputPaperSize", the area under
// "PaperSize".
WmSize GetOutputPaperSizeMicrons(const WatermarkPageContext& ctx)
{
    if (!IsScaledToOutputPaper(ctx)) return GetPageSizeMicrons(ctx);
    std::string output;
    if (!ScaledOutputKeyword(ctx, output)) return {};
    std::vector<std::int32_t> n;
    if (!ReadNumbers(ctx.manager, "OutputPaperSize", output, "PaperDimension", 2, n)) return {};
    return ctx.landscape ? WmSize{n[1], n[0]} : WmSize{n[0], n[1]};
}

// Decides between calling DrawWatermark and writing the body in place. Mixed page sizes always get
// the body in place; otherwise the procedure serves bitmaps, and other types whenever the repeat
// option reads as "On" or "Off".
bool WatermarkUsesProcedure(const WatermarkPageContext& ctx, std::uint32_t type)
{
    return !Mixed(ctx) && (RepeatOff(ctx) || Repeat(ctx) || type == kWatermarkBitmap);
}

void AppendProcedureBody(const WatermarkPageContext& ctx, std::string& out)
{
    // A repeated watermark on a page scaled onto another paper covers that
    // paper, as the block that calls the procedure does.
    if (Repeat(ctx) && IsScaledToOutputPaper(ctx))
        AppendBody(ctx, GetOutputPaperSizeMicrons(ctx), GetOutputImageableAreaMicrons(ctx), out);
    else
        AppendBody(ctx, GetPageSizeMicrons(ctx), GetImageableAreaMicrons(ctx), out);
}

// All early returns come before the gsave, so the output receives either a complete gsave/grestore
// block or nothing.
void WriteScaledPaperBlock(const WatermarkPageContext& ctx, std::string& out)
{
    std::uint32_t type = 0;
    if (!ReadRecordType(ctx, type)) return;
    const std::int32_t percent = GetOutputScalePercent(ctx);
    // An output paper the paper model does not know has no scale to divide by.
    if (percent <= 0) return;
    // Dividing by k expresses output pixels in the units of the unscaled page: at 50 percent an
    // output width of 2600 counts as 5200.
    const double k = percent / 100.0;
    const WmArea o = GetOutputImageableAreaPixels(ctx);
    const WmArea p = GetImageableAreaPixels(ctx);
    const double outW = static_cast<double>(o[2]) - o[0], outH = static_cast<double>(o[3]) - o[1];
    const double inW = static_cast<double>(p[2]) - p[0], inH = static_cast<double>(p[3]) - p[1];
    // Half the difference of the widths centres the output area on the page's. With outW 2600, k
    // 0.5 and inW 4800 it is 2600 - 2400 = 200, so x = -200 and the clip runs from -200 to 5000.
    // The sign is forced, so the corner is never positive, even when the output area is the
    // smaller one.
    const double x = -std::abs(static_cast<double>(TruncToInt32(outW * 0.5 / k - inW * 0.5 + 0.5)));
    const double y = -std::abs(static_cast<double>(TruncToInt32(outH * 0.5 / k - inH * 0.5 + 0.5)));
    out += std::string("gsave") + kPsEol;
    out += PsInt(TruncToInt32(x)) + " " + PsInt(TruncToInt32(y)) + " " + PsInt(TruncToInt32(outW / k + 0.5)) + " " +
           PsInt(TruncToInt32(outH / k + 0.5)) + " rectclip" + kPsEol;
    const bool repeat = Repeat(ctx);
    if (repeat) {
        // A repeated watermark is drawn in output paper coordinates. With x = -200, o[0] = 50 and
        // k = 0.5 the origin moves to -300 and the scale is 2.00, so the area's left edge at 50
        // lands on -300 + 100 = -200, exactly the clip's edge.
        out += PsFixed(x - o[0] / k, 0) + " " + PsFixed(y - o[1] / k, 0) + " translate" + kPsEol;
        out += PsFixed(1 / k, 2) + " " + PsFixed(1 / k, 2) + " scale" + kPsEol;
        if (WatermarkUsesProcedure(ctx, type))
            out += std::string("DrawWatermark") + kPsEol;
        else
            AppendBody(ctx, GetOutputPaperSizeMicrons(ctx), GetOutputImageableAreaMicrons(ctx), out);
    } else {
        // Without repeat the body keeps the page's own size and scale; only the output area's
        // origin is taken off.
        out += PsInt(-std::int64_t{o[0]}) + " " + PsInt(-std::int64_t{o[1]}) + " translate" + kPsEol;
        out += std::string("0 0 translate ") + kPsEol;
        if (WatermarkUsesProcedure(ctx, type)) {
            out += std::string("DrawWatermark") + kPsEol;
        } else {
            // The percent signs make this line a PostScript comment: it marks the body and
            // executes nothing.
            if (type != kWatermarkBitmap) out += std::string("%%DrawWatermark") + kPsEol;
            AppendBody(ctx, GetPageSizeMicrons(ctx), GetImageableAreaMicrons(ctx), out);
        }
    }
    // Starting with a line end keeps grestore on a line of its own, whatever the body ends with.
    out += std::string(kPsEol) + "grestore" + kPsEol;
}

}  // namespace Kvpf
