// Parser of the stored special-pages record list.
#include "support/pagerecordlist.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

// The count's value is not compared with the records found; only a 0 kind byte ends the list.
constexpr std::size_t kHeaderSize = 4;

// Gives 0 for an unknown kind, but also for kSpecialPagesEnd, so the parser must test for the end
// byte before it asks for a size.
std::size_t RecordSize(std::uint8_t kind)
{
    switch (kind) {
    case kSpecialPagesFrontCover:
    case kSpecialPagesBackCover: return kCoverRecordSize;
    case kSpecialPagesInsert: return kInsertRecordSize;
    case kSpecialPagesException: return kExceptionRecordSize;
    default: return 0;
    }
}

// `r` points at a record of `RecordSize(r[0])` readable bytes.
SpecialPagesRecord ReadRecord(const std::uint8_t* r)
{
    const std::span<const std::uint8_t> record(r, RecordSize(r[0]));
    SpecialPagesRecord rec;
    rec.kind = r[0];
    switch (rec.kind) {
    case kSpecialPagesFrontCover:
    case kSpecialPagesBackCover:
        rec.coverOptionsIndex = r[2];
        // Two-byte fields can start at odd offsets, so they are put together from bytes: 2C 01 at
        // offsets 3 and 4 reads as 0x012C, 300.
        rec.paperSizeIndex = win::LoadLe16(record, 3);
        rec.paperColorIndex = r[5];
        rec.paperTypeIndex = r[6];
        rec.printingOptionsIndex = r[7];
        rec.inserterTrayIndex = r[8];
        rec.unitsIndex = r[9];
        rec.firstCommonNumber = win::LoadLe16(record, 10);
        rec.secondCommonNumber = win::LoadLe16(record, 12);
        break;
    // An insert has no printing-options byte, so its fields from offset 7 on differ from a
    // cover's.
    case kSpecialPagesInsert:
        rec.insertOptionsIndex = r[2];
        rec.paperSizeIndex = win::LoadLe16(record, 3);
        rec.paperColorIndex = r[5];
        rec.paperTypeIndex = r[6];
        rec.inserterTrayIndex = r[7];
        rec.unitsIndex = r[8];
        rec.firstInsertNumber = win::LoadLe16(record, 9);
        rec.secondInsertNumber = win::LoadLe16(record, 11);
        rec.firstCommonNumber = win::LoadLe16(record, 13);
        rec.secondCommonNumber = win::LoadLe16(record, 15);
        break;
    case kSpecialPagesException:
        // This kind has no options byte, so the paper size follows the length byte directly.
        rec.paperSizeIndex = win::LoadLe16(record, 2);
        rec.paperColorIndex = r[4];
        rec.paperTypeIndex = r[5];
        rec.exceptionDuplexIndex = r[6];
        rec.unitsIndex = r[7];
        rec.firstPage = win::LoadLe16(record, 8);
        rec.lastPage = win::LoadLe16(record, 10);
        rec.firstCommonNumber = win::LoadLe16(record, 12);
        rec.secondCommonNumber = win::LoadLe16(record, 14);
        break;
    default: break;
    }
    return rec;
}

// Also drops records already read and adds no end record, so a refused block leaves the list empty
// with the cursor at 0, its size.
std::int32_t Fail(SpecialPagesRecordList& list)
{
    list.records.clear();
    list.cursor = list.records.size();
    return 0;
}

// The default record's kind is kSpecialPagesEnd. The list thus holds count + 1 records, and a
// valid block without entries gives one record where a refused one gives none.
std::int32_t End(SpecialPagesRecordList& list, std::int32_t count)
{
    list.records.push_back(SpecialPagesRecord{});
    list.cursor = 0;
    return count;
}

}  // namespace

void InitListViewDisplayInfo(SpecialPagesRecordList& list)
{
    list.records.clear();
    list.cursor = list.records.size();
}

std::int32_t ParseListViewDisplayInfo(SpecialPagesRecordList& list, const std::uint8_t* block,
                                      std::size_t size, RecordLengthFault lengthFault)
{
    const bool stop = lengthFault == RecordLengthFault::kStopWalk;
    list.records.clear();
    if (!block || size <= kHeaderSize) return Fail(list);
    std::size_t p = kHeaderSize;
    std::int32_t count = 0;
    while (p < size) {
        const std::uint8_t kind = block[p];
        if (kind == kSpecialPagesEnd) return End(list, count);
        const std::size_t needed = RecordSize(kind);
        // Also makes the read of block[p + 1] below valid, since the smallest record has 14 bytes.
        // A record cut short here refuses the block even under kStopWalk.
        if (needed == 0 || size - p < needed) return Fail(list);
        // A length byte shorter than the record's fields (0 included) would
        // make the next record overlap this one.
        const std::size_t length = block[p + 1];
        // A longer length is accepted and its extra bytes skipped: an insert of length 20 is read
        // from its first 17 bytes.
        if (length < needed || length > size - p) return stop ? End(list, count) : Fail(list);
        list.records.push_back(ReadRecord(block + p));
        // The length is at least 14 and at most size - p, so the walk always advances and p cannot
        // pass size.
        p += length;
        ++count;
    }
    // The bytes ran out exactly after a record, without an end byte; both fault modes refuse that.
    return Fail(list);
}

}  // namespace Kvpf
