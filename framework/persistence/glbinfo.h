// The security-marking product's settings of a printer: an opaque byte block
// the driver stores for it in printer data, in the user's key of the printer
// or in the document-property file, and never interprets.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class IDeviceModelMgr;

class CGlbInfo {
public:
    // The owner answers the current "DocPropFileName".
    explicit CGlbInfo(IDeviceModelMgr* owner) : owner_(owner) {}
    CGlbInfo(const CGlbInfo&) = delete;
    CGlbInfo& operator=(const CGlbInfo&) = delete;
    virtual ~CGlbInfo() = default;

    // Source 1 printer data; 2 the user's key, else printer data; 3 and 4 the
    // document-property file, else the user's key, else printer data; any
    // other source reads nothing and is true. The blob is emptied first.
    virtual bool Load(HANDLE printer, DWORD source);
    // Destination 1 printer data, 2 the user's key, 3 the document-property
    // file; others write nothing and are true. Nothing is written (true)
    // until SetBlob gave bytes.
    virtual bool Save(HANDLE printer, DWORD destination);
    virtual const std::vector<BYTE>& GetBlob() const { return blob_; }
    virtual DWORD SetBlob(const std::vector<BYTE>& bytes);

    bool ReadPrinterData();
    bool ReadUserData();
    bool ReadDocPropFile();
    bool WriteDocPropFile();

    DWORD GetSize() const { return size_; }

private:
    std::u16string DocPropPath() const;

    IDeviceModelMgr* owner_;
    HANDLE printer_ = nullptr;
    std::vector<BYTE> blob_;
    DWORD size_ = 0;
    bool set_ = false;
};

}  // namespace Kvpf
