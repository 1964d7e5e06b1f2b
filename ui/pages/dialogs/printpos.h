// The print position (image shift): the summary box of its tab
// ("EDT_T005_ImageShiftSummary") and the controls of the print-position
// dialog that differ from the generic ones. The summary shows the shifts in
// the description's default unit ("DefaultOption" of "Units"), not the
// current choice; the dialog's unit buttons and unit texts are hidden while
// "PrintPosition" is "NotAdjust"; the defaults buttons spare
// "PrintPositionBitmap".
//
// Error style: unreadable settings leave out their part of the summary.
#pragma once

#include <cstdint>
#include <string>

#include "controls/bitmapctrl.h"
#include "controls/button.h"
#include "controls/radiobutton.h"
#include "controls/dlgclasses/ownedparts.h"
#include "controls/statictext.h"
#include "controls/summaryeditbox.h"
#include "csthandler_override.h"

namespace Kvpf {

class IDataMgr;

// The first "DefaultOption" of "Units" is "Inches".
bool IsPrintPositionInInches(IDataMgr* dataMgr);
// Tenths of a millimetre, as hundredths of an inch when the default unit
// is inches.
std::int32_t ToPrintPositionDisplay(IDataMgr* dataMgr, std::int32_t value);

class CEditBox_ImageShiftSummary : public CEditBox_Summary {
public:
    CEditBox_ImageShiftSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                               int millimetreDigits)
        : CEditBox_Summary(owner, dataMgr, dialog, name), millimetreDigits_(static_cast<std::uint16_t>(millimetreDigits))
    {
    }
    int Refresh() override;

    // The value in display units: "-" for a negative one, then the whole
    // and fraction parts ("." never localised here).
    std::u16string FormatValue(std::int32_t value);
    std::u16string BuildSummary();

private:
    std::uint16_t millimetreDigits_;
};

// Every item is hidden (9) while "PrintPosition" is "NotAdjust".
class CCstHandler_PrintPositionUnits : public CCstHandler_Override {
public:
    CCstHandler_PrintPositionUnits(ICstHandler* wrapped, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
};

class CRadioButtons_PrintPositionUnits : public CRadioButtons_Units, public COwnedCstHandler {
public:
    using CRadioButtons_Units::CRadioButtons_Units;
    bool Initialize(CToolTip* toolTip) override;
};

class CStaticText_PrintPositionUnits : public CStaticText_Units, public COwnedCstHandler {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;
};

// The dialog's sheet picture ("PrintPositionBitmap", a choice of view): it
// opens on the job's orientation, whatever the view chosen last time. Its
// print is grey while the job prints in black and white; the arrows of the
// shift, marks about the sheet, keep their colour.
class CBitmapCtrl_PrintPosition : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    bool Initialize(CToolTip* toolTip) override;
    bool DrawsInGrey() override;
    bool InkInPalette() override { return true; }
};

class CButton_PrintPosition_Default : public CButton {
public:
    using CButton::CButton;
    void ExecuteDefaultCommand() override;
};

}  // namespace Kvpf
