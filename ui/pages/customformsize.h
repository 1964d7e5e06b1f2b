// The width and length boxes of the custom paper form dialog and the text of
// the sizes allowed. The boxes are the decimal spin boxes of the control
// library bound to "CustomFormWidth" and "CustomFormLength" (tenths of a
// millimetre); for PostScript their limits come from the core driver's
// custom page size parameters, so that every form fits the printer; the
// sizes of a stored form that may not be replaced cannot be edited, and a
// typed size makes the form savable. The range text shows both limits in
// the unit the user chose.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controls/dlgclasses/ownedparts.h"
#include "controls/spinedit.h"
#include "controls/statictext.h"
#include "pages/customform.h"

namespace Kvpf {

// value / divisor and the remainder (two digits for hundredths) through
// template text 50128 and FormatMessageW, its "." replaced by the
// separator; divisor 0 prints the value alone.
std::u16string FormatScaledNumber(IDataMgr& dataMgr, std::int32_t value, std::uint32_t divisor,
                                  const std::u16string& separator);

// The core driver's custom page size parameters of "PageSize" in tenths of
// a millimetre, as the custom size features give them
// (LowerLimitFromMicrometres, UpperLimitFromMicrometres): entry 0 the
// width, entry 1 the height.
bool ReadCoreCustomSizeLimits(IDataMgr& dataMgr, bool height, std::int32_t& lower, std::int32_t& upper);

// A stored form that may not be replaced dims both boxes.
class CCstHandler_Decimal_CustomForm : public CCstHandler_CustomForm {
public:
    using CCstHandler_CustomForm::CCstHandler_CustomForm;
    std::int32_t GetFeatureConstraint(const std::string& feature) override;
};

class CSpinEditBox_Decimal_CustomForm : public CSpinEditBox_Decimal, public COwnedCstHandler {
public:
    CSpinEditBox_Decimal_CustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                    std::int16_t baseDigits, CForm* forms)
        : CSpinEditBox_Decimal(owner, dataMgr, dialog, name, baseDigits), forms_(forms)
    {
    }

    // Without the PostScript limits the box is not added to the dialog.
    bool Initialize(CToolTip* toolTip) override;
    // False only for a refused entry while "DisplayOversizedPaper" is not
    // "On"; stores nothing.
    bool Validate() override;
    // Alt+D: the base check, which stores an accepted entry.
    bool ValidateOnHotKey() override;
    // An arrow step shows the stepped number and keeps it in the display
    // information only: the feature is written when the box loses the
    // focus, so a step neither refreshes the dialog nor runs constraints.
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    // An accepted entry is stored (clamped to the limits). A refused one
    // brings back the stored number; when that lies outside the shown range
    // (the unit or limits changed), message 86 names the nearer limit,
    // which is stored and makes the form savable.
    bool OnKillFocus(CMsgInfo& msg) override;
    // Alt+D keeps the focus in a box whose entry is refused.
    LRESULT WindowProc(CMsgInfo& msg) override;
    // What the user is typing is not overwritten by a refresh.
    int Refresh() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    std::int32_t GetMinValue() override;
    std::int32_t GetMaxValue() override;

    virtual bool OnTextChanged(CMsgInfo& msg);
    virtual bool IsPostScript();
    virtual bool ReadCoreDriverRange();
    // Digits, the separator and (with a negative lower limit) "-" only,
    // then the decimal reader; the number becomes the current one.
    virtual bool ParseValueText(const std::u16string& text);

    CForm* GetForms() const { return forms_; }
    std::u16string& KeptText() { return keptText_; }

private:
    std::u16string ReadEditText();
    // Runs `report` (a message box) with the boxes' focus handling paused,
    // then gives this box the focus again.
    void ReportWhileFlagged(const std::function<void()>& report);

    CForm* forms_;
    std::u16string keptText_;
    std::int32_t psLower_ = 0;
    std::int32_t psUpper_ = 0;
};

// The range of both sizes in the chosen unit (template 20505).
class CStaticText_FormInfo : public CStaticText {
public:
    using CStaticText::CStaticText;

    int EndUpdate() override;
    int Refresh() override;
    std::u16string BuildRangeText(int unit);
    // The number text of a limit given in the unit's display value
    // (StoredRangeToDisplay), and the unit's name.
    void FormatLimit(int unit, std::int32_t value, std::u16string& number, std::u16string& unitName);
    bool ReadLimitsFromCoreDriver();
    bool ReadLimitsFromDescription();

    std::u16string& KeptText() { return keptText_; }

private:
    std::u16string keptText_;
    int unit_ = 0;
    std::int32_t lengthLower_ = 0;
    std::int32_t lengthUpper_ = 0;
    std::int32_t widthLower_ = 0;
    std::int32_t widthUpper_ = 0;
};

}  // namespace Kvpf
