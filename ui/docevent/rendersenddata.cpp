/*
 * Gathers tagged byte records in memory and builds them into one block only when a Read follows a
 * Write.
 */
#include "docevent/rendersenddata.h"

#include "jobdatablock.h"

namespace Kvpf {

DWORD CRenderSendData::Write(std::int32_t tag, DWORD length, const void* data)
{
    if (length == 0 || data == nullptr) return 0;
    const auto* bytes = static_cast<const BYTE*>(data);
    entries_.push_back({tag, length, std::vector<BYTE>(bytes, bytes + length)});
    // A length of 5 counts as 8 here, and a length of 8 stays 8.
    paddedDataSize_ += (length + 3) & ~DWORD{3};
    dirty_ = true;
    return length;
}

DWORD CRenderSendData::Read(DWORD* size, const BYTE** data)
{
    if (size == nullptr || data == nullptr || entries_.empty()) return 0;
    // Reads with no Write between them return the same block without rebuilding it.
    if (dirty_) {
        JobDataBlockWriter writer;
        for (const Entry& entry : entries_) writer.AddRecord(entry.tag, entry.data.data(), entry.length);
        block_ = writer.Finish();
        dirty_ = false;
    }
    *size = static_cast<DWORD>(block_.size());
    *data = block_.data();
    return *size;
}

}  // namespace Kvpf
