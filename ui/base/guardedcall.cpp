#include "base/guardedcall.h"

#include "support/convert.h"
#include "support/levellog.h"
#include "win/debugapi.h"

namespace Kvpf {

void ReportEscapedError(const char* entry, const char* cause) noexcept
{
    try {
        OutputDebugStringW(Utf8ToWide(std::string(entry) + ": " + cause + "\n").c_str());
        Kvps::DebugLogPrintf(Kvps::kLogError, nullptr, 0, entry, "%s", cause);
    } catch (...) {
        // Reporting is best effort: the entry answers its failure anyway.
    }
}

}  // namespace Kvpf
