// The comment lines at the head of PCL jobs: when the header was made and
// the document's name. They are written in every output mode.
#include <cstdio>

#include "checkstringcode.h"
#include "pjlattrs.h"
#include "win/sysinfo.h"

namespace Kvpf {

void PjlAttrWriteDateTime::Write(std::string& out)
{
    if (Pdl() != kPdlPclXl) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[64];
    std::snprintf(text, sizeof(text), "@PJL COMMENT DATE=%02d/%02d/%04d", now.wMonth, now.wDay, now.wYear);
    WriteLine(out, text);
    std::snprintf(text, sizeof(text), "@PJL COMMENT TIME=%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
    WriteLine(out, text);
}

void PjlAttrWriteDocumentNameComment::Write(std::string& out)
{
    if (Pdl() != kPdlPclXl) return;
    // The check may cut the name: it works on a copy, so the record keeps
    // the whole name for the generators after this one.
    std::string name = JobInfoGetString(Record(), kJobInfoDocumentName);
    std::uint16_t status = 0;
    if (!PjlAttrValidateString(kLimitDocumentNameComment, name, status)) return;
    const CCheckStringCode rules(&Manager(), "PJLInfo", "ACNA");
    if (!rules.CheckMultiByteString(name.c_str()) || !IsSafePjlValue(name)) return;
    WriteLine(out, "@PJL COMMENT DNAME=" + name);
}

}  // namespace Kvpf
