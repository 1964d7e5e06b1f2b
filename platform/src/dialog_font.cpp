// Dialog fonts and base units.
#include "dialog_font.h"

#include <cmath>

#include "machine/machine.h"

namespace platform::dialogs {

FontMetrics MeasureDialogFont(const std::u16string&, int pointSize, int weight, bool)
{
    // The sans face every dialog is drawn with: its ascent and descent give
    // 1.164 em of line height, and its 52 letters average 0.62 em (bold
    // text 0.66 em).
    const double em = std::round(pointSize * 96.0 / 72.0);
    FontMetrics m;
    m.height = static_cast<int>(std::ceil(em * 1.164));
    m.averageCharWidth = static_cast<int>(std::lround(em * (weight >= 600 ? 0.66 : 0.62)));
    return m;
}

BaseUnits BaseUnitsOf(const FontMetrics& metrics)
{
    int dpi = static_cast<int>(machine::SettingNumber("logpixels"));
    if (dpi <= 0) dpi = 96;
    return BaseUnits{MulDiv(metrics.averageCharWidth, dpi, 96), MulDiv(metrics.height, dpi, 96)};
}

HFONT DialogFont(const std::u16string&, int, int, bool, BYTE)
{
    // Text is not drawn with fonts of their own yet: the system font.
    return nullptr;
}

}  // namespace platform::dialogs
