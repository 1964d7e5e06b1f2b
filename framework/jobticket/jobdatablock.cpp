#include "jobdatablock.h"

#include <cstring>

namespace Kvpf {

namespace {

void PutU32(std::vector<BYTE>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

}  // namespace

void JobDataBlockWriter::AddRecord(std::int32_t tag, const void* data, std::uint32_t length)
{
    PutU32(records_, static_cast<std::uint32_t>(tag));
    PutU32(records_, length);
    const auto* bytes = static_cast<const BYTE*>(data);
    if (length != 0) records_.insert(records_.end(), bytes, bytes + length);
    records_.resize(records_.size() + ((4 - length % 4) % 4), 0);
    ++count_;
}

std::vector<BYTE> JobDataBlockWriter::Finish() const
{
    std::vector<BYTE> block;
    block.reserve(records_.size() + 28);
    PutU32(block, static_cast<std::uint32_t>(kJobDataMagic));
    PutU32(block, kJobDataHeaderSize);
    PutU32(block, kJobDataVersion);
    PutU32(block, static_cast<std::uint32_t>(count_));
    PutU32(block, static_cast<std::uint32_t>(records_.size()));
    block.insert(block.end(), records_.begin(), records_.end());
    PutU32(block, static_cast<std::uint32_t>(kJobDataEndTag));
    PutU32(block, 0);
    return block;
}

std::vector<BYTE> MakeCoverSheetRecord(std::string_view text)
{
    std::vector<BYTE> record;
    const auto length = static_cast<std::uint32_t>(text.size());
    // Room for the text and its terminator, rounded to four bytes.
    const std::uint32_t capacity = (length + 4) & ~3u;
    PutU32(record, length);
    PutU32(record, capacity);
    record.insert(record.end(), text.begin(), text.end());
    record.resize(kCoverSheetHeaderSize + capacity + 4, 0);
    return record;
}

}  // namespace Kvpf
