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
class CBitmapCtrl_NupBooklet : public CBitmapCtrl {
public:
    CBitmapCtrl_NupBooklet(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           int textKind);

    bool NeedsRedraw(bool, bool) override { return true; }
    int GetPictureID() override;
    // Answers the picture query (kLayoutPictureQuery) besides the base's
    // messages.
    LRESULT OnMessage(CMsgInfo& msg) override;
    // The id of the picture for the current settings; 0 for none.
    virtual std::uint32_t LoadNamedBitmap();

private:
    const nupbooklet::PictureMaps& maps_;
};

// The logo of the About box with the description's additional version
// comment beside it.
class CBitmapCtrl_CorporationLogo : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    std::u16string& Comment() { return comment_; }

private:
    std::u16string comment_;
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
