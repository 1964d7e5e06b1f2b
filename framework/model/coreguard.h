// Calls into the core driver's helper interfaces run through this guard, so
// that an access violation inside the core ends the call with E_FAIL
// instead of the process. Nothing else is caught.
#pragma once

#include "win/printcore.h"
#include "win/types.h"

namespace Kvpf {

template <class Call>
HRESULT GuardedCoreCall(Call&& call)
{
    try {
        return call();
    } catch (const win::CoreAccessViolation&) {
        return E_FAIL;
    }
}

}  // namespace Kvpf
