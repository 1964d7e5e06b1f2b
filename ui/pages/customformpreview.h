// The preview of the custom paper form dialog: the form being edited as a
// black outline, proportional to "CustomFormWidth" and "CustomFormLength"
// within a reference box made from the largest sizes allowed ("*MaxValue:"
// of both). Once the dialog's controls exist the picture is resized to the
// aspect ratio of the largest form; every refresh repaints it.
#pragma once

#include <vector>

#include "controls/bitmapctrl.h"

namespace Kvpf {

class CBitmapCtrl_CustomFormPreview : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;

    int EndUpdate() override;
    int Refresh() override;
    LRESULT OnMessage(CMsgInfo& msg) override;

    // Steps the rectangle one pixel at a time in `direction` (0 narrower,
    // 1 wider, 2 shorter, 3 taller) while its aspect ratio comes nearer to
    // maxWidth : maxLength (millimetres); appends it one step past the best
    // match when that match is close enough: below the limit of the
    // direction's side, or the nearest a pixel comes. A rectangle of exactly
    // that aspect is appended as it is.
    static void FindAspectCandidate(int direction, RECT rect, long maxWidth, long maxLength,
                                    std::vector<RECT>& candidates);
    // The size the picture takes: the first candidate of the four directions
    // that fits the client rectangle, else the client rectangle.
    static SIZE FitToAspect(const RECT& client, double maxWidth, double maxLength);
    // The outline's rectangle for a form in a picture of `longerSide`
    // pixels; false, and nothing to draw, when a largest size is missing or
    // not positive.
    static bool OutlineRect(double width, double length, double maxWidth, double maxLength, int longerSide,
                            RECT& outline);

    void PaintForm(HDC dc);

private:
    bool ReadLargestSizes();

    HBRUSH background_ = nullptr;
    double maxWidth_ = 0;
    double maxLength_ = 0;
};

}  // namespace Kvpf
