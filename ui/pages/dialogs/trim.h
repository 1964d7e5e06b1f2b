// The trim of a booklet's fore edge. "TrimWidth" stores the trim in tenths
// of a millimetre; the user edits the width of the finished page instead:
// half the sheet's long edge minus the trim. The conversion is its own
// inverse for one sheet. While "BookletTrim" is "Off" the long edge is the
// one stored in "TrimWidthLongEdgeSize" (written when the trimmer/square-fold
// dialog closes with OK and trimming on); otherwise it is the live paper's.
//
// Error style: Booleans and 0 for "cannot be determined"; nothing throws.
#pragma once

#include <cstdint>
#include <string>

#include "controls/checkbox.h"
#include "controls/spinedit.h"
#include "controls/dlgclasses/texts.h"
#include "pages/pageclasses.h"
#include "controls/dspinfo.h"

namespace Kvpf {

class IDataMgr;

// The sheet's long edge in tenths of a millimetre: the stored
// "TrimWidthLongEdgeSize" while "BookletTrim" is "Off", else the larger
// "PaperDimension" number of the paper that "StandardPaperSize" names.
// False when any of these cannot be read.
bool GetTrimLongEdge(IDataMgr* dataMgr, std::int32_t& longEdge);
// Half the long edge (truncated) minus the value; 0 without a long edge.
std::int32_t GetTrimWidthLimit(std::int32_t value, IDataMgr* dataMgr);

// The trim as text for the range text: "%d.%02d" in inches, "%d.%1d"
// otherwise, without sign, the "." replaced by "DecimalComma".
std::u16string FormatTrimValue(std::int32_t value, IDataMgr* dataMgr);

// "BookletOutputPaperSize" for a booklet trimmed on a paper that is no
// standard booklet sheet: "Tabloid" in the countries of that paper family,
// "A3" elsewhere.
const char* GetBookletTrimPaperForCountry(int country);

// Holds the finished (trimmed) width, not the stored trim.
class CDspInfo_TrimWidth : public CDspInfo_Value {
public:
    explicit CDspInfo_TrimWidth(IDataMgr* dataMgr) : CDspInfo_Value(dataMgr, nullptr) {}
    bool UpdateValue() override;
    bool ApplyValue() override;
    std::int32_t GetMaxValue() const override;
    std::int32_t GetMinValue() const override;
};

class CSpinEditBox_TrimWidth : public CSpinEditBox_Decimal {
public:
    using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
    bool Initialize(CToolTip* toolTip) override;
    // The range message's title ends before the first "%s" and the first
    // line break of the feature's display text.
    void ShowInputError() override;
    // The width and its limits rounded to the nearest shown step, as the
    // range text beside the box and the favorites' tree show them: one
    // value on every page. An entry at a rounded limit is kept at the
    // limit (the entry is clamped when stored).
    std::int32_t ToDisplay(std::int32_t stored) override;
    void GetRange(std::int32_t& maximum, std::int32_t& minimum) override;
};

// "Input range: 180.0 - 210.0 mm" from the template "InputRange".
class CStaticText_DisplayTrimWidth : public CStaticText_KeptText {
public:
    using CStaticText_KeptText::CStaticText_KeptText;
    bool Initialize(CToolTip* toolTip) override;
    int Refresh() override;
};

// The stored trim in the template of the control's feature display text.
class CStaticText_TrimmingSize : public CStaticText_KeptText {
public:
    using CStaticText_KeptText::CStaticText_KeptText;
    int Refresh() override;
};

class CCheckBox_TrimWidth : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // The result the command's last run reached (false: "PDLKind" or
    // "PaperSize" could not be read).
    bool LastCommandSucceeded() const { return lastResult_; }

private:
    bool lastResult_ = true;
};

// "IsOpenTrimmerSquareFoldDialog" is "True" while open; OK with trimming
// "On" keeps the live long edge in "TrimWidthLongEdgeSize".
class CDlgTrimmerSquareFold : public CDspDlgWithOpenState {
public:
    CDlgTrimmerSquareFold(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
        : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenTrimmerSquareFoldDialog")
    {
    }
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnOK(CMsgInfo& msg) override;
};

}  // namespace Kvpf
