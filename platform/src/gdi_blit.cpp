// Block transfers: BitBlt, StretchBlt, StretchDIBits and PatBlt over any
// ternary raster operation, with the colour and monochrome conversions of
// the contexts involved; single pixels.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api_call.h"
#include "gdi_objects.h"

using namespace platform::gdi;

namespace {

// Where a transfer takes its pixels from.
struct Source {
    const Bitmap* bitmap = nullptr;
    // A context's background colour picks the pixels that become 1 on a
    // monochrome destination; a DIB has none and goes by brightness.
    bool hasContext = false;
    COLORREF background = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

bool UsesSource(DWORD rop)
{
    DWORD code = (rop >> 16) & 0xff;
    return (((code >> 2) ^ code) & 0x33) != 0;
}

bool UsesPattern(DWORD rop)
{
    DWORD code = (rop >> 16) & 0xff;
    return (((code >> 4) ^ code) & 0x0f) != 0;
}

bool UsesDestination(DWORD rop)
{
    DWORD code = (rop >> 16) & 0xff;
    return (((code >> 1) ^ code) & 0x55) != 0;
}

// Evaluates the operation's truth table bit by bit: entry P*4 + S*2 + D.
inline std::uint32_t TruthTable(DWORD code, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t result = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (code & (1u << i))
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return result;
}

std::uint32_t Rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d, std::uint32_t mask)
{
    DWORD code = (rop >> 16) & 0xff;
    // The operations pictures use most, without the table walk.
    switch (code) {
    case 0x00: return 0;
    case 0xcc: return s & mask;
    case 0x88: return s & d & mask;
    case 0xee: return (s | d) & mask;
    case 0x66: return (s ^ d) & mask;
    case 0xf0: return p & mask;
    case 0xff: return mask;
    default: break;
    }
    return TruthTable(code, p, s, d) & mask;
}

// Source pixel (in source coordinates) as the destination holds it.
std::uint32_t Convert(const Source& src, int x, int y, const DeviceContext& dst, bool dstMono)
{
    const Bitmap& b = *src.bitmap;
    if (b.Mono()) {
        std::uint32_t bit = b.Raw(x, y);
        if (dstMono) return bit;
        return (bit ? dst.state.background : dst.state.text) & 0xffffffu;
    }
    COLORREF colour = b.Colour(x, y);
    if (!dstMono) return colour;
    return src.hasContext ? (colour == (src.background & 0xffffffu) ? 1u : 0u) : MonoOf(colour);
}

// The average colour of a source box, for HALFTONE stretching.
COLORREF Average(const Source& src, int x0, int x1, int y0, int y1, const DeviceContext& dst)
{
    unsigned long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (x < 0 || y < 0 || x >= src.bitmap->width || y >= src.bitmap->height) continue;
            COLORREF c = Convert(src, x, y, dst, false);
            r += GetRValue(c);
            g += GetGValue(c);
            b += GetBValue(c);
            ++n;
        }
    if (n == 0) return 0;
    return RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
}

// Maps destination pixel i of `count` onto a source span of `span` pixels:
// the box [first, last) it covers, at least one pixel wide.
void SourceBox(int i, int count, int span, int& first, int& last)
{
    first = static_cast<int>(static_cast<long long>(i) * span / count);
    last = static_cast<int>(static_cast<long long>(i + 1) * span / count);
    if (last <= first) last = first + 1;
}

int Nearest(int i, int count, int span)
{
    return static_cast<int>((2LL * i + 1) * span / (2LL * count));
}

// ----- Whole rows ---------------------------------------------------------
// The common formats, read and written a row at a time. A destination of 24
// or 32 bits works on 0x00RRGGBB values: a raster operation acts on each bit
// alone, so the order of the colour's bytes in the value leaves its result
// as it is. A monochrome destination works on bits.

std::uint32_t Load24(const std::uint8_t* p)
{
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
}

// The value of a 32-bit pixel, its fourth byte left out, read as one word
// where the machine's byte order allows it.
std::uint32_t Load32(const std::uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return word & 0xffffffu;
    } else {
        return Load24(p);
    }
}

// Stores a value as a 32-bit pixel with its fourth byte 0.
void Store32(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t word = v & 0xffffffu;
        std::memcpy(p, &word, sizeof word);
    } else {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = 0;
    }
}

void Store24(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
}

std::uint32_t Bit(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }

