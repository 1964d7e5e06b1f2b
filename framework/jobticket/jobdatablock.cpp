/*
 * Packs tagged byte strings into one little-endian block. Records pile up in the writer, and
 * finishing puts the header before them and the end record behind; MakeCoverSheetRecord prepares
 * the data of one such record.
 */
#include "jobdatablock.h"

#include <cstring>

#include "win/littleendian.h"

namespace Kvpf {

void JobDataBlockWriter::AddRecord(std::int32_t tag, const void* data, std::uint32_t length)
{
    win::AppendLe32(records_, static_cast<std::uint32_t>(tag));
    win::AppendLe32(records_, length);
    const auto* bytes = static_cast<const BYTE*>(data);
    // With length 0 the pointer may be null, so it is not used.
    if (length != 0) records_.insert(records_.end(), bytes, bytes + length);
    // Length 5 gets 3 zero bytes, length 8 none; the stored length stays unpadded.
    records_.resize(records_.size() + ((4 - length % 4) % 4), 0);
    ++count_;
}

std::vector<BYTE> JobDataBlockWriter::Finish() const
{
    std::vector<BYTE> block;
    block.reserve(records_.size() + 28);
    win::AppendLe32(block, static_cast<std::uint32_t>(kJobDataMagic));
    win::AppendLe32(block, kJobDataHeaderSize);
    win::AppendLe32(block, kJobDataVersion);
    win::AppendLe32(block, static_cast<std::uint32_t>(count_));
    win::AppendLe32(block, static_cast<std::uint32_t>(records_.size()));
    block.insert(block.end(), records_.begin(), records_.end());
    win::AppendLe32(block, static_cast<std::uint32_t>(kJobDataEndTag));
    win::AppendLe32(block, 0);
    return block;
}

std::vector<BYTE> MakeCoverSheetRecord(std::string_view text)
{
    std::vector<BYTE> record;
    const auto length = static_cast<std::uint32_t>(text.size());
    // Room for the text and its terminator, rounded to four bytes.
    const std::uint32_t capacity = (length + 4) & ~3u;
    win::AppendLe32(record, length);
    win::AppendLe32(record, capacity);
    record.insert(record.end(), text.begin(), text.end());
    // A 5-byte text has capacity 8 and gives 20 bytes; the zeros end the text.
    record.resize(kCoverSheetHeaderSize + capacity + 4, 0);
    return record;
}

}  // namespace Kvpf
