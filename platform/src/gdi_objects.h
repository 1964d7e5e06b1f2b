// The drawing objects behind the graphics handles and the one table that
// owns them. Every drawing call holds the table's lock for its whole run, so
// an object found by its handle stays valid until the call returns.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "machine/gdi.h"
#include "win/gdi.h"
#include "win/gdimodes.h"

namespace platform::gdi {

enum class Kind { DeviceContext, Bitmap, Brush, Pen, Font, Icon, Palette };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selections = 0;           // contexts (and their saved states) holding it
    bool deletePending = false;   // deleted while selected: goes when released
};

// A bitmap's pixel bytes, made once when the bitmap is made: zeroed memory
// from calloc, whose large blocks come from the system already zero, so that
// the pages of a large surface nothing draws on (the screen's) are never
// touched.
class PixelBytes {
public:
    PixelBytes() = default;
    PixelBytes(const PixelBytes& other) { *this = other; }
    PixelBytes& operator=(const PixelBytes& other)
    {
        if (this == &other) return *this;
        Make(other.size_);
        if (size_ != 0) std::memcpy(data_.get(), other.data_.get(), size_);
        return *this;
    }
    // `size` zero bytes in place of the ones held.
    void Make(std::size_t size)
    {
        data_.reset(size != 0 ? static_cast<std::uint8_t*>(std::calloc(size, 1)) : nullptr);
        if (size != 0 && !data_) throw std::bad_alloc();
        size_ = size;
    }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t[], Free> data_;
    std::size_t size_ = 0;
};

// Pixels in the layout of a bottom-up or top-down DIB: 1, 4, 8 (indexed),
// 16 (5-5-5), 24 or 32 bits, rows padded to 32 bits (16 for device bitmaps
// made by CreateBitmap, as Windows reports them).
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    int bpp = 32;
    int stride = 0;
    bool topDown = true;
    bool dibSection = false;
    std::vector<RGBQUAD> palette;       // indexed formats
    PixelBytes bits;

    bool Mono() const { return bpp == 1 && !dibSection; }
    // The raw value: an index for indexed formats, else 0x00RRGGBB.
    std::uint32_t Raw(int x, int y) const;
    void SetRaw(int x, int y, std::uint32_t value);
    COLORREF Colour(int x, int y) const;
    void SetColour(int x, int y, COLORREF colour);
    // The raw value SetColour stores for a colour: the nearest entry of the
    // table for indexed formats.
    std::uint32_t RawOf(COLORREF colour) const;
    // Stores one raw value in pixels [x0, x1) of row y, as SetRaw would in
    // each of them (the span lies inside the bitmap).
    void FillRaw(int y, int x0, int x1, std::uint32_t value);
    // Stores raw values in pixels [x0, x0 + count) of row y, as SetRaw
    // would in each of them.
    void PutRaw(int y, int x0, const std::uint32_t* values, int count);
    std::uint8_t* Row(int y)
    {
        return bits.data() + static_cast<std::size_t>(topDown ? y : height - 1 - y) * static_cast<std::size_t>(stride);
    }
    const std::uint8_t* Row(int y) const { return const_cast<Bitmap*>(this)->Row(y); }
};

// The bytes of a pixel, least significant first. A 24-bit pixel holds the
// three bytes of a 0x00RRGGBB value; a 32-bit pixel holds them and a fourth
// byte 0, which a load leaves out (it reads all four so that the compiler
// makes one word of them).
template <int Bytes>
inline std::uint32_t LoadRgbx(const std::uint8_t* p)
{
    static_assert(Bytes == 3 || Bytes == 4);
    std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    if constexpr (Bytes == 4) v |= std::uint32_t{p[3]} << 24;
    return v & 0xffffffu;
}
template <int Bytes>
inline void StoreRgbx(std::uint8_t* p, std::uint32_t v)
{
    static_assert(Bytes == 3 || Bytes == 4);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    if constexpr (Bytes == 4) p[3] = 0;
}
// Pixel x of a row of one bit per pixel, the first pixel in a byte's high
// bit.
inline std::uint32_t LoadBit(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }
inline void StoreBit(std::uint8_t* row, int x, std::uint32_t v)
{
    std::uint8_t& byte = row[x >> 3];
    const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
    byte = static_cast<std::uint8_t>((v & 1u) ? (byte | bit) : (byte & ~bit));
}

// The 0x00RRGGBB raw value of a colour and back.
inline std::uint32_t ToRgbx(COLORREF c)
{
    return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}
inline COLORREF FromRgbx(std::uint32_t v) { return ToRgbx(v); }

struct Brush : Object {
    Brush(UINT s, COLORREF c) : Object(Kind::Brush), style(s), colour(c & 0x00ffffffu) {}
    UINT style;
    COLORREF colour;
    // The tile of a pattern brush (gdi_patternbrush.cpp), else null.
    std::shared_ptr<Bitmap> pattern;
};