bool RowFormat(const Bitmap& b) { return b.Mono() || b.bpp == 24 || b.bpp == 32; }

// Source pixels of one row at the given columns as the destination holds
// them (what Convert answers for each).
void ReadSourceRow(const Source& src, int sy, const int* columns, int n, const DeviceContext& dst, bool dstMono,
                   std::uint32_t* out)
{
    const Bitmap& b = *src.bitmap;
    const std::uint8_t* row = b.Row(sy);
    if (b.Mono()) {
        if (dstMono) {
            for (int i = 0; i < n; ++i) out[i] = Bit(row, columns[i]);
            return;
        }
        const std::uint32_t zero = ToRgbx(dst.state.text & 0xffffffu);
        const std::uint32_t one = ToRgbx(dst.state.background & 0xffffffu);
        for (int i = 0; i < n; ++i) out[i] = Bit(row, columns[i]) ? one : zero;
        return;
    }
    const int bytes = b.bpp / 8;
    if (!dstMono && bytes == 4) {
        for (int i = 0; i < n; ++i) out[i] = Load32(row + 4 * static_cast<std::ptrdiff_t>(columns[i]));
        return;
    }
    if (!dstMono) {
        for (int i = 0; i < n; ++i) out[i] = Load24(row + static_cast<std::ptrdiff_t>(bytes) * columns[i]);
        return;
    }
    if (src.hasContext) {
        const std::uint32_t key = ToRgbx(src.background & 0xffffffu);
        for (int i = 0; i < n; ++i)
            out[i] = Load24(row + static_cast<std::ptrdiff_t>(bytes) * columns[i]) == key ? 1u : 0u;
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = MonoOf(FromRgbx(Load24(row + static_cast<std::ptrdiff_t>(bytes) * columns[i])));
}

// The averages of source boxes for one row of a HALFTONE stretch from 24 or
// 32 bits: rows [y0, y1) and the column boxes given, as Average answers.
void AverageSourceRow(const Source& src, int y0, int y1, const std::vector<int>& boxes, int first, int n,
                      std::uint32_t* out)
{
    const Bitmap& b = *src.bitmap;
    const int bytes = b.bpp / 8;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, b.height);
    for (int i = 0; i < n; ++i) {
        const auto at = 2 * static_cast<std::size_t>(first + i);
        const int x0 = std::max(boxes[at], 0);
        const int x1 = std::min(boxes[at + 1], b.width);
        unsigned long r = 0, g = 0, bl = 0, count = 0;
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* p = b.Row(y) + static_cast<std::ptrdiff_t>(bytes) * x0;
            for (int x = x0; x < x1; ++x, p += bytes) {
                bl += p[0];
                g += p[1];
                r += p[2];
            }
            count += static_cast<unsigned long>(std::max(x1 - x0, 0));
        }
        out[i] = count == 0 ? 0u
                            : static_cast<std::uint32_t>(((r + count / 2) / count) << 16 |
                                                         ((g + count / 2) / count) << 8 | (bl + count / 2) / count);
    }
}

template <int Bytes, class Op>
void CombineColour(std::uint8_t* out, const std::uint32_t* s, int n, std::uint32_t p, bool readsDestination, Op op)
{
    for (int i = 0; i < n; ++i, out += Bytes) {
        if constexpr (Bytes == 4) {
            Store32(out, op(p, s[i], readsDestination ? Load32(out) : 0u));
        } else {
            Store24(out, op(p, s[i], readsDestination ? Load24(out) : 0u));
        }
    }
}

template <class Op>
void CombineMono(std::uint8_t* row, int x, const std::uint32_t* s, int n, std::uint32_t p, bool readsDestination,
                 Op op)
{
    for (int i = 0; i < n; ++i, ++x) {
        std::uint8_t& byte = row[x >> 3];
        const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        const std::uint32_t d = readsDestination ? Bit(row, x) : 0u;
        byte = static_cast<std::uint8_t>((op(p, s[i], d) & 1u) ? (byte | bit) : (byte & ~bit));
    }
}

