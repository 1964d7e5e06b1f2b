// Feeds arbitrary bytes to the adjustment preview's picture builder as a
// bitmap resource: the header, colour table and rows are read only within
// the bytes, and a picture is made only of a whole 8-bit resource.
#include <cstdint>
#include <vector>

#include "pages/qualitypictures.h"
#include "support/machine_root.h"
#include "win/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testsupport::UseOwnMachine();
    const std::vector<BYTE> bytes(data, data + size);
    HBITMAP bitmap = Kvpf::BuildRecolouredBitmap(nullptr, bytes.data(), bytes.size(), [](Kvpf::PaletteEntryBgr* t) {
        Kvpf::AdjustPaletteRange(t, 2, 127, 100, -40, 60, false);
        Kvpf::AdjustPaletteRange(t, 98, 113, 0, 0, 0, true);
    });
    if (bitmap != nullptr) DeleteObject(bitmap);
    return 0;
}
