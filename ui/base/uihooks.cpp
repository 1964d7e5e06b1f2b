#include "base/uihooks.h"

#include <string>

#include "base/guardedcall.h"

namespace Kvpf {
namespace {

// Constant-initialized: no initialisation can run after the installers and
// wipe what they wrote.
constinit UiHooks g_hooks;

}  // namespace

const UiHooks& CurrentUiHooks()
{
    return g_hooks;
}

UiHooks& UiHooksToFill()
{
    return g_hooks;
}

void ReportMissingHook(const char* caller, const char* hook) noexcept
{
    try {
        // The same line and log level as a failure an entry caught.
        ReportEscapedError(caller, (std::string("the ") + hook + " hook is not installed").c_str());
    } catch (...) {
        // Reporting is best effort: the caller takes its failure path anyway.
    }
}

}  // namespace Kvpf
