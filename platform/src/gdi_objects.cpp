// The table of drawing objects, bitmaps' pixels, and the object calls:
// creating, selecting, describing and deleting brushes, pens and bitmaps.
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "api_call.h"
#include "machine/machine.h"

namespace platform::gdi {
namespace {

// Owns the objects by handle value. The numbers start at 0x10000 and only go up, so null is not a
// key and the handle of a removed object is not given out again.
struct Table {
    std::map<std::uintptr_t, std::shared_ptr<Object>> objects;
    std::uintptr_t next = 0x10000;
};

// Neither this nor Add, Find, Remove, Retain or Release takes Lock(), so the caller has to hold it
// around them.
Table& Objects()
{
    static Table table;
    return table;
}

std::uintptr_t Key(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

// Recursive, so a thread that already holds it can run another call that takes it again.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Gives the object the next number, 0x10000 first and then 0x10004, 0x10008 and so on. The result
// only looks like a pointer: it is a key for the table and must not be dereferenced.
void* Add(std::shared_ptr<Object> object)
{
    auto& table = Objects();
    std::uintptr_t key = table.next;
    table.next += 4;
    table.objects.emplace(key, std::move(object));
    return reinterpret_cast<void*>(key);
}

// An object waiting to be deleted is reported as missing, so a program can't use its handle again,
// although contexts that still have it selected go on working.
std::shared_ptr<Object> Find(const void* handle)
{
    auto& table = Objects();
    auto it = table.objects.find(Key(handle));
    if (it == table.objects.end() || it->second->deletePending) return nullptr;
    return it->second;
}

std::shared_ptr<DeviceContext> FindDc(HDC hdc) { return FindAs<DeviceContext>(hdc, Kind::DeviceContext); }

// Drops the table's reference only; a caller still holding the shared_ptr keeps the object alive.
// An unknown handle does nothing.
void Remove(const void* handle) { Objects().objects.erase(Key(handle)); }

// Counts one more selection. It looks in the table directly rather than through Find, so objects
// waiting to be deleted are counted too; a null or unknown handle is ignored.
void Retain(const void* handle)
{
    auto it = Objects().objects.find(Key(handle));
    if (it != Objects().objects.end()) ++it->second->selections;
}

void Release(const void* handle)
{
    auto it = Objects().objects.find(Key(handle));
    if (it == Objects().objects.end()) return;
    // The count goes down whether or not a deletion is waiting. For a brush selected once and then
    // passed to DeleteObject, the count falls from 1 to 0 here and the entry is erased.
    if (--it->second->selections <= 0 && it->second->deletePending) Objects().objects.erase(it);
}

// Adds one selection for each handle in the state, and empty slots do nothing. It must be balanced
// by ReleaseState on the same handles, or deleted objects stay in the table.
void RetainState(const DcState& state)
{
    Retain(state.bitmapHandle);
    Retain(state.brushHandle);
    Retain(state.penHandle);
    Retain(state.fontHandle);
    Retain(state.paletteHandle);
}

void ReleaseState(const DcState& state)
{
    Release(state.bitmapHandle);
    Release(state.brushHandle);
    Release(state.penHandle);
    Release(state.fontHandle);
    Release(state.paletteHandle);
}

std::uint32_t MonoOf(COLORREF c)
{
    // The weights add up to 100, so the sum is compared with 128 * 100 and needs no division. Grey
    // 128 gives 12800 and counts as white, grey 127 as black; pure green gives 15045, white, and
    // pure red 7650, black.
    return GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11 >= 128 * 100 ? 1u : 0u;
}

// ----- Bitmap pixels -----------------------------------------------------------

std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp, bool dibSection)
{
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bpp = bpp;
    bitmap->dibSection = dibSection;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which round up to
    // 8 words or 32 bytes.
    bitmap->stride = ((width * bpp + 31) / 32) * 4;
    bitmap->bits.Make(static_cast<std::size_t>(bitmap->stride) * static_cast<std::size_t>(height));
    // Gives the raw values 0 and 1 of a monochrome device bitmap their black and white for Colour.
    // A DIB section starts with no table; its creator fills in the palette.
    if (bpp == 1 && !dibSection) bitmap->palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return bitmap;
}

std::shared_ptr<Bitmap> CopyBitmap(const Bitmap& bitmap)
{
    // Copies field by field so that the new bitmap does not take over the source's stock mark,
    // selection count or pending deletion, which belong to the source's own handle.
    auto copy = std::make_shared<Bitmap>();
    copy->width = bitmap.width;
    copy->height = bitmap.height;
    copy->bpp = bitmap.bpp;
    copy->stride = bitmap.stride;
    copy->topDown = bitmap.topDown;
    copy->dibSection = bitmap.dibSection;
    copy->palette = bitmap.palette;
    copy->bits = bitmap.bits;
    return copy;
}

// What the value means depends on the depth: up to 8 bits it is an index into the colour table,
// above that a colour with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Coordinates
// are not checked.
std::uint32_t Bitmap::Raw(int x, int y) const
{
    const std::uint8_t* row = Row(y);
    switch (bpp) {
    case 1: return LoadBit(row, x);
    // The left pixel of each pair sits in the high four bits, so an even x shifts by 4 and an odd
    // x by 0.
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xfu;
    case 8: return row[x];
    case 16: {
        unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
        // Repeats the top bits in the low ones so that five bits cover the full range: 31 becomes
        // 255, 16 becomes 132 and 0 stays 0.
        auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
        return (five((v >> 10) & 31) << 16) | (five((v >> 5) & 31) << 8) | five(v & 31);
    }
    case 24: return LoadRgbx<3>(row + 3 * static_cast<std::ptrdiff_t>(x));
    default: return LoadRgbx<4>(row + 4 * static_cast<std::ptrdiff_t>(x));
    }
}

void Bitmap::SetRaw(int x, int y, std::uint32_t v)
{
    std::uint8_t* row = Row(y);
    switch (bpp) {
    case 1: StoreBit(row, x, v); break;
    case 4: {
        // Clears and sets just this pixel's four bits, since the byte also holds its neighbour:
        // writing 5 at x = 3 turns 0xAB into 0xA5.
        int shift = x % 2 ? 0 : 4;
        row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0xf << shift)) | ((v & 0xf) << shift));
        break;
    }
    case 8: row[x] = static_cast<std::uint8_t>(v); break;
    case 16: {
        // Keeps the top five bits of each channel and drops the rest: 0xFF8040 gives 31, 16 and 8,
        // packed as 0x7E08 and stored low byte first.
        unsigned w = (((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31);
        row[x * 2] = static_cast<std::uint8_t>(w);
        row[x * 2 + 1] = static_cast<std::uint8_t>(w >> 8);
        break;
    }
    case 24: StoreRgbx<3>(row + 3 * static_cast<std::ptrdiff_t>(x), v); break;
    default: StoreRgbx<4>(row + 4 * static_cast<std::ptrdiff_t>(x), v); break;
    }
}

COLORREF Bitmap::Colour(int x, int y) const
{
    std::uint32_t raw = Raw(x, y);
    if (bpp > 8) return FromRgbx(raw);
    // A colour table may be shorter than the depth allows, so a pixel can hold an index beyond its
    // end, such as 200 in a table of 16; it reads as black.
    if (raw >= palette.size()) return RGB(0, 0, 0);
    const RGBQUAD& q = palette[raw];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// On a bitmap with a colour table RawOf may search the whole table for each call. For a run of one
// colour, convert once and use FillRaw.
void Bitmap::SetColour(int x, int y, COLORREF c) { SetRaw(x, y, RawOf(c)); }

namespace {

// Pixels x0 to before x1 of a row of 24- or 32-bit pixels set to one value:
// the first pixel's bytes stored, then copied over the rest in doubling
// spans (a few block copies instead of a store per byte). A short span
// (such as the strokes of a glyph) is stored a pixel at a time, which costs
// less than the calls.
template <int Bytes>
void FillPixels(std::uint8_t* row, int x0, int x1, std::uint32_t v)
{
    std::uint8_t* start = row + Bytes * static_cast<std::ptrdiff_t>(x0);
    constexpr int kShort = 8;
    if (x1 - x0 <= kShort) {
        for (int x = x0; x < x1; ++x, start += Bytes) StoreRgbx<Bytes>(start, v);
        return;
    }
    const std::size_t total = Bytes * static_cast<std::size_t>(x1 - x0);
    StoreRgbx<Bytes>(start, v);
    for (std::size_t done = Bytes; done < total;) {
        // The span never exceeds what is already filled, so source and target don't overlap, as
        // memcpy requires, and the last copy stops at the end. For 20 pixels of 4 bytes the copies
        // are 4, 8, 16, 32 and then the remaining 16 bytes.
        const std::size_t span = std::min(done, total - done);
        std::memcpy(start + done, start, span);
        done += span;
    }
}

}  // namespace

void Bitmap::FillRaw(int y, int x0, int x1, std::uint32_t v)
{
    // Also guards the conversions to size_t below, where a negative width would become a huge one.
    // Clipping to the bitmap is left to the caller.
    if (x0 >= x1) return;
    std::uint8_t* row = Row(y);
    switch (bpp) {
    case 8: std::memset(row + x0, static_cast<int>(v & 0xffu), static_cast<std::size_t>(x1 - x0)); break;
    case 24: FillPixels<3>(row, x0, x1, v); break;
    case 32: FillPixels<4>(row, x0, x1, v); break;
    // Depths 1, 4 and 16 are stored pixel by pixel; at 1 and 4 bits the ends of the run may share
    // a byte with pixels outside it.
    default:
        for (int x = x0; x < x1; ++x) SetRaw(x, y, v);
        break;
    }
}

// Stores a run of values already in the bitmap's raw form, choosing the depth once for the run
// rather than for each pixel. The run must lie inside the row; a count of 0 writes nothing.
void Bitmap::PutRaw(int y, int x0, const std::uint32_t* values, int count)
{
    std::uint8_t* row = Row(y);
    switch (bpp) {
    case 24:
        for (int i = 0; i < count; ++i) StoreRgbx<3>(row + 3 * static_cast<std::ptrdiff_t>(x0 + i), values[i]);
        break;
    case 32:
        for (int i = 0; i < count; ++i) StoreRgbx<4>(row + 4 * static_cast<std::ptrdiff_t>(x0 + i), values[i]);
        break;
    default:
        for (int i = 0; i < count; ++i) SetRaw(x0 + i, y, values[i]);
        break;
    }
}

// Turns a colour into the value SetRaw stores: packed for deep bitmaps, by brightness for
// monochrome ones, and otherwise the index of the closest table entry.
std::uint32_t Bitmap::RawOf(COLORREF c) const
{
    if (bpp > 8) return ToRgbx(c);
    if (Mono()) return MonoOf(c);
    // The nearest colour of the table.
    std::uint32_t best = 0;
    // A negative distance means that no entry has been looked at yet. An empty table therefore
    // leaves index 0, which Colour reads back as black.
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long dr = long{palette[i].rgbRed} - GetRValue(c);
        long dg = long{palette[i].rgbGreen} - GetGValue(c);
        long db = long{palette[i].rgbBlue} - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equal distances. In a table of black
        // and white, grey 128 lies 49152 from black and 48387 from white, so it gets white's
        // index.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint32_t>(i);
        }
    }
    return best;
}

