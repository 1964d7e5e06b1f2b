// Loading bitmaps and icons from resource libraries and files; the icons are
// those of the drawing table (gdi_icon.cpp).
#include "system_icons.h"
#include "win/images.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "api_call.h"
#include "dib_reader.h"
#include "filepath.h"
#include "machine/machine.h"
#include "win/littleendian.h"
#include "win/resources.h"

namespace {

using platform::gdi::Bitmap;
using platform::gdi::IconImage;

// The width sought when the caller gives none but sets LR_DEFAULTSIZE; see WantedSize.
constexpr int kDefaultIconSize = 32;  // SM_CXICON / SM_CYICON
// Three 16-bit words: a zero, the type (1 for icons) and the number of entries. Group resources
// and icon files both start this way.
constexpr std::size_t kGroupHeaderSize = 6;
// Both kinds of entry hold the width at byte 0 and the bit count at byte 6, so BestEntry can read
// either and needs only the entry size to step by.
constexpr std::size_t kGroupEntrySize = 14;  // GRPICONDIRENTRY: ..., WORD nId
constexpr std::size_t kFileEntrySize = 16;   // ICONDIRENTRY: ..., DWORD dwImageOffset

// The shared icons by library and group resource. The drawing table's lock
// guards it, as it guards the icons.
std::map<std::pair<HMODULE, const void*>, HICON>& SharedIcons()
{
    static std::map<std::pair<HMODULE, const void*>, HICON> icons;
    return icons;
}

// The live shared icon of the group resource, or null.
HICON FindShared(const std::pair<HMODULE, const void*>& key)
{
    // The caller holds the drawing table's lock. An entry can outlive its icon, so the handle is
    // looked up again before it is answered; a stale one stays in the map until the next shared
    // load overwrites it.
    auto it = SharedIcons().find(key);
    if (it == SharedIcons().end() || !platform::gdi::FindAs<platform::gdi::Icon>(it->second, platform::gdi::Kind::Icon))
        return nullptr;
    return it->second;
}

// The resource's bytes, or an empty span with the lookup's error.
std::span<const std::uint8_t> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, HRSRC* found = nullptr)
{
    HRSRC resource = FindResourceW(module, name, type);
    // Handed out even when null, so that a caller can tell a missing resource from one whose bytes
    // are unusable.
    if (found) *found = resource;
    if (!resource) return {};
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource)));
    if (!data) return {};
    return {data, SizeofResource(module, resource)};
}

bool ReadHostFile(LPCWSTR windowsPath, std::vector<std::uint8_t>& bytes)
{
    // Every failure to read is reported as a missing file.
    if (!platform::ReadWholeHostFile(machine::HostPath(windowsPath), bytes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return true;
}

// The entry of an icon directory (group resource or file) nearest the wanted
// size, the one with most colours among equals; -1 when the directory does
// not hold up.
int BestEntry(std::span<const std::uint8_t> directory, std::size_t entrySize, int wanted)
{
    if (directory.size() < kGroupHeaderSize || win::LoadLe16(directory, 0) != 0 || win::LoadLe16(directory, 2) != 1)
        return -1;
    const std::size_t count = win::LoadLe16(directory, 4);
    // Every entry counted must lie within the directory, which lets the loop read without further
    // checks. A group of 34 bytes has room for (34 - 6) / 14 = 2 entries; a count of 3 is refused.
    if (count == 0 || count > (directory.size() - kGroupHeaderSize) / entrySize) return -1;
    int best = -1;
    long bestDistance = 0;
    int bestBits = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = kGroupHeaderSize + k * entrySize;
        // The width is stored in one byte, where 0 stands for 256.
        const int width = directory[at] == 0 ? 256 : directory[at];
        const int bits = win::LoadLe16(directory, at + 6);
        // With no wanted size the distance is the entry's index, so the first entry wins.
        const long distance = wanted > 0 ? std::labs(static_cast<long>(width - wanted)) : static_cast<long>(k);
        // For a wanted 32, entries of 16 pixels at 32 bits, 32 at 4 bits and 32 at 32 bits have
        // distances 16, 0 and 0; the third wins by its bits. Where the bits are equal too, the
        // earlier entry stays.
        if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = static_cast<int>(k);
            bestDistance = distance;
            bestBits = bits;
        }
    }
    return best;
}

int WantedSize(int cx, UINT flags) { return cx > 0 ? cx : (flags & LR_DEFAULTSIZE) ? kDefaultIconSize : 0; }

HANDLE InvalidData()
{
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
}

// A new icon of the drawing table: the image's AND mask and its colours as a
// 32-bit device bitmap.
HANDLE IconFromImage(std::span<const std::uint8_t> dib, bool shared)
{
    IconImage image;
    if (!platform::gdi::ReadIconImage(dib, image)) return InvalidData();
    auto icon = platform::gdi::MakeIcon(std::move(image.mask), platform::gdi::DeviceBitmapOf(*image.colour, false));
    if (!icon) return InvalidData();
    // Set before Add, so no other thread can find the icon without its mark.
    icon->shared = shared;
    std::lock_guard lock(platform::gdi::Lock());
    return platform::gdi::Add(std::move(icon));
}

