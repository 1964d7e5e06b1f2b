// watermark: the printer's current watermark (its "wm" settings) drawn by
// the watermark painter on an A4 page of 96-dpi pixels: as a PNG picture
// through the screen back-end, or as a one-page PostScript document whose
// body the PostScript back-end wrote at the devmode's print quality. Prints
// the watermark's extent and its bounds on the page.
#include <iterator>
#include <ostream>
#include <string>

#include "devicemodelmgr.h"
#include "watermark/minigdi/xspooler.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/settings_store.h"
#include "host/utf8_text.h"
#include "host/watermark_by_name.h"
#include "machine/machine.h"
#include "watermark/minigdi/minigdi.h"
#include "watermark/watermarkinfo.h"
#include "watermark/wmpainter.h"
#include "win/scoped.h"

namespace host {
namespace {

// A4 in pixels at 96 dpi, and in points.
constexpr int kPageWidth = 794;
constexpr int kPageHeight = 1123;
constexpr int kPageWidthPoints = 595;
constexpr int kPageHeightPoints = 842;

// Draws the record with a painter on the drawing context; prints its extent
// and bounds.
bool Paint(Kvpf::CGraphics& graphics, HDC measuring, const Kvpf::WatermarkRecord& record, std::ostream& out)
{
    Kvpf::CWatermarkPainter painter(&graphics, measuring, kPageWidth, kPageHeight, {0, 0, kPageWidth, kPageHeight},
                                    {0, 0, 0, 0});
    painter.record = record;
    RECT extent{};
    if (painter.GetExtentRect(&extent)) out << "extent " << extent.right << " x " << extent.bottom << "\n";
    RECT bounds{};
    if (painter.GetBoundsOnPage(&bounds))
        out << "bounds " << bounds.left << " " << bounds.top << " " << bounds.right << " " << bounds.bottom << "\n";
    const bool text = record.wmType == Kvpf::kWatermarkText || record.wmType == Kvpf::kWatermarkTimeStamp;
    return text ? painter.DrawTextWatermark() : painter.DrawBitmapWatermark();
}

}  // namespace

int RunWatermark(const Arguments& args, std::ostream& out)
{
    const std::string& form = args[1];
    const std::string& file = args[2];
    if (form != "png" && form != "ps") throw UsageError("the picture is png or ps, not " + ShownText(form));
    const char* const what = form == "png" ? "the picture" : "the document";
    RequireOutputFile(file, what);
    SettingsSession session(args[0], args.devmodeFile);
    Kvpf::IDeviceModelMgr& data = session.Manager();
    // In their order: a watermark's name chooses the stored watermark, whose
    // values the later sets change.
    for (const auto& set : args.sets) {
        CommitSettings(data, {set});
        if (set.first == "wmName") SelectWatermarkByName(session, set.second);
    }
    Kvpf::WatermarkRecord record{};
    if (!Kvpf::CWatermarkInfo(&data).GetRecord(record)) throw HostError("the watermark settings could not be read");
    // The picture file is the user's to name: a FIFO, a device or a folder
    // is refused as such rather than drawn as nothing.
    if (record.wmType == Kvpf::kWatermarkBitmap && record.wmBitmap[0] != 0) {
        std::u16string bitmap;
        for (std::size_t i = 0; i < std::size(record.wmBitmap) && record.wmBitmap[i] != 0; ++i)
            bitmap.push_back(record.wmBitmap[i]);
        RequireRegularMachineFile(machine::ToUtf8(bitmap), "watermark bitmap");
    }

    win::ScopedDc dc(CreateCompatibleDC(nullptr));
    win::ScopedGdiObject surface(CreateBitmap(kPageWidth, kPageHeight, 1, 32, nullptr));
    if (!dc || !surface) throw HostError("no drawing surface could be made");
    HGDIOBJ previous = SelectObject(dc.get(), surface.get());
    PatBlt(dc.get(), 0, 0, kPageWidth, kPageHeight, WHITENESS);
    bool drawn = false;
    if (form == "png") {
        {
            Kvpf::CPaintDC paint(dc.get(), &data);
            Kvpf::CGraphics graphics(paint);
            drawn = Paint(graphics, dc.get(), record, out);
        }
        SelectObject(dc.get(), previous);
        WritePngOutputFile(static_cast<HBITMAP>(surface.get()), file, what);
    } else {
        std::string kind;
        data.GetOptionA("PDLKind", kind);
        if (kind != "PS") {
            SelectObject(dc.get(), previous);
            throw HostError("the printer's page description language is " + ShownText(kind) + ", not PostScript");
        }
        const std::vector<BYTE> devmode = session.Devmode();
        const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
        Kvpf::CXSpooler sink;
        {
            Kvpf::CPrintDC print(dc.get(), &data, dm);
            print.output = &sink;
            Kvpf::CGraphics graphics(print);
            drawn = Paint(graphics, dc.get(), record, out);
        }
        SelectObject(dc.get(), previous);
        const int dpi = static_cast<std::int16_t>(dm->dmPrintQuality);
        // Device pixels from the top-left corner, y down, as the body is written.
        std::string document = "%!PS-Adobe-3.0\r\n%%Pages: 1\r\n%%EndComments\r\n%%Page: 1 1\r\n<</PageSize [" +
                               std::to_string(kPageWidthPoints) + " " + std::to_string(kPageHeightPoints) +
                               "]>> setpagedevice\r\n0 " + std::to_string(kPageHeightPoints) + " translate 72 " +
                               std::to_string(dpi) + " div dup neg scale\r\n";
        document.append(sink.buffer->bytes.get(), sink.buffer->used);
        document += "showpage\r\n%%EOF\r\n";
        WriteOutputFile(file, what, document);
    }
    out << (drawn ? "drawn" : "not drawn") << " " << ShownPath(file) << "\n";
    return drawn ? 0 : 1;
}

}  // namespace host
