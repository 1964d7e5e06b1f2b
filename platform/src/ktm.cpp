// Kernel transactions over the machine database: see win/ktm.h.
#include "win/ktm.h"

#include <memory>
#include <thread>

#include "api_call.h"
#include "handles.h"
#include "ktm_state.h"
#include "machine/machine.h"
#include "machine_db.h"

namespace platform {
namespace {

// An open write transaction of the database with the undo log of the
// changes made in the kernel transaction, held by the thread that created
// it: the database's process lock is that thread's until the end.
class TransactionHandle : public HandleObject {
public:
    TransactionHandle()
        : HandleObject(HandleKind::Transaction),
          owner_(std::this_thread::get_id()),
          open_(std::make_unique<machinedb::Transaction>(machinedb::Mode::Write))
    {
        machinedb::StartKernelLog(*open_);
    }
    // Closed without a commit: rolled back. The lock can only be given back
    // by its own thread; closed by another one, it is left to the process's
    // end rather than broken.
    ~TransactionHandle() override
    {
        if (open_ != nullptr && std::this_thread::get_id() != owner_) static_cast<void>(open_.release());
        Rollback();
    }

    bool OwnedHere() const { return std::this_thread::get_id() == owner_; }
    bool Open() const { return open_ != nullptr; }
    // Throws the database's failure; the transaction is over either way.
    void Commit()
    {
        std::unique_ptr<machinedb::Transaction> ending = std::move(open_);
        ending->Commit();
    }
    // The transaction's own changes are undone and what the thread's other
    // calls changed meanwhile is committed. When that cannot be done (the
    // database refuses a step, or an earlier call failed inside it), the
    // whole database transaction is rolled back, those changes too.
    void Rollback()
    {
        std::unique_ptr<machinedb::Transaction> ending = std::move(open_);
        if (ending == nullptr) return;
        try {
            machinedb::UndoKernelLog(*ending);
            ending->Commit();
        } catch (const std::exception&) {
        }
    }

private:
    std::thread::id owner_;
    std::unique_ptr<machinedb::Transaction> open_;
};

// The transaction behind the handle when the calling thread may end it;
// else null with the last error set.
TransactionHandle* EndableTransaction(HANDLE handle)
{
    auto* transaction = LookupAs<TransactionHandle>(handle, HandleKind::Transaction);
    if (transaction == nullptr || !transaction->OwnedHere()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!transaction->Open()) {
        SetLastError(ERROR_TRANSACTION_NOT_ACTIVE);
        return nullptr;
    }
    return transaction;
}

}  // namespace

DWORD TransactionState(HANDLE transaction)
{
    auto* open = LookupAs<TransactionHandle>(transaction, HandleKind::Transaction);
    if (open == nullptr || !open->OwnedHere()) return ERROR_INVALID_HANDLE;
    return open->Open() ? ERROR_SUCCESS : ERROR_TRANSACTION_NOT_ACTIVE;
}

}  // namespace platform

extern "C" PLATFORM_API HANDLE WINAPI CreateTransaction(LPSECURITY_ATTRIBUTES, GUID*, DWORD, DWORD, DWORD, DWORD,
                                                        LPWSTR)
{
    return platform::LastErrorCall("CreateTransaction", HANDLE{nullptr}, [&]() -> HANDLE {
        return platform::RegisterHandle(std::make_unique<platform::TransactionHandle>());
    });
}

extern "C" PLATFORM_API BOOL WINAPI CommitTransaction(HANDLE TransactionHandle)
{
    return platform::LastErrorCall(nullptr, FALSE, [&]() -> BOOL {
        platform::TransactionHandle* transaction = platform::EndableTransaction(TransactionHandle);
        if (transaction == nullptr) return FALSE;
        if (const DWORD error = machine::TakeFault("CommitTransaction")) {
            transaction->Rollback();
            SetLastError(error);
            return FALSE;
        }
        transaction->Commit();
        return TRUE;
    });
}

extern "C" PLATFORM_API BOOL WINAPI RollbackTransaction(HANDLE TransactionHandle)
{
    return platform::LastErrorCall(nullptr, FALSE, [&]() -> BOOL {
        platform::TransactionHandle* transaction = platform::EndableTransaction(TransactionHandle);
        if (transaction == nullptr) return FALSE;
        transaction->Rollback();
        return TRUE;
    });
}
