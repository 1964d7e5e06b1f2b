// The tab-margin-shift dialog: the shift "TabMarginShift" ("LetterTemplate",
// "A4Template", "NoShift", "Custom") and, for "Custom", its value
// "TabMarginShiftValue" (tenths of a millimetre) with its unit buttons and
// unit text. A template sets the value at once (12.7 mm, half an inch, for
// both templates; 0 for no shift) and forces its unit on the next refresh;
// the value, the unit buttons and the unit text are dimmed unless the shift
// is "Custom".
//
// Error style: as the control library; an unreadable shift counts as not
// "Custom".
#pragma once

#include <cstdint>
#include <string>

#include "controls/combobox.h"
#include "controls/radiobutton.h"
#include "controls/dlgclasses/ownedparts.h"
#include "controls/spinedit.h"
#include "controls/statictext.h"
#include "csthandler_override.h"

namespace Kvpf {

class IDataMgr;

// The value a choice of "TabMarginShift" writes; false: it writes nothing.
bool GetTabMarginShiftTemplateValue(const std::string& shift, std::int32_t& value);
// The unit a template forces ("Inches" or "Millimeter"); null for none.
const char* GetTabMarginShiftTemplateUnit(const std::string& shift);

// Every item is dimmed (8) unless "TabMarginShift" is "Custom".
class CCstHandler_TabMarginShift : public CCstHandler_Override {
public:
    CCstHandler_TabMarginShift(ICstHandler* wrapped, IDataMgr* dataMgr) : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
};

class CComboBox_TabMarginShift : public CComboBox {
public:
    using CComboBox::CComboBox;
    void OnSelChange(CMsgInfo& msg) override;
};

// Why the value, its unit buttons and its unit text are dimmed: the shift
// is not "Custom" (the id of the text that says what would enable them); 0
// while it is. The handler above and the controls below ask it.
DWORD TabMarginShiftDimming(IDataMgr* dataMgr);

class CSpinEditBox_TabMarginShiftValue : public CSpinEditBox_Decimal, public COwnedCstHandler {
public:
    using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
    bool Initialize(CToolTip* toolTip) override;
    DWORD OwnDimming() override { return TabMarginShiftDimming(dataMgr_); }
};

class CRadioButtons_TabMarginShiftUnits : public CRadioButtons_Units, public COwnedCstHandler {
public:
    using CRadioButtons_Units::CRadioButtons_Units;
    bool Initialize(CToolTip* toolTip) override;
    // A template's unit becomes the current "Units".
    int GetDisplayState() override;
    DWORD OwnDimming() override { return TabMarginShiftDimming(dataMgr_); }
};

class CStaticText_TabMarginShiftUnitsText : public CStaticText_Units, public COwnedCstHandler {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;
    DWORD OwnDimming() override { return TabMarginShiftDimming(dataMgr_); }
};

}  // namespace Kvpf
