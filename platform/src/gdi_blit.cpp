// Block transfers: BitBlt, StretchBlt, StretchDIBits and PatBlt over any
// ternary raster operation, with the colour and monochrome conversions of
// the contexts involved; single pixels.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "api_call.h"
#include "gdi_objects.h"

using namespace platform::gdi;

static_assert(std::endian::native == std::endian::little, "a pixel's bytes are read as one little-endian word");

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
// A transfer works on values a row at a time. A destination of colour works
// on 0x00RRGGBB values: a raster operation acts on each bit alone, so the
// order of the colour's bytes in the value leaves its result as it is. A
// monochrome destination works on bits.

// The values of pixels of row y at columns column(i), i < n: bits of a
// monochrome bitmap, else 0x00RRGGBB colours. The common formats are read
// from their bytes, the others through their colours.
template <class Column>
void LoadPixels(const Bitmap& b, int y, int n, Column column, std::uint32_t* out)
{
    const std::uint8_t* row = b.Row(y);
    if (b.Mono()) {
        for (int i = 0; i < n; ++i) out[i] = LoadBit(row, column(i));
    } else if (b.bpp == 32) {
        for (int i = 0; i < n; ++i) out[i] = LoadRgbx<4>(row + 4 * static_cast<std::ptrdiff_t>(column(i)));
    } else if (b.bpp == 24) {
        for (int i = 0; i < n; ++i) out[i] = LoadRgbx<3>(row + 3 * static_cast<std::ptrdiff_t>(column(i)));
    } else {
        for (int i = 0; i < n; ++i) out[i] = ToRgbx(b.Colour(column(i), y));
    }
}