// Runs `body` with the operation as a function of pattern, source and
// destination: the frequent ones written out, the others by their table.
template <class Body>
void WithOperation(DWORD rop, Body&& body)
{
    using U = std::uint32_t;
    switch ((rop >> 16) & 0xff) {
    case 0x00: return body([](U, U, U) { return U{0}; });
    case 0xff: return body([](U, U, U) { return ~U{0}; });
    case 0xcc: return body([](U, U s, U) { return s; });
    case 0x33: return body([](U, U s, U) { return ~s; });
    case 0x88: return body([](U, U s, U d) { return s & d; });
    case 0xee: return body([](U, U s, U d) { return s | d; });
    case 0x66: return body([](U, U s, U d) { return s ^ d; });
    case 0xbb: return body([](U, U s, U d) { return ~s | d; });
    case 0xf0: return body([](U p, U, U) { return p; });
    default: {
        const DWORD code = (rop >> 16) & 0xff;
        return body([code](U p, U s, U d) { return TruthTable(code, p, s, d); });
    }
    }
}

// The transfer without stretching by averages or a patterned brush, when
// both bitmaps have one of the row formats: the same pixels as the loop of
// Transfer, written a row at a time. False (and nothing drawn) otherwise.
bool TransferRows(DeviceContext& dst, int dx, int dy, int dw, int dh, const Source* src,
                  const std::vector<int>& sourceColumns, bool flipX, bool flipY, bool halftone, std::uint32_t pattern,
                  DWORD rop)
{
    Bitmap& surface = *dst.state.bitmap;
    const bool dstMono = surface.Mono();
    if (!RowFormat(surface) || (src != nullptr && !RowFormat(*src->bitmap))) return false;
    if (halftone && src->bitmap->Mono()) return false;
    // The destination columns drawn: inside the surface and, with a source
    // picked by nearest pixels, where the source column is inside the
    // source. Source columns never turn back, so those make one run.
    int first = static_cast<int>(std::clamp<long long>(-static_cast<long long>(dx), 0, std::max(dw, 0)));
    int last = static_cast<int>(std::clamp<long long>(static_cast<long long>(surface.width) - dx, 0, std::max(dw, 0)));
    // The source box of each column of a HALFTONE stretch: first, last.
    std::vector<int> boxes;
    if (halftone) {
        boxes.resize(2 * static_cast<std::size_t>(std::max(dw, 0)));
        for (int i = 0; i < dw; ++i) {
            int x0, x1;
            SourceBox(flipX ? dw - 1 - i : i, dw, src->width, x0, x1);
            boxes[2 * static_cast<std::size_t>(i)] = src->x + x0;
            boxes[2 * static_cast<std::size_t>(i) + 1] = src->x + x1;
        }
    } else if (src != nullptr) {
        auto inside = [&](int i) {
            const int sx = sourceColumns[static_cast<std::size_t>(i)];
            return sx >= 0 && sx < src->bitmap->width;
        };
        int a = first;
        while (a < last && !inside(a)) ++a;
        int b = a;
        while (b < last && inside(b)) ++b;
        for (int i = b; i < last; ++i)
            if (inside(i)) return false;
        first = a;
        last = b;
    }
    if (first >= last) return true;
    const int n = last - first;
    // A copy between 32-bit bitmaps without stretching or mirroring takes
    // the source's bytes as they are, the fourth of each pixel 0.
    bool plainCopy = src != nullptr && !halftone && ((rop >> 16) & 0xff) == 0xcc && !dstMono && surface.bpp == 32 &&
                     src->bitmap->bpp == 32;
    for (int i = first + 1; plainCopy && i < last; ++i)
        plainCopy = sourceColumns[static_cast<std::size_t>(i)] == sourceColumns[static_cast<std::size_t>(i - 1)] + 1;
    std::vector<std::uint32_t> s(static_cast<std::size_t>(n), 0u);
    const std::uint32_t p = dstMono ? pattern : ToRgbx(pattern);
    const bool readsDestination = UsesDestination(rop);
    const int x = dx + first;
    WithOperation(rop, [&](auto op) {
        for (int j = 0; j < dh; ++j) {
            const long long y = static_cast<long long>(dy) + j;
            if (y < 0 || y >= surface.height) continue;
            if (halftone) {
                int y0, y1;
                SourceBox(flipY ? dh - 1 - j : j, dh, src->height, y0, y1);
                AverageSourceRow(*src, src->y + y0, src->y + y1, boxes, first, n, s.data());
            } else if (src != nullptr) {
                const int sy = src->y + Nearest(flipY ? dh - 1 - j : j, dh, src->height);
                if (sy < 0 || sy >= src->bitmap->height) continue;
                if (plainCopy) {
                    const int sx = sourceColumns[static_cast<std::size_t>(first)];
                    std::uint8_t* out = surface.Row(static_cast<int>(y)) + 4 * static_cast<std::ptrdiff_t>(x);
                    std::memcpy(out, src->bitmap->Row(sy) + 4 * static_cast<std::ptrdiff_t>(sx),
                                4 * static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i) out[4 * i + 3] = 0;
                    continue;
                }
                ReadSourceRow(*src, sy, sourceColumns.data() + first, n, dst, dstMono, s.data());
            }
            std::uint8_t* row = surface.Row(static_cast<int>(y));
            if (dstMono)
                CombineMono(row, x, s.data(), n, p, readsDestination, op);
            else if (surface.bpp == 32)
                CombineColour<4>(row + 4 * static_cast<std::ptrdiff_t>(x), s.data(), n, p, readsDestination, op);
            else
                CombineColour<3>(row + 3 * static_cast<std::ptrdiff_t>(x), s.data(), n, p, readsDestination, op);
        }
    });
    return true;
}

