// Pattern brushes: CreatePatternBrush and the colours such a brush paints
// along a row. The brush keeps its own copy of the tile, so the caller may
// delete the bitmap at once, as on Windows.
#include <algorithm>

#include "api_call.h"
#include "gdi_objects.h"

namespace platform::gdi {

namespace {

// The offset of a device coordinate in a tile of `size` repeated from `origin`.
int TileOffset(int at, int origin, int size)
{
    const int offset = static_cast<int>((static_cast<long long>(at) - origin) % size);
    return offset < 0 ? offset + size : offset;
}

}  // namespace

BrushRows::BrushRows(const Brush& brush, const DeviceContext& dc, std::function<std::uint32_t(COLORREF)> convert)
    : convert_(std::move(convert))
{
    if (brush.pattern && brush.pattern->width > 0 && brush.pattern->height > 0) {
        tile_ = brush.pattern.get();
        origin_ = dc.state.brushOrg;
        zero_ = dc.state.text & 0x00ffffffu;
        one_ = dc.state.background & 0x00ffffffu;
        rows_.resize(static_cast<std::size_t>(tile_->height));
    } else {
        solid_ = convert_(brush.colour);
    }
}

void BrushRows::Row(int y, int x0, int count, std::uint32_t* out)
{
    if (tile_ == nullptr) {
        std::fill(out, out + std::max(count, 0), solid_);
        return;
    }
    const int ty = TileOffset(y, origin_.y, tile_->height);
    std::vector<std::uint32_t>& row = rows_[static_cast<std::size_t>(ty)];
    if (row.empty()) {
        row.resize(static_cast<std::size_t>(tile_->width));
        for (int tx = 0; tx < tile_->width; ++tx)
            row[static_cast<std::size_t>(tx)] =
                convert_(tile_->Mono() ? (tile_->Raw(tx, ty) != 0 ? one_ : zero_) : tile_->Colour(tx, ty));
    }
    int tx = TileOffset(x0, origin_.x, tile_->width);
    for (int i = 0; i < count; ++i) {
        out[i] = row[static_cast<std::size_t>(tx)];
        if (++tx == tile_->width) tx = 0;
    }
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm)
{
    return platform::LastErrorCall("CreatePatternBrush", static_cast<HBRUSH>(nullptr), [&]() -> HBRUSH {
        std::lock_guard lock(Lock());
        auto bitmap = FindAs<Bitmap>(hbm, Kind::Bitmap);
        if (!bitmap) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        auto brush = std::make_shared<Brush>(BS_PATTERN, RGB(0, 0, 0));
        brush->pattern = CopyBitmap(*bitmap);
        return static_cast<HBRUSH>(Add(std::move(brush)));
    });
}

}  // extern "C"
