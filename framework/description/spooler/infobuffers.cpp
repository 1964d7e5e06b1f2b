#include "spooler/infobuffers.h"

#include "win/spooler.h"

namespace Kvpf {

bool CPrinterInfoBuffer::LoadPrinterInfo()
{
    buffer_.reset();
    DWORD needed = 0;
    GetPrinterW(printer_, level_, nullptr, 0, &needed);
    if (needed == 0) return false;
    auto block = std::make_unique<BYTE[]>(needed);
    DWORD again = 0;
    if (!GetPrinterW(printer_, level_, block.get(), needed, &again)) return false;
    buffer_ = std::move(block);
    return true;
}

bool CJobInfoBuffer::LoadJobInfo()
{
    buffer_.reset();
    DWORD needed = 0;
    GetJobW(printer_, jobId_, level_, nullptr, 0, &needed);
    if (needed == 0) return false;
    auto block = std::make_unique<BYTE[]>(needed);
    DWORD again = 0;
    if (!GetJobW(printer_, jobId_, level_, block.get(), needed, &again)) return false;
    buffer_ = std::move(block);
    return true;
}

}  // namespace Kvpf
