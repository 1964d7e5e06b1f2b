// The rendering plug-in's module: process attach and detach (module paths,
// private heap, debug level) and its three exports.
#pragma once

#include <string>

#include "win/com.h"
#include "win/types.h"

namespace Kvpf {

// Process attach: false refuses the module (no module path, no heap).
bool InitializeProcess(HINSTANCE module);
// Process detach: destroys the private heap under the process lock.
void TerminateProcess();
// A REG_DWORD under HKEY_LOCAL_MACHINE\<string resource 1 of the module>;
// 0 on any failure.
DWORD ReadRegistryDword(const WCHAR* valueName);

HINSTANCE ModuleHandle();
// File name and extension of the module's own path.
const std::u16string& ModuleFileName();
// 0 (no plug-in debug lines) to 5.
DWORD ModuleDebugLevel();

}  // namespace Kvpf

extern "C" {
__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                                  LPVOID* ppv);
__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllCanUnloadNow();
}
