// Transactions of the kernel transaction manager, as far as the registry
// takes part in them: several registry changes made whole or not at all.
//
// CreateTransaction starts a transaction for the calling thread. The
// registry calls in it are those on key handles opened by
// RegOpenKeyTransactedW or RegCreateKeyTransactedW with it (and on handles
// opened below those); calls on any other handle are not part of it: their
// changes stay when it is rolled back.
//
// The stand-in keeps one database connection per process, held by the
// transaction's thread from its start to its end: a registry call of another
// thread of the process waits for the end, as a writer of another process
// does. Calls of the transaction's own thread on other handles run at once;
// the changes of the calls in the transaction are logged and, at a
// rollback, undone one by one, the others' kept. Those others become
// visible to other processes only at the transaction's end, and a change
// outside the transaction of a value or key it changed itself is undone
// with it. Other processes see none of the transaction's changes before its
// commit, and a writer of another process waits at its start until the
// commit: a check made inside the transaction (a count, an existing name)
// still holds when it commits.
//
// A process that ends without committing (killed included) leaves nothing
// of the transaction (nor of the other changes made by its thread while it
// was open), and a handle closed without a commit is rolled back. A
// registry call inside it that fails inside the database (not a plain "not
// found" or "access denied" answer, but a write the disk refuses) spoils it:
// the commit then fails with ERROR_GEN_FAILURE and nothing is kept.
//
// Errors (GetLastError): ERROR_INVALID_HANDLE for a handle that is no
// transaction or belongs to another thread (a transaction is ended on the
// thread that created it); ERROR_TRANSACTION_NOT_ACTIVE for one already
// committed or rolled back; the database's own codes (ERROR_BUSY after the
// lock wait, ERROR_CANTWRITE...) when it cannot start or commit. Fault
// switches: "CreateTransaction"; "CommitTransaction" (the commit fails with
// the armed code and the changes are rolled back). Options, isolation,
// timeout and description are accepted and ignored.
#pragma once

#include "win/types.h"

#define ERROR_TRANSACTION_NOT_ACTIVE 6701L

extern "C" {

PLATFORM_API HANDLE WINAPI CreateTransaction(LPSECURITY_ATTRIBUTES lpTransactionAttributes, GUID* UOW,
                                             DWORD CreateOptions, DWORD IsolationLevel, DWORD IsolationFlags,
                                             DWORD Timeout, LPWSTR Description);
PLATFORM_API BOOL WINAPI CommitTransaction(HANDLE TransactionHandle);
PLATFORM_API BOOL WINAPI RollbackTransaction(HANDLE TransactionHandle);
}
