// The mailbox number box: see mailboxnumber.h.
#include "pages/mailboxnumber.h"

#include <cstdint>
#include <limits>

namespace Kvpf {

// Only the exact text "0" is blanked; "00" is passed on unchanged.
void CEditBox_MailBoxNumber::SetText(const std::u16string& text)
{
    CEditBox_Value::SetText(text == u"0" ? std::u16string() : text);
}

bool CEditBox_MailBoxNumber::IsInvalidNumber(std::u16string& text)
{
    if (text.empty()) return false;
    std::int64_t number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return true;
        number = number * 10 + (c - u'0');
        // Testing after each digit keeps the 64-bit number from overflowing: 2147483647 passes,
        // 2147483648 is refused.
        if (number > std::numeric_limits<std::int32_t>::max()) return true;
    }
    // The limits apply to the scaled value, not to the typed one.
    const std::int64_t stored = number * scale_;
    return stored < GetMinValue() || stored > GetMaxValue();
}

}  // namespace Kvpf
