// How every API function of the platform runs, in one place: the fault
// switch first (an armed fault makes the call fail the way the real one
// fails, with that error), then the body; an exception from the body (a
// database failure, memory running out) is caught here, at the boundary of
// the API, and becomes the call's error. Nothing thrown inside the platform
// reaches a caller of the Windows functions.
#pragma once

#include <exception>
#include <type_traits>

#include "machine/machine.h"
#include "machine_db.h"
#include "win/types.h"

namespace platform {

// Calls that return a failure value (FALSE, a null or invalid handle, 0) and
// set the last error. A null fault name has no fault switch. The result type
// is the body's.
template <class Body, class Result = std::invoke_result_t<Body&>>
Result LastErrorCall(const char* fault, std::type_identity_t<Result> failed, Body&& body)
{
    if (fault != nullptr)
        if (DWORD error = machine::TakeFault(fault)) {
            SetLastError(error);
            return failed;
        }
    try {
        return body();
    } catch (const std::exception& e) {
        SetLastError(machinedb::CodeOf(e));
        return failed;
    }
}

// Calls that return their error code (the registry's LONG, the spooler's
// DWORD, RPC_STATUS) and leave the last error alone. The code type is the
// body's.
template <class Body, class Code = std::invoke_result_t<Body&>>
Code CodeCall(const char* fault, Body&& body)
{
    if (fault != nullptr)
        if (DWORD error = machine::TakeFault(fault)) return static_cast<Code>(error);
    try {
        return body();
    } catch (const std::exception& e) {
        return static_cast<Code>(machinedb::CodeOf(e));
    }
}

// Calls that return their error code and leave it as the last error too
// (the name resolution calls of the sockets library).
template <class Body, class Code = std::invoke_result_t<Body&>>
Code CodeAndLastErrorCall(const char* fault, Body&& body)
{
    DWORD error = fault != nullptr ? machine::TakeFault(fault) : 0;
    if (error == 0) {
        try {
            return body();
        } catch (const std::exception& e) {
            error = machinedb::CodeOf(e);
        }
    }
    SetLastError(error);
    return static_cast<Code>(error);
}

// Calls that return an HRESULT: errors come back as HRESULT_FROM_WIN32.
template <class Body>
HRESULT HResultCall(const char* fault, Body&& body)
{
    if (fault != nullptr)
        if (DWORD error = machine::TakeFault(fault)) return HRESULT_FROM_WIN32(error);
    try {
        return body();
    } catch (const std::exception& e) {
        return HRESULT_FROM_WIN32(machinedb::CodeOf(e));
    }
}

}  // namespace platform
