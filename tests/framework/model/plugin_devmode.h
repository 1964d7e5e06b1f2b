// A devmode laid out as the PostScript core lays it out: the public part,
// the core's 120 bytes of private data (the plug-in block's offset at their
// byte 114) and the plug-in's private block with room for its values.
#pragma once

#include <cstring>
#include <vector>

#include "privatedevmode.h"
#include "win/devmode.h"
#include "win/types.h"

namespace Kvpf::modeltest {

class PlugInDevmode {
public:
    static constexpr WORD kCoreExtra = 120;

    // Room for `values` bytes of feature values.
    explicit PlugInDevmode(DWORD values = 64) : values_(values) { Reset(); }

    // A fresh devmode: every value zero, the block's header set.
    void Reset()
    {
        const DWORD values = values_;
        const DWORD extra = kCoreExtra + kOemDevmodeHeaderSize + values;
        bytes_.assign(sizeof(DEVMODEW) + extra, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes_.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = static_cast<WORD>(extra);
        const WORD offset = kCoreExtra;
        std::memcpy(bytes_.data() + sizeof(DEVMODEW) + 114, &offset, 2);
        Block()->size = kOemDevmodeHeaderSize + values;
        Block()->signature = kOemDevmodeSignature;
    }

    OemPrivateDevmode* Block()
    {
        return reinterpret_cast<OemPrivateDevmode*>(bytes_.data() + sizeof(DEVMODEW) + kCoreExtra);
    }
    BYTE* Values() { return reinterpret_cast<BYTE*>(Block()) + kOemDevmodeHeaderSize; }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(bytes_.data()); }
    DWORD Size() const { return static_cast<DWORD>(bytes_.size()); }
    const std::vector<BYTE>& Bytes() const { return bytes_; }

private:
    DWORD values_;
    std::vector<BYTE> bytes_;
};

}  // namespace Kvpf::modeltest
