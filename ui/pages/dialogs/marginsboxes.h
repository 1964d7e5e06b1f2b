// The four margin boxes of the print-margins dialog
// ("SPN_D071_MarginsEntry_Left", "_Right", "_Top", "_Bottom"): decimal spin
// boxes placed for the page as the user sees it. When "Orientation" turns
// the page, each box reads and writes the margin of the paper edge under it
// (in landscape the Left box edits the entry's bottom margin). A box
// refuses a margin for which the two margins of one paper axis together
// reach the extent of the selected entry's paper (message 50), whether it
// was typed, stepped with the arrows or confirmed with the dialog: the last
// accepted value comes back each time. While "SpecifyMargins" is "Off" the
// boxes show the standard margins (0 when "Margins" is "None"), disabled.
//
// Error style: Booleans, as the edit boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/spinedit.h"
#include "controls/dspinfo.h"
#include "papergeometry.h"

namespace Kvpf {

// The name with the first of "Bottom", "Left", "Right", "Top" (tried in
// this order) replaced by the edge it turns to when the page is turned
// ("Bottom" -> "Right", "Left" -> "Bottom", "Right" -> "Top", "Top" ->
// "Left"); the name unchanged when it holds none.
std::string TurnMarginEdgeName(const std::string& name);

// The display info of a margin box: bound to the turned feature unless
// "Orientation" is "Portrait"; its display name stays that of the feature
// the layout asks for, so titles and messages name the edge the user sees.
class CDspInfo_Margins : public CDspInfo_Value {
public:
    using CDspInfo_Value::CDspInfo_Value;
    bool Initialize(const std::string& feature) override;
    const std::u16string& GetDisplayName() const override;
    const std::string& GetRequestedName() const { return requested_; }

private:
    std::string requested_;
    mutable std::u16string requestedDisplayName_;
};

// One box's row: the layout entries (without "SPN_D071_MarginsEntry_")
// whose features it reads while "Orientation" is its keyword ("same") or
// not ("other"), and the paper edge whose non-printable margin is its
// standard margin. The extent is the paper's width when same, else its
// height.
struct MarginEdgeRow {
    const char* ownSame;
    const char* ownOther;
    const char* oppositeSame;
    const char* oppositeOther;
    std::int32_t CPaperInfo::*printableMargin;
};

class CSpinEditBox_PrintMargins : public CSpinEditBox_Decimal {
public:
    CSpinEditBox_PrintMargins(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              std::int16_t baseDigits, const std::string& orientation)
        : CSpinEditBox_Decimal(owner, dataMgr, dialog, name, baseDigits), orientation_(orientation)
    {
    }
    const std::string& GetOrientation() const { return orientation_; }

    bool Initialize(CToolTip* toolTip) override;
    void Update() override;
    // Dimmed, showing the standard margin, while "SpecifyMargins" is "Off":
    // turning Print Margins on enables it.
    DWORD OwnDimming() override;
    bool Validate() override;
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    bool OnKillFocus(CMsgInfo& msg) override;
    // The value shown: while "SpecifyMargins" is "Off" the standard margin.
    void SetNumberText(std::int32_t display) override;

    // The paper of the selected entry, none for the other-size entry or an
    // entry without a paper.
    virtual std::unique_ptr<CPaperInfo> GetEntryPaperInfo();
    // In display units.
    virtual std::int32_t GetStandardMargin();
    // The box's current value plus the stored opposite margin, in tenths
    // of a millimetre.
    virtual std::int32_t GetAxisMarginSum();
    virtual std::int32_t GetStoredMargin();
    virtual std::int32_t GetPaperExtent(const std::string& paper);
    virtual bool ExceedsPaper();

    // True while one box's message 50 is shown: no box checks its focus
    // loss then.
    static bool IsMessageGuardSet();

protected:
    virtual const MarginEdgeRow* GetEdgeRow() const { return nullptr; }

private:
    bool IsSameOrientation();
    bool AreMarginsOff();
    std::int32_t ReadEntryMargin(const char* entry);
    void ShowExtentMessage();

    std::string orientation_;
};

// The four boxes differ only in their row: 0 left, 1 right, 2 top, 3 bottom.
template <int Edge>
class CSpinEditBox_MarginEdge : public CSpinEditBox_PrintMargins {
public:
    using CSpinEditBox_PrintMargins::CSpinEditBox_PrintMargins;

protected:
    const MarginEdgeRow* GetEdgeRow() const override;
};

using CSpinEditBox_MarginLeft = CSpinEditBox_MarginEdge<0>;
using CSpinEditBox_MarginRight = CSpinEditBox_MarginEdge<1>;
using CSpinEditBox_MarginTop = CSpinEditBox_MarginEdge<2>;
using CSpinEditBox_MarginBottom = CSpinEditBox_MarginEdge<3>;

}  // namespace Kvpf