HANDLE LoadIconFromModule(HMODULE module, LPCWSTR name, int cx, UINT flags)
{
    HRSRC groupResource = nullptr;
    std::span<const std::uint8_t> group = ResourceBytes(module, name, RT_GROUP_ICON, &groupResource);
    if (!groupResource) return nullptr;
    const bool shared = (flags & LR_SHARED) != 0;
    // The size is not part of the key: once a shared icon is live, later shared loads of the group
    // get it whatever cx they ask for.
    const std::pair<HMODULE, const void*> key{module, groupResource};
    if (shared) {
        // Held for the lookup only: the image is decoded without it, and IconFromImage takes the
        // lock itself.
        std::lock_guard lock(platform::gdi::Lock());
        if (HICON icon = FindShared(key)) return icon;
    }
    const int entry = BestEntry(group, kGroupEntrySize, WantedSize(cx, flags));
    if (entry < 0) return InvalidData();
    // The id is the last word of the entry, 12 bytes in: for entry 1 it is read at 6 + 14 + 12 =
    // 32.
    const WORD id = win::LoadLe16(group, kGroupHeaderSize + static_cast<std::size_t>(entry) * kGroupEntrySize + 12);
    std::span<const std::uint8_t> image = ResourceBytes(module, MAKEINTRESOURCEW(id), RT_ICON);
    if (image.empty()) return GetLastError() == ERROR_SUCCESS ? InvalidData() : nullptr;
    HANDLE icon = IconFromImage(image, shared);
    if (icon && shared) {
        // Another thread may have loaded the same icon meanwhile: its handle
        // is the one every load answers.
        std::lock_guard lock(platform::gdi::Lock());
        if (HICON first = FindShared(key)) {
            platform::gdi::Remove(icon);
            return first;
        }
        SharedIcons()[key] = static_cast<HICON>(icon);
    }
    return icon;
}

HANDLE LoadIconFromFile(std::span<const std::uint8_t> file, int cx, UINT flags)
{
    const int entry = BestEntry(file, kFileEntrySize, WantedSize(cx, flags));
    if (entry < 0) return InvalidData();
    const std::size_t at = kGroupHeaderSize + static_cast<std::size_t>(entry) * kFileEntrySize;
    const std::uint32_t size = win::LoadLe32(file, at + 8);
    const std::uint32_t offset = win::LoadLe32(file, at + 12);
    // Comparing with what is left after the offset avoids a 32-bit sum that could wrap. In a file
    // of 1000 bytes, offset 900 leaves 100, so a size of 200 is refused.
    if (offset > file.size() || size > file.size() - offset) return InvalidData();
    // An icon from a file is never shared, even with LR_SHARED.
    return IconFromImage(file.subspan(offset, size), false);
}

HANDLE BitmapHandle(std::shared_ptr<Bitmap> dib, UINT flags)
{
    if (!dib) return InvalidData();
    std::lock_guard lock(platform::gdi::Lock());
    // A DIB section keeps the bitmap as it was read, so LR_MONOCHROME counts only for device
    // bitmaps.
    if (flags & LR_CREATEDIBSECTION) return platform::gdi::Add(std::move(dib));
    return platform::gdi::Add(platform::gdi::DeviceBitmapOf(*dib, (flags & LR_MONOCHROME) != 0));
}

// Picks the source in order: a file if LR_LOADFROMFILE is set, then the system icons, then the
// module's resources. cx matters for icons only; bitmaps keep their own size.
HANDLE Load(HINSTANCE module, LPCWSTR name, UINT type, int cx, UINT flags)
{
    if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (flags & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        std::vector<std::uint8_t> bytes;
        if (!ReadHostFile(name, bytes)) return nullptr;
        if (type == IMAGE_BITMAP) return BitmapHandle(platform::gdi::ReadBitmapFile(bytes), flags);
        return LoadIconFromFile(bytes, cx, flags);
    }
    if (type == IMAGE_ICON && platform::images::IsSystemIconName(module, name))
        return platform::images::LoadSystemIcon(name, cx, (flags & LR_SHARED) != 0);
    if (type == IMAGE_ICON) return LoadIconFromModule(module, name, cx, flags);
    // Cleared so that an error left from earlier is not taken for the lookup's: empty bytes with
    // no error set are then reported as invalid data.
    SetLastError(ERROR_SUCCESS);
    std::span<const std::uint8_t> dib = ResourceBytes(module, name, RT_BITMAP);
    if (dib.empty()) return GetLastError() == ERROR_SUCCESS ? InvalidData() : nullptr;
    return BitmapHandle(platform::gdi::ReadDib(dib), flags);
}

}  // namespace

extern "C" {

// The height is ignored; icons are chosen by width alone.
PLATFORM_API HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int, UINT fuLoad)
{
    return platform::LastErrorCall("LoadImageW", static_cast<HANDLE>(nullptr),
                                   [&]() -> HANDLE { return Load(hInst, name, type, cx, fuLoad); });
}

PLATFORM_API HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    // A cx of 0 with LR_DEFAULTSIZE seeks 32 pixels, and LR_SHARED makes repeated loads answer the
    // same handle while the icon lives.
    return static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

PLATFORM_API HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName)
{
    // Without flags the result is a device bitmap in colour, not a DIB section.
    return static_cast<HBITMAP>(LoadImageW(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

}  // extern "C"