BOOL Transfer(DeviceContext& dst, int dx, int dy, int dw, int dh, Source* src, DWORD rop)
{
    Bitmap& surface = *dst.state.bitmap;
    bool dstMono = surface.Mono();
    std::uint32_t mask = dstMono ? 1u : 0xffffffu;
    // Mirroring: a negative width or height on one side only flips.
    bool flipX = false, flipY = false;
    if (dw < 0) {
        dx += dw + 1;
        dw = -dw;
        flipX = !flipX;
    }
    if (dh < 0) {
        dy += dh + 1;
        dh = -dh;
        flipY = !flipY;
    }
    if (src != nullptr) {
        if (src->width < 0) {
            src->x += src->width + 1;
            src->width = -src->width;
            flipX = !flipX;
        }
        if (src->height < 0) {
            src->y += src->height + 1;
            src->height = -src->height;
            flipY = !flipY;
        }
    }
    std::uint32_t pattern = 0;
    if (UsesPattern(rop) && dst.state.brush) {
        COLORREF c = dst.state.brush->colour;
        pattern = dstMono ? MonoOf(c) : c & 0xffffffu;
    }
    bool halftone = src != nullptr && dst.state.stretchMode == HALFTONE && !dstMono &&
                    (src->width != dw || src->height != dh);
    const bool patternPerPixel = UsesPattern(rop) && dst.state.brush && dst.state.brush->pattern;
    const bool readsDestination = UsesDestination(rop);
    // The source column of each destination column, worked out once.
    std::vector<int> sourceColumns;
    if (src != nullptr && !halftone) {
        sourceColumns.resize(static_cast<std::size_t>(std::max(dw, 0)));
        for (int i = 0; i < dw; ++i)
            sourceColumns[static_cast<std::size_t>(i)] = src->x + Nearest(flipX ? dw - 1 - i : i, dw, src->width);
    }
    if (!patternPerPixel && TransferRows(dst, dx, dy, dw, dh, src, sourceColumns, flipX, flipY, halftone, pattern, rop))
        return TRUE;
    for (int j = 0; j < dh; ++j) {
        int y = dy + j;
        if (y < 0 || y >= surface.height) continue;
        int row = flipY ? dh - 1 - j : j;
        const int sy = src != nullptr && !halftone ? src->y + Nearest(row, dh, src->height) : 0;
        // Pixels outside the source are left alone.
        if (src != nullptr && !halftone && (sy < 0 || sy >= src->bitmap->height)) continue;
        for (int i = 0; i < dw; ++i) {
            int x = dx + i;
            if (x < 0 || x >= surface.width) continue;
            std::uint32_t s = 0;
            if (src != nullptr) {
                if (halftone) {
                    int column = flipX ? dw - 1 - i : i;
                    int x0, x1, y0, y1;
                    SourceBox(column, dw, src->width, x0, x1);
                    SourceBox(row, dh, src->height, y0, y1);
                    s = Average(*src, src->x + x0, src->x + x1, src->y + y0, src->y + y1, dst);
                } else {
                    const int sx = sourceColumns[static_cast<std::size_t>(i)];
                    if (sx < 0 || sx >= src->bitmap->width) continue;
                    s = Convert(*src, sx, sy, dst, dstMono);
                }
            }
            if (patternPerPixel) {
                const COLORREF c = BrushColourAt(*dst.state.brush, dst, x, y);
                pattern = dstMono ? MonoOf(c) : c & 0xffffffu;
            }
            std::uint32_t d = !readsDestination ? 0 : dstMono ? surface.Raw(x, y) : surface.Colour(x, y);
            std::uint32_t result = Rop3(rop, pattern, s, d, mask);
            if (dstMono)
                surface.SetRaw(x, y, result);
            else
                surface.SetColour(x, y, result);
        }
    }
    return TRUE;
}

