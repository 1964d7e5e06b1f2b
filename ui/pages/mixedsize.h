// The mixed-size settings dialog: pages of the two sizes of one size pair
// (A3 and A4, B4 and B5, ...) in one job. The dialog keeps
// "IsOpenMixSizeDialog" "True" while it is open, so that the description's
// constraints can test it; its two texts name the size that pairs with the
// current paper and explain, from the orientations and the image rotation,
// how the pages of the two sizes come out.
#pragma once

#include <string>

#include "controls/statictext.h"
#include "display/dspdlg.h"

namespace Kvpf {

class IDataMgr;

// The size that pairs with `paper` in a mixed-size job; false, with an empty
// `paired`, for a size outside the ten pairs.
bool IsMixedSizePair(const std::string& paper, std::string& paired);
// `paper` is one of the options of the "PaperSize" macro `macro` (such as
// "@CM_PaperSize_Big"); false when the macro cannot be evaluated.
bool IsPaperInSizeMacro(IDataMgr* dataMgr, const char* macro, const std::string& paper);

class CDlgMixedSizeSettings : public CDspDlg {
public:
    using CDspDlg::CDspDlg;

    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnOK(CMsgInfo& msg) override;
    LRESULT OnCancel(CMsgInfo& msg) override;
};

// The paired size's display name in the control, the control's title in its
// own title item in the bold title font.
class CStaticText_MixPageSize : public CStaticText {
public:
    using CStaticText::CStaticText;

    int Refresh() override;
    int GetTitleID() override { return CCtrlBase::GetTitleID(); }
    int SetTitleFont() override { return CCtrlBase::SetTitleFont(); }
};

// The explanation: the display name of "MixSizeInfo_A" or "MixSizeInfo_B".
class CStaticText_MixPageInfo : public CStaticText {
public:
    using CStaticText::CStaticText;

    int Refresh() override;
    virtual bool IsSmallPaper(const std::string& paper);
    virtual bool IsBigPaper(const std::string& paper);
    virtual bool IsRotationSet(const std::string& rotation);
    virtual bool SetInfoText(const std::u16string& text);
    virtual bool SelectSmallPaperText(const std::string& rotation);
    virtual bool SelectBigPaperText(const std::string& rotation);

private:
    // Text B when the orientation pair (`orientation`, `mixOrientation`)
    // holds and the rotation is not set, or the other way round; else A.
    bool SelectText(const char* orientation, const char* mixOrientation, const std::string& rotation);
    bool ShowInfoOf(const char* feature);
};

}  // namespace Kvpf