// ----- Stock objects --------------------------------------------------------

namespace {

// The default bitmap is also stored under -1 in the map; the separate field hands it out with its
// own type and without a search.
struct StockSet {
    std::map<int, HGDIOBJ> objects;
    HBITMAP bitmap = nullptr;
};

// Built on first use and kept until the program ends. Building it adds entries to the object
// table, so the first call changes that table too.
StockSet& Stocks()
{
    static StockSet set = [] {
        StockSet s;
        auto stock = [&](int index, std::shared_ptr<Object> object) {
            // This mark makes DeleteObject report success without removing the object, and keeps
            // it out of GdiObjectCount.
            object->stock = true;
            return s.objects[index] = Add(std::move(object));
        };
        stock(WHITE_BRUSH, std::make_shared<Brush>(BS_SOLID, RGB(255, 255, 255)));
        stock(LTGRAY_BRUSH, std::make_shared<Brush>(BS_SOLID, RGB(192, 192, 192)));
        stock(GRAY_BRUSH, std::make_shared<Brush>(BS_SOLID, RGB(128, 128, 128)));
        stock(DKGRAY_BRUSH, std::make_shared<Brush>(BS_SOLID, RGB(64, 64, 64)));
        stock(BLACK_BRUSH, std::make_shared<Brush>(BS_SOLID, RGB(0, 0, 0)));
        stock(NULL_BRUSH, std::make_shared<Brush>(BS_NULL, 0));
        stock(WHITE_PEN, std::make_shared<Pen>(PS_SOLID, 1, RGB(255, 255, 255)));
        stock(BLACK_PEN, std::make_shared<Pen>(PS_SOLID, 1, RGB(0, 0, 0)));
        stock(NULL_PEN, std::make_shared<Pen>(PS_NULL, 1, 0));
        // Paints with the context's own colour (SetDCBrushColor).
        stock(DC_BRUSH, std::make_shared<Brush>(BS_SOLID, RGB(255, 255, 255)));
        // The stock fonts: proportional ones on the sans family, fixed ones
        // on the mono family; the dialog font at 8 points on a 96 dpi screen.
        auto font = [&](int index, LONG height, BYTE pitchAndFamily, const char16_t* face) {
            LOGFONTW lf{};
            lf.lfHeight = height;
            lf.lfWeight = FW_NORMAL;
            lf.lfCharSet = DEFAULT_CHARSET;
            lf.lfPitchAndFamily = pitchAndFamily;
            // Copies at most LF_FACESIZE - 1 characters; the structure was zeroed, so the name
            // always ends in a null.
            for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
            stock(index, NewFont(lf));
        };
        font(SYSTEM_FONT, 16, VARIABLE_PITCH | FF_SWISS, u"System");
        font(DEVICE_DEFAULT_FONT, 16, VARIABLE_PITCH | FF_SWISS, u"System");
        font(ANSI_VAR_FONT, 13, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif");
        // A negative height asks for the size of the characters rather than of the cell: 8 points
        // at 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11.
        font(DEFAULT_GUI_FONT, -11, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg");
        font(ANSI_FIXED_FONT, 13, FIXED_PITCH | FF_MODERN, u"Courier");
        font(OEM_FIXED_FONT, 12, FIXED_PITCH | FF_MODERN, u"Terminal");
        font(SYSTEM_FIXED_FONT, 16, FIXED_PITCH | FF_MODERN, u"Fixedsys");
        stock(DEFAULT_PALETTE, NewDefaultPalette());
        // Not a GetStockObject index: the bitmap memory contexts start with.
        s.bitmap = static_cast<HBITMAP>(stock(-1, NewBitmap(1, 1, 1, false)));
        return s;
    }();
    return set;
}

}  // namespace

// An index without a stock object gives null and leaves the last error alone.
HGDIOBJ Stock(int index)
{
    auto& objects = Stocks().objects;
    auto it = objects.find(index);
    return it == objects.end() ? nullptr : it->second;
}

HBITMAP DefaultBitmap() { return Stocks().bitmap; }

HBRUSH SolidStockBrush(COLORREF colour)
{
    static std::mutex lock;
    static std::map<COLORREF, HGDIOBJ> brushes;
    std::lock_guard<std::mutex> guard(lock);
    // A colour seen for the first time gets a null entry here, which the reference then fills in.
    // Later calls return the same handle, and the stock mark keeps DeleteObject from invalidating
    // it.
    HGDIOBJ& brush = brushes[colour];
    if (brush == nullptr) {
        auto object = std::make_shared<Brush>(BS_SOLID, colour);
        object->stock = true;
        brush = Add(std::move(object));
    }
    return static_cast<HBRUSH>(brush);
}

// Callers share this one surface and see each other's drawing. It is not in the object table, so
// it has no handle.
std::shared_ptr<Bitmap> ScreenSurface()
{
    static std::shared_ptr<Bitmap> screen = [] {
        auto s = NewBitmap(1920, 1080, 32, false);
        s->stock = true;
        return s;
    }();
    return screen;
}

}  // namespace platform::gdi

namespace machine {

std::size_t GdiObjectCount(GdiObjectKind kind)
{
    using platform::gdi::Kind;
    std::lock_guard lock(platform::gdi::Lock());
    Kind wanted = kind == GdiObjectKind::DeviceContext ? Kind::DeviceContext
                  : kind == GdiObjectKind::Bitmap      ? Kind::Bitmap
                  : kind == GdiObjectKind::Brush       ? Kind::Brush
                  : kind == GdiObjectKind::Font        ? Kind::Font
                  : kind == GdiObjectKind::Icon        ? Kind::Icon
                  : kind == GdiObjectKind::Palette     ? Kind::Palette
                                                       : Kind::Pen;
    std::size_t count = 0;
    // Leaves out stock objects and shared icons, which stay in the table after a program has
    // deleted what it made. Objects deleted while selected still count until released. The cast to
    // Icon is reached only once the kind has matched.
    for (const auto& [key, object] : platform::gdi::Objects().objects)
        if (object->kind == wanted && !object->stock &&
            !(wanted == Kind::Icon && static_cast<const platform::gdi::Icon&>(*object).shared))
            ++count;
    return count;
}

}  // namespace machine

using namespace platform::gdi;

namespace {

bool ValidDibHeader(const BITMAPINFO* info)
{
    // Larger headers pass, as they begin with the same fields; PaletteOf uses biSize to find the
    // colours behind them.
    if (info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return false;
    const auto& h = info->bmiHeader;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
    switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    // Bound the size so that width * height * 4 stays well inside memory.
    long long pixels = static_cast<long long>(h.biWidth) * (h.biHeight < 0 ? -static_cast<long long>(h.biHeight)
                                                                           : h.biHeight);
    // An image of 16384 by 16384 is exactly 1 << 28 pixels and just passes. The bound also rejects
    // the lowest possible biHeight, so callers can negate a height that has passed without
    // overflow.
    return pixels <= (1LL << 28);
}

std::vector<RGBQUAD> PaletteOf(const BITMAPINFO* info)
{
    const auto& h = info->bmiHeader;
    if (h.biBitCount > 8) return {};
    // A used count of 0, or one not below the depth's maximum, means the full table: at 8 bits, 16
    // gives 16 entries and 0 gives 256. The caller's memory must hold that many after the header.
    std::size_t count = h.biClrUsed != 0 && h.biClrUsed < (1u << h.biBitCount) ? h.biClrUsed : (1u << h.biBitCount);
    const auto* colours =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(info) + info->bmiHeader.biSize);
    return std::vector<RGBQUAD>(colours, colours + count);
}

}  // namespace

namespace {
// Puts an object in a context's slot, holding the new one before letting the
// old one go (it may be the same), and answers the old handle.
template <class T, class Handle>
HGDIOBJ Replace(std::shared_ptr<T>& slot, Handle& slotHandle, const std::shared_ptr<Object>& object, HGDIOBJ h)
{
    HGDIOBJ previous = slotHandle;
    Retain(h);
    Release(previous);
    // The cast is unchecked, so the caller must have matched the object's kind to the slot. If the
    // old object was waiting to be deleted, Release has already taken it out of the table, and the
    // handle returned no longer finds anything.
    slot = std::static_pointer_cast<T>(object);
    slotHandle = static_cast<Handle>(h);
    return previous;
}
}  // namespace

namespace platform::gdi {

// A bitmap holding a copy of a DIB given by header and bits (lines `start`
// to start + lines of the image, bottom-up numbering as Windows counts them).
std::shared_ptr<Bitmap> DibCopy(const BITMAPINFO* info, const void* bits)
{
    if (!ValidDibHeader(info) || bits == nullptr) return nullptr;
    const auto& h = info->bmiHeader;
    auto bitmap = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, true);
    // The bitmap's height is stored positive, so the sign of biHeight survives only in this flag.
    bitmap->topDown = h.biHeight < 0;
    bitmap->palette = PaletteOf(info);
    // Copies the whole image in one go, so the caller's rows must be padded to 32 bits as
    // NewBitmap's are: 3 pixels of 24 bits take 12 bytes, not 9.
    std::memcpy(bitmap->bits.data(), bits, bitmap->bits.size());
    return bitmap;
}

}  // namespace platform::gdi

