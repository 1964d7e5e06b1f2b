// The layout of the feature values in the plug-in's private devmode block:
// which feature's value lies at which offset with which shape. A block
// carries the identity of the layout it was written with (a 16-bit hash of
// the ordered feature list) in the reserved bytes of its header, so a block
// written under another description is never read as the current layout.
// 0 is no identity: blocks written before the identity existed carry it.
//
// Layouts are kept beside the default block (behind it in the ".dxdm" file
// and as the printer-data value "Default OEM Devmode Layouts"), so that a
// document's block of an earlier layout can still be read by keyword.
//
// Outside bytes are parsed with every length checked; a malformed list
// gives the layouts read before the fault.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "preservation.h"
#include "win/types.h"

namespace Kvpf {

struct DevmodeLayoutEntry {
    std::string keyword;
    WORD offset = 0;       // within the feature area (behind the header)
    WORD count = 0;        // elements
    BYTE elementSize = 0;
    BYTE type = 0;         // the data-type code of the layout record
    bool pickOne = false;  // an option number rather than the value itself

    bool SameShape(const DevmodeLayoutEntry& other) const
    {
        return count == other.count && elementSize == other.elementSize && type == other.type &&
               pickOne == other.pickOne;
    }
};

struct DevmodeLayout {
    WORD identity = 0;
    std::vector<DevmodeLayoutEntry> entries;  // by offset
};

// The store's layout with its identity (never 0); an empty layout for a
// store without entries.
DevmodeLayout LayoutOfStore(const CPreservation& store);
// The identity of the ordered entries: a hash of each keyword and shape,
// 0 mapped to 1.
WORD LayoutIdentity(const std::vector<DevmodeLayoutEntry>& entries);

// The identity a block's header carries (bytes 26 and 27, little-endian);
// 0 when the block is too short.
WORD ReadLayoutIdentity(const BYTE* block, std::size_t bytes);
void WriteLayoutIdentity(BYTE* block, WORD identity);

// The text form of a list of layouts and its reader.
std::vector<BYTE> SerializeLayouts(const std::vector<DevmodeLayout>& layouts);
std::vector<DevmodeLayout> ParseLayouts(const BYTE* bytes, std::size_t count);

// `layouts` with `layout` at the front and no other of its identity, cut to
// the most recent kMaxKeptLayouts.
inline constexpr std::size_t kMaxKeptLayouts = 8;
void RememberLayout(std::vector<DevmodeLayout>& layouts, const DevmodeLayout& layout);
const DevmodeLayout* FindLayout(const std::vector<DevmodeLayout>& layouts, WORD identity);

// Copies each value of `to`'s features that `from` kept with the same
// keyword and shape from `fromArea` into `toArea` (feature areas, bytes
// given); the others keep the bytes `toArea` holds. The count carried.
std::size_t CarryOverValues(const DevmodeLayout& from, const BYTE* fromArea, std::size_t fromBytes,
                            const DevmodeLayout& to, BYTE* toArea, std::size_t toBytes);

}  // namespace Kvpf
