// Feeds arbitrary bytes as the .bmp picture of a PCL/PLW watermark: the
// overlay drawing reads it and copies it onto a context with StretchDIBits,
// anchored in the page's centre and repeated over it, opaque and over the
// page. A picture whose stated rows the file does not hold is refused before
// any row is copied.
#include <cstdint>
#include <string_view>

#include "support/machine_root.h"
#include "watermark/print/overlaydraw.h"
#include "win/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testsupport::UseOwnMachine();
    testsupport::WriteFile(u"C:\\fuzz\\overlay.bmp", std::string_view(reinterpret_cast<const char*>(data), size));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP page = CreateBitmap(48, 64, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, page);
    // A small page at a low resolution keeps each copy a few pixels wide.
    const Kvpf::OverlayLayout layout{{0, 0, 0}, {0, 0, 48, 64}, {0, 0, 48, 64}};
    const Kvpf::GdiOverlayContext context{nullptr, nullptr, 1};
    for (const auto& [position, transparent] : {std::pair<std::uint16_t, bool>{0x0202, false}, {0x0303, true}, {0, true}})
        Kvpf::DrawBitmapOnPrinterDC(context, dc, layout, 24, position, u"C:\\fuzz\\overlay.bmp", transparent, 50,
                                    true, false, 100);
    SelectObject(dc, previous);
    DeleteObject(page);
    DeleteDC(dc);
    return 0;
}
