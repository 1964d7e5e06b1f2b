// The fixed lines of the header frame: the universal exit language
// sequence, the job line, the language switch and the end of job.
#include "pjlattrs.h"

namespace Kvpf {

void PjlAttrWriteUel::Write(std::string& out)
{
    // No line end: the next line follows the sequence directly.
    out.append("\x1B%-12345X");
}

void PjlAttrWriteJobMode::Write(std::string& out)
{
    switch (Mode()) {
    case kJclBareAttributes:
        WriteLine(out, "@JOMO=PRINTER");
        break;
    case kJclPjlSetOnly:
        WriteLine(out, "@PJL SET JOBMODE=PRINTER");
        break;
    case kJclFullHeader:
        WriteLine(out, PjlAttrGetJobType() == kJobFax ? "@PJL JOB MODE=DIRECTFAX" : "@PJL JOB MODE=PRINTER");
        break;
    default:
        break;
    }
}

void PjlAttrWriteEnterLanguage::Write(std::string& out)
{
    static constexpr const char* kShort[] = {"@PL>PostScript", "@PL>PCLXL", "@PL>PLW"};
    static constexpr const char* kLong[] = {"@PJL ENTER LANGUAGE=POSTSCRIPT", "@PJL ENTER LANGUAGE=PCLXL",
                                            "@PJL ENTER LANGUAGE=PLW"};
    const int kind = Pdl() >= kPdlPostScript && Pdl() <= kPdlPlw ? Pdl() : kPdlPostScript;
    if (Mode() == kJclBareAttributes)
        WriteLine(out, kShort[kind]);
    else if (Mode() == kJclPjlSetOnly || Mode() == kJclFullHeader)
        WriteLine(out, kLong[kind]);
}

void PjlAttrWriteEoj::Write(std::string& out)
{
    if (Mode() == kJclBareAttributes)
        WriteLine(out, "@EOJO");
    else if (Mode() == kJclPjlSetOnly || Mode() == kJclFullHeader)
        WriteLine(out, "@PJL EOJ");
}

}  // namespace Kvpf
