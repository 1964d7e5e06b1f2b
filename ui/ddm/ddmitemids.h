// Public item IDs (those that travel in request packets) and the internal
// item IDs the adapters answer: 16 translation tables, each covering a range
// of public IDs that no other table covers; no public or internal ID occurs
// twice. An ID without a row has no counterpart (0).
#pragma once

#include <cstddef>
#include <span>

#include "win/types.h"

namespace Kvpf {

// A run of rows: public IDs first..last map onto internal IDs from
// `internal` in step.
struct DdmIdRun {
    WORD first;
    WORD last;
    WORD internal;
};

struct DdmIdTable {
    WORD lowest;
    WORD highest;
    std::span<const DdmIdRun> runs;
};

// The tables in search order.
std::span<const DdmIdTable> DdmIdTables();

// The first row, over the tables in order, whose internal ID matches; 0 when
// none does.
WORD ToPublicItemID(WORD internalId);
// The row of the table whose range holds the public ID; 0 when none does.
WORD ToInternalItemID(WORD publicId);

}  // namespace Kvpf
