#include "pages/customformpreview.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "win/gdi.h"
#include "win/scoped.h"
#include "win/user.h"

namespace Kvpf {

namespace {

bool LargestSize(IDataMgr* dataMgr, const char* feature, double& value)
{
    std::vector<std::string> values;
    if (dataMgr == nullptr || dataMgr->GetFeatureAttributeList(feature, "*MaxValue:", values) != S_OK ||
        values.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(values.front().c_str(), &end);
    return end != values.front().c_str();
}

}  // namespace

void CBitmapCtrl_CustomFormPreview::FindAspectCandidate(int direction, RECT rect, long maxWidth, long maxLength,
                                                        std::vector<RECT>& candidates)
{
    const long limit = direction < 2 ? maxWidth : maxLength;
    long long previous = 0;
    for (;;) {
        const long long mismatch = std::llabs(static_cast<long long>(rect.right) * maxLength -
                                              static_cast<long long>(rect.bottom) * maxWidth);
        // The rectangle has the aspect exactly: stepping on would only leave it.
        if (mismatch == 0) {
            candidates.push_back(rect);
            return;
        }
        if (previous > 0 && previous < mismatch) break;
        previous = mismatch;
        switch (direction) {
        case 0:
            --rect.right;
            break;
        case 1:
            ++rect.right;
            break;
        case 2:
            --rect.bottom;
            break;
        default:
            ++rect.bottom;
            break;
        }
        // Beyond the largest sizes there is no match.
        if (rect.right >= maxWidth || rect.bottom >= maxLength) return;
    }
    // One pixel changes the mismatch by a whole step (the other side's
    // largest size): a least mismatch of at most half a step is the nearest
    // the picture comes to the aspect, even where the step is more than
    // twice the limit (a largest form more than twice as long as wide).
    const long step = direction < 2 ? maxLength : maxWidth;
    if (previous < limit || 2 * previous <= step) candidates.push_back(rect);
}

SIZE CBitmapCtrl_CustomFormPreview::FitToAspect(const RECT& client, double maxWidth, double maxLength)
{
    const long widthMm = static_cast<long>(maxWidth / 10);
    const long lengthMm = static_cast<long>(maxLength / 10);
    std::vector<RECT> candidates;
    if (widthMm > 0 && lengthMm > 0)
        for (int direction = 0; direction < 4; ++direction)
            FindAspectCandidate(direction, client, widthMm, lengthMm, candidates);
    for (const RECT& candidate : candidates)
        if (candidate.right <= client.right && candidate.bottom <= client.bottom)
            return SIZE{candidate.right, candidate.bottom};
    return SIZE{client.right, client.bottom};
}

bool CBitmapCtrl_CustomFormPreview::OutlineRect(double width, double length, double maxWidth, double maxLength,
                                                int longerSide, RECT& outline)
{
    // Without positive largest sizes the reference box could never grow
    // past the form: nothing is drawn.
    if (!(maxWidth > 0) || !(maxLength > 0)) return false;
    double a = maxWidth;
    double b = maxLength;
    while (width >= a || length >= b) {
        a *= 1.1;
        b *= 1.1;
    }
    const double side = b > a ? b : a;
    outline = RECT{0, 0, static_cast<LONG>(width / side * longerSide), static_cast<LONG>(length / side * longerSide)};
    return true;
}

bool CBitmapCtrl_CustomFormPreview::ReadLargestSizes()
{
    const bool width = LargestSize(dataMgr_, "CustomFormWidth", maxWidth_);
    const bool length = LargestSize(dataMgr_, "CustomFormLength", maxLength_);
    if (!width) maxWidth_ = 0;
    if (!length) maxLength_ = 0;
    return width && length;
}

int CBitmapCtrl_CustomFormPreview::EndUpdate()
{
    if (ctrlWindow_ != nullptr) {
        if (HDC dc = GetDC(ctrlWindow_)) {
            background_ = reinterpret_cast<HBRUSH>(SendMessageW(dialog_, WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(dialog_)));
            ReleaseDC(ctrlWindow_, dc);
        }
        ReadLargestSizes();
        RECT client{};
        if (GetClientRect(ctrlWindow_, &client)) {
            const SIZE size = FitToAspect(client, maxWidth_, maxLength_);
            SetWindowPos(ctrlWindow_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        }
    }
    return CBitmapCtrl::EndUpdate();
}

int CBitmapCtrl_CustomFormPreview::Refresh()
{
    GetDisplayState();
    if (dspInfo_ != nullptr) dspInfo_->UpdateValue();
    SubclassWindow();
    Update();
    if (ctrlWindow_ == nullptr) return 0;
    RECT rect = GetCtrlRect();
    return RedrawWindow(dialog_, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME) ? 1 : 0;
}

LRESULT CBitmapCtrl_CustomFormPreview::OnMessage(CMsgInfo& msg)
{
    if (msg.message != WM_PAINT) return CBitmapCtrl::OnMessage(msg);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(ctrlWindow_, &paint);
    if (dc != nullptr) PaintForm(dc);
    EndPaint(ctrlWindow_, &paint);
    return 1;
}

void CBitmapCtrl_CustomFormPreview::PaintForm(HDC dc)
{
    RECT client{};
    GetClientRect(ctrlWindow_, &client);
    if (background_ != nullptr) FillRect(dc, &client, background_);
    std::int32_t width = 0;
    std::int32_t length = 0;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionInt("CustomFormWidth", width) != S_OK ||
        dataMgr_->GetOptionInt("CustomFormLength", length) != S_OK)
        return;
    RECT outline{};
    const int longer = std::max(client.right - client.left, client.bottom - client.top);
    if (!OutlineRect(width, length, maxWidth_, maxLength_, longer, outline)) return;
    win::ScopedGdiObject pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    HGDIOBJ old = SelectObject(dc, pen.get());
    Rectangle(dc, outline.left, outline.top, outline.right, outline.bottom);
    SelectObject(dc, old);
}

}  // namespace Kvpf
