// The per-document state of a device: the job settings received from the UI
// plug-in (or collected at the first flush), the settings accessor, and the
// output buffer that holds the core driver's output back until the job's
// header can be written in front of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jobinforecord.h"
#include "common/memory.h"
#include "win/printoem.h"

namespace Kvpf {

class CDeviceModelMgrPS;

// What GetJobSettings hands to the rendering functions.
struct JobSettings {
    JobSettings();
    ~JobSettings();
    // Back to a fresh record with its defaults and no received blocks; the
    // accessor stays (it is rebound for every use).
    void Clear();
    JobSettings(const JobSettings&) = delete;
    JobSettings& operator=(const JobSettings&) = delete;

    // Created with its full size and defaults.
    JobInfoRecord record;
    std::vector<BYTE> faxCoverSheet;  // tag 0x2003
    std::vector<BYTE> oemData;        // tag 0x2001
    std::vector<BYTE> block2005;
    std::vector<BYTE> block2006;
    std::unique_ptr<CDeviceModelMgrPS> accessor;
    DWORD values2007[2] = {0, 0};
};

// Output held back on the private heap; grows by doubling from 64 KiB.
class CKvpsBuffer {
public:
    CKvpsBuffer() = default;
    CKvpsBuffer(const CKvpsBuffer&) = delete;
    CKvpsBuffer& operator=(const CKvpsBuffer&) = delete;
    virtual ~CKvpsBuffer();

    // Room for n more bytes; false (nothing changed, the bytes held stay)
    // when it cannot grow.
    bool Reserve(std::uint64_t n);
    BYTE* Data() { return block_ ? block_->data : nullptr; }
    std::uint64_t Capacity() const { return capacity_; }
    std::uint64_t Used() const { return used_; }
    void SetUsed(std::uint64_t used) { used_ = used; }

private:
    MemBlock* block_ = nullptr;
    std::uint64_t capacity_ = 0x10000;
    std::uint64_t used_ = 0;
};

class DocumentInfoBase {
public:
    DocumentInfoBase() = default;
    DocumentInfoBase(const DocumentInfoBase&) = delete;
    DocumentInfoBase& operator=(const DocumentInfoBase&) = delete;
    virtual ~DocumentInfoBase() = default;

    // A job-data block: the length when it was taken whole, -1 otherwise.
    virtual std::int32_t ParseJobData(CDeviceModelMgrPS* accessor, DWORD length, const BYTE* data,
                                      SURFOBJ* surface);
    // Tag 0x2001: every (name, value) pair set on the accessor; the bytes kept.
    virtual bool OnOemData(CDeviceModelMgrPS* accessor, const BYTE* data, DWORD length);
    // Tag 0x2004: accepted.
    virtual bool OnTag2004(const BYTE*, DWORD) { return true; }

    // A later document on the same device: its job settings start empty
    // (its own data comes after its start).
    void StartNextDocument();

    bool endOfDocument = false;
    bool hasJobSettings = false;
    bool hasRawBlock = false;
    std::vector<BYTE> rawBlock;  // tag 0x2008
    DWORD rawBlockType = 0x5029;
    JobSettings jobSettings;
};

class DocumentInfoPS : public DocumentInfoBase {
public:
    CKvpsBuffer buffer;
    // Set at the first flush (or at once in unbuffered mode): output goes
    // straight to the spooler.
    bool passThrough = false;
    // The spooler refused the job's header: nothing more of the job is
    // sent, and every later write fails.
    bool headerRefused = false;
};

}  // namespace Kvpf
