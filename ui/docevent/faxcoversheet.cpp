/*
 * Builds the printer-language bytes of one fax cover page. Generate chooses a PostScript or PCL
 * writer for the start and end of the page, and DrawCoverSheet puts the sender, recipient and
 * message blocks between them, from top to bottom. The blocks work in screen pixels and share a
 * draw context whose box.top is the running position. DrawTextBlock turns each text into a GDI
 * path and fills it, scaled to the printer's resolution, into a separate buffer that Generate
 * joins to the page.
 */
#include "docevent/faxcoversheet.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "devicemodelmgr.h"
#include "support/convert.h"
#include "watermark/minigdi/xspooler.h"
#include "idatamgr.h"
#include "spooler/infobuffers.h"
#include "watermark/minigdi/minigdi.h"
#include "win/gdi.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace Kvpf {

// Lives only during one Generate call, as it holds references to that call's locals and to the
// caller's holder. The box is in screen pixels: left and right stay fixed, top moves down as
// blocks are drawn, and each block sets the bottom on its own copy.
struct CoverSheetDrawContext {
    CGraphics& graphics;
    HDC dc;
    GDIInfo screen;
    const FaxCoverSheetHolder& holder;
    const FaxCoverRecord& record;
    IDataMgr* data;
    std::u16string library;  // the string library of the "String" layout entry
    RECT box{};
    int lineHeight = 0;
};

namespace {

constexpr int kWeightNormal = 400;
constexpr int kWeightHeading = 700;
// These line counts bound the drawing boxes. They reserve no space, since the position advances by
// the height really drawn.
constexpr int kRecipientListLines = 25;
constexpr int kMessageLines = 15;

void AppendText(std::unique_ptr<CharBuffer>& out, const char* text, std::size_t length)
{
    AppendCharBuffer(out, text, static_cast<std::uint32_t>(length));
}

// One header line, built as the writer always has in a 260-byte buffer.
template <class... Args>
void AppendLine(std::unique_ptr<CharBuffer>& out, const char* format, Args... args)
{
    char line[260] = {};
    const int length = std::snprintf(line, sizeof line, format, args...);
    if (length <= 0) return;
    // snprintf returns the full length even when it had to cut the text. The text is therefore
    // held to 257 characters, which leaves room for CR and LF inside the 260 bytes.
    const std::size_t used = static_cast<std::size_t>(length) < sizeof line - 2 ? static_cast<std::size_t>(length)
                                                                                  : sizeof line - 3;
    line[used] = '\r';
    line[used + 1] = '\n';
    AppendText(out, line, used + 2);
}

int ToPoints(std::int32_t micrometres)
{
    // Micrometres to millimetres, to inches, to points, rounded to the nearest. A4's 210000 by
    // 297000 gives 595 by 842.
    return static_cast<int>(static_cast<double>(static_cast<float>(micrometres) / 1000 / 25.4) * 72 + 0.5);
}

std::u16string Text(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

std::u16string ResourceText(CoverSheetDrawContext& context, DWORD id)
{
    std::u16string text;
    if (context.data == nullptr || context.library.empty() || !context.data->LoadString(context.library, id, text))
        text.clear();
    return text;
}

// The text's height on the screen, formatted into the box's width.
int MeasureOnScreen(const std::u16string& text, const LOGFONTW& font, RECT box, UINT format)
{
    // The box is a copy, so the rectangle that DT_CALCRECT adjusts never reaches the caller. A
    // result of 0 means that there was no screen context or that the measuring failed.
    win::ScopedDc screen(CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr));
    if (!screen) return 0;
    win::ScopedGdiObject created(CreateFontIndirectW(&font));
    HGDIOBJ previous = SelectObject(screen.get(), created.get());
    const int height =
        DrawTextW(screen.get(), text.c_str(), static_cast<int>(text.size()), &box, format | DT_CALCRECT);
    // The font must be out of the context before its holder deletes it.
    SelectObject(screen.get(), previous);
    return height;
}

LOGFONTW CoverFont(const GDIInfo& screen, int weight)
{
    LOGFONTW font{};
    // A negative height asks for the character height instead of the cell height. 12 points at 96
    // dpi give -16.
    font.lfHeight = -MulDiv(12, screen.dpiX, 72);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"MS Shell Dlg";
    // The count includes the closing NUL.
    for (std::size_t i = 0; i < sizeof face / sizeof face[0]; ++i) font.lfFaceName[i] = face[i];
    return font;
}

}  // namespace

