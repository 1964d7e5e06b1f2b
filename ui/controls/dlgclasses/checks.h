// The check boxes of particular tabs and dialogs, each bound to one feature.
#pragma once

#include <string>

#include "controls/checkbox.h"
#include "controls/dlgclasses/dlgclass.h"
#include "win/scoped.h"

namespace Kvpf {

class CForm;

// The application-zoom box of the Basic tab: ticking it starts the zoom at
// 100 and moves the focus to the zoom value.
class CCheckBox_ApplicationZoom : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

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
