// Painting a repeated-text watermark over an A4 page at 96 dpi through the
// screen back-end, as the watermark preview does on every change in the
// edit dialog. Goal: under 30 ms a paint in Release.
// The preview then shrinks that page into its picture and its drag image by
// HALFTONE stretching. Goal: under 10 ms for both in Release.
#include <benchmark/benchmark.h>

#include "watermark/wmpainter.h"

namespace {

void BM_RepeatedTextWatermarkOnA4(benchmark::State& state)
{
    constexpr int kWidth = 794, kHeight = 1123;  // A4 at 96 dpi
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, surface);
    Kvpf::WatermarkRecord record{};
    const char16_t text[] = u"CONFIDENTIAL";
    for (std::size_t i = 0; i < sizeof text / sizeof text[0]; ++i) record.wmText[i] = text[i];
    record.wmLogfont.lfHeight = 36;
    record.wmLogfont.lfWeight = 700;
    record.wmColor = RGB(128, 128, 128);
    record.wmDensity = 60;
    record.wmScale = 100;
    record.wmAngle = 45;
    record.wmBorder = Kvpf::kWatermarkBorderSquare;
    record.wmRepeatOnWholePage = 1;
    for (auto _ : state) {
        Kvpf::CPaintDC paint(dc, nullptr);
        Kvpf::CGraphics graphics(paint);
        Kvpf::CWatermarkPainter painter(&graphics, dc, kWidth, kHeight, {0, 0, kWidth, kHeight}, {0, 0, 0, 0});
        painter.record = record;
        benchmark::DoNotOptimize(painter.DrawTextWatermark());
    }
    SelectObject(dc, previous);
    DeleteObject(surface);
    DeleteDC(dc);
}
BENCHMARK(BM_RepeatedTextWatermarkOnA4)->Unit(benchmark::kMillisecond);

void BM_HalftoneA4PageIntoThePreview(benchmark::State& state)
{
    constexpr int kWidth = 794, kHeight = 1123;       // A4 at 96 dpi
    constexpr int kPictureW = 141, kPictureH = 200;  // the preview's picture
    HDC page = CreateCompatibleDC(nullptr);
    HBITMAP pageBits = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ oldPage = SelectObject(page, pageBits);
    // A page of stripes, so that every box averages more than one colour.
    for (int y = 0; y < kHeight; y += 8) {
        RECT stripe{0, y, kWidth, y + 4};
        HBRUSH brush = CreateSolidBrush(RGB(y % 256, 255 - y % 256, 128));
        FillRect(page, &stripe, brush);
        DeleteObject(brush);
    }
    HDC picture = CreateCompatibleDC(nullptr);
    HBITMAP pictureBits = CreateBitmap(3 * kPictureW, 3 * kPictureH, 1, 32, nullptr);
    HGDIOBJ oldPicture = SelectObject(picture, pictureBits);
    SetStretchBltMode(picture, HALFTONE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            StretchBlt(picture, 0, 0, 3 * kPictureW, 3 * kPictureH, page, 0, 0, kWidth, kHeight, SRCCOPY));
        benchmark::DoNotOptimize(StretchBlt(picture, 0, 0, kPictureW, kPictureH, page, 0, 0, kWidth, kHeight, SRCCOPY));
    }
    SelectObject(picture, oldPicture);
    DeleteObject(pictureBits);
    DeleteDC(picture);
    SelectObject(page, oldPage);
    DeleteObject(pageBits);
    DeleteDC(page);
}
BENCHMARK(BM_HalftoneA4PageIntoThePreview)->Unit(benchmark::kMillisecond);

}  // namespace
