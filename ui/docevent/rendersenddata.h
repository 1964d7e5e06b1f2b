// The job data the document events send the rendering side: tagged records
// gathered one by one and read as one job-data block in the format of
// jobdatablock.h (the one the rendering plug-in parses).
//
// Error style: sizes; 0 for nothing written or read.
#pragma once

#include <cstdint>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CRenderSendData {
public:
    CRenderSendData() = default;
    CRenderSendData(const CRenderSendData&) = delete;
    CRenderSendData& operator=(const CRenderSendData&) = delete;
    virtual ~CRenderSendData() = default;

    // Adds a record; a length of 0 adds nothing and answers 0, otherwise the
    // length.
    virtual DWORD Write(std::int32_t tag, DWORD length, const void* data);
    // The block's size and bytes (kept by the object until the next Write or
    // its end); 0 when an out pointer is null or there is no record.
    virtual DWORD Read(DWORD* size, const BYTE** data);

    // The sum of the records' data lengths, each rounded up to 4.
    DWORD PaddedDataSize() const { return paddedDataSize_; }

private:
    struct Entry {
        std::int32_t tag;
        DWORD length;
        std::vector<BYTE> data;
    };

    DWORD paddedDataSize_ = 0;
    std::vector<BYTE> block_;
    std::vector<Entry> entries_;
    bool dirty_ = false;
};

}  // namespace Kvpf
