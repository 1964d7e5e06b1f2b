// The two finisher pictures of the Paper/Output tab: picture A shows the
// folding, booklet folding, stapling or collation chosen, picture B the hole
// punching. Each picks the resource id of one bitmap from the current
// settings at every paint (0: no picture); a picture with none to show is
// hidden rather than left a blank box.
#pragma once

#include "controls/bitmapctrl.h"
#include "pages/pagesettings.h"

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

// The Finishing tab's pictures: the staples where the staple position puts
// them (1Staple for one staple, 2Staple for two), the holes along the edge
// "2Staple" binds, and the fold chosen (a Z-fold of half the sheet when no
// other fold is). 0 when the settings ask for none of these: the staple and
// punch pictures then show their feature's own option picture, the fold
// picture none.
unsigned FinishingTabStaplePicture(IDataMgr* dataMgr);
unsigned FinishingTabPunchPicture(IDataMgr* dataMgr);
unsigned FinishingTabFoldPicture(IDataMgr* dataMgr);

// A picture that follows settings besides its own feature redraws when the
// picture they choose changes: a change of the staple position leaves its
// feature as it was. Without a picture of its own it shows its feature's
// option picture, or (HideWithout) nothing.
// The picture's print is grey while the job prints in black and white, as
// the job's is.
template <typename Base, unsigned (*Picture)(IDataMgr*), bool HideWithout>
class CPositionPicture : public Base {
public:
    using Base::Base;
    int GetPictureID() override
    {
        const unsigned id = Picture(this->dataMgr_);
        shown_ = id != 0 || HideWithout ? static_cast<int>(id) : Base::GetPictureID();
        return shown_;
    }
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override
    {
        const int before = shown_;
        return Base::NeedsRedraw(stateChanged, valueChanged) || GetPictureID() != before;
    }
    bool DrawsInGrey() override { return !PrintsInColour(this->dataMgr_); }
    void Update() override
    {
        Base::Update();
        if (HideWithout) HideWithoutPicture(this->ctrlWindow_, Picture(this->dataMgr_));
    }

private:
    int shown_ = -1;
};
using CClickBitmap_FinishingStaple = CPositionPicture<CSelectOptionBitmap, FinishingTabStaplePicture, false>;
using CBitmapCtrl_FinishingPunch = CPositionPicture<CBitmapCtrl, FinishingTabPunchPicture, false>;
using CBitmapCtrl_FinishingFold = CPositionPicture<CBitmapCtrl, FinishingTabFoldPicture, true>;

class CBitmapCtrl_FinisherSummaryA : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    virtual unsigned LoadNamedBitmap() { return FinisherPictureA(dataMgr_); }
    bool DrawsInGrey() override { return !PrintsInColour(dataMgr_); }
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
    bool DrawsInGrey() override { return !PrintsInColour(dataMgr_); }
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