void ToDevice(const DeviceContext& dc, int& x, int& y, int& w, int& h)
{
    POINT origin = dc.ToDevice(x, y);
    POINT end = dc.ToDevice(static_cast<double>(x) + w, static_cast<double>(y) + h);
    x = origin.x;
    y = origin.y;
    w = end.x - origin.x;
    h = end.y - origin.y;
}

// Source pixels of a context; a copy when source and destination share a
// surface, so that overlapping transfers read what was there before.
BOOL ContextTransfer(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                     int wSrc, int hSrc, DWORD rop)
{
    std::lock_guard lock(Lock());
    auto dst = FindDc(hdcDest);
    if (!dst) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Both rectangles are given in their context's logical units.
    ToDevice(*dst, xDest, yDest, wDest, hDest);
    if (!UsesSource(rop)) return Transfer(*dst, xDest, yDest, wDest, hDest, nullptr, rop);
    auto srcDc = FindDc(hdcSrc);
    if (!srcDc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ToDevice(*srcDc, xSrc, ySrc, wSrc, hSrc);
    std::shared_ptr<Bitmap> pixels = srcDc->state.bitmap;
    if (pixels == dst->state.bitmap) pixels = std::make_shared<Bitmap>(*pixels);
    Source src{pixels.get(), true, srcDc->state.background, xSrc, ySrc, wSrc, hSrc};
    return Transfer(*dst, xDest, yDest, wDest, hDest, &src, rop);
}

}  // namespace

extern "C" {

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    return platform::LastErrorCall("BitBlt", FALSE, [&] {
        return ContextTransfer(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
    });
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop)
{
    return platform::LastErrorCall("StretchBlt", FALSE, [&]() -> BOOL {
        if (UsesSource(rop) && (wSrc == 0 || hSrc == 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return ContextTransfer(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
    });
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    return platform::LastErrorCall("PatBlt", FALSE, [&]() -> BOOL {
        if (UsesSource(rop)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return ContextTransfer(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop);
    });
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                         int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                         DWORD rop)
{
    return platform::LastErrorCall("StretchDIBits", 0, [&]() -> int {
        std::lock_guard lock(Lock());
        auto dst = FindDc(hdc);
        if (!dst) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        auto dib = iUsage == DIB_RGB_COLORS ? DibCopy(lpbmi, lpBits) : nullptr;
        if (!dib || SrcWidth == 0 || SrcHeight == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The source origin of a bottom-up DIB is its lower left corner.
        int top = dib->topDown ? ySrc : dib->height - ySrc - SrcHeight;
        Source src{dib.get(), false, 0, xSrc, top, SrcWidth, SrcHeight};
        Transfer(*dst, xDest, yDest, DestWidth, DestHeight, &src, rop);
        machine::DcCall entry;
        entry.call = "StretchDIBits";
        entry.at = POINT{xDest, yDest};
        auto far = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
        entry.rect = RECT{xDest, yDest, far(static_cast<long long>(xDest) + DestWidth),
                          far(static_cast<long long>(yDest) + DestHeight)};
        entry.flags = rop;
        entry.result = std::abs(SrcHeight);
        dst->journal.push_back(std::move(entry));
        return std::abs(SrcHeight);
    });
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    std::lock_guard lock(Lock());
    auto dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = dc->ToDevice(x, y);
    const Bitmap& b = *dc->state.bitmap;
    if (p.x < 0 || p.y < 0 || p.x >= b.width || p.y >= b.height) return CLR_INVALID;
    return b.Colour(p.x, p.y);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    std::lock_guard lock(Lock());
    auto dc = FindDc(hdc);
    if (!dc) return static_cast<COLORREF>(-1);
    POINT p = dc->ToDevice(x, y);
    Bitmap& b = *dc->state.bitmap;
    if (p.x < 0 || p.y < 0 || p.x >= b.width || p.y >= b.height) return static_cast<COLORREF>(-1);
    b.SetColour(p.x, p.y, color);
    return b.Colour(p.x, p.y);
}

}  // extern "C"
