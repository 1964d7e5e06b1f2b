// The two font-size boxes, editable combo boxes whose size is picked from
// the feature's options or typed: the header/footer size in whole points
// and the font-setup size in half points written with the user's decimal
// separator ("DecimalComma"). A text outside the feature's "*MinValue:" ..
// "*MaxValue:" (whole points) or its length limits is refused with the range
// message and the current text comes back.
#pragma once

#include <cstdint>
#include <string>

#include "controls/editcombobox.h"

namespace Kvpf {

// What one of the two boxes takes.
struct FontSizeRule {
    bool halfPoints = false;        // tenths of a point, rounded down to a half
    std::u16string separator;       // half points: the decimal separator
    std::uint32_t minLength = 0;
    std::uint32_t maxLength = 0;
    std::int32_t minimum = 0;       // whole points
    std::int32_t maximum = 0;
};

// True when the text keeps to the rule; `normalised` then holds the text to
// store ("08" -> "8"; "10,7" -> "10,5", "11,3" -> "11").
bool CheckFontSizeText(const FontSizeRule& rule, const std::u16string& text, std::u16string& normalised);

class CEditComboBox_HFFontSize : public CEditComboBox {
public:
    using CEditComboBox::CEditComboBox;

    bool Validate() override;
    void InitCtrl(int bits, bool valueChanged) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override { return OnEditKillFocus(msg); }
    virtual LRESULT OnEditKillFocus(CMsgInfo& msg);

    bool IsValidSize(const std::u16string& text, std::u16string& normalised);
    void ShowRangeMessage();

protected:
    virtual FontSizeRule Rule();

    std::int32_t minimum_ = 0;
    std::int32_t maximum_ = 0;
};

class CEditComboBox_FontSize : public CEditComboBox_HFFontSize {
public:
    using CEditComboBox_HFFontSize::CEditComboBox_HFFontSize;

    void InitCtrl(int bits, bool valueChanged) override;
    // Option texts show the user's separator in place of ".".
    void ExtractCtrlText(std::u16string& out, const std::u16string& text) override;

protected:
    FontSizeRule Rule() override;

private:
    void ReadSeparator();

    std::u16string separator_;
};

}  // namespace Kvpf
