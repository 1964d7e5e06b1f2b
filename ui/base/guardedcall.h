// The plug-in's outer boundary: what the core driver and the window manager
// call (COM methods, window and dialog procedures, sheet callbacks) never
// lets a C++ exception pass back into the caller's frames, which know
// nothing of them. GuardedCall runs the body, and when it throws writes one
// line naming the entry and the cause to the debug output and the levelled
// log (as an error),
// then answers the entry's failure value (E_FAIL for an HRESULT, FALSE or 0
// for a window procedure).
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Kvpf {

// Records an exception that an entry of the plug-in caught: the debug
// output and, when it is written, the debug log get "<entry>: <cause>".
void ReportEscapedError(const char* entry, const char* cause) noexcept;

template <typename Result, typename Body>
Result GuardedCall(const char* entry, Result failure, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& error) {
        ReportEscapedError(entry, error.what());
    } catch (...) {
        ReportEscapedError(entry, "unknown exception");
    }
    return failure;
}

}  // namespace Kvpf
