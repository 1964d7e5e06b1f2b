#include "documentinfo.h"

#include "devicemodelmgrps.h"

namespace Kvpf {

JobSettings::JobSettings() = default;
JobSettings::~JobSettings() = default;

CKvpsBuffer::~CKvpsBuffer()
{
    if (block_ != nullptr) freeMemBlock(block_);
}

bool CKvpsBuffer::Reserve(std::uint64_t)
{
    return false;
}

}  // namespace Kvpf
