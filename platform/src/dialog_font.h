// The dialog font: its metrics, from which a dialog's base units come, and
// its handle, given to the dialog and its controls with WM_SETFONT.
#pragma once

#include <string>

#include "win/user.h"

namespace platform::dialogs {

// Metrics of a font at 96 dots per inch, in pixels.
struct FontMetrics {
    int averageCharWidth = 0;
    int height = 0;
};

// The metrics of the face at the point size. One place measures fonts for
// the dialog manager, so that measuring by the glyphs of the face changes
// nothing else.
FontMetrics MeasureDialogFont(const std::u16string& face, int pointSize, int weight, bool italic);

// A dialog's base units: the pixels of 4 horizontal and of 8 vertical
// dialog units. The average width and the height of the font at 96 dpi,
// each scaled by the screen's LOGPIXELSY / 96.
struct BaseUnits {
    int x = 0;
    int y = 0;
};
BaseUnits BaseUnitsOf(const FontMetrics& metrics);

// The font handed to a dialog's windows, at the screen's resolution (null
// when it cannot be made: the system font). The dialog owns it and deletes
// it when it is destroyed.
HFONT DialogFont(const std::u16string& face, int pointSize, int weight, bool italic, BYTE charset);

}  // namespace platform::dialogs
