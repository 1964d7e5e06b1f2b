// Parser of the stored special-pages record list.
#include "support/pagerecordlist.h"

namespace Kvpf {
namespace {

constexpr std::size_t kHeaderSize = 4;

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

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
    SpecialPagesRecord rec;
    rec.kind = r[0];
    switch (rec.kind) {
    case kSpecialPagesFrontCover:
    case kSpecialPagesBackCover:
        rec.coverOptionsIndex = r[2];
        rec.paperSizeIndex = U16(r + 3);
        rec.paperColorIndex = r[5];
        rec.paperTypeIndex = r[6];
        rec.printingOptionsIndex = r[7];
        rec.inserterTrayIndex = r[8];
        rec.unitsIndex = r[9];
        rec.firstCommonNumber = U16(r + 10);
        rec.secondCommonNumber = U16(r + 12);
        break;
    case kSpecialPagesInsert:
        rec.insertOptionsIndex = r[2];
        rec.paperSizeIndex = U16(r + 3);
        rec.paperColorIndex = r[5];
        rec.paperTypeIndex = r[6];
        rec.inserterTrayIndex = r[7];
        rec.unitsIndex = r[8];
        rec.firstInsertNumber = U16(r + 9);
        rec.secondInsertNumber = U16(r + 11);
        rec.firstCommonNumber = U16(r + 13);
        rec.secondCommonNumber = U16(r + 15);
        break;
    case kSpecialPagesException:
        rec.paperSizeIndex = U16(r + 2);
        rec.paperColorIndex = r[4];
        rec.paperTypeIndex = r[5];
        rec.exceptionDuplexIndex = r[6];
        rec.unitsIndex = r[7];
        rec.firstPage = U16(r + 8);
        rec.lastPage = U16(r + 10);
        rec.firstCommonNumber = U16(r + 12);
        rec.secondCommonNumber = U16(r + 14);
        break;
    default: break;
    }
    return rec;
}

std::int32_t Fail(SpecialPagesRecordList& list)
{
    list.records.clear();
    list.cursor = list.records.size();
    return 0;
}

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
        if (needed == 0 || size - p < needed) return Fail(list);
        // A length byte shorter than the record's fields (0 included) would
        // make the next record overlap this one.
        const std::size_t length = block[p + 1];
        if (length < needed || length > size - p) return stop ? End(list, count) : Fail(list);
        list.records.push_back(ReadRecord(block + p));
        p += length;
        ++count;
    }
    return Fail(list);
}

}  // namespace Kvpf