// Source pixels of row sy at columns column(i) as the destination holds
// them. A monochrome source's 0 bits become the destination's text colour
// and its 1 bits its background colour; on a monochrome destination a
// context's background colour makes the 1 bits, a DIB goes by brightness.
template <class Column>
void ReadSourceRow(const Source& src, int sy, int n, Column column, const DeviceContext& dst, bool dstMono,
                   std::uint32_t* out)
{
    const Bitmap& b = *src.bitmap;
    LoadPixels(b, sy, n, column, out);
    if (b.Mono()) {
        if (dstMono) return;
        const std::uint32_t zero = ToRgbx(dst.state.text & 0xffffffu);
        const std::uint32_t one = ToRgbx(dst.state.background & 0xffffffu);
        for (int i = 0; i < n; ++i) out[i] = out[i] ? one : zero;
        return;
    }
    if (!dstMono) return;
    if (src.hasContext) {
        const std::uint32_t key = ToRgbx(src.background & 0xffffffu);
        for (int i = 0; i < n; ++i) out[i] = out[i] == key ? 1u : 0u;
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = MonoOf(FromRgbx(out[i]));
}

// The average colours of source boxes for one row of a HALFTONE stretch:
// rows [y0, y1) and the column boxes given, each pixel inside the source
// bitmap counted once; 0 for a box holding none. `sums` and `row` are the
// caller's scratch, kept from row to row so that a stretch allocates them
// once rather than for each row it draws.
void AverageSourceRow(const Source& src, int y0, int y1, const std::vector<int>& boxes, int first, int n,
                      const DeviceContext& dst, std::vector<unsigned long>& sums, std::vector<std::uint32_t>& row,
                      std::uint32_t* out)
{
    const Bitmap& b = *src.bitmap;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, b.height);
    const int* bounds = boxes.data() + 2 * static_cast<std::size_t>(first);
    const int width = b.width;
    auto box = [bounds, width](int i, int& x0, int& x1) {
        x0 = std::max(bounds[2 * i], 0);
        x1 = std::min(bounds[2 * i + 1], width);
    };
    // The source columns the boxes cover, read a row at a time.
    int left = b.width, right = 0;
    for (int i = 0; i < n; ++i) {
        int x0, x1;
        box(i, x0, x1);
        if (x0 >= x1) continue;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    sums.assign(4 * static_cast<std::size_t>(n), 0ul);
    // The common formats are summed straight from their bytes, the others
    // through their colours a row at a time.
    auto sumBytes = [&](auto bytes) {
        constexpr std::ptrdiff_t kBytes = decltype(bytes)::value;
        for (int y = y0; y < y1 && left < right; ++y) {
            const std::uint8_t* line = b.Row(y);
            unsigned long* sum = sums.data();
            for (int i = 0; i < n; ++i, sum += 4) {
                int x0, x1;
                box(i, x0, x1);
                if (x0 >= x1) continue;
                unsigned long red = 0, green = 0, blue = 0;
                const std::uint8_t* p = line + kBytes * x0;
                const std::uint8_t* end = line + kBytes * x1;
                for (; p != end; p += kBytes) {
                    if constexpr (kBytes == 4) {
                        // One load of the whole pixel, its lowest byte first.
                        std::uint32_t v;
                        std::memcpy(&v, p, sizeof v);
                        blue += v & 0xffu;
                        green += (v >> 8) & 0xffu;
                        red += (v >> 16) & 0xffu;
                    } else {
                        blue += p[0];
                        green += p[1];
                        red += p[2];
                    }
                }
                sum[0] += red;
                sum[1] += green;
                sum[2] += blue;
                sum[3] += static_cast<unsigned long>(x1 - x0);
            }
        }
    };
    if (!b.Mono() && b.bpp == 32) {
        sumBytes(std::integral_constant<std::ptrdiff_t, 4>{});
    } else if (!b.Mono() && b.bpp == 24) {
        sumBytes(std::integral_constant<std::ptrdiff_t, 3>{});
    } else {
        row.resize(static_cast<std::size_t>(std::max(right - left, 0)));
        for (int y = y0; y < y1 && left < right; ++y) {
            ReadSourceRow(src, y, right - left, [left](int i) { return left + i; }, dst, false, row.data());
            for (int i = 0; i < n; ++i) {
                int x0, x1;
                box(i, x0, x1);
                unsigned long* sum = sums.data() + 4 * static_cast<std::size_t>(i);
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t v = row[static_cast<std::size_t>(x - left)];
                    sum[0] += (v >> 16) & 0xffu;
                    sum[1] += (v >> 8) & 0xffu;
                    sum[2] += v & 0xffu;
                }
                sum[3] += static_cast<unsigned long>(std::max(x1 - x0, 0));
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const unsigned long* sum = sums.data() + 4 * static_cast<std::size_t>(i);
        const unsigned long count = sum[3];
        out[i] = count == 0 ? 0u
                            : static_cast<std::uint32_t>(((sum[0] + count / 2) / count) << 16 |
                                                         ((sum[1] + count / 2) / count) << 8 |
                                                         (sum[2] + count / 2) / count);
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

// The operation over n pixels: store(i, op(p[i], s[i], load(i))), the
// destination left unread when the operation does not use it.
template <class Load, class Store, class Op>
void Combine(int n, const std::uint32_t* s, const std::uint32_t* p, bool readsDestination, Load load, Store store,
             Op op)
{
    for (int i = 0; i < n; ++i) store(i, op(p[i], s[i], readsDestination ? load(i) : 0u));
}

// The operation over pixels [x, x + n) of destination row y. The common
// formats are combined in their bytes; the others are read as colours into
// `scratch` (n values) and stored as SetColour would store each result.
template <class Op>
void CombineRow(Bitmap& surface, int y, int x, int n, const std::uint32_t* s, const std::uint32_t* p,
                bool readsDestination, std::uint32_t* scratch, Op op)
{
    std::uint8_t* row = surface.Row(y);
    if (surface.Mono()) {
        Combine(
            n, s, p, readsDestination, [&](int i) { return LoadBit(row, x + i); },
            [&](int i, std::uint32_t v) { StoreBit(row, x + i, v); }, op);
    } else if (surface.bpp == 32) {
        std::uint8_t* at = row + 4 * static_cast<std::ptrdiff_t>(x);
        Combine(
            n, s, p, readsDestination, [&](int i) { return LoadRgbx<4>(at + 4 * i); },
            [&](int i, std::uint32_t v) { StoreRgbx<4>(at + 4 * i, v); }, op);
    } else if (surface.bpp == 24) {
        std::uint8_t* at = row + 3 * static_cast<std::ptrdiff_t>(x);
        Combine(
            n, s, p, readsDestination, [&](int i) { return LoadRgbx<3>(at + 3 * i); },
            [&](int i, std::uint32_t v) { StoreRgbx<3>(at + 3 * i, v); }, op);
    } else {
        if (readsDestination) LoadPixels(surface, y, n, [x](int i) { return x + i; }, scratch);
        Combine(
            n, s, p, readsDestination, [&](int i) { return scratch[i]; },
            [&](int i, std::uint32_t v) { scratch[i] = surface.RawOf(FromRgbx(v & 0xffffffu)); }, op);
        surface.PutRaw(y, x, scratch, n);
    }
}

// The transfer onto the destination rectangle [dx, dx + dw) x [dy, dy + dh)
// (widths not negative), a row at a time: its source pixels picked by
// nearest pixels (the source column of each destination column given) or
// averaged by HALFTONE stretching, the brush's row of pattern, and the
// destination's row combined by the operation. Pixels outside the surface,
// and pixels whose nearest source pixel lies outside the source bitmap, are
// left alone.
void TransferRows(DeviceContext& dst, int dx, int dy, int dw, int dh, const Source* src,
                  const std::vector<int>& sourceColumns, bool flipX, bool flipY, bool halftone, DWORD rop)
{
    Bitmap& surface = *dst.state.bitmap;
    const bool dstMono = surface.Mono();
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
        while (first < last && !inside(first)) ++first;
        int end = first;
        while (end < last && inside(end)) ++end;
        last = end;
    }
    if (first >= last) return;
    const int n = last - first;
    const int x = dx + first;
    // A copy between 32-bit bitmaps without stretching or mirroring takes
    // the source's bytes as they are, the fourth of each pixel 0.
    bool plainCopy = src != nullptr && !halftone && ((rop >> 16) & 0xff) == 0xcc && !dstMono && surface.bpp == 32 &&
                     src->bitmap->bpp == 32;
    for (int i = first + 1; plainCopy && i < last; ++i)
        plainCopy = sourceColumns[static_cast<std::size_t>(i)] == sourceColumns[static_cast<std::size_t>(i - 1)] + 1;
    std::vector<std::uint32_t> s(static_cast<std::size_t>(n), 0u), p(s), scratch(s);
    std::vector<unsigned long> boxSums;
    std::vector<std::uint32_t> sourceRow;
    // The brush's values: a pattern brush's change from row to row, any
    // other brush's are the same in every row.
    std::optional<BrushRows> brushRows;
    if (UsesPattern(rop) && dst.state.brush)
        brushRows.emplace(*dst.state.brush, dst, [dstMono](COLORREF c) { return dstMono ? MonoOf(c) : ToRgbx(c); });
    const bool patternPerRow = brushRows && dst.state.brush->pattern;
    if (brushRows && !patternPerRow) brushRows->Row(dy, x, n, p.data());
    const bool readsDestination = UsesDestination(rop);
    WithOperation(rop, [&](auto op) {
        for (int j = 0; j < dh; ++j) {
            const long long y = static_cast<long long>(dy) + j;
            if (y < 0 || y >= surface.height) continue;
            if (halftone) {
                int y0, y1;
                SourceBox(flipY ? dh - 1 - j : j, dh, src->height, y0, y1);
                AverageSourceRow(*src, src->y + y0, src->y + y1, boxes, first, n, dst, boxSums, sourceRow, s.data());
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
                const int* columns = sourceColumns.data() + first;
                ReadSourceRow(*src, sy, n, [columns](int i) { return columns[i]; }, dst, dstMono, s.data());
            }
            if (patternPerRow) brushRows->Row(static_cast<int>(y), x, n, p.data());
            CombineRow(surface, static_cast<int>(y), x, n, s.data(), p.data(), readsDestination, scratch.data(), op);
        }
    });
}

BOOL Transfer(DeviceContext& dst, int dx, int dy, int dw, int dh, Source* src, DWORD rop)
{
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
    const bool halftone = src != nullptr && dst.state.stretchMode == HALFTONE && !dst.state.bitmap->Mono() &&
                          (src->width != dw || src->height != dh);
    // The source column of each destination column, worked out once.
    std::vector<int> sourceColumns;
    if (src != nullptr && !halftone) {
        sourceColumns.resize(static_cast<std::size_t>(std::max(dw, 0)));
        for (int i = 0; i < dw; ++i)
            sourceColumns[static_cast<std::size_t>(i)] = src->x + Nearest(flipX ? dw - 1 - i : i, dw, src->width);
    }
    TransferRows(dst, dx, dy, dw, dh, src, sourceColumns, flipX, flipY, halftone, rop);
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
