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
