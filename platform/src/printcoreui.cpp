// The stand-in of the core driver's user interface: checks SetOptions's
// arguments as the core driver does and keeps every accepted call.
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "machine/machine.h"
#include "machine/printcore.h"
#include "win/printcore.h"

namespace platform {
namespace {

class CoreUI final : public IPrintCoreUI2 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPrintCoreUI2) {
            *object = static_cast<IPrintCoreUI2*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE SetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, LPCSTR buffer, DWORD cbIn,
                                         DWORD* result) override
    {
        if (machine::TakeFault("IPrintCoreUI2::SetOptions") != 0) return E_FAIL;
        if (poemuiobj != Object() || buffer == nullptr || result == nullptr) return E_INVALIDARG;
        if (dwFlags != SETOPTIONS_FLAG_RESOLVE_CONFLICT && dwFlags != SETOPTIONS_FLAG_KEEP_CONFLICT)
            return E_INVALIDARG;
        if (!IsPairList(buffer, cbIn)) return E_INVALIDARG;
        const auto* bytes = reinterpret_cast<const BYTE*>(buffer);
        std::lock_guard lock(mutex_);
        calls_.push_back({dwFlags, std::vector<BYTE>(bytes, bytes + cbIn)});
        *result = SETOPTIONS_RESULT_NO_CONFLICT;
        return S_OK;
    }

    // The sheet object this interface belongs to: its own address, which no
    // caller dereferences.
    POEMUIOBJ Object() { return reinterpret_cast<POEMUIOBJ>(this); }

    std::vector<machine::CoreUICall> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    // Feature and option texts in pairs, the list ended by an empty text
    // that lies inside the cbIn bytes; at least one pair.
    static bool IsPairList(LPCSTR buffer, DWORD cbIn)
    {
        DWORD at = 0;
        int texts = 0;
        while (at < cbIn) {
            const void* end = std::memchr(buffer + at, 0, cbIn - at);
            if (end == nullptr) return false;
            const DWORD length = static_cast<DWORD>(static_cast<const char*>(end) - (buffer + at));
            if (length == 0) return texts > 0 && texts % 2 == 0;
            ++texts;
            at += length + 1;
        }
        return false;
    }

    std::atomic<ULONG> references_{1};
    std::mutex mutex_;
    std::vector<machine::CoreUICall> calls_;
};

}  // namespace
}  // namespace platform

namespace machine {

IPrintCoreUI2* CreateCoreUI() { return new platform::CoreUI(); }

POEMUIOBJ CoreUIObject(IPrintCoreUI2* coreUI)
{
    auto* own = dynamic_cast<platform::CoreUI*>(coreUI);
    return own != nullptr ? own->Object() : nullptr;
}

std::vector<CoreUICall> CoreUICalls(IPrintCoreUI2* coreUI)
{
    auto* own = dynamic_cast<platform::CoreUI*>(coreUI);
    return own != nullptr ? own->Calls() : std::vector<CoreUICall>{};
}

}  // namespace machine
