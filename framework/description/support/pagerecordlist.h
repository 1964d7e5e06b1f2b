// Parser of the stored "SpecialPagesSummary" record list into the display
// records of the special-pages list view.
//
// Stored block (little-endian): a 32-bit element count that the parser skips,
// then kind-led records (kind byte, length byte, fields), then a 0 byte.
// Front cover (1) / back cover (2): 14 bytes; insert (3): 17 bytes;
// exception page (4): 16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kvpf {

enum SpecialPagesKind : std::uint8_t {
    kSpecialPagesEnd = 0,
    kSpecialPagesFrontCover = 1,
    kSpecialPagesBackCover = 2,
    kSpecialPagesInsert = 3,
    kSpecialPagesException = 4,
};

// One display record; only the fields of its kind are meaningful.
struct SpecialPagesRecord {
    std::uint8_t kind = kSpecialPagesEnd;
    std::uint8_t coverOptionsIndex = 0;
    std::uint8_t insertOptionsIndex = 0;
    std::uint16_t paperSizeIndex = 0;
    std::uint8_t paperColorIndex = 0;
    std::uint8_t paperTypeIndex = 0;
    std::uint8_t printingOptionsIndex = 0;
    std::uint8_t inserterTrayIndex = 0;
    std::uint8_t exceptionDuplexIndex = 0;
    std::uint8_t unitsIndex = 0;
    std::uint16_t firstCommonNumber = 0;
    std::uint16_t secondCommonNumber = 0;
    std::uint16_t firstInsertNumber = 0;
    std::uint16_t secondInsertNumber = 0;
    std::uint16_t firstPage = 0;
    std::uint16_t lastPage = 0;

    bool operator==(const SpecialPagesRecord&) const = default;
};

struct SpecialPagesRecordList {
    std::vector<SpecialPagesRecord> records;
    // Position of the next record to be consumed; records.size() when none.
    std::size_t cursor = 0;
};

// Stored sizes of the records of each kind.
inline constexpr std::size_t kCoverRecordSize = 14;
inline constexpr std::size_t kInsertRecordSize = 17;
inline constexpr std::size_t kExceptionRecordSize = 16;
// Size of the buffer in which the special-pages code writes the block.
inline constexpr std::size_t kSpecialPagesBlockSize = 8283;

void InitListViewDisplayInfo(SpecialPagesRecordList& list);

// How a record whose length byte cannot be followed is treated: a length
// shorter than its kind's fields (0 included) or one that runs past the
// block's end.
enum class RecordLengthFault {
    // The whole block is refused (the ticket writes nothing it cannot trust).
    kRefuseBlock,
    // The walk stops before that record; the records before it are kept
    // (the user sees and edits what could be read).
    kStopWalk,
};

// Parses the block into the list, ending with one end record, and sets the
// cursor to the first record. Returns the number of records before the end
// record; a block that is cut short, holds an unknown kind or has no end
// byte within its size gives an empty list and 0, and so does a faulty
// record length unless `lengthFault` says to stop the walk there.
std::int32_t ParseListViewDisplayInfo(SpecialPagesRecordList& list, const std::uint8_t* block,
                                      std::size_t size,
                                      RecordLengthFault lengthFault = RecordLengthFault::kRefuseBlock);

}  // namespace Kvpf
