// The pictures of particular tabs and dialogs: previews, indicators, logos
// and the clickable pictures that open a dialog or a link.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "controls/bitmapctrl.h"
#include "controls/dlgclasses/dlgclass.h"

namespace Kvpf {

namespace nupbooklet {
struct PictureMaps;
}

// The layout picture of the N-up, booklet and poster settings
// (pages/nupbooklet.h): its id follows from the settings' picture code, not
// from an option's "*Bitmap:", and it is drawn anew on every refresh, since
// settings of other controls change it.
// The picture fills its box: it is stretched (halftoned) to the largest
// size of its own aspect that the control's client area holds, centred.
class CBitmapCtrl_NupBooklet : public CBitmapCtrl {
public:
    CBitmapCtrl_NupBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           int textKind);

    bool NeedsRedraw(bool, bool) override { return true; }
    int GetPictureID() override;
    bool DrawScaled(HDC target, HDC source, int width, int height, bool mixed) override;
    // Answers the picture query (kLayoutPictureQuery) besides the base's
    // messages.
    LRESULT OnMessage(CMsgInfo& msg) override;
    // The id of the picture for the current settings; 0 for none.
    virtual std::uint32_t LoadNamedBitmap();
    // The pictures of a booklet of several pages a side, which have none in
    // greys, draw their ink grey while the job prints in black and white;
    // the others have their own pictures in greys.
    bool DrawsInGrey() override;

private:
    const nupbooklet::PictureMaps& maps_;
};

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

// The preview of the mixed paper sizes (any interface but "PLW"): one whole
// picture chosen by a bit key made of the finishing, orientation, rotation
// and paper settings; its key map is loaded once, right after construction
// (pages/mixedsizepicture.cpp). With the dialog's mixed-size check box
// clear, or a key the map lacks, it shows the orientation picture (56568
// portrait, 56569 landscape). It answers the finishing picture's private
// query (pages/finishing/finishingbitmap.h) with "parts: ID@0,0". Its
// sheets' print is grey while the job prints in black and white.
class CBitmapCtrl_MixBitmap : public CBitmapCtrl {
public:
    static constexpr int kPortraitPicture = 56568;
    static constexpr int kLandscapePicture = 56569;

    using CBitmapCtrl::CBitmapCtrl;

    int Refresh() override;
    // The control keeps its layout size.
    void MoveCtrl(const RECT&) override {}
    // The picture to draw.
    int GetPictureID() override;
    LRESULT OnMessage(CMsgInfo& msg) override;
    bool DrawsInGrey() override;
    virtual int SelectPicture();
    virtual void LoadPictureTable();

    const std::map<unsigned, int>& Pictures() const { return pictures_; }

private:
    int OrientationPicture();

    std::map<unsigned, int> pictures_;
    // The keyword last read of each keyed setting, first the defaults shown.
    std::string lastRead_[8] = {"None", "Off", "LeftBind", "Portrait", "Portrait", "Off", "Off", "A4"};
};

}  // namespace Kvpf
