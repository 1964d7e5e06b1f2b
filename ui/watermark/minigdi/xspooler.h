// The output sink of the mini-GDI's printer back-ends: the growable
// character buffer their PostScript or PCL XL text is collected in, which
// the caller sends on once the drawing is over.
#pragma once

#include <memory>

#include "pjlstring.h"

namespace Kvpf {

class CXSpooler {
public:
    CXSpooler() { InitCharBuffer(buffer); }
    virtual ~CXSpooler()
    {
        if (buffer) {
            buffer->used = 0;
            buffer->bytes[0] = 0;
        }
        FreeCharBuffer(buffer);
    }
    CXSpooler(const CXSpooler&) = delete;
    CXSpooler& operator=(const CXSpooler&) = delete;

    std::unique_ptr<CharBuffer> buffer;
};

}  // namespace Kvpf