struct Pen : Object {
    Pen(int s, int w, COLORREF c) : Object(Kind::Pen), style(s), width(w < 1 ? 1 : w), colour(c & 0x00ffffffu) {}
    int style;
    int width;
    COLORREF colour;
};

// A logical font; its realisation on a face (gdi_text_faces.h) is made on
// first use and kept, as it depends on nothing but the LOGFONTW.
struct RealFont;
struct Font : Object {
    explicit Font(const LOGFONTW& lf) : Object(Kind::Font), logFont(lf) {}
    LOGFONTW logFont;
    std::shared_ptr<const RealFont> real;
};
// A font object for the logical font (also the stock fonts).
std::shared_ptr<Font> NewFont(const LOGFONTW& logFont);

// An icon: copies of its AND mask (1 bit; twice as high, AND over XOR, when
// there is no colour bitmap) and of its colour bitmap. A shared icon (loaded
// with LR_SHARED) belongs to the process: DestroyIcon leaves it, and the
// leak count leaves it out.
struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    bool isIcon = true;
    bool shared = false;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    std::shared_ptr<Bitmap> mask;
    std::shared_ptr<Bitmap> colour;
    int Width() const { return mask->width; }
    int Height() const { return colour ? mask->height : mask->height / 2; }
};
// A copy of a bitmap's pixels in the same format.
std::shared_ptr<Bitmap> CopyBitmap(const Bitmap& bitmap);
// An icon (not yet in the table) holding the given bitmaps, which it keeps
// as they are, with its hot spot at its centre; null when the sizes
// disagree (a colour bitmap the size of the mask, or a mask of even height).
std::shared_ptr<Icon> MakeIcon(std::shared_ptr<Bitmap> mask, std::shared_ptr<Bitmap> colour);

// A logical palette's entries.
struct Palette : Object {
    explicit Palette(std::vector<PALETTEENTRY> e) : Object(Kind::Palette), entries(std::move(e)) {}
    std::vector<PALETTEENTRY> entries;
};
// The stock DEFAULT_PALETTE (the 20 static colours).
std::shared_ptr<Palette> NewDefaultPalette();

// What SaveDC keeps.
struct DcState {
    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Pen> pen;
    HBITMAP bitmapHandle = nullptr;
    HBRUSH brushHandle = nullptr;
    HPEN penHandle = nullptr;
    std::shared_ptr<Font> font;
    HFONT fontHandle = nullptr;
    std::shared_ptr<Palette> palette;
    HPALETTE paletteHandle = nullptr;
    UINT textAlign = TA_LEFT | TA_TOP;
    COLORREF text = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int graphicsMode = GM_COMPATIBLE;
    XFORM world{1, 0, 0, 1, 0, 0};
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    POINT position{0, 0};
    POINT brushOrg{0, 0};
    COLORREF dcBrush = RGB(255, 255, 255);  // what the stock DC_BRUSH paints
    int rop2 = R2_COPYPEN;                   // the mix mode of SetROP2
};

// A printer context's own printer handle, driver device and document state
// (gdi_printer.cpp).
struct PrinterContext;

// A context's record of its calls, oldest first: the latest of them only, a
// fixed window of entries and of their copied input (a watermark escape
// carries 64 KB), so that a document of any length prints in bounded memory.
class CallJournal {
public:
    static constexpr std::size_t kMaxEntries = 16384;
    static constexpr std::size_t kMaxInputBytes = std::size_t{16} << 20;

    void push_back(machine::DcCall entry)
    {
        inputBytes_ += entry.input.size();
        entries_.push_back(std::move(entry));
        while (entries_.size() > 1 && (entries_.size() > kMaxEntries || inputBytes_ > kMaxInputBytes)) {
            inputBytes_ -= entries_.front().input.size();
            entries_.pop_front();
        }
    }
    void clear()
    {
        entries_.clear();
        inputBytes_ = 0;
    }
    std::vector<machine::DcCall> Entries() const { return {entries_.begin(), entries_.end()}; }

private:
    std::deque<machine::DcCall> entries_;
    std::size_t inputBytes_ = 0;
};

struct DeviceContext : Object {
    DeviceContext() : Object(Kind::DeviceContext) {}
    bool memory = false;
    // A common context of GetDC (released with ReleaseDC), of the screen or
    // of a window.
    bool common = false;
    HWND window = nullptr;
    std::shared_ptr<PrinterContext> printer;
    // Every text call and every printer call, oldest first (the latest).
    CallJournal journal;
    DcState state;
    std::vector<DcState> saved;
    // The path: open between BeginPath and EndPath, then closed.
    enum class PathState { None, Open, Closed } pathState = PathState::None;
    std::vector<POINT> pathPoints;
    std::vector<BYTE> pathTypes;

