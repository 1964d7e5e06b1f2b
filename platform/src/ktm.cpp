// Kernel transactions over the machine database: see win/ktm.h.
#include "win/ktm.h"

#include <memory>
#include <thread>

#include "api_call.h"
#include "handles.h"
#include "machine/machine.h"
#include "machine_db.h"

namespace platform {
namespace {

// An open write transaction of the database, held by the thread that
// created it: the database's process lock is that thread's until the end.
class TransactionHandle : public HandleObject {
public:
    TransactionHandle()
        : HandleObject(HandleKind::Transaction),
          owner_(std::this_thread::get_id()),
          open_(std::make_unique<machinedb::Transaction>(machinedb::Mode::Write))
    {
    }
    // Closed without a commit: rolled back. The lock can only be given back
    // by its own thread; closed by another one, it is left to the process's
    // end rather than broken.
    ~TransactionHandle() override
    {
        if (open_ != nullptr && std::this_thread::get_id() != owner_) static_cast<void>(open_.release());
    }

    bool OwnedHere() const { return std::this_thread::get_id() == owner_; }
    bool Open() const { return open_ != nullptr; }
    // Throws the database's failure; the transaction is over either way.
    void Commit()
    {
        std::unique_ptr<machinedb::Transaction> ending = std::move(open_);
        ending->Commit();
    }
    void Rollback() { open_.reset(); }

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
