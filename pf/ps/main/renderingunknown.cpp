/*
 * Keeps an atomic module-wide tally that construction raises and the last Release lowers, around a
 * per-object reference count that starts at one.
 */
#include "renderingunknown.h"

#include "support/levellog.h"
#include "win/com.h"

namespace Kvpf {
namespace {

std::atomic<LONG> g_moduleObjects{0};

}  // namespace

LONG ModuleObjectCount()
{
    return g_moduleObjects.load();
}

void IncrementModuleObjectCount()
{
    ++g_moduleObjects;
}

void DecrementModuleObjectCount()
{
    --g_moduleObjects;
}

RenderingUnknown::RenderingUnknown()
{
    IncrementModuleObjectCount();
}

RenderingUnknown::~RenderingUnknown() = default;

HRESULT RenderingUnknown::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown)) {
        // The qualified call bypasses virtual dispatch, so an AddRef override in a derived class
        // does not run here.
        RenderingUnknown::AddRef();
        *ppv = AsUnknown();
        return S_OK;
    }
    Kvps::DebugLogPrintf(4, __FILE__, __LINE__, "", "unsupported interface id.\n");
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG RenderingUnknown::AddRef()
{
    return static_cast<ULONG>(++refCount_);
}

ULONG RenderingUnknown::Release()
{
    // Keep the result in a local: once this reference is given up, another thread's Release may
    // delete the object.
    const LONG count = --refCount_;
    if (count != 0) return static_cast<ULONG>(count);
    delete this;
    // Runs after the destructors, so the module still counts as in use during them; no member may
    // be touched here.
    DecrementModuleObjectCount();
    return 0;
}

}  // namespace Kvpf
