// The check boxes of particular tabs and dialogs, each bound to one feature.
#pragma once

#include <string>

#include "controls/checkbox.h"
#include "controls/dlgclasses/dlgclass.h"
#include "win/scoped.h"

namespace Kvpf {

class CForm;

KVPF_SPECIFIC_CONTROL(CCheckBox_ApplicationZoom, CCheckBox);

// Bold or italic of the header and footer font: the caption is shown in a
// 10-point bold face (bold italic for "HFFontItalic"), built at the first
// EndUpdate and owned by the control.
class CCheckBox_HFFontBoldItalic : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    int EndUpdate() override;
    // Takes the font; one held before is deleted.
    void SetCaptionFont(HGDIOBJ font) { font_.reset(font); }
    HGDIOBJ GetCaptionFont() const { return font_.get(); }

private:
    win::ScopedGdiObject font_;
};

}  // namespace Kvpf
