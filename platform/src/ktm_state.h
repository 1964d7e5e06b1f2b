// What the registry asks of a kernel transaction (win/ktm.h) before a call
// in it.
#pragma once

#include "win/types.h"

namespace platform {

// ERROR_SUCCESS when the calling thread may make calls in the transaction
// (it is open and this thread's); ERROR_INVALID_HANDLE for a handle that is
// no transaction or another thread's; ERROR_TRANSACTION_NOT_ACTIVE for one
// that ended.
DWORD TransactionState(HANDLE transaction);

}  // namespace platform
