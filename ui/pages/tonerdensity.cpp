/*
 * Shows the density settings of the target colour as a grid of filled cells and prepares the
 * feature name for density range messages. The indicator works from an off-screen picture:
 * EndUpdate creates it and measures the cells, Refresh paints the cells into it from the current
 * settings, and WM_PAINT copies it to the window. EndUpdate therefore has to come before Refresh,
 * which draws no cells while there is no memory device context.
 */
#include "pages/tonerdensity.h"

#include "cstmessages.h"
#include "idatamgr.h"
#include "win/user.h"

namespace Kvpf {

const std::array<const char*, kIndicatorCellCount> kIndicatorCellEntries = {
    "BMP_D023_Low_M3",  "BMP_D023_Low_M2",  "BMP_D023_Low_M1",  "BMP_D023_Low_Standard",  "BMP_D023_Low_P1",
    "BMP_D023_Low_P2",  "BMP_D023_Low_P3",  "BMP_D023_Mid_M3",  "BMP_D023_Mid_M2",        "BMP_D023_Mid_M1",
    "BMP_D023_Mid_Standard", "BMP_D023_Mid_P1", "BMP_D023_Mid_P2", "BMP_D023_Mid_P3",     "BMP_D023_High_M3",
    "BMP_D023_High_M2", "BMP_D023_High_M1", "BMP_D023_High_Standard", "BMP_D023_High_P1", "BMP_D023_High_P2",
    "BMP_D023_High_P3",
};

namespace {

// The target colours: the name in the density settings and the fills of the
// low, middle and high rows.
struct DensityColourRow {
    const char* name;
    // A COLORREF holds blue, green and red from high to low byte, so 0xFFFF00 is cyan and 0x00FFFF
    // is yellow.
    COLORREF fills[kIndicatorRows];
};

constexpr DensityColourRow kDensityColours[] = {
    {"Cyan", {0xF9F9A4, 0xFFFF00, 0xCDCD30}},
    {"Magenta", {0xF9A4F9, 0xFF00FF, 0xCD1ECD}},
    {"Yellow", {0xA4F9F9, 0x00FFFF, 0x30CDCD}},
    {"Black", {0x787878, 0x464646, 0x000000}},
};
constexpr COLORREF kEmptyCell = 0xFFFFFF;
constexpr const char* kDensityRowNames[kIndicatorRows] = {"LowDensity_", "MiddleDensity_", "HighDensity_"};

// An unreadable target or a name outside the table falls back to the row at index 2, Yellow.
const DensityColourRow& TargetColourRow(IDataMgr& data)
{
    std::string target;
    if (data.GetOptionA("TargetColor", target) != S_OK) target.clear();
    for (const DensityColourRow& row : kDensityColours)
        if (target == row.name) return row;
    return kDensityColours[2];
}

}  // namespace

std::array<COLORREF, kIndicatorCellCount> ComputeIndicatorFills(IDataMgr& data)
{
    const DensityColourRow& colour = TargetColourRow(data);
    std::array<COLORREF, kIndicatorCellCount> fills{};
    for (int row = 0; row < kIndicatorRows; ++row) {
        std::int32_t value = 0;
        if (data.GetOptionInt(std::string(kDensityRowNames[row]) + colour.name, value) != S_OK) value = 0;
        // Level = value + 3 in 64 bits: a stored extreme cannot wrap.
        const long long level = static_cast<long long>(value) + 3;
        // Cells fill from the left up to the level. A value of 0 gives level 3 and fills cells 0
        // to 3, -3 fills only the first, +3 fills all seven, and anything below -3 leaves the row
        // empty.
        for (int cell = 0; cell < kIndicatorCells; ++cell)
            fills[static_cast<std::size_t>(row * kIndicatorCells + cell)] =
                cell <= level ? colour.fills[row] : kEmptyCell;
    }
    return fills;
}

CBitmapCtrl_Indicator::~CBitmapCtrl_Indicator()
{
    if (memoryDc_ != nullptr) {
        // GDI does not delete a bitmap that is selected into a device context, so the original one
        // goes back first.
        if (oldBitmap_ != nullptr) SelectObject(memoryDc_, oldBitmap_);
        DeleteDC(memoryDc_);
    }
    if (memoryBitmap_ != nullptr) DeleteObject(memoryBitmap_);
}

int CBitmapCtrl_Indicator::EndUpdate()
{
    // Later calls return here, so the picture and the cell rectangles are created only once.
    if (prepared_) return 1;
    if (ctrlWindow_ != nullptr) {
        RECT client{};
        GetClientRect(ctrlWindow_, &client);
        HDC windowDc = GetDC(ctrlWindow_);
        if (windowDc != nullptr) {
            memoryDc_ = CreateCompatibleDC(windowDc);
            // The bitmap is made from the window's context because a new memory context starts
            // with a monochrome bitmap and would yield another monochrome one.
            memoryBitmap_ = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
            ReleaseDC(ctrlWindow_, windowDc);
        }
        if (memoryDc_ != nullptr && memoryBitmap_ != nullptr) {
            oldBitmap_ = SelectObject(memoryDc_, memoryBitmap_);
            // Black pen and white brush give the picture a framed white background. Both are stock
            // objects and need no deletion.
            HGDIOBJ pen = SelectObject(memoryDc_, GetStockObject(BLACK_PEN));
            HGDIOBJ brush = SelectObject(memoryDc_, GetStockObject(WHITE_BRUSH));
            Rectangle(memoryDc_, 0, 0, client.right, client.bottom);
            SelectObject(memoryDc_, brush);
            SelectObject(memoryDc_, pen);
        }
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            std::u16string library;
            DWORD id = 0;
            RECT& cell = cells_[i];
            // A cell whose resource or placeholder item is not found keeps its zero rectangle.
            if (dataMgr_ == nullptr || !dataMgr_->GetLayoutResource(kIndicatorCellEntries[i], "Resource", library, id))
                continue;
            HWND item = GetDlgItem(dialog_, static_cast<int>(id));
            if (item == nullptr || !GetWindowRect(item, &cell)) continue;
            // Left/top and right/bottom lie in a RECT like two POINTs, so each corner is converted
            // in place from screen to client coordinates.
            ScreenToClient(ctrlWindow_, reinterpret_cast<POINT*>(&cell.left));
            ScreenToClient(ctrlWindow_, reinterpret_cast<POINT*>(&cell.right));
        }
    }
    prepared_ = true;
    return CBitmapCtrl::EndUpdate();
}