// ----- Page writers ------------------------------------------------------------

void CDFaxCoverSheetInjection_PS::BeginPage(const std::string&, const CoverPaperSize& size,
                                            const std::int32_t resolution[2], std::unique_ptr<CharBuffer>& out)
{
    // This comment line precedes the save that EndPage's restore undoes, so the page size and
    // scaling set here do not outlast the cover sheet.
    const char head[] = "%%DFax Cover Sheet\r\n";
    AppendText(out, head, sizeof head - 1);
    const int width = ToPoints(size.width), height = ToPoints(size.height);
    AppendText(out, "save\r\n", 6);
    AppendLine(out, "<</PageSize [%d %d]>>setpagedevice", width, height);
    // PostScript counts upwards from the bottom left corner. Moving the origin to the top and
    // flipping y gives the downward axis that the drawing uses.
    AppendLine(out, "0 %d translate", height);
    AppendLine(out, "%.2f %.2f scale", 1.0, -1.0);
    // One unit becomes one printer dot: at 600 dpi the scale is 72 / 600 = 0.12. The zero test
    // avoids a division by zero.
    const double x = resolution[0] != 0 ? 72.0 / resolution[0] : 0.0;
    const double y = resolution[1] != 0 ? 72.0 / resolution[1] : 0.0;
    AppendLine(out, "%.2f %.2f scale", x, y);
}

void CDFaxCoverSheetInjection_PS::EndPage(std::unique_ptr<CharBuffer>& out)
{
    const char trailer[] = "showpage\r\nrestore\r\n";
    AppendText(out, trailer, sizeof trailer - 1);
}

// Uses neither the measured size nor the resolution: the paper is chosen by its name alone.
void CDFaxCoverSheetInjection_PCL::BeginPage(const std::string& paper, const CoverPaperSize&, const std::int32_t*,
                                             std::unique_ptr<CharBuffer>& out)
{
    // Orientation portrait.
    const char orientation[] = {'\xC0', '\x00', '\xF8', '\x28'};
    AppendText(out, orientation, sizeof orientation);
    // A paper without a media size of its own gets none: the device keeps
    // the size it has.
    if (paper == "A4" || paper == "Letter") {
        const char media[] = {'\xC0', paper == "A4" ? '\x02' : '\x00', '\xF8', '\x25'};
        AppendText(out, media, sizeof media);
    }
    const char rest[] = {'\xC0', '\x01', '\xF8', '\x26', '\x43', '\x61'};
    AppendText(out, rest, sizeof rest);
}

void CDFaxCoverSheetInjection_PCL::EndPage(std::unique_ptr<CharBuffer>& out)
{
    const char trailer[] = {'\x60', '\x44'};
    AppendText(out, trailer, sizeof trailer);
}

// ----- Generator ---------------------------------------------------------------

CFaxCoverSheetJobGenerator::CFaxCoverSheetJobGenerator() : screen_(std::make_unique<GDIInfo>()) {}

CFaxCoverSheetJobGenerator::~CFaxCoverSheetJobGenerator() = default;

// The name serves both as the option looked up for the paper's dimensions and as the PCL writer's
// media choice. A record with another paper code gives an empty name, as does a missing record.
std::string CFaxCoverSheetJobGenerator::GetPaperName(const FaxCoverSheetHolder& holder)
{
    const FaxCoverRecord* record = holder.Record();
    if (record == nullptr) return {};
    if (record->paper == 0) return "A4";
    if (record->paper == 1) return "Letter";
    return {};
}

