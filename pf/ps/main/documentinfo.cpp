/*
 * Manages what a device holds for one document: the received job settings and the output buffer.
 * StartNextDocument empties the settings through JobSettings::Clear but leaves the rest of the
 * device's state alone. Reserve allocates the buffer's block at its first use and doubles it on
 * demand, and the destructor frees it.
 */
#include "documentinfo.h"

#include "devicemodelmgrps.h"
#include "support/levellog.h"

namespace Kvpf {

JobSettings::JobSettings()
{
    JobInfoCreate(record);
}

// Defined here, where CDeviceModelMgrPS is a complete type, because the unique_ptr member has to
// be able to delete it.
JobSettings::~JobSettings() = default;

void JobSettings::Clear()
{
    // The record is released and created anew, so its manager pointer is carried across by hand.
    IDeviceModelMgr* manager = record.manager;
    JobInfoRelease(record);
    JobInfoCreate(record);
    record.manager = manager;
    faxCoverSheet.clear();
    oemData.clear();
    block2005.clear();
    block2006.clear();
    values2007[0] = values2007[1] = 0;
}

void DocumentInfoBase::StartNextDocument()
{
    hasJobSettings = false;
    hasRawBlock = false;
    rawBlock.clear();
    jobSettings.Clear();
}

CKvpsBuffer::~CKvpsBuffer()
{
    if (block_ != nullptr) freeMemBlock(block_);
}

bool CKvpsBuffer::Reserve(std::uint64_t n)
{
    if (block_ == nullptr) {
        if (capacity_ == 0) return false;
        block_ = capacity_ <= 0xFFFFFFFFu ? allocMemBlock(nullptr, static_cast<DWORD>(capacity_)) : nullptr;
        if (block_ == nullptr) {
            Kvps::DebugLogPrintf(2, __FILE__, __LINE__, "", "hHeap(%08x), dwSize(%d).\n",
                                 static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(GetPrivateHeap())),
                                 static_cast<int>(capacity_));
            return false;
        }
        block_->data[0] = 0;
        block_->data[1] = 0;
    }
    // The subtraction is unsigned and relies on used_ never passing capacity_.
    if (capacity_ - used_ >= n) return true;

    // Growth is worked out on a copy, so that a refusal leaves capacity_ true to the block. With
    // 0xF000 of 0x10000 bytes used and 0x3000 wanted, one doubling to 0x20000 leaves 0x11000 free,
    // which is enough.
    std::uint64_t capacity = capacity_;
    while (capacity - used_ < n) {
        capacity *= 2;
        // Blocks are sized in 32 bits: a capacity that no longer fits is
        // refused before anything is moved.
        if ((capacity & 0xFFFFFFFFu) == 0 || capacity > 0xFFFFFFFFu) return false;
    }
    // A failed reallocation leaves the block and the bytes held as they were.
    MemBlock* grown = reallocMemBlock(block_, static_cast<DWORD>(capacity));
    if (grown == nullptr) {
        Kvps::DebugLogPrintf(2, __FILE__, __LINE__, "", "dwSize(%d).\n", static_cast<int>(capacity));
        return false;
    }
    block_ = grown;
    capacity_ = capacity;
    return true;
}

}  // namespace Kvpf
