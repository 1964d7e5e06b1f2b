// The two finisher pictures of the Paper/Output tab: picture A shows the
// folding, booklet folding, stapling or collation chosen, picture B the hole
// punching. Each picks the resource id of one bitmap from the current
// settings at every paint (0: no picture); a picture with none to show is
// hidden rather than left a blank box.
#pragma once

#include "controls/bitmapctrl.h"

namespace Kvpf {

class IDataMgr;

// The picture ids for the settings the data manager holds now. A folding,
// booklet or staple switch that cannot be read counts as "Off", so a model
// without one of these features still shows its other pictures.
unsigned FinisherPictureA(IDataMgr* dataMgr);
unsigned FinisherPictureB(IDataMgr* dataMgr);
// Names the picture in the static's text as a bitmap static's text names its
// resource ("#55120"; empty for none), so that what it shows can be read.
void NamePicture(HWND window, unsigned id);
// Hides the picture's window when it has no picture (id 0); the control
// state shows it again once it has one.
void HideWithoutPicture(HWND window, unsigned id);

class CBitmapCtrl_FinisherSummaryA : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    virtual unsigned LoadNamedBitmap() { return FinisherPictureA(dataMgr_); }
    int GetPictureID() override { return static_cast<int>(LoadNamedBitmap()); }
    void Update() override
    {
        CBitmapCtrl::Update();
        HideWithoutPicture(ctrlWindow_, LoadNamedBitmap());
    }
    int Refresh() override
    {
        const int result = CBitmapCtrl::Refresh();
        NamePicture(ctrlWindow_, LoadNamedBitmap());
        return result;
    }
};

class CBitmapCtrl_FinisherSummaryB : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    virtual unsigned LoadNamedBitmap() { return FinisherPictureB(dataMgr_); }
    int GetPictureID() override { return static_cast<int>(LoadNamedBitmap()); }
    void Update() override
    {
        CBitmapCtrl::Update();
        HideWithoutPicture(ctrlWindow_, LoadNamedBitmap());
    }
    int Refresh() override
    {
        const int result = CBitmapCtrl::Refresh();
        NamePicture(ctrlWindow_, LoadNamedBitmap());
        return result;
    }
};

}  // namespace Kvpf
