/*
 * Writes the PostScript that draws a page's watermark, either as a call of a procedure defined
 * once or as a body written out in place. A page gets its block from the background or the
 * foreground builder, never from both, because the two test the same option in opposite ways. The
 * definition and the blocks both ask WatermarkUsesProcedure, so that a call and its definition go
 * together.
 */
#include "watermark/print/wmpsgen.h"

#include "idevicemodelmgr.h"
#include "routines/queryroutines.h"
#include "watermark/print/wmjobgen.h"
#include "watermark/watermarkinfo.h"

namespace Kvpf {

namespace {

constexpr const char* kGenEol = "\r\n";

bool ReadRecord(const WatermarkPageContext& ctx, WatermarkRecord& record)
{
    record = WatermarkRecord{};
    return CWatermarkInfo(ctx.manager).GetRecord(record);
}

void AppendPageBody(const WatermarkPageContext& ctx, std::string& out)
{
    if (ctx.generator != nullptr)
        ctx.generator->RenderWatermarkBody(out, ctx.manager, GetPageSizeMicrons(ctx), GetImageableAreaMicrons(ctx),
                                           ctx.printer, ctx.devmode);
}

void AppendBodyByType(const WatermarkPageContext& ctx, const WatermarkRecord& record, std::string& out)
{
    if (WatermarkUsesProcedure(ctx, record.wmType)) {
        out += "DrawWatermark";
        out += kGenEol;
    } else if (record.wmType == kWatermarkBitmap)
        WriteBitmapWatermarkBody(ctx, out);
    else
        WriteTextWatermarkBody(ctx, out);
}

}  // namespace

bool GetWatermarkName(IDeviceModelMgr* manager) { return manager != nullptr && IsWatermarkSelected(*manager); }

void BuildWatermarkProcedure(const WatermarkPageContext& ctx, std::string& out)
{
    if (!GetWatermarkName(ctx.manager) || ctx.pageIndex != 0) return;
    WatermarkRecord record{};
    if (!ReadRecord(ctx, record)) return;
    if (!WatermarkUsesProcedure(ctx, record.wmType)) return;
    out += kGenEol;
    // The old allocation mode stays on the operand stack until the closing setglobal restores it.
    // Global mode is needed because globaldict may not hold a procedure allocated in local memory.
    out += "currentglobal true setglobal globaldict /";
    out += "DrawWatermark";
    out += " {\r\n";
    out += "gsave";
    out += kGenEol;
    AppendProcedureBody(ctx, out);
    out += "grestore} put setglobal\r\n";
}

void BuildBackgroundWatermark(const WatermarkPageContext& ctx, std::string& out)
{
    if (!GetWatermarkName(ctx.manager)) return;
    if (!IsPageOptionValue(ctx, "WatermarkOptions", "Background")) return;
    if (IsPageOptionValue(ctx, "WatermarkFirstPageOnly", "On") && ctx.pageIndex != 0) return;
    // A zero count would make the remainder below a division by zero. With 4 pages per sheet and
    // the repeat on, pages 0, 4 and 8 get a block and those between them none.
    const std::uint16_t n = ctx.nupCount == 0 ? 1 : ctx.nupCount;
    if (IsPageOptionValue(ctx, "wmRepeatOnWholePage", "On") && ctx.pageIndex % n != 0) return;
    if (IsScaledToOutputPaper(ctx))
        WriteScaledPaperBlock(ctx, out);
    else
        WriteWatermarkBlock(ctx, out);
}

void BuildForegroundWatermark(const WatermarkPageContext& ctx, std::string& out)
{
    if (!GetWatermarkName(ctx.manager) || IsPageOptionValue(ctx, "WatermarkOptions", "Background")) return;
    const std::uint16_t n = ctx.nupCount;
    // With 4 pages per sheet, first page only and the repeat on, pages 0 to 3 still get a block
    // because they share the first sheet; page 4 ends here.
    if (IsPageOptionValue(ctx, "WatermarkFirstPageOnly", "On") && ctx.pageIndex != 0) {
        if (IsPageOptionValue(ctx, "wmRepeatOnWholePage", "On") && n != 1) {
            if (ctx.pageIndex >= n) return;
        } else if (n == 1 || IsPageOptionValue(ctx, "wmRepeatOnWholePage", "Off")) {
            return;
        }
    }
    if (IsScaledToOutputPaper(ctx))
        WriteScaledPaperBlock(ctx, out);
    else if (n != 1 || IsPageOptionValue(ctx, "EnableMixSizePrint", "True"))
        WriteWatermarkBlock(ctx, out);
    else
        WriteSingleUpForegroundBlock(ctx, out);
}

void WriteWatermarkBlock(const WatermarkPageContext& ctx, std::string& out)
{
    WatermarkRecord record{};
    if (!GetWatermarkName(ctx.manager) || !ReadRecord(ctx, record)) return;
    out += "gsave";
    out += kGenEol;
    WritePlacementTransforms(ctx, out);
    AppendBodyByType(ctx, record, out);
    out += "grestore";
    out += kGenEol;
}

void WriteSingleUpForegroundBlock(const WatermarkPageContext& ctx, std::string& out)
{
    WatermarkRecord record{};
    if (!GetWatermarkName(ctx.manager) || !ReadRecord(ctx, record)) return;
    if (!IsPageOptionValue(ctx, "MultipleUp", "None") || IsPageOptionValue(ctx, "WatermarkOptions", "Background"))
        return;
    out += "gsave\r\ninitclip\r\ninitmatrix\r\n";
    if (ctx.landscape) {
        // After the turn x runs up the sheet and the flipped y runs to the right, so the sheet's
        // lower-left corner already is the page's top left.
        out += "90 rotate";
    } else {
        // The origin moves up to the top-left corner before y is flipped. A height of 297000
        // micrometres gives 841.89 points, rounded to 842.
        const float h = static_cast<float>(GetPageSizeMicrons(ctx)[1]) * 72.0f / 25.4f / 1000.0f;
        out += "0 " + PsInt(TruncToInt32(static_cast<double>(h) + 0.5)) + " translate";
    }
    out += kGenEol;
    if (ctx.resolution != 0) {
        // At 600 dpi this is 0.12, so one unit becomes one device pixel.
        const double s = 72.0f / static_cast<float>(ctx.resolution);
        out += PsFixed(s, 2) + " " + PsFixed(-s, 2) + " scale" + kGenEol;
    }
    const WmArea px = GetImageableAreaPixels(ctx);
    // rectclip takes a corner with a width and a height, so the far corner is turned into a size,
    // in 64 bits to keep the subtraction from overflowing.
    out += PsInt(px[0]) + " " + PsInt(px[1]) + " " + PsInt(std::int64_t{px[2]} - px[0]) + " " +
           PsInt(std::int64_t{px[3]} - px[1]) + " rectclip" + kGenEol;
    out += BuildRotationAndMirroring(ctx);
    AppendBodyByType(ctx, record, out);
    out += "grestore";
    out += kGenEol;
}

void WriteTextWatermarkBody(const WatermarkPageContext& ctx, std::string& out)
{
    out += "%%DrawWatermark";
    out += kGenEol;
    AppendPageBody(ctx, out);
    out += kGenEol;
}

void WriteBitmapWatermarkBody(const WatermarkPageContext& ctx, std::string& out)
{
    AppendPageBody(ctx, out);
    out += kGenEol;
}

}  // namespace Kvpf
