// The pictures of particular tabs and dialogs: previews, indicators, logos
// and the clickable pictures that open a dialog or a link.
#pragma once

#include <map>
#include <string>

#include "controls/bitmapctrl.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

KVPF_SPECIFIC_CONTROL(CBitmapCtrl_NupBooklet, CBitmapCtrl);

// The logo of the About box with the description's additional version
// comment drawn over it. When the dialog's controls end their update, the
// logo takes its picture's size and the dialog grows (or shrinks) so that
// the logo fits, moving the items below and beside it.
class CBitmapCtrl_CorporationLogo : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    ~CBitmapCtrl_CorporationLogo() override;

    int EndUpdate() override;
    void PaintPicture() override;
    // The window's rectangle in its parent's client coordinates.
    virtual bool GetChildRect(HWND window, RECT& rect);
    // Moves the dialog item, keeping its size.
    virtual bool OffsetItem(int id, int dx, int dy);
    // Sets the dialog item at its rectangle scaled to 96 dots per inch,
    // grown by (dx, dy).
    virtual bool GrowItem(int id, int dx, int dy);
    // Copies the logo 1:1 to (0, 0) of the picture.
    virtual void DrawLogo(HDC dc);

    std::u16string& Comment() { return comment_; }
    HBITMAP GetLogo() const { return logo_; }

private:
    std::u16string comment_;
    HBITMAP logo_ = nullptr;
};

// The preview of the mixed paper sizes; its picture table is loaded once,
// right after construction.
class CBitmapCtrl_MixBitmap : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    virtual void LoadPictureTable() { pictures_.clear(); }
    std::map<std::string, int>& Pictures() { return pictures_; }

private:
    std::map<std::string, int> pictures_;
};

}  // namespace Kvpf
