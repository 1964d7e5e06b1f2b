// Feeds arbitrary bytes to the picture readers as a bitmap file and as an
// icon file, and reads back what they made.
#include <cstdint>
#include <string_view>

#include "machine/machine.h"
#include "support/machine_root.h"
#include "win/gdi.h"
#include "win/images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testsupport::UseOwnMachine();
    testsupport::WriteFile(u"C:\\fuzz\\picture", std::string_view(reinterpret_cast<const char*>(data), size));
    for (UINT flags : {LR_LOADFROMFILE, LR_LOADFROMFILE | LR_CREATEDIBSECTION, LR_LOADFROMFILE | LR_MONOCHROME}) {
        HANDLE bitmap = LoadImageW(nullptr, u"C:\\fuzz\\picture", IMAGE_BITMAP, 0, 0, flags);
        if (!bitmap) continue;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        DeleteObject(bitmap);
    }
    for (int size : {0, 16, 48}) {
        HICON icon = static_cast<HICON>(LoadImageW(nullptr, u"C:\\fuzz\\picture", IMAGE_ICON, size, size, LR_LOADFROMFILE));
        if (!icon) continue;
        ICONINFO info{};
        if (GetIconInfo(icon, &info)) {
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        DestroyIcon(icon);
    }
    return 0;
}
