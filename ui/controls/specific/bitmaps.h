// The pictures of particular tabs and dialogs: previews, indicators, logos
// and the clickable pictures that open a dialog or a link.
#pragma once

#include <map>
#include <string>

#include "controls/bitmapctrl.h"
#include "controls/specific/specificclass.h"

namespace Kvpf {

KVPF_SPECIFIC_CONTROL(CActionBitmap_Corporation, CActionBitmap);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_Favorites, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_FinisherSummaryA, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_FinisherSummaryB, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_ImageSettingsPreview, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_Indicator, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_Lightness, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_NupBooklet, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_OutputColor, CSelectOptionBitmap);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_WatermarkPreview, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CFinishingBitmap, CBitmapCtrl);
KVPF_SPECIFIC_CONTROL(CBitmapCtrl_MixBitmap_PLW, CFinishingBitmap);

// The link picture of the paper/output tab: its link record and, while the
// link blinks, timer 1 of its window, which goes with the control.
class CActionBitmap_BidiLink : public CActionBitmap {
public:
    static constexpr UINT_PTR kLinkTimerId = 1;

    using CActionBitmap::CActionBitmap;
    ~CActionBitmap_BidiLink() override;

    // Keeps the link and starts the timer on the control's window.
    bool StartLink(const std::u16string& link, UINT elapse);
    bool HasLinkTimer() const { return timerRunning_; }
    const std::u16string& GetLink() const { return link_; }

private:
    std::u16string link_;
    bool timerRunning_ = false;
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

// The preview of the image type: the picture of each option and the code
// of each option, both filled once right after construction.
class CBitmapCtrl_ImageTypePreview : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    virtual void InitPictureMap() { pictures_.clear(); }
    virtual void InitOptionCodeMap() { optionCodes_.clear(); }
    std::map<std::string, int>& Pictures() { return pictures_; }
    std::map<std::string, int>& OptionCodes() { return optionCodes_; }

private:
    std::map<std::string, int> pictures_;
    std::map<std::string, int> optionCodes_;
};

}  // namespace Kvpf
