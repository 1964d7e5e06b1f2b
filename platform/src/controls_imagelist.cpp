// Image lists: images of one size, kept by the list as copies of their
// pixels: a bitmap strip is cut into images, an icon's colour image is
// copied (stretched to the list's size when it has another), so the caller
// may delete its bitmap or destroy its icon at once.
// Lists are keys of a table, never pointers, so a destroyed list is refused.
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "api_call.h"
#include "controls.h"
#include "controls_common.h"
#include "machine/machine.h"

namespace platform::controls {
namespace {

// 32-bpp pixels of one image, top-down rows of the list's width.
using Image = std::vector<DWORD>;

struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<Image> images;
};

struct ImageListTable {
    std::mutex lock;
    std::map<ULONG_PTR, ImageList> lists;
    ULONG_PTR next = 0x4000;
};

ImageListTable& Lists()
{
    static auto* table = new ImageListTable;  // lists may outlive static destruction
    return *table;
}

ImageList* Find(ImageListTable& t, HIMAGELIST himl)
{
    auto it = t.lists.find(reinterpret_cast<ULONG_PTR>(himl));
    return it == t.lists.end() ? nullptr : &it->second;
}

// The pixels of a bitmap as 32-bpp rows from the top; empty when GDI cannot
// read it.
std::vector<DWORD> PixelsOf(HBITMAP bitmap, int& width, int& height)
{
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return {};
    width = info.bmWidth;
    height = info.bmHeight;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = -height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    HDC screen = GetDC(nullptr);
    const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (lines != height) return {};
    return pixels;
}

// The list's cell `n` of a picture `width` x `height` pixels wide: the part
// beyond the picture stays 0.
Image CutCell(const ImageList& list, const std::vector<DWORD>& pixels, int width, int height, int n)
{
    Image image(static_cast<std::size_t>(list.cx) * static_cast<std::size_t>(list.cy), 0);
    const int rows = std::min(height, list.cy);
    const int columns = std::min(width - n * list.cx, list.cx);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            image[static_cast<std::size_t>(y * list.cx + x)] =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(n * list.cx + x)];
    return image;
}

// A picture `width` x `height` pixels brought to the list's size: each cell
// pixel takes the picture pixel under its centre, as an icon drawn stretched
// into the cell.
Image ScaleToCell(const ImageList& list, const std::vector<DWORD>& pixels, int width, int height)
{
    Image image(static_cast<std::size_t>(list.cx) * static_cast<std::size_t>(list.cy), 0);
    for (int y = 0; y < list.cy; ++y) {
        const std::int64_t sy = (2 * std::int64_t{y} + 1) * height / (2 * std::int64_t{list.cy});
        for (int x = 0; x < list.cx; ++x) {
            const std::int64_t sx = (2 * std::int64_t{x} + 1) * width / (2 * std::int64_t{list.cx});
            image[static_cast<std::size_t>(y) * static_cast<std::size_t>(list.cx) + static_cast<std::size_t>(x)] =
                pixels[static_cast<std::size_t>(sy * width + sx)];
        }
    }
    return image;
}

// The colour pixels of an icon; empty for a handle that is no icon.
std::vector<DWORD> IconPixels(HICON icon, int& width, int& height)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {};
    std::vector<DWORD> pixels = PixelsOf(info.hbmColor ? info.hbmColor : info.hbmMask, width, height);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return pixels;
}

}  // namespace

int LiveImageLists()
{
    ImageListTable& t = Lists();
    std::lock_guard<std::mutex> guard(t.lock);
    return static_cast<int>(t.lists.size());
}

}  // namespace platform::controls

using namespace platform::controls;

extern "C" PLATFORM_API HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow)
{
    return platform::LastErrorCall("ImageList_Create", nullptr, [&]() -> HIMAGELIST {
        if (cx <= 0 || cy <= 0 || cInitial < 0 || cGrow < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto& t = Lists();
        std::lock_guard<std::mutex> guard(t.lock);
        ImageList list;
        list.cx = cx;
        list.cy = cy;
        list.flags = flags;
        list.images.reserve(static_cast<std::size_t>(cInitial));
        const ULONG_PTR key = t.next;
        t.next += 8;
        t.lists.emplace(key, std::move(list));
        return reinterpret_cast<HIMAGELIST>(key);
    });
}

extern "C" PLATFORM_API BOOL WINAPI ImageList_Destroy(HIMAGELIST himl)
{
    auto& t = Lists();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.lists.erase(reinterpret_cast<ULONG_PTR>(himl)) ? TRUE : FALSE;
}

extern "C" PLATFORM_API int WINAPI ImageList_GetImageCount(HIMAGELIST himl)
{
    auto& t = Lists();
    std::lock_guard<std::mutex> guard(t.lock);
    const ImageList* list = Find(t, himl);
    return list ? static_cast<int>(list->images.size()) : -1;
}

extern "C" PLATFORM_API BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    auto& t = Lists();
    std::lock_guard<std::mutex> guard(t.lock);
    const ImageList* list = Find(t, himl);
    if (!list || !cx || !cy) return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

extern "C" PLATFORM_API int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon)
{
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = IconPixels(hicon, width, height);
    auto& t = Lists();
    std::lock_guard<std::mutex> guard(t.lock);
    ImageList* list = Find(t, himl);
    if (!list || pixels.empty() || i < -1 || i >= static_cast<int>(list->images.size())) return -1;
    // An icon of another size is drawn into the cell stretched to fit (one of
    // the list's size maps pixel for pixel).
    Image image = ScaleToCell(*list, pixels, width, height);
    if (i == -1) {
        list->images.push_back(std::move(image));
        return static_cast<int>(list->images.size()) - 1;
    }
    list->images[static_cast<std::size_t>(i)] = std::move(image);
    return i;
}

extern "C" PLATFORM_API int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP)
{
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = hbmImage ? PixelsOf(hbmImage, width, height)
                                               : std::vector<DWORD>();
    auto& t = Lists();
    std::lock_guard<std::mutex> guard(t.lock);
    ImageList* list = Find(t, himl);
    if (!list || pixels.empty() || width < list->cx) return -1;
    const int first = static_cast<int>(list->images.size());
    for (int n = 0; n < width / list->cx; ++n) list->images.push_back(CutCell(*list, pixels, width, height, n));
    return first;
}

extern "C" PLATFORM_API BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i)
{
    auto& t = Lists();
    std::lock_guard<std::mutex> guard(t.lock);
    ImageList* list = Find(t, himl);
    if (!list || i < -1 || i >= static_cast<int>(list->images.size())) return FALSE;
    if (i == -1) list->images.clear();
    else list->images.erase(list->images.begin() + i);
    return TRUE;
}

extern "C" PLATFORM_API HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT)
{
    return platform::LastErrorCall("ImageList_GetIcon", HICON{}, [&]() -> HICON {
        Image image;
        int cx = 0, cy = 0;
        {
            auto& t = Lists();
            std::lock_guard<std::mutex> guard(t.lock);
            const ImageList* list = Find(t, himl);
            if (!list || i < 0 || i >= static_cast<int>(list->images.size())) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            image = list->images[static_cast<std::size_t>(i)];
            cx = list->cx;
            cy = list->cy;
        }
        // Every pixel shows: the mask is all clear.
        HBITMAP colour = CreateBitmap(cx, cy, 1, 32, image.data());
        HBITMAP mask = CreateBitmap(cx, cy, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, mask, colour};
        HICON icon = colour && mask ? CreateIconIndirect(&info) : nullptr;
        if (colour) DeleteObject(colour);
        if (mask) DeleteObject(mask);
        return icon;
    });
}
