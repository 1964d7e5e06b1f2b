/*
 * Removes access-key markers in two passes over the text, first the parenthesised groups, then the
 * single ampersands.
 */
#include "support/accesskeys.h"

namespace Kvpf {

std::u16string StripAccessKeys(const std::u16string& text)
{
    std::u16string grouped;
    grouped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character between "&" and ")" may be anything; "Print (&P)" becomes "Print " with
        // its blank kept.
        if (text[i] == u'(' && i + 3 < text.size() && text[i + 1] == u'&' && text[i + 3] == u')') {
            i += 3;
            continue;
        }
        grouped += text[i];
    }
    std::u16string out;
    out.reserve(grouped.size());
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        if (grouped[i] != u'&') {
            out += grouped[i];
        } else if (i + 1 < grouped.size() && grouped[i + 1] == u'&') {
            out += u'&';
            ++i;
        }
    }
    return out;
}

}  // namespace Kvpf