bool CFaxCoverSheetJobGenerator::GetPaperSize(IDeviceModelMgr* model, const FaxCoverSheetHolder& holder,
                                              CoverPaperSize& size)
{
    // Cleared first, so a failed lookup leaves zeros and not an earlier paper's numbers.
    size = {};
    if (model == nullptr) return false;
    std::vector<std::string> numbers;
    if (model->GetOptionAttributeList("PaperSize", GetPaperName(holder), "PaperDimension", numbers) != S_OK ||
        numbers.size() < 2)
        return false;
    // Read as atoi reads them, like every paper number of the description.
    size.width = LeadingDecimal(numbers[0]);
    size.height = LeadingDecimal(numbers[1]);
    return true;
}

void CFaxCoverSheetJobGenerator::Generate(std::unique_ptr<CharBuffer>& out, IDataMgr* data, HANDLE printer,
                                          const FaxCoverSheetHolder& holder, const DEVMODEW* devmode)
{
    // The output starts as an empty, NUL-ended buffer, and only the last statement replaces it.
    // Each early return thus leaves it with a used count of 0, never with half a page.
    InitCharBuffer(out);
    out->used = 0;
    out->bytes[0] = 0;
    auto* model = data != nullptr ? dynamic_cast<CDeviceModelMgr*>(data->GetDeviceModelMgr()) : nullptr;
    const FaxCoverRecord* record = holder.Record();
    if (model == nullptr || printer == nullptr || devmode == nullptr || record == nullptr) return;

    CPrinterInfoBuffer printerInfo(printer, 2);
    if (!printerInfo.LoadPrinterInfo()) return;
    const auto* info2 = reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo.Get());
    // A printer that keeps no default devmode gets the job's: the core driver
    // makes no context without one.
    const DEVMODEW* dcDevmode = info2->pDevMode != nullptr ? info2->pDevMode : devmode;
    win::ScopedDc memoryDc;
    {
        // The printer context serves only as the model for the memory context and is closed at the
        // end of this block; the memory context does not depend on it afterwards. The printer name
        // points into printerInfo, which must still exist here.
        win::ScopedDc printerDc(CreateDCW(u"WINSPOOL", info2->pPrinterName, nullptr, dcDevmode));
        if (!printerDc) return;
        memoryDc.reset(CreateCompatibleDC(printerDc.get()));
    }
    if (!memoryDc) return;

    std::unique_ptr<IDFaxCoverSheetInjection> writer;
    std::string pdl;
    // The language is settled before anything is drawn. A value other than PS or PCL yields no
    // cover sheet.
    if (data->GetOptionA("PDLKind", pdl) != S_OK) return;
    if (pdl == "PS")
        writer = std::make_unique<CDFaxCoverSheetInjection_PS>();
    else if (pdl == "PCL")
        writer = std::make_unique<CDFaxCoverSheetInjection_PCL>();
    else
        return;

    CoverPaperSize size;
    GetPaperSize(model, holder, size);
    const std::string paper = GetPaperName(holder);
    // Declared outside the try block because the drawing objects write into it and its buffer is
    // read after they are gone.
    CXSpooler sink;
    std::unique_ptr<CharBuffer> page;
    InitCharBuffer(page);
    try {
        CPrintDC print(memoryDc.get(), model, devmode);
        print.output = &sink;
        CGraphics graphics(print);
        // The page start goes straight to the page buffer while the drawing collects in the sink.
        // Appending the sink afterwards keeps the order start, body, end.
        writer->BeginPage(paper, size, graphics.Resolution(), page);
        CoverSheetDrawContext context{graphics, memoryDc.get(), GDIInfo(), holder, *record, data, {}, {}, 0};
        context.screen = *screen_;
        // Without the string library the headings and labels become empty texts; the user's own
        // texts do not depend on it.
        if (!data->LoadStringResource("String", context.library)) context.library.clear();
        DrawCoverSheet(context);
    } catch (const std::exception&) {
        // The page built so far is dropped and the output stays empty.
        return;
    }
    if (sink.buffer && sink.buffer->used != 0) AppendCharBuffer(page, sink.buffer->bytes.get(), sink.buffer->used);
    writer->EndPage(page);
    out = std::move(page);
}

// Guards the sender block, so that its heading is not drawn with nothing beneath it. One non-empty
// text of the five is enough, but only if the sender was asked for.
bool CFaxCoverSheetJobGenerator::HasSenderInfo(const CoverSheetDrawContext& context) const
{
    const FaxCoverRecord& r = context.record;
    if (r.senderWanted == 0) return false;
    for (const char16_t* text :
         {r.senderLine1, r.senderLine2, r.senderLine3, r.senderValue22550, r.senderValue22551})
        if (text != nullptr && *text != 0) return true;
    return false;
}

