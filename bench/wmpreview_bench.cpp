// Painting a repeated-text watermark over an A4 page at 96 dpi through the
// screen back-end, as the watermark preview does on every change in the
// edit dialog. Goal: under 30 ms a paint in Release.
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

}  // namespace
