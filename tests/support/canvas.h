// A memory context with a bitmap of its own for tests that draw and read
// pixels back.
#pragma once

#include <vector>

#include "win/gdi.h"

namespace testsupport {

// Colours the drawing tests share; each test's other colours are its own.
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory context with a bitmap of its own, both released at the end.
class Canvas {
public:
    Canvas(int width, int height, bool mono = false)
        : dc_(CreateCompatibleDC(nullptr)),
          bitmap_(mono ? CreateBitmap(width, height, 1, 1, nullptr) : CreateBitmap(width, height, 1, 32, nullptr)),
          width_(width),
          height_(height)
    {
        old_ = SelectObject(dc_, bitmap_);
    }
    // Takes a bitmap made elsewhere (a DIB section of some format) as its own.
    Canvas(HBITMAP bitmap, int width, int height)
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(bitmap), width_(width), height_(height)
    {
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    HBITMAP Bitmap() const { return bitmap_; }
    bool Valid() const { return dc_ != nullptr && bitmap_ != nullptr && old_ != nullptr; }
    void Paint(const std::vector<COLORREF>& pixels)
    {
        for (int i = 0; i < width_ * height_; ++i) SetPixel(dc_, i % width_, i / width_, pixels[static_cast<std::size_t>(i)]);
    }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) pixels.push_back(GetPixel(dc_, x, y));
        return pixels;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_ = nullptr;
    int width_;
    int height_;
};

}  // namespace testsupport