bool CFaxCoverSheetJobGenerator::DrawCoverSheet(CoverSheetDrawContext& context)
{
    SetTextColor(context.dc, RGB(0, 0, 0));
    const LOGFONTW font = CoverFont(context.screen, kWeightNormal);
    // Half an inch from the left, seven inches wide, starting one and a half inches down. At 96
    // dpi this is left 48, right 720, top 144.
    context.box.left = context.screen.dpiX / 2;
    context.box.right = context.box.left + 7 * context.screen.dpiX;
    context.box.top = context.screen.dpiY * 3 / 2;
    context.lineHeight = MeasureOnScreen(u" ", font, context.box, 0);
    // Box heights and gaps are multiples or fractions of this height, so nothing can be laid out
    // without it.
    if (context.lineHeight <= 0) return false;

    bool ok = true;
    if (HasSenderInfo(context)) ok = DrawSenderBlock(context);
    const FaxCoverRecord& r = context.record;
    // Form 1 is a list of NUL-ended names, form 2 a single text. Either counts as empty when its
    // pointer is null or its first character is NUL.
    const bool noRecipients = r.recipientForm == 0 ||
                              (r.recipientForm == 2 && (r.recipientText == nullptr || *r.recipientText == 0)) ||
                              (r.recipientForm == 1 && (r.recipients == nullptr || *r.recipients == 0));
    if (ok && !noRecipients) ok = DrawRecipientBlock(context);
    if (ok && r.message != nullptr && *r.message != 0) ok = DrawMessageBlock(context);
    return ok;
}

bool CFaxCoverSheetJobGenerator::DrawHeading(CoverSheetDrawContext& context, DWORD textId)
{
    RECT box = context.box;
    box.bottom = box.top + context.lineHeight;
    const int drawn = DrawTextBlock(context, box, kWeightHeading, ResourceText(context, textId), DT_WORDBREAK);
    if (drawn == 0) return false;
    // Moves the shared position below the heading, so the caller's next text starts there.
    context.box.top += drawn;
    return true;
}

bool CFaxCoverSheetJobGenerator::DrawSenderBlock(CoverSheetDrawContext& context)
{
    if (!DrawHeading(context, kCoverSenderHeading)) return false;
    const FaxCoverRecord& r = context.record;
    for (const char16_t* line : {r.senderLine1, r.senderLine2, r.senderLine3})
        if (!DrawTextLine(context, Text(line))) return false;
    const std::pair<DWORD, const char16_t*> labelled[] = {{kCoverLabel22550, r.senderValue22550},
                                                           {kCoverLabel22551, r.senderValue22551}};
    for (const auto& [label, value] : labelled) {
        // A label is left out together with its missing value.
        if (value == nullptr || *value == 0) continue;
        if (!DrawTextLine(context, ResourceText(context, label) + Text(value))) return false;
    }
    context.box.top += context.lineHeight / 2;
    return true;
}

bool CFaxCoverSheetJobGenerator::DrawRecipientBlock(CoverSheetDrawContext& context)
{
    if (!DrawHeading(context, kCoverRecipientHeading)) return false;
    if (context.record.recipientForm == 2) return DrawRecipientText(context);
    if (context.record.recipientForm == 1) return DrawRecipientList(context);
    return true;
}

bool CFaxCoverSheetJobGenerator::DrawRecipientText(CoverSheetDrawContext& context)
{
    RECT box = context.box;
    box.bottom = box.top + context.lineHeight;
    const int drawn =
        DrawTextBlock(context, box, kWeightNormal, Text(context.record.recipientText), DT_WORDBREAK | DT_NOCLIP);
    if (drawn == 0) return false;
    context.box.top += drawn + context.lineHeight / 2;
    return true;
}

