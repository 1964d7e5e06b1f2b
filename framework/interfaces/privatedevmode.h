// The plug-in's private block inside a devmode: a 28-byte header followed by
// the feature values of the devmode store, and how to find the block behind
// the public part and the core driver's own private data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win/devmode.h"
#include "win/types.h"

namespace Kvpf {

// Which core driver a printer's plug-in runs under: 2 until the core
// publishes its helper interface, then 1 for the PostScript core and 0 for
// the Unidrv core. Each printer's context keeps its own kind (two printers
// of one process may run under different cores).
enum : std::int32_t { kCoreUnidrv = 0, kCorePostScript = 1, kCoreUnknown = 2 };

// The same kinds as a type, their values the stored numbers.
enum class CoreKind : std::int32_t { Unidrv = kCoreUnidrv, PostScript = kCorePostScript, Unknown = kCoreUnknown };

// A stored or handed kind as a CoreKind: any number but 0 and 1 is a core
// not yet known.
constexpr CoreKind CoreKindOf(std::int32_t kind)
{
    return kind == kCoreUnidrv ? CoreKind::Unidrv : kind == kCorePostScript ? CoreKind::PostScript : CoreKind::Unknown;
}

// The stored number of a kind, as devmodes and managers hand it.
constexpr std::int32_t StoredKindOf(CoreKind kind) { return static_cast<std::int32_t>(kind); }

// The core whose keyword map applies under the kind: the Unidrv core's for
// the Unidrv core, the PostScript core's for the PostScript core and for a
// core not yet known. Every question for a keyword map is answered through
// this one rule.
constexpr CoreKind KeywordMapCore(CoreKind kind)
{
    return kind == CoreKind::Unidrv ? CoreKind::Unidrv : CoreKind::PostScript;
}

inline constexpr DWORD kOemDevmodeSignature = 0x4B565046;  // "KVPF"
inline constexpr DWORD kOemDevmodeHeaderSize = 28;

#pragma pack(push, 1)
struct OemPrivateDevmode {
    DWORD size;  // whole block, header included
    DWORD signature;
    DWORD version;
    DWORD sizeCopy;
    DWORD signatureCopy;
    DWORD versionCopy;
    BYTE initialDefaultsPending;
    BYTE usMeasure;
    BYTE reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(OemPrivateDevmode) == kOemDevmodeHeaderSize);

// The private block of the devmode under the given core-driver kind, or null.
// The offset of the block within the driver-extra area is the 16-bit size the
// core keeps at byte 8 (Unidrv) or 114 (PostScript) of its private data. The
// block is returned only when its whole header lies inside dmSize +
// dmDriverExtra and it carries the plug-in's signature.
inline OemPrivateDevmode* GetOemPrivateDevmode(const DEVMODEW* devmode, std::int32_t kind)
{
    if (!devmode) return nullptr;
    std::size_t field;
    if (kind == kCoreUnidrv) {
        field = 8;
    } else if (kind == kCorePostScript) {
        field = 114;
    } else {
        return nullptr;
    }
    const auto* base = reinterpret_cast<const BYTE*>(devmode);
    const std::size_t extra = devmode->dmDriverExtra;
    WORD offset = 0;
    if (extra > field + 2) std::memcpy(&offset, base + devmode->dmSize + field, sizeof offset);
    if (static_cast<std::size_t>(offset) + kOemDevmodeHeaderSize > extra) return nullptr;
    auto* block = const_cast<BYTE*>(base + devmode->dmSize + offset);
    DWORD signature = 0;
    std::memcpy(&signature, block + 4, sizeof signature);
    if (signature != kOemDevmodeSignature) return nullptr;
    return reinterpret_cast<OemPrivateDevmode*>(block);
}

}  // namespace Kvpf
