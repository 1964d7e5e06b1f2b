/*
 * Fills the printer and job buffers by passing a GetPrinterW or GetJobW call to ReadSpoolerBlock.
 * The old block goes first, so a failed load leaves Get() null, not stale.
 */
#include "spooler/infobuffers.h"

#include "spooler/spoolerblock.h"
#include "win/spooler.h"

namespace Kvpf {

CPrinterInfoBuffer::CPrinterInfoBuffer(HANDLE hPrinter) : CPrinterInfoBuffer(hPrinter, 5) {}

bool CPrinterInfoBuffer::LoadPrinterInfo()
{
    buffer_.reset();
    SpoolerBlock block = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterW(printer_, level_, buffer, capacity, needed);
    });
    // A query that succeeds with zero bytes counts as a failure too.
    if (!block || block.size == 0) return false;
    buffer_ = std::move(block.data);
    return true;
}

bool CJobInfoBuffer::LoadJobInfo()
{
    buffer_.reset();
    SpoolerBlock block = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetJobW(printer_, jobId_, level_, buffer, capacity, needed);
    });
    if (!block || block.size == 0) return false;
    buffer_ = std::move(block.data);
    return true;
}

}  // namespace Kvpf
