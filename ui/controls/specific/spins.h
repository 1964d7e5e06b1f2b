// The spin edit boxes of particular dialogs: whole numbers (densities,
// copies, sheets) and lengths in the user's unit (shifts, margins, trim and
// centre-margin widths, custom form sizes), each bound to one feature.
#pragma once

#include <cstdint>
#include <string>

#include "controls/specific/specificclass.h"
#include "controls/spinedit.h"

namespace Kvpf {

class CForm;

KVPF_SPECIFIC_CONTROL(CSpinEditBox_CenterMarginWidth, CSpinEditBox_Decimal);
KVPF_SPECIFIC_CONTROL(CSpinEditBox_Copies, CSpinEditBox);
KVPF_SPECIFIC_CONTROL(CSpinEditBox_SheetsPerSubsets, CSpinEditBox);

// A print margin, measured for the orientation it names ("Portrait" for
// left and right, "Landscape" for top and bottom).
class CSpinEditBox_PrintMargins : public CSpinEditBox_Decimal {
public:
    CSpinEditBox_PrintMargins(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              std::int16_t baseDigits, const std::string& orientation)
        : CSpinEditBox_Decimal(owner, dataMgr, dialog, name, baseDigits), orientation_(orientation)
    {
    }
    const std::string& GetOrientation() const { return orientation_; }

private:
    std::string orientation_;
};

KVPF_SPECIFIC_CONTROL(CSpinEditBox_MarginLeft, CSpinEditBox_PrintMargins);
KVPF_SPECIFIC_CONTROL(CSpinEditBox_MarginRight, CSpinEditBox_PrintMargins);
KVPF_SPECIFIC_CONTROL(CSpinEditBox_MarginTop, CSpinEditBox_PrintMargins);
KVPF_SPECIFIC_CONTROL(CSpinEditBox_MarginBottom, CSpinEditBox_PrintMargins);

}  // namespace Kvpf
