/*
 * Folds bytes into a 32-bit value that wraps on overflow. Wider inputs pass through AddByte, so
 * order counts: 1 then 2 gives 139, 2 then 1 gives 275.
 */
#include "support/myhash.h"

namespace Kvpf {

DWORD CMyHash::GetValue() const { return value_; }

void CMyHash::AddByte(BYTE value) { value_ = value_ * 137u + value; }

void CMyHash::AddWord(WORD value)
{
    AddByte(static_cast<BYTE>(value & 0xFF));
    AddByte(static_cast<BYTE>(value >> 8));
}

void CMyHash::AddDword(DWORD value)
{
    for (int shift = 0; shift < 32; shift += 8) AddByte(static_cast<BYTE>((value >> shift) & 0xFF));
}

void CMyHash::AddWideString(std::u16string_view text)
{
    for (char16_t unit : text) AddWord(static_cast<WORD>(unit));
}

}  // namespace Kvpf