bool CFaxCoverSheetJobGenerator::DrawRecipientList(CoverSheetDrawContext& context)
{
    std::vector<std::u16string> names;
    CDFaxHandlerProxy::MultiSzToStringList(context.holder, names);
    std::u16string joined;
    // The names form one running text with single spaces between them, which wraps at the box's
    // width instead of taking a line for each name.
    for (const std::u16string& name : names) joined += (joined.empty() ? u"" : u" ") + name;
    RECT box = context.box;
    box.bottom = box.top + kRecipientListLines * context.lineHeight;
    const int drawn = DrawTextBlock(context, box, kWeightNormal, joined, DT_WORDBREAK);
    if (drawn == 0) return false;
    context.box.top += drawn + context.lineHeight / 2;
    return true;
}

bool CFaxCoverSheetJobGenerator::DrawMessageBlock(CoverSheetDrawContext& context)
{
    if (!DrawHeading(context, kCoverMessageHeading)) return false;
    RECT box = context.box;
    box.bottom = box.top + kMessageLines * context.lineHeight;
    // The message stays above the page's lower margin.
    int limit = 0;
    // The limit is 10.5 inches down on Letter and 11.2 on A4. At 96 dpi that is 1008 and 1075
    // pixels, multiplied before dividing to keep the fraction. With 16-pixel lines, a message box
    // starting at 800 would end at 1040 and is cut to 1008 on Letter.
    if (context.record.paper == 1) limit = context.screen.dpiY * 21 / 2;
    if (context.record.paper == 0) limit = context.screen.dpiY * 112 / 10;
    if (limit != 0 && box.bottom > limit) box.bottom = limit;
    return DrawTextBlock(context, box, kWeightNormal, Text(context.record.message), DT_WORDBREAK) != 0;
}

bool CFaxCoverSheetJobGenerator::DrawTextLine(CoverSheetDrawContext& context, const std::u16string& text)
{
    // An empty line succeeds without moving the position, so unused sender lines leave no gap.
    if (text.empty()) return true;
    RECT box = context.box;
    // Measured first with the same font, width and wrapping, so that the box is tall enough for a
    // text that breaks into several lines.
    const int height = MeasureOnScreen(text, CoverFont(context.screen, kWeightNormal), box, DT_WORDBREAK);
    box.bottom = box.top + height;
    const int drawn = DrawTextBlock(context, box, kWeightNormal, text, DT_WORDBREAK);
    if (drawn == 0) return false;
    context.box.top += drawn;
    return true;
}

int CFaxCoverSheetJobGenerator::DrawTextBlock(CoverSheetDrawContext& context, RECT box, int weight,
                                              const std::u16string& text, UINT format)
{
    CGraphics& graphics = context.graphics;
    // Starting from the identity gives each block the same scale. With a 600 dpi printer and a 96
    // dpi screen the factor is 6.25, so the left edge at 48 pixels lands on dot 300, again half an
    // inch.
    graphics.world = XFORM{1, 0, 0, 1, 0, 0};
    const std::int32_t* resolution = graphics.Resolution();
    graphics.ScaleTransform(static_cast<float>(resolution[0]) / static_cast<float>(context.screen.dpiX),
                            static_cast<float>(resolution[1]) / static_cast<float>(context.screen.dpiY));
    const LOGFONTW font = CoverFont(context.screen, weight);
    win::ScopedGdiObject created(CreateFontIndirectW(&font));
    HGDIOBJ previous = SelectObject(context.dc, created.get());
    // With an opaque background GDI would add the text's background box to the path, and the fill
    // would then cover it.
    SetBkMode(context.dc, TRANSPARENT);
    int drawn = 0;
    CPath path;
    // Inside the bracket DrawTextW records the glyph outlines instead of painting them. If the
    // path cannot be begun, the height stays 0, which callers take as failure.
    if (BeginPath(context.dc)) {
        drawn = DrawTextW(context.dc, text.c_str(), static_cast<int>(text.size()), &box, format);
        EndPath(context.dc);
        path.ReadPath();
    }
    SelectObject(context.dc, previous);
    // A text without outlines, such as one of blanks only, fills nothing, yet its height is still
    // returned and moves the position.
    if (!path.Points().empty()) graphics.FillPath(CSolidBrush(RGB(0, 0, 0)), path);
    return drawn;
}

}  // namespace Kvpf
