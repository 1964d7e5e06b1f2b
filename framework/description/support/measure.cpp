/*
 * Reads the user locale's measurement setting and compares it with "1".
 */
#include "support/measure.h"

#include "win/nls.h"

namespace Kvpf {

bool IsUsMeasure()
{
    WCHAR text[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 8) <= 0) return false;
    return text[0] == u'1' && text[1] == 0;
}

}  // namespace Kvpf
