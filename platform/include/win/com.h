// The base of every COM interface the driver sees, the helpers for interface
// identifiers, the class factory and the COM library calls that find, load
// and unload in-process servers. The result codes (S_OK, S_FALSE, E_FAIL,
// E_NOTIMPL, E_POINTER, E_INVALIDARG, E_OUTOFMEMORY, E_NOINTERFACE,
// CLASS_E_*, REGDB_E_CLASSNOTREG) and GUID come from win/types.h. Objects
// count their references: AddRef and Release return the new count, and the
// last Release destroys the object.
//
// In-process servers are libraries loaded with LoadLibraryW (win/modules.h:
// a ".dll" name with its ".so" beside it). A server exports exactly DllMain,
// DllGetClassObject and DllCanUnloadNow (kvpf_plugin_exports in CMake keeps
// every other symbol inside); a class is registered as the default value of
// HKEY_CLASSES_ROOT\CLSID\{class id}\InprocServer32, the server's path.
#pragma once

#include "win/types.h"
#include "win/unknwn.h"


inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// Results of the COM library and of class objects.
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0u)
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8u)
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9u)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106u)

// Results of print-ticket providers.
#define S_PT_NO_CONFLICT ((HRESULT)0x00040001)
#define S_PT_CONFLICT_RESOLVED ((HRESULT)0x00040002)
#define E_VERSION_NOT_SUPPORTED ((HRESULT)0x80040001u)
#define E_PRINTTICKET_FORMAT ((HRESULT)0x80040003u)
#define E_PRINTCAPABILITIES_FORMAT ((HRESULT)0x80040004u)
#define E_DELTA_PRINTTICKET_FORMAT ((HRESULT)0x80040005u)
// Options a print-ticket provider answers when it is bound to a printer.
#define OEMPT_DEFAULT 0x00000000u
#define OEMPT_NOSNAPSHOT 0x00000001u

// Apartment models of CoInitializeEx.
#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u
#define COINIT_DISABLE_OLE1DDE 0x4u
#define COINIT_SPEED_OVER_MEMORY 0x8u

// Server kinds of CoCreateInstance and CoGetClassObject.
#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The class object of an in-process server: builds the objects of its class.
struct IClassFactory : IUnknown {
    // A new object as the asked interface (the caller holds the only
    // reference): E_POINTER for a null ppvObject, CLASS_E_NOAGGREGATION for
    // an outer unknown the class cannot be aggregated with; *ppvObject is
    // cleared on every failure.
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    // Counts locks that keep the server loaded (DllCanUnloadNow S_FALSE).
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};
using LPCLASSFACTORY = IClassFactory*;

// The exports of an in-process server.
using LPFNGETCLASSOBJECT = HRESULT(STDMETHODCALLTYPE*)(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
using LPFNCANUNLOADNOW = HRESULT(STDMETHODCALLTYPE*)();

extern "C" {
// COM on the calling thread, counted per thread. The first call of a thread
// answers S_OK; each further one with the same model S_FALSE (and must be
// matched by a CoUninitialize too); one with the other model
// RPC_E_CHANGED_MODE and counts nothing. pvReserved must be null and dwCoInit
// hold only COINIT_ values (E_INVALIDARG). CoInitialize is
// CoInitializeEx(COINIT_APARTMENTTHREADED). Fault switch "CoInitializeEx"
// fails the call with HRESULT_FROM_WIN32 of the armed error.
PLATFORM_API HRESULT WINAPI CoInitialize(LPVOID pvReserved);
PLATFORM_API HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
// Undoes one successful CoInitialize[Ex] of the thread; nothing when there
// is none. The thread's last one frees the servers that can be unloaded, as
// CoFreeUnusedLibraries does.
PLATFORM_API void WINAPI CoUninitialize();

// The class object of a registered in-process server, as the asked interface.
// ppv null: E_POINTER; *ppv is cleared first. CO_E_NOTINITIALIZED when the
// thread has not initialised COM; REGDB_E_CLASSNOTREG when the class has no
// InprocServer32 path or dwClsContext asks for no in-process server;
// the load's error as HRESULT_FROM_WIN32 (ERROR_MOD_NOT_FOUND ...) when the
// server cannot be loaded; CO_E_ERRORINDLL when it exports no
// DllGetClassObject; else what DllGetClassObject answers. A server stays
// loaded (one reference held by COM) until CoFreeUnusedLibraries finds that
// its DllCanUnloadNow answers S_OK. Fault switch "CoGetClassObject".
PLATFORM_API HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                             LPVOID* ppv);
// CoGetClassObject for IClassFactory, then CreateInstance(pUnkOuter, riid)
// and the factory released: the object's interface with the caller holding
// the only reference, or the first failure with *ppv null. Fault switch
// "CoCreateInstance".
PLATFORM_API HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                             LPVOID* ppv);
// Asks each server COM loaded whether it can be unloaded (DllCanUnloadNow)
// and frees those answering S_OK; a server without that export stays.
PLATFORM_API void WINAPI CoFreeUnusedLibraries();
}
