// The two rendering functions that write in front of the job in the spooler:
// the job-control header (after the special-pages ticket when special pages
// are on) with its trailer at the end of the stream, and the fax cover sheet.
#pragma once

#include "renderingfunction.h"

namespace Kvpf {

class JclHandler : public RenderingFunction {
public:
    HRESULT Initialize(IKvpsRenderingSystem* system) override;
    HRESULT OnEndStreamLate() override;
    HRESULT OnJobHeader() override;

protected:
    bool ctrlDAfter_ = false;
    bool noHeader_ = false;
    bool headerWritten_ = false;
};

class CDFaxCoverSheet : public RenderingFunction {
public:
    HRESULT OnJobHeader() override;
};

}  // namespace Kvpf
