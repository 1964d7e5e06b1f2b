// Running 32-bit hash used for the validity stamp of the compiled
// description cache: value = value * 137 + byte for every byte fed.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/types.h"

namespace Kvpf {

// Its operations occupy the virtual slots from 0 (GetValue) on; the class has
// no virtual destructor, so nothing may derive from it.
class CMyHash final {
public:
    CMyHash() = default;
    ~CMyHash() = default;

    virtual DWORD GetValue() const;
    virtual void AddByte(BYTE value);
    // Low byte first.
    virtual void AddWord(WORD value);
    // Lowest byte first.
    virtual void AddDword(DWORD value);
    // Every UTF-16 code unit of the text, no terminator.
    virtual void AddWideString(std::u16string_view text);

private:
    DWORD value_ = 0;
};

}  // namespace Kvpf
