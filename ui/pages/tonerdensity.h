// The toner density dialog: the indicator that draws the low, middle and
// high density shifts of the target colour as three rows of seven cells,
// and the density spin boxes (also used for the image adjustment values),
// whose range message names the feature by its first line only.
#pragma once

#include <array>
#include <string>

#include "controls/bitmapctrl.h"
#include "controls/spinedit.h"

namespace Kvpf {

class IDataMgr;

inline constexpr int kIndicatorRows = 3;
inline constexpr int kIndicatorCells = 7;
inline constexpr int kIndicatorCellCount = kIndicatorRows * kIndicatorCells;

// The placeholder item names of the cells: rows low, middle, high; cells
// from step -3 to +3.
extern const std::array<const char*, kIndicatorCellCount> kIndicatorCellEntries;

// The fill colour of every cell under the current "TargetColor" and its
// three density settings, in the order of kIndicatorCellEntries.
std::array<COLORREF, kIndicatorCellCount> ComputeIndicatorFills(IDataMgr& data);

class CBitmapCtrl_Indicator : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    ~CBitmapCtrl_Indicator() override;

    // Measures the cells from their placeholder items, once.
    int EndUpdate() override;
    // Draws the cells of the current settings into the memory picture.
    int Refresh() override;
    LRESULT OnMessage(CMsgInfo& msg) override;
    // WM_PAINT: copies the invalid part of the memory picture.
    virtual LRESULT PaintWindow();

    const std::array<RECT, kIndicatorCellCount>& Cells() const { return cells_; }

private:
    bool prepared_ = false;
    std::array<RECT, kIndicatorCellCount> cells_{};
    HDC memoryDc_ = nullptr;
    HBITMAP memoryBitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

class CSpinEditBox_Density : public CSpinEditBox {
public:
    using CSpinEditBox::CSpinEditBox;

    // The range message with the feature name's first line, without its
    // leading blanks and cut at its first "%s".
    virtual void ShowRangeMessage();
    void ShowInputError() override { ShowRangeMessage(); }
};

// The name a density range message shows for a feature's display name.
std::u16string DensityMessageName(const std::u16string& displayName);

}  // namespace Kvpf
