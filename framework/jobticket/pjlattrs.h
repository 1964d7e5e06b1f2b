// The job-control line generators: the fixed lines of the header frame and
// the attribute generators of job identity, owner and account, held jobs,
// fax, banner, layout, job offset and booklet finishing, and the comment
// lines of PCL jobs. Each writes its lines by the rules of its own file:
// pjlattr_frame.cpp, pjlattr_identity.cpp, pjlattr_hold.cpp,
// pjlattr_layout.cpp and pjlattr_comments.cpp.
#pragma once

#include <ctime>
#include <string>

#include "pjlattr.h"

namespace Kvpf {

#define KVPF_PJL_GENERATOR(Name)                  \
    class Name : public CPjlAttr {                \
    public:                                       \
        using CPjlAttr::CPjlAttr;                 \
        void Write(std::string& out) override;    \
    }

// Frame.
KVPF_PJL_GENERATOR(PjlAttrWriteUel);
KVPF_PJL_GENERATOR(PjlAttrWriteJobMode);
KVPF_PJL_GENERATOR(PjlAttrWriteEnterLanguage);
KVPF_PJL_GENERATOR(PjlAttrWriteEoj);

// Job identity, owner, account and document name.
class PjlAttrWriteJobId : public CPjlAttr {
public:
    using CPjlAttr::CPjlAttr;
    void Write(std::string& out) override;
    // The document monitor's identifier (field 10) when the monitor is on.
    virtual bool PjlAttrWriteDocMonJobId(std::string& out);
    // The "JobID" setting.
    virtual bool PjlAttrWriteDriverJobId(std::string& out);
    virtual bool PjlAttrWriteJobClientId(std::string& out, const std::string& value);
};
KVPF_PJL_GENERATOR(PjlAttrWriteExtraJobAttr);
KVPF_PJL_GENERATOR(PjlAttrWriteHostName);
KVPF_PJL_GENERATOR(PjlAttrWriteJobOwnerIfAccounting);
KVPF_PJL_GENERATOR(PjlAttrWriteJobOwnerPasswordIfAccounting);
KVPF_PJL_GENERATOR(PjlAttrWriteDefaultAccountId);
KVPF_PJL_GENERATOR(PjlAttrWriteAccount);
KVPF_PJL_GENERATOR(PjlAttrWriteDocumentTitle);
KVPF_PJL_GENERATOR(PjlAttrWriteLoginUserName);
KVPF_PJL_GENERATOR(PjlAttrWriteJcrq);

// Held, secure, delayed and mailbox jobs.
KVPF_PJL_GENERATOR(PjlAttrWriteHoldType);
KVPF_PJL_GENERATOR(PjlAttrWriteUserNameIfHeld);
KVPF_PJL_GENERATOR(PjlAttrWriteDocumentName);

// Fax, banner, layout, job offset and booklet finishing.
KVPF_PJL_GENERATOR(PjlAttrWriteFaxSettings);
KVPF_PJL_GENERATOR(PjlAttrWriteBannerSheet);
KVPF_PJL_GENERATOR(PjlAttrWritePagesPerSheet);
KVPF_PJL_GENERATOR(PjlAttrWriteTabShift);
KVPF_PJL_GENERATOR(PjlAttrWriteJobOffset);
KVPF_PJL_GENERATOR(PjlAttrWriteCollateSets);
KVPF_PJL_GENERATOR(PjlAttrWriteBookletTrim);
KVPF_PJL_GENERATOR(PjlAttrWriteSquareFold);

// Comment lines of PCL jobs.
KVPF_PJL_GENERATOR(PjlAttrWriteDateTime);
KVPF_PJL_GENERATOR(PjlAttrWriteDocumentNameComment);

#undef KVPF_PJL_GENERATOR

// Account predicates.
bool PjlAttrIsAccountingOn(CPjlAttr& generator);
bool PjlAttrIsAccountIdSelected(CPjlAttr& generator);
bool PjlAttrIsAccountPopup(CPjlAttr& generator);

// The release time of a delayed job: the next local time of day at
// hour:minute, today when it is not earlier than `now` (to the minute),
// else tomorrow; as "YYYY:MM:DD:hh:mm".
std::string DelayedReleaseTime(const SYSTEMTIME& now, int hour, int minute);

// The booklet's trimmed width: the longer paper side to the nearest hundred
// of its unit, halved, less "TrimWidth"; 0 when a read fails.
std::int32_t PjlAttrGetTrimmedPaperSize(CPjlAttr& generator);
bool PjlAttrCheckRomVersion(CPjlAttr& generator);

}  // namespace Kvpf
