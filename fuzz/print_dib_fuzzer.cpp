// Feeds arbitrary bytes as a .bmp file to the printer-context picture reader:
// it loads with and without greying, at full and half density, and the
// block it answers holds the header, colour table and image it states.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/machine_root.h"
#include "watermark/print/dibfile.h"
#include "win/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testsupport::UseOwnMachine();
    testsupport::WriteFile(u"C:\\fuzz\\print.bmp", std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [mono, density] : {std::pair{false, 100}, std::pair{true, 50}}) {
        HGLOBAL block = Kvpf::LoadDibFile(u"C:\\fuzz\\print.bmp", mono, density);
        if (block == nullptr) continue;
        BITMAPINFOHEADER header{};
        if (!Kvpf::GetDibInfoHeader(block, header)) std::abort();
        const std::size_t stated = 40 + 4 * static_cast<std::size_t>(Kvpf::GetDibColorCount(header)) + header.biSizeImage;
        if (GlobalSize(block) < stated) std::abort();
        GlobalFree(block);
    }
    return 0;
}
