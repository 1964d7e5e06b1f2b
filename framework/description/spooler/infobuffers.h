// Owned copies of the spooler's printer and job information blocks.
#pragma once

#include <memory>

#include "win/types.h"

namespace Kvpf {

// A printer's PRINTER_INFO block of one level.
class CPrinterInfoBuffer {
public:
    // PRINTER_INFO_5: the printer's name, port and attribute flags.
    explicit CPrinterInfoBuffer(HANDLE hPrinter);
    CPrinterInfoBuffer(HANDLE hPrinter, WORD level) : printer_(hPrinter), level_(level) {}
    CPrinterInfoBuffer(const CPrinterInfoBuffer&) = delete;
    CPrinterInfoBuffer& operator=(const CPrinterInfoBuffer&) = delete;

    // Frees the old block and reads the block through GetPrinterW; true when
    // a block is held afterwards.
    bool LoadPrinterInfo();
    const BYTE* Get() const { return buffer_.get(); }

private:
    std::unique_ptr<BYTE[]> buffer_;
    HANDLE printer_;
    WORD level_;
};

// A job's JOB_INFO block of one level.
class CJobInfoBuffer {
public:
    CJobInfoBuffer(HANDLE hPrinter, DWORD jobId, WORD level) : printer_(hPrinter), jobId_(jobId), level_(level) {}
    CJobInfoBuffer(const CJobInfoBuffer&) = delete;
    CJobInfoBuffer& operator=(const CJobInfoBuffer&) = delete;

    // Frees the old block and reads the block through GetJobW; true when a
    // block is held afterwards.
    bool LoadJobInfo();
    const BYTE* Get() const { return buffer_.get(); }

private:
    std::unique_ptr<BYTE[]> buffer_;
    HANDLE printer_;
    DWORD jobId_;
    WORD level_;
};

}  // namespace Kvpf