extern "C" {

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits)
{
    return platform::LastErrorCall("CreateBitmap", static_cast<HBITMAP>(nullptr), [&]() -> HBITMAP {
        std::lock_guard lock(Lock());
        if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || (nBitCount != 1 && nBitCount != 32) ||
            static_cast<long long>(nWidth) * nHeight > (1LL << 28)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // An empty size yields the shared 1 by 1 stock bitmap, not a new object, so deleting it
        // later changes nothing.
        if (nWidth == 0 || nHeight == 0) return DefaultBitmap();
        auto bitmap = NewBitmap(nWidth, nHeight, static_cast<int>(nBitCount), false);
        if (lpBits != nullptr) {
            // Device bitmaps' rows are padded to 16 bits only.
            int words = ((nWidth * static_cast<int>(nBitCount) + 15) / 16) * 2;
            // Copied row by row because the two paddings differ: a monochrome row of 10 pixels
            // takes 2 bytes in the caller's data and 4 in the bitmap.
            for (int y = 0; y < nHeight; ++y)
                std::memcpy(bitmap->Row(y), static_cast<const std::uint8_t*>(lpBits) + y * words,
                            static_cast<std::size_t>(words));
        }
        return static_cast<HBITMAP>(Add(bitmap));
    });
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    return platform::LastErrorCall("CreateCompatibleBitmap", static_cast<HBITMAP>(nullptr), [&]() -> HBITMAP {
        // The machine may hold less memory for bitmaps than the raster's
        // own bound: a bitmap above its "max_bitmap_pixels" fails as for
        // want of memory. Read before the drawing table's lock is taken.
        const long long machineLimit = machine::SettingNumber("max_bitmap_pixels");
        std::lock_guard lock(Lock());
        auto dc = FindDc(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (cx < 0 || cy < 0 || static_cast<long long>(cx) * cy > (1LL << 28)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Sizes beyond the fixed bound were refused above as bad parameters; those between the
        // machine's limit and that bound fail for want of memory, so a program can tell the two
        // apart.
        if (static_cast<long long>(cx) * cy > machineLimit) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (cx == 0 || cy == 0) return DefaultBitmap();
        // Compatible with the bitmap selected into a memory context: a
        // monochrome context makes monochrome bitmaps.
        int bpp = dc->state.bitmap && dc->state.bitmap->Mono() ? 1 : 32;
        return static_cast<HBITMAP>(Add(NewBitmap(cx, cy, bpp, false)));
    });
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                                DWORD)
{
    return platform::LastErrorCall("CreateDIBSection", static_cast<HBITMAP>(nullptr), [&]() -> HBITMAP {
        std::lock_guard lock(Lock());
        // Cleared before the checks, so a failed call leaves the caller with null rather than an
        // old pointer.
        if (ppvBits != nullptr) *ppvBits = nullptr;
        // A null context is allowed, as nothing below reads from it, but a handle that is given
        // must be a live one.
        if (hdc != nullptr && !FindDc(hdc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (usage != DIB_RGB_COLORS || hSection != nullptr || !ValidDibHeader(pbmi)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const auto& h = pbmi->bmiHeader;
        auto bitmap = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, true);
        bitmap->topDown = h.biHeight < 0;
        bitmap->palette = PaletteOf(pbmi);
        // Points at the bitmap's own pixels, so what the program writes there shows up in drawing
        // without a further call. The pointer is good only while the bitmap exists.
        if (ppvBits != nullptr) *ppvBits = bitmap->bits.data();
        return static_cast<HBITMAP>(Add(bitmap));
    });
}

int WINAPI SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
                     UINT ColorUse)
{
    return platform::LastErrorCall("SetDIBits", 0, [&]() -> int {
        std::lock_guard lock(Lock());
        auto bitmap = FindAs<Bitmap>(hbm, Kind::Bitmap);
        if (!bitmap) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (ColorUse != DIB_RGB_COLORS || lpBits == nullptr || !ValidDibHeader(lpbmi) ||
            lpbmi->bmiHeader.biWidth != bitmap->width) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const auto& h = lpbmi->bmiHeader;
        int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        // Starting past the end copies nothing and sets no error. It also keeps the subtraction on
        // the next line from wrapping around.
        if (start >= static_cast<UINT>(height)) return 0;
        UINT lines = std::min<UINT>(cLines, static_cast<UINT>(height) - start);
        // The given lines as a DIB of their own, bottom-up numbered from `start`.
        auto source = NewBitmap(h.biWidth, static_cast<int>(lines), h.biBitCount, true);
        source->topDown = h.biHeight < 0;
        source->palette = PaletteOf(lpbmi);
        std::memcpy(source->bits.data(), lpBits, source->bits.size());
        for (UINT i = 0; i < lines; ++i) {
            // Line number (from the bottom of the image) start + i.
            int imageY = h.biHeight < 0 ? static_cast<int>(start + i) : height - 1 - static_cast<int>(start + i);
            // For a bottom-up image of 10 lines with start 2 and 3 lines given, i = 0 goes from
            // row 2 of the source to row 7 of the image.
            int sourceY = h.biHeight < 0 ? static_cast<int>(i) : static_cast<int>(lines) - 1 - static_cast<int>(i);
            // An image taller than the bitmap has its extra lines skipped, though they still count
            // in the result.
            if (imageY < 0 || imageY >= bitmap->height) continue;
            for (int x = 0; x < bitmap->width; ++x) {
                // Between two 1-bit bitmaps black becomes 0 and any other table colour 1, without
                // the brightness test. An entry of dark blue (0, 0, 128) is thus set here, where
                // MonoOf would make it 0.
                if (bitmap->Mono() && source->bpp == 1)
                    bitmap->SetRaw(x, imageY, source->Colour(x, sourceY) == RGB(0, 0, 0) ? 0 : 1);
                else
                    bitmap->SetColour(x, imageY, source->Colour(x, sourceY));
            }
        }
        return static_cast<int>(lines);
    });
}

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage)
{
    return platform::LastErrorCall("GetDIBits", 0, [&]() -> int {
        std::lock_guard lock(Lock());
        auto bitmap = FindAs<Bitmap>(hbm, Kind::Bitmap);
        if (!bitmap || !FindDc(hdc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (lpbmi == nullptr || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        auto& h = lpbmi->bmiHeader;
        // With no buffer and a bit count of 0 the caller is asking for the bitmap's format, so
        // only the header is filled in and 1 is returned. The positive height describes a
        // bottom-up image.
        if (lpvBits == nullptr && h.biBitCount == 0) {
            h.biWidth = bitmap->width;
            h.biHeight = bitmap->height;
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(bitmap->bpp);
            h.biCompression = BI_RGB;
            h.biSizeImage = static_cast<DWORD>(bitmap->bits.size());
            return 1;
        }
        if (h.biWidth != bitmap->width || h.biHeight == 0 ||
            (h.biBitCount != 1 && h.biBitCount != 16 && h.biBitCount != 24 && h.biBitCount != 32)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The table is written even when no buffer was given, so for 1-bit output the caller's
        // structure needs room for two colours.
        if (h.biBitCount == 1) {
            lpbmi->bmiColors[0] = {0, 0, 0, 0};
            (&lpbmi->bmiColors[0])[1] = {255, 255, 255, 0};
        }
        if (start >= static_cast<UINT>(bitmap->height)) return 0;
        UINT lines = std::min<UINT>(cLines, static_cast<UINT>(bitmap->height) - start);
        // Without a buffer, but with a format, the answer is the number of lines that would be
        // copied.
        if (lpvBits == nullptr) return static_cast<int>(lines);
        // The same rounding as in NewBitmap, so the final copy takes exactly the rows of out.
        int stride = ((bitmap->width * h.biBitCount + 31) / 32) * 4;
        auto out = NewBitmap(bitmap->width, static_cast<int>(lines), h.biBitCount, true);
        out->topDown = h.biHeight < 0;
        out->palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        for (UINT i = 0; i < lines; ++i) {
            // For a bottom-up request on a bitmap 100 high, start 0 with one line reads row 99,
            // the bottom one.
            int imageY = h.biHeight < 0 ? static_cast<int>(start + i) : bitmap->height - 1 - static_cast<int>(start + i);
            int outY = h.biHeight < 0 ? static_cast<int>(i) : static_cast<int>(lines) - 1 - static_cast<int>(i);
            for (int x = 0; x < bitmap->width; ++x) {
                // A monochrome device bitmap passes its bits on unchanged; other sources go
                // through colours and are matched to the output's depth.
                if (out->bpp == 1 && bitmap->bpp == 1 && !bitmap->dibSection)
                    out->SetRaw(x, outY, bitmap->Raw(x, imageY));
                else
                    out->SetColour(x, outY, bitmap->Colour(x, imageY));
            }
        }
        std::memcpy(lpvBits, out->bits.data(), static_cast<std::size_t>(stride) * lines);
        return static_cast<int>(lines);
    });
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    return platform::LastErrorCall("CreateSolidBrush", static_cast<HBRUSH>(nullptr), [&]() -> HBRUSH {
        std::lock_guard lock(Lock());
        return static_cast<HBRUSH>(Add(std::make_shared<Brush>(BS_SOLID, color)));
    });
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color)
{
    return platform::LastErrorCall("CreatePen", static_cast<HPEN>(nullptr), [&]() -> HPEN {
        std::lock_guard lock(Lock());
        // Other styles are refused. The width is stored as given, including 0.
        if (iStyle != PS_SOLID && iStyle != PS_DASH && iStyle != PS_NULL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return static_cast<HPEN>(Add(std::make_shared<Pen>(iStyle, cWidth, color)));
    });
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    std::lock_guard lock(Lock());
    return Stock(i);
}


HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    return platform::LastErrorCall("SelectObject", static_cast<HGDIOBJ>(nullptr), [&]() -> HGDIOBJ {
        std::lock_guard lock(Lock());
        auto dc = FindDc(hdc);
        auto object = Find(h);
        // Contexts and icons cannot be selected, and neither can an object already waiting to be
        // deleted, since Find does not return it.
        if (!dc || !object || object->kind == Kind::DeviceContext || object->kind == Kind::Icon) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Palettes go in with SelectPalette only.
        if (object->kind == Kind::Palette) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        DcState& s = dc->state;
        HGDIOBJ previous = nullptr;
        switch (object->kind) {
        case Kind::Bitmap: {
            // A bitmap selected elsewhere is refused, while choosing the one this context already
            // holds is fine. The stock bitmap is exempt because memory contexts start with it and
            // so share it.
            auto bitmap = std::static_pointer_cast<Bitmap>(object);
            // Only memory contexts take bitmaps; a bitmap lives in one context.
            if (!dc->memory || (bitmap->selections > 0 && s.bitmapHandle != h && !bitmap->stock)) return nullptr;
            previous = Replace(s.bitmap, s.bitmapHandle, object, h);
            break;
        }
        case Kind::Brush: previous = Replace(s.brush, s.brushHandle, object, h); break;
        case Kind::Pen: previous = Replace(s.pen, s.penHandle, object, h); break;
        case Kind::Font: previous = Replace(s.font, s.fontHandle, object, h); break;
        default: break;
        }
        return previous;
    });
}

// Returns the handle without counting a selection, so it stays valid only as long as the object
// does.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    std::lock_guard lock(Lock());
    auto dc = FindDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_BITMAP: return dc->state.bitmapHandle;
    case OBJ_BRUSH: return dc->state.brushHandle;
    case OBJ_PEN: return dc->state.penHandle;
    case OBJ_FONT: return dc->state.fontHandle;
    case OBJ_PAL: return dc->state.paletteHandle;
    default: return nullptr;
    }
}

BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    return platform::LastErrorCall("DeleteObject", FALSE, [&]() -> BOOL {
        std::lock_guard lock(Lock());
        auto object = Find(ho);
        if (!object || object->kind == Kind::DeviceContext || object->kind == Kind::Icon) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Stock objects are left in place, yet the call reports success.
        if (object->stock) return TRUE;
        if (object->selections > 0) {
            // A selected bitmap stays; a brush, pen, font or palette goes
            // when released.
            if (object->kind == Kind::Bitmap) return FALSE;
            // From now on Find hides the handle, so a second DeleteObject on it fails; Release
            // removes the entry when the last context lets go.
            object->deletePending = true;
            return TRUE;
        }
        Remove(ho);
        return TRUE;
    });
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    std::lock_guard lock(Lock());
    auto object = Find(h);
    // Icons live in the same table but are not drawing objects to this call, so their handles
    // count as invalid.
    if (!object || object->kind == Kind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (object->kind) {
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Font: return OBJ_FONT;
    case Kind::Icon: return 0;
    case Kind::Palette: return OBJ_PAL;
    case Kind::DeviceContext: return std::static_pointer_cast<DeviceContext>(object)->memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv)
{
    return platform::LastErrorCall("GetObjectW", 0, [&]() -> int {
        std::lock_guard lock(Lock());
        auto object = Find(h);
        if (!object || object->kind == Kind::DeviceContext || object->kind == Kind::Icon) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // Shared by the kinds of fixed size: no buffer asks for the size needed, a buffer that is
        // too small fails, and a larger one has just the first size bytes written.
        auto give = [&](const void* data, int size) -> int {
            if (pv == nullptr) return size;
            if (c < size) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            std::memcpy(pv, data, static_cast<std::size_t>(size));
            return size;
        };
        switch (object->kind) {
        case Kind::Bitmap: {
            auto b = std::static_pointer_cast<Bitmap>(object);
            DIBSECTION ds{};
            ds.dsBm.bmWidth = b->width;
            ds.dsBm.bmHeight = b->height;
            ds.dsBm.bmPlanes = 1;
            ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bpp);
            // Device bitmaps report rows padded to 16 bits, the layout CreateBitmap reads, not the
            // 32-bit padding they are stored with: 10 monochrome pixels report 2 bytes although
            // the row takes 4.
            ds.dsBm.bmWidthBytes = b->dibSection ? b->stride : ((b->width * b->bpp + 15) / 16) * 2;
            if (b->dibSection) {
                ds.dsBm.bmBits = b->bits.data();
                ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
                ds.dsBmih.biWidth = b->width;
                ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
                ds.dsBmih.biPlanes = 1;
                ds.dsBmih.biBitCount = static_cast<WORD>(b->bpp);
                ds.dsBmih.biSizeImage = static_cast<DWORD>(b->bits.size());
                // The full DIBSECTION goes only to a buffer with room for it. Otherwise the plain
                // BITMAP follows below, with bmBits still pointing at the section's pixels.
                if (pv != nullptr && c >= static_cast<int>(sizeof(DIBSECTION))) return give(&ds, sizeof(DIBSECTION));
            }
            return give(&ds.dsBm, sizeof(BITMAP));
        }
        case Kind::Brush: {
            auto b = std::static_pointer_cast<Brush>(object);
            LOGBRUSH lb{b->style, b->colour, 0};
            return give(&lb, sizeof lb);
        }
        case Kind::Pen: {
            auto p = std::static_pointer_cast<Pen>(object);
            LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->colour};
            return give(&lp, sizeof lp);
        }
        case Kind::Font: {
            // Windows copies as much of the LOGFONTW as asked for.
            auto f = std::static_pointer_cast<Font>(object);
            if (pv == nullptr) return sizeof(LOGFONTW);
            // A short buffer gets the leading part instead of an error: with c = 4 that is
            // lfHeight alone. A size of 0 or less copies nothing and returns 0.
            int size = std::min<int>(c, sizeof(LOGFONTW));
            if (size <= 0) return 0;
            std::memcpy(pv, &f->logFont, static_cast<std::size_t>(size));
            return size;
        }
        case Kind::Palette: {
            // For a palette the answer is its number of entries as a 2-byte value, not the entries
            // themselves.
            const auto count = static_cast<WORD>(std::static_pointer_cast<Palette>(object)->entries.size());
            return give(&count, sizeof count);
        }
        default: return 0;
        }
    });
}

}  // extern "C"
