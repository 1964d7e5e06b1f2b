// What the paper pages say about the printed size: the paper-size combo box
// of the advanced paper selection, whose custom size shows its current
// dimensions and opens its dialog when picked, and the zoom text (the scale
// from the document's paper to the output paper, or a fixed text under
// N-up or booklet printing).
#pragma once

#include <string>

#include "controls/combobox.h"
#include "controls/statictext.h"
#include "controls/dspinfo.h"

namespace Kvpf {

// Texts of the resource library: the joint between two paper-size names,
// the text shown instead of a percentage under N-up or booklet printing,
// and the percentage format of the detailed text.
inline constexpr DWORD kIdsZoomJoint = 13500;
inline constexpr DWORD kIdsZoomNupBooklet = 13501;
inline constexpr DWORD kIdsZoomPercent = 13502;

class CDspInfo_PaperSize : public CDspInfo_Select {
public:
    using CDspInfo_Select::CDspInfo_Select;
    // "SpecifySize" as its caption with the current dimensions; any other
    // option as stored. Valid until the next call.
    const std::u16string& GetOptionDisplayName(DWORD index) const override;

private:
    mutable std::u16string caption_;
};

// Picking the custom size in a paper-size list, when the constraints allow
// it, opens its dialog (the size is entered there); true when it did.
bool SelectCustomPaperSize(CComboBox& box, CMsgInfo& msg);

class CComboBox_PaperSize : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    void OnSelChange(CMsgInfo& msg) override;
};

class CStaticText_ZoomInfo_AdvancePaperSelection : public CStaticText {
public:
    CStaticText_ZoomInfo_AdvancePaperSelection(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                               const std::string& name, const std::string& pageName, int = 0)
        : CStaticText(owner, dataMgr, dialog, name, pageName, 0)
    {
    }

    int Refresh() override;
    LRESULT OnToolTipText(CMsgInfo& msg) override;
    bool IsToolTipEnabled() override;

    // The short ("71%") or, under "PDLKind" "PLW", the detailed text.
    std::u16string BuildZoomText();
    const std::u16string& GetZoomText() const { return zoomText_; }

private:
    std::string Setting(const std::string& feature, bool& read);
    bool IsNupOrBooklet();
    std::u16string ShortText();
    std::u16string DetailedText();

    std::u16string zoomText_;
};

}  // namespace Kvpf
