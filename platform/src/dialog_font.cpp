// Dialog fonts and base units.
#include "dialog_font.h"

#include <algorithm>
#include <cmath>

#include "machine/machine.h"

namespace platform::dialogs {
namespace {

LOGFONTW Describe(const std::u16string& face, int height, int weight, bool italic, BYTE charset)
{
    LOGFONTW lf{};
    lf.lfHeight = -height;  // the character height, as a point size asks
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charset;
    const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    face.copy(lf.lfFaceName, n);
    lf.lfFaceName[n] = 0;
    return lf;
}

int ScreenDpi()
{
    const int dpi = static_cast<int>(machine::SettingNumber("logpixels"));
    return dpi > 0 ? dpi : 96;
}

}  // namespace

FontMetrics MeasureDialogFont(const std::u16string& face, int pointSize, int weight, bool italic)
{
    // The face's own metrics at 96 dpi, read through a font on the screen.
    FontMetrics m;
    const LOGFONTW lf = Describe(face, MulDiv(pointSize, 96, 72), weight, italic, DEFAULT_CHARSET);
    HFONT font = CreateFontIndirectW(&lf);
    HDC screen = GetDC(nullptr);
    if (font && screen) {
        HGDIOBJ previous = SelectObject(screen, font);
        TEXTMETRICW tm{};
        if (GetTextMetricsW(screen, &tm)) m = FontMetrics{tm.tmAveCharWidth, tm.tmHeight};
        SelectObject(screen, previous);
    }
    if (screen) ReleaseDC(nullptr, screen);
    if (font) DeleteObject(font);
    if (m.height <= 0 || m.averageCharWidth <= 0) {
        // Without the face: the proportions of the sans face (1.164 em of
        // line height, 0.62 em of average width).
        const double em = std::round(pointSize * 96.0 / 72.0);
        m.height = static_cast<int>(std::ceil(em * 1.164));
        m.averageCharWidth = static_cast<int>(std::lround(em * (weight >= 600 ? 0.66 : 0.62)));
    }
    return m;
}

BaseUnits BaseUnitsOf(const FontMetrics& metrics)
{
    const int dpi = ScreenDpi();
    return BaseUnits{MulDiv(metrics.averageCharWidth, dpi, 96), MulDiv(metrics.height, dpi, 96)};
}

HFONT DialogFont(const std::u16string& face, int pointSize, int weight, bool italic, BYTE charset)
{
    const LOGFONTW lf = Describe(face, MulDiv(pointSize, ScreenDpi(), 72), weight, italic, charset);
    return CreateFontIndirectW(&lf);
}

}  // namespace platform::dialogs