int CBitmapCtrl_Indicator::Refresh()
{
    if (memoryDc_ != nullptr && dataMgr_ != nullptr) {
        const auto fills = ComputeIndicatorFills(*dataMgr_);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(memoryDc_, pen);
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            HBRUSH brush = CreateSolidBrush(fills[i]);
            HGDIOBJ oldBrush = SelectObject(memoryDc_, brush);
            const RECT& cell = cells_[i];
            Rectangle(memoryDc_, cell.left, cell.top, cell.right, cell.bottom);
            // The brush must be out of the context before it can be deleted; the pen is treated
            // the same way after the loop.
            SelectObject(memoryDc_, oldBrush);
            DeleteObject(brush);
        }
        SelectObject(memoryDc_, oldPen);
        DeleteObject(pen);
    }
    SubclassWindow();
    Update();
    // This only marks the window as invalid; the new picture appears with the next WM_PAINT.
    if (ctrlWindow_ != nullptr) RedrawWindow(ctrlWindow_, nullptr, nullptr, RDW_INVALIDATE);
    return 1;
}

LRESULT CBitmapCtrl_Indicator::OnMessage(CMsgInfo& msg)
{
    if (msg.message != WM_PAINT) return WindowProc(msg);
    return PaintWindow();
}

LRESULT CBitmapCtrl_Indicator::PaintWindow()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(ctrlWindow_, &paint);
    if (dc == nullptr) return 1;
    // Without a picture nothing is copied, but BeginPaint and EndPaint still validate the area, so
    // Windows does not keep sending WM_PAINT.
    if (memoryDc_ != nullptr) {
        const RECT& r = paint.rcPaint;
        // Source and target use the same coordinates because the picture is as large as the client
        // area.
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memoryDc_, r.left, r.top, SRCCOPY);
    }
    EndPaint(ctrlWindow_, &paint);
    return 1;
}

std::u16string DensityMessageName(const std::u16string& displayName)
{
    // "  Cyan: %s" followed by a line break and more text becomes "Cyan: ". The blank before "%s"
    // stays, and a name made only of blanks is left as it is.
    std::u16string name = displayName.substr(0, displayName.find(u'\n'));
    const std::size_t first = name.find_first_not_of(u' ');
    if (first != std::u16string::npos) name.erase(0, first);
    if (const std::size_t insert = name.find(u"%s"); insert != std::u16string::npos) name.erase(insert);
    return name;
}

void CSpinEditBox_Density::ShowRangeMessage() { ShowRangeError(DensityMessageName(GetDisplayName())); }

}  // namespace Kvpf
