/*
 * Builds the PostScript texts of one page's watermark and hands them to the rendering plug-in at
 * up to three injection points. Generate reads the paper's imageable area, fills a
 * WatermarkPageContext that points to a local generator, and sends each text through
 * SendInjectionData, which cuts it to the escape's fixed buffer. While a text is being built, the
 * page code can call back through that generator into RenderWatermarkBody, which paints the stored
 * record and appends the PostScript collected in a sink. The handler owns the one buffer and it is
 * refilled for every piece.
 */
#include "support/convert.h"
#include "watermark/print/wmjobgen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "devicemodelmgr.h"
#include "watermark/minigdi/xspooler.h"
#include "spooler/infobuffers.h"
#include "watermark/print/wmpsgen.h"
#include "watermark/watermarkinfo.h"
#include "watermark/wmpainter.h"
#include "win/littleendian.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

int SendBuffer(WatermarkJobHandler& handler, const BYTE* buffer)
{
    if (handler.send) return handler.send(buffer, kInjectionBufferSize);
    return ExtEscape(handler.dc, static_cast<int>(kEscapeWatermarkText), static_cast<int>(kInjectionBufferSize),
                     reinterpret_cast<LPCSTR>(buffer), 0, nullptr);
}

// Micrometres to pixels at the painter's reference resolution.
std::int32_t ToReference(std::int32_t microns, std::int32_t resolution)
{
    const auto product = static_cast<std::int32_t>(static_cast<std::int64_t>(microns) * resolution);
    // An A4 width of 210,000 at 96 dpi gives 20,160,000 / 1000 / 25.4 = 793.7; adding 0.5 before
    // the cut rounds it to 794.
    const float f = static_cast<float>(product) / 1000.0f / 25.4f;
    return TruncToInt32(static_cast<double>(f) + 0.5);
}

}  // namespace

// A text of 70,000 bytes gives n = 1 and r = 4,465: a full piece with flag 0, then the rest with
// flag 1. Empty text still sends one zeroed buffer with its header, which is how Generate empties
// a point. When the handler has no buffer slot, nothing is sent and the answer is 0.
int CWMJobGenerator::SendInjectionData(WatermarkJobHandler& handler, WORD point, const std::string& text, WORD page)
{
    if (handler.buffer == nullptr) return 0;
    std::unique_ptr<BYTE[]>& buffer = *handler.buffer;
    if (!buffer) buffer = std::make_unique<BYTE[]>(kInjectionBufferSize);
    const std::size_t n = text.size() / kInjectionPieceMax;
    const std::size_t r = text.size() - n * kInjectionPieceMax;
    auto sendPiece = [&](bool more, std::size_t from, std::size_t length) {
        // Clearing the whole buffer removes the previous piece and also ends the text: at most
        // 65,535 bytes go into a room of 65,536, so at least one zero byte follows them.
        std::memset(buffer.get(), 0, kInjectionBufferSize);
        const std::span<BYTE> header(buffer.get(), kInjectionHeaderSize);
        // The flag is 0 on the piece that starts a text and 1 on those that continue it; it does
        // not announce that further pieces follow.
        win::StoreLe32(header, 0, more ? 1 : 0);
        win::StoreLe32(header, 4, static_cast<std::uint32_t>(kInjectionTextRoom));
        win::StoreLe16(header, 8, point);
        win::StoreLe16(header, 10, page);
        if (length != 0) std::memcpy(buffer.get() + kInjectionHeaderSize, text.data() + from, length);
        return SendBuffer(handler, buffer.get());
    };
    int result = 0;
    for (std::size_t k = 0; k < n; ++k) result = sendPiece(k > 0, k * kInjectionPieceMax, kInjectionPieceMax);
    // A text that divides evenly, such as 65,535 bytes, has gone out completely in the loop; one
    // more piece would be an empty continuation.
    if (!text.empty() && r == 0) return result;
    return sendPiece(n > 0, n * kInjectionPieceMax, r);
}

bool CWMJobGenerator::GetImageableArea(const WatermarkJobHandler& handler, WmArea& out)
{
    if (handler.manager == nullptr || handler.devmode == nullptr) return false;
    const char* paper = nullptr;
    // The driver's private data follows the public part of the devmode, so the size has to cover
    // both.
    const DWORD size = DWORD{handler.devmode->dmSize} + handler.devmode->dmDriverExtra;
    if (handler.manager->GetOptionFromDevmode(handler.devmode, size, "PaperSize", &paper) != S_OK ||
        paper == nullptr)
        return false;
    // The attribute lists its edges as y1, y0, x1, x0: "4000", "100", "3000", "200" becomes the
    // area 200, 100, 3000, 4000.
    std::vector<std::string> list;
    if (handler.manager->GetOptionAttributeList("PaperSize", paper, "ImageableArea", list) != S_OK ||
        list.size() < 4)
        return false;
    // The description's edges are read as atoi reads them, like every paper number.
    out = {LeadingDecimal(list[3]), LeadingDecimal(list[1]), LeadingDecimal(list[2]), LeadingDecimal(list[0])};
    return true;
}

