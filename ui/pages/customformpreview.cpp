/*
 * Draws a small picture of the custom form: a white sheet with a black outline and a grey shadow,
 * in the proportions of the current width and length. Refresh only invalidates the control's area;
 * the drawing happens in PaintForm when WM_PAINT arrives, and it reads both sizes afresh from the
 * data manager. EndUpdate fetches the background brush that PaintForm fills with first.
 */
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

constexpr int kSheetShadow = 2;

}  // namespace

bool CBitmapCtrl_CustomFormPreview::SheetRect(double width, double length, int clientWidth, int clientHeight,
                                              RECT& sheet)
{
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(width > 0) || !(length > 0)) return false;
    // Scaled to a whole thousand, the form's shape keeps its precision
    // within the fitting's whole numbers.
    const double longer = width > length ? width : length;
    // 2100 x 2970 becomes 707 x 1000.
    const int w = static_cast<int>(width / longer * 1000 + 0.5);
    const int h = static_cast<int>(length / longer * 1000 + 0.5);
    // Room for the one-pixel offset below and the shadow: a client 100 wide leaves 96, so a fit
    // filling it puts the sheet at 1 to 97 and the shadow's edge at 99.
    const int roomWidth = clientWidth - 2 - kSheetShadow;
    const int roomHeight = clientHeight - 2 - kSheetShadow;
    // A very narrow form can round to 0, as 1 x 3000 does, hence the minimum of 1.
    const RECT fitted = FittedPictureRect(std::max(w, 1), std::max(h, 1), roomWidth, roomHeight);
    if (fitted.right - fitted.left < 2 || fitted.bottom - fitted.top < 2) return false;
    sheet = RECT{fitted.left + 1, fitted.top + 1, fitted.right + 1, fitted.bottom + 1};
    return true;
}

int CBitmapCtrl_CustomFormPreview::EndUpdate()
{
    if (ctrlWindow_ != nullptr) {
        if (HDC dc = GetDC(ctrlWindow_)) {
            // The brush belongs to whoever answers the message, so it is kept but not deleted
            // here.
            background_ = reinterpret_cast<HBRUSH>(SendMessageW(dialog_, WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(dialog_)));
            ReleaseDC(ctrlWindow_, dc);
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
    // EndPaint pairs with BeginPaint even when no drawing took place.
    EndPaint(ctrlWindow_, &paint);
    return 1;
}

void CBitmapCtrl_CustomFormPreview::PaintForm(HDC dc)
{
    RECT client{};
    GetClientRect(ctrlWindow_, &client);
    // Filled before the sizes are read, so an unreadable or unusable size leaves an empty
    // background instead of an old sheet.
    if (background_ != nullptr) FillRect(dc, &client, background_);
    std::int32_t width = 0;
    std::int32_t length = 0;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionInt("CustomFormWidth", width) != S_OK ||
        dataMgr_->GetOptionInt("CustomFormLength", length) != S_OK)
        return;
    RECT sheet{};
    if (!SheetRect(width, length, client.right - client.left, client.bottom - client.top, sheet)) return;
    const RECT shadow{sheet.left + kSheetShadow, sheet.top + kSheetShadow, sheet.right + kSheetShadow,
                      sheet.bottom + kSheetShadow};
    win::ScopedGdiObject shade(CreateSolidBrush(RGB(160, 160, 160)));
    // The sheet drawn later covers all but a strip at the right and bottom.
    FillRect(dc, &shadow, static_cast<HBRUSH>(shade.get()));
    win::ScopedGdiObject pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    HGDIOBJ oldPen = SelectObject(dc, pen.get());
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, sheet.left, sheet.top, sheet.right, sheet.bottom);
    // The old objects go back before the scoped pen is destroyed, as GDI does not delete a pen
    // still selected into a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

}  // namespace Kvpf
