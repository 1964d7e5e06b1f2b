// The mailbox number box of the Save to Mailbox dialog
// ("EDT_D005_MailboxNumber"): a number box in which 0 means no mailbox, so
// 0 shows as an empty box and an empty box is taken as 0.
#pragma once

#include <string>

#include "controls/editbox.h"

namespace Kvpf {

class CEditBox_MailBoxNumber : public CEditBox_Value {
public:
    using CEditBox_Value::CEditBox_Value;

    // "0" shows as an empty box.
    void SetText(const std::u16string& text) override;
    // Refused: a character other than "0" to "9" (no sign), or a number
    // outside the display info's limits; a digit string too long for a
    // 32-bit number is refused, never wrapped. An empty text is accepted
    // and an accepted text is kept as typed.
    bool IsInvalidNumber(std::u16string& text) override;
};

}  // namespace Kvpf
