// The two rendering functions that write in front of the job in the spooler:
// the job-control header (after the special-pages ticket when special pages
// are on) with its trailer at the end of the stream, and the fax cover sheet.
// Both act on the job-header event, which fires before the buffered output
// is released, and write straight to the spooler so that their bytes come
// ahead of the core driver's.
#pragma once

#include "renderingfunction.h"

namespace Kvpf {

class JclHandler : public RenderingFunction {
public:
    // Reads "%OutputFormat" and "%CtrlDAfter"; E_FAIL when either cannot be
    // read, which stops the document at its start.
    HRESULT Initialize(IKvpsRenderingSystem* system) override;
    // The trailer, through the core driver, behind the job's last bytes:
    // only after a header went out, and not for EPS/archive output or when
    // the core driver ends the job with a Ctrl-D.
    HRESULT OnEndStreamLate() override;
    // The special-pages ticket and the header, in one spooler write, once.
    HRESULT OnJobHeader() override;

protected:
    bool ctrlDAfter_ = false;
    bool noHeader_ = false;
    bool headerWritten_ = false;
    // Until the first job-header event: the header has not been tried yet.
    bool headerDue_ = true;
};

class CDFaxCoverSheet : public RenderingFunction {
public:
    // The cover-sheet PostScript of the job data (tag 0x2003) to the spooler,
    // once: the block is emptied after use.
    HRESULT OnJobHeader() override;
};

}  // namespace Kvpf
