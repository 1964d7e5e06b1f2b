// The preview of the custom paper form dialog: the form being edited as a
// sheet of paper (white, a black outline, its shadow) in the shape of
// "CustomFormWidth" x "CustomFormLength", as large as the picture's box
// holds and centred in it, so that any form, from a label to the longest
// banner the device takes, reads at a glance. Every refresh repaints it.
#pragma once

#include "controls/bitmapctrl.h"

namespace Kvpf {

class CBitmapCtrl_CustomFormPreview : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;

    int EndUpdate() override;
    int Refresh() override;
    LRESULT OnMessage(CMsgInfo& msg) override;

    // The sheet's rectangle for a form of width x length in a picture of
    // clientWidth x clientHeight pixels: the form's shape as large as the
    // picture holds with a pixel's margin and the shadow's two, centred;
    // false, and nothing to draw, when a size is not positive or the
    // picture has no room.
    static bool SheetRect(double width, double length, int clientWidth, int clientHeight, RECT& sheet);

    void PaintForm(HDC dc);

private:
    HBRUSH background_ = nullptr;
};

}  // namespace Kvpf