    // Maps a logical point to device pixels.
    POINT ToDevice(double x, double y) const;
    // The same without rounding.
    void ToDeviceExact(double& x, double& y) const;
};

std::recursive_mutex& Lock();

// The device box of a logical rectangle: the bounds of its mapped corners.
RECT DeviceBox(const DeviceContext& dc, int left, int top, int right, int bottom);
// What a brush paints along device rows of a context, as values of the
// caller's choice: the colour of each pixel of a pattern brush's tile (its
// 0 bits the text colour, its 1 bits the background colour of a monochrome
// tile) goes through `convert` once, the first time a row of the tile is
// used; the tile repeats from the brush origin. Any other brush paints its
// colour. The brush and context outlive the object.
class BrushRows {
public:
    BrushRows(const Brush& brush, const DeviceContext& dc, std::function<std::uint32_t(COLORREF)> convert);
    // The values of pixels [x0, x0 + count) of device row y.
    void Row(int y, int x0, int count, std::uint32_t* out);

private:
    const Bitmap* tile_ = nullptr;  // null: one colour
    POINT origin_{};
    COLORREF zero_ = 0, one_ = 0;   // a monochrome tile's colours
    std::function<std::uint32_t(COLORREF)> convert_;
    std::uint32_t solid_ = 0;
    std::vector<std::vector<std::uint32_t>> rows_;  // converted tile rows, empty until used
};
// A line in device pixels with the selected pen (nothing with the null pen).
void PenLine(DeviceContext& dc, POINT from, POINT to);

// Registers a new object and answers its handle.
void* Add(std::shared_ptr<Object> object);
std::shared_ptr<Object> Find(const void* handle);
template <class T>
std::shared_ptr<T> FindAs(const void* handle, Kind kind)
{
    auto object = Find(handle);
    if (!object || object->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(object);
}
std::shared_ptr<DeviceContext> FindDc(HDC hdc);
// A new screen-like context (not yet in the table) with the default
// selections retained; memory contexts start with the 1x1 bitmap, the others
// draw on `surface`, else on the screen's.
std::shared_ptr<DeviceContext> MakeDc(bool memory, std::shared_ptr<Bitmap> surface = nullptr);

// A printer context's answer to GetDeviceCaps; false when the context is no
// printer context.
bool PrinterCaps(const DeviceContext& dc, int index, int& value);
// The device fonts of a printer context's driver (none for other contexts).
std::vector<machine::PrinterDeviceFont> PrinterDeviceFonts(const DeviceContext& dc);
// Takes the printer part out of a context about to be deleted; the caller
// ends it (FinishPrinter) once the table's lock is released.
std::shared_ptr<PrinterContext> DetachPrinter(DeviceContext& dc);
void FinishPrinter(std::shared_ptr<PrinterContext> printer);
// DOCUMENTEVENT_DELETEDC of a printer context about to be deleted (called
// without the table's lock); nothing for other contexts.
void NotifyPrinterDelete(HDC hdc);
// GetDC of a window: a context drawing on the window's surface, kept per
// window the size of its client area (called without the table's lock).
HDC WindowDc(HWND window);

// CreateDCW (or CreateICW, an information context) for u"WINSPOOL" (called
// without the table's lock).
HDC CreatePrinterDc(LPCWSTR printerName, const DEVMODEW* devmode, bool information);
// Runs `body` on the context under the table's lock; answers `failed` with
// ERROR_INVALID_HANDLE for a bad context.
template <class Result, class Body>
Result OnDc(HDC hdc, Result failed, Body&& body)
{
    std::lock_guard lock(Lock());
    auto dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    return body(*dc);
}
// Removes a handle from the table (its object goes with the last holder).
void Remove(const void* handle);
// Takes one selection away; removes the handle when it was deleted meanwhile.
void Release(const void* handle);
void Retain(const void* handle);

// Every object a state holds is retained once per state that holds it.
void RetainState(const DcState& state);
void ReleaseState(const DcState& state);

std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bpp, bool dibSection);
// The 1x1 monochrome bitmap a memory context starts with, and the screen.
HBITMAP DefaultBitmap();
std::shared_ptr<Bitmap> ScreenSurface();
HGDIOBJ Stock(int index);
// A solid brush of exactly the colour that, like the stock objects, is
// never deleted: the system's colour brushes.
HBRUSH SolidStockBrush(COLORREF colour);

// A colour on a monochrome surface: white when bright enough.
std::uint32_t MonoOf(COLORREF colour);

// A bitmap holding a copy of the DIB given by header and bits; null when the
// header is not one the raster reads.
std::shared_ptr<Bitmap> DibCopy(const BITMAPINFO* info, const void* bits);

}  // namespace platform::gdi
