// The user-interface plug-in's entry: process attach and detach, the
// counts that decide whether the library may be unloaded, and its exports.
//
// No delayed-unload thread is started: a thread that frees the library it
// runs in has no safe form here, and the systems the plug-in serves unload
// libraries only after DllCanUnloadNow allows it.
#pragma once

#include "win/com.h"
#include "win/types.h"

namespace Kvpf {

// The IOemUI and print-ticket provider objects alive in the process.
void IncrementLiveObjects();
void DecrementLiveObjects();
LONG LiveObjectCount();
// The count itself, for objects that keep it up themselves.
LONG volatile* LiveObjectCounter();
// IClassFactory::LockServer's count.
void LockUIServer(bool lock);
LONG ServerLockCount();

}  // namespace Kvpf

extern "C" {
__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                                  LPVOID* ppv);
__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllCanUnloadNow();
}
