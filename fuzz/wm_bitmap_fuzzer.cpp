// Feeds arbitrary bytes to the watermark picture reader as a .bmp file: it
// loads, converts to 24 bits, lightens, greys and shrinks what it accepted.
#include <cstdint>
#include <string_view>

#include "support/machine_root.h"
#include "watermark/minigdi/mgbitmap.h"
#include "win/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testsupport::UseOwnMachine();
    testsupport::WriteFile(u"C:\\fuzz\\watermark.bmp", std::string_view(reinterpret_cast<const char*>(data), size));
    HDC dc = CreateCompatibleDC(nullptr);
    {
        Kvpf::CPaintDC paint(dc, nullptr);
        Kvpf::CGraphics graphics(paint);
        Kvpf::CBitmap bitmap(u"C:\\fuzz\\watermark.bmp");
        if (bitmap.Load() && bitmap.valid) {
            bitmap.ApplyDensity(40);
            bitmap.ToGrey();
            bitmap.Scale(0.37);
        }
    }
    DeleteDC(dc);
    return 0;
}