bool CWMJobGenerator::Generate(WatermarkJobHandler& handler)
{
    // With no watermark selected nothing is sent at all, not even the empty texts.
    if (!GetWatermarkName(handler.manager)) return false;
    const WORD page = handler.pageIndex;
    WmArea area{};
    // A page whose texts cannot be built still empties the three points, so
    // that it never shows the previous page's watermark.
    if (handler.devmode == nullptr || handler.devmode->dmPrintQuality <= 0 || !GetImageableArea(handler, area)) {
        SendInjectionData(handler, kInjectEndPageSetup, {}, page);
        if (page == 0) SendInjectionData(handler, kInjectEndSetup, {}, page);
        SendInjectionData(handler, kInjectShowPage, {}, page);
        return false;
    }
    CWMJobGenerator generator;
    WatermarkPageContext ctx;
    // The generator lives on this stack frame, so the context must not be kept beyond the call.
    ctx.generator = &generator;
    ctx.manager = handler.manager;
    ctx.devmode = handler.devmode;
    ctx.landscape = handler.devmode->dmOrientation == DMORIENT_LANDSCAPE;
    ctx.paperLength = handler.devmode->dmPaperLength;
    ctx.paperWidth = handler.devmode->dmPaperWidth;
    ctx.area = area;
    ctx.printer = handler.printer;
    ctx.pageIndex = page;
    // Reads the option through ctx.manager, which therefore has to be set before.
    ctx.nupCount = GetMultipleUpCount(ctx);
    // Known to be positive here. Negative devmode qualities name a quality level instead of dpi
    // and would turn into huge numbers as unsigned.
    ctx.resolution = static_cast<std::uint32_t>(static_cast<std::int32_t>(handler.devmode->dmPrintQuality));

    std::string text;
    BuildBackgroundWatermark(ctx, text);
    SendInjectionData(handler, kInjectEndPageSetup, text, page);
    if (page == 0) {
        text.clear();
        BuildWatermarkProcedure(ctx, text);
        SendInjectionData(handler, kInjectEndSetup, text, page);
    }
    text.clear();
    BuildForegroundWatermark(ctx, text);
    SendInjectionData(handler, kInjectShowPage, text, page);
    return true;
}

// The output is appended to only in the last line, so each early return leaves it as it was.
void CWMJobGenerator::RenderWatermarkBody(std::string& out, IDeviceModelMgr* manager, const WmSize& pageSize,
                                          const WmArea& area, HANDLE printer, const DEVMODEW* devmode)
{
    if (dynamic_cast<CDeviceModelMgr*>(manager) == nullptr || printer == nullptr) return;
    const std::int32_t rx = info ? info->dpiX : 96, ry = info ? info->dpiY : 96;
    const std::int32_t width = ToReference(pageSize[0], rx), height = ToReference(pageSize[1], ry);
    const RECT pageArea{ToReference(area[0], rx), ToReference(area[1], ry), ToReference(area[2], rx),
                        ToReference(area[3], ry)};
    CPrinterInfoBuffer printerInfo(printer, 2);
    if (!printerInfo.LoadPrinterInfo()) return;
    const auto* info2 = reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo.Get());
    // A printer that keeps no default devmode gets the job's: the core driver
    // makes no context without one.
    const DEVMODEW* dcDevmode = info2->pDevMode != nullptr ? info2->pDevMode : devmode;
    win::ScopedDc printerDc(CreateDCW(u"WINSPOOL", info2->pPrinterName, nullptr, dcDevmode));
    if (!printerDc) return;
    win::ScopedDc memoryDc(CreateCompatibleDC(printerDc.get()));
    if (!memoryDc) return;
    CXSpooler sink;
    // The sink is declared outside the block, so its text outlives the print context, graphics and
    // painter that fill it. An exception skips the append, and a half-painted body never reaches
    // the output.
    try {
        CPrintDC print(memoryDc.get(), manager, devmode);
        print.output = &sink;
        CGraphics graphics(print);
        CWatermarkPainter painter(&graphics, memoryDc.get(), width, height, pageArea, RECT{0, 0, 0, 0});
        std::string options;
        if (manager->GetOptionA("WatermarkOptions", options) == S_OK && options == "Transparency")
            painter.hatch = true;
        painter.colour = !PrintsInGrey(manager, devmode);
        if (CWatermarkInfo(manager).GetRecord(painter.record)) {
            if (painter.record.wmType == kWatermarkText || painter.record.wmType == kWatermarkTimeStamp)
                painter.DrawTextWatermark();
            else
                painter.DrawBitmapWatermark();
        }
    } catch (const std::exception&) {
        return;
    }
    if (sink.buffer && sink.buffer->used != 0) out.append(sink.buffer->bytes.get(), sink.buffer->used);
}

}  // namespace Kvpf
