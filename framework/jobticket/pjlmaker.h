// The job-control header in front of every job and the trailer at its end.
// The header is the universal exit language sequence, the job line, the
// attribute lines of the job in a fixed order (one list for PostScript jobs,
// another for PCL XL and PLW jobs) and the switch into the job's
// page-description language; the trailer is the exit sequence and the end
// of job. Every line ends with CR LF for PostScript, LF otherwise.
//
// Both operations append to the caller's text and return true; a generator
// whose inputs cannot be read leaves its lines out.
#pragma once

#include <cstdint>
#include <string>

#include "devicemodelmgr.h"
#include "jobinforecord.h"
#include "pjlattr.h"

namespace Kvpf {

class CJclMakerBase {
public:
    virtual ~CJclMakerBase() = default;
    virtual bool WriteAttributes(std::string& out);
    virtual bool WriteJobEnd(std::string& out);
};

class CPJLMaker : public CJclMakerBase {
public:
    // Both stay the caller's. The output mode is 3; the PDL kind comes from
    // "PDLKind" ("PS", "PCL", "PLW"; anything else is PostScript).
    CPJLMaker(CDeviceModelMgr& manager, JobInfoRecord& record);

    bool WriteAttributes(std::string& out) override;
    bool WriteJobEnd(std::string& out) override;

    // Plain fields that a caller may change before writing.
    JclOutputMode outputMode = kJclFullHeader;
    PdlKind pdlKind = kPdlPostScript;
    const std::int32_t* bookletTypeValue = nullptr;

private:
    PdlKind ReadPdlKind();

    CDeviceModelMgr& manager_;
    JobInfoRecord& record_;
};

}  // namespace Kvpf
