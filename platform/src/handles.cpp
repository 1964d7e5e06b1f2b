// The process-wide handle table and CloseHandle.
#include "handles.h"

#include <mutex>
#include <unordered_map>

#include "api_call.h"
#include "machine/machine.h"
#include "win/handleapi.h"

namespace platform {
namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<UINT_PTR, std::shared_ptr<HandleObject>> objects;
    UINT_PTR next = 0x1000;  // handle values step by 4 as on the real system
};

Table& Handles()
{
    static Table* table = new Table;  // never destroyed: handles may close during exit
    return *table;
}

}  // namespace

HANDLE RegisterHandle(std::unique_ptr<HandleObject> object)
{
    if (!object) return nullptr;
    Table& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    UINT_PTR value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::shared_ptr<HandleObject>(std::move(object)));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> AcquireHandle(HANDLE handle, HandleKind kind)
{
    Table& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<UINT_PTR>(handle));
    if (it == t.objects.end()) return nullptr;
    if (kind != HandleKind::Any && it->second->Kind() != kind) return nullptr;
    return it->second;
}

HandleObject* LookupHandle(HANDLE handle, HandleKind kind)
{
    return AcquireHandle(handle, kind).get();
}

bool CloseRegisteredHandle(HANDLE handle)
{
    std::shared_ptr<HandleObject> object;
    {
        Table& t = Handles();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<UINT_PTR>(handle));
        if (it == t.objects.end()) return false;
        object = std::move(it->second);
        t.objects.erase(it);
    }
    object.reset();  // released outside the lock: a destructor may use the table
    return true;
}

}  // namespace platform

extern "C" PLATFORM_API BOOL WINAPI CloseHandle(HANDLE hObject)
{
    return platform::LastErrorCall("CloseHandle", FALSE, [&]() -> BOOL {
        // A directory search is no kernel object: FindClose ends it; a
        // printer change notification ends with FindClosePrinterChangeNotification.
        platform::HandleObject* object = platform::LookupHandle(hObject, platform::HandleKind::Any);
        if (!object || object->Kind() == platform::HandleKind::FindSearch ||
            object->Kind() == platform::HandleKind::PrinterChange ||
            !platform::CloseRegisteredHandle(hObject)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return TRUE;
    });
}
