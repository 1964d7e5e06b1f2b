/*
 * Loads the client library on demand and counts the handles taken from it, so that it is freed
 * with the last one. OpenDocMon and CloseDocMon share one binding for the whole process and hold
 * its lock throughout, including while they call into the client.
 */
#include "docevent/docmon.h"

#include <mutex>
#include <string>

#include "win/files.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace Kvpf {
namespace {

constexpr const char16_t* kDocMonKey = u"SOFTWARE\\Quorra\\Pellwood\\Client\\DocMon";

using InitializeDocMon = HANDLE(WINAPI*)(int mode);
using UnInitializeDocMon = void(WINAPI*)(HANDLE handle);

// Whenever the lock is free, the library and both entry points are either all set or all null.
struct DocMonBinding {
    std::mutex lock;
    HMODULE library = nullptr;
    InitializeDocMon initialize = nullptr;
    UnInitializeDocMon uninitialize = nullptr;
    int openHandles = 0;
};

DocMonBinding& Binding()
{
    static DocMonBinding binding;
    return binding;
}

bool ReadText(HKEY key, const char16_t* name, std::u16string& text)
{
    WCHAR buffer[260] = {};
    // The last character is kept out of the size, so the zeroed buffer ends the text even when the
    // registry value has no NUL. A value over 518 bytes (259 characters) fails the query and
    // counts as absent.
    DWORD size = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text.assign(buffer);
    return !text.empty();
}

// The client library's path, when the monitor tool is installed.
bool FindDocMonClient(std::u16string& library)
{
    HKEY opened = nullptr;
    // The key is looked up in the 32-bit registry view, whatever the bitness of this process.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDocMonKey, 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS)
        return false;
    win::ScopedKey key(opened);
    std::u16string tool;
    return ReadText(key.get(), nullptr, tool) && GetFileAttributesW(tool.c_str()) != INVALID_FILE_ATTRIBUTES &&
           ReadText(key.get(), u"QdmApi", library);
}

void UnloadLocked(DocMonBinding& binding)
{
    if (binding.library != nullptr) FreeLibrary(binding.library);
    binding.library = nullptr;
    binding.initialize = nullptr;
    binding.uninitialize = nullptr;
}

}  // namespace

HANDLE OpenDocMon(int mode)
{
    DocMonBinding& binding = Binding();
    std::lock_guard<std::mutex> guard(binding.lock);
    if (binding.openHandles == 0) {
        std::u16string library;
        if (!FindDocMonClient(library)) return nullptr;
        binding.library = LoadLibraryW(library.c_str());
        if (binding.library == nullptr) return nullptr;
        binding.initialize =
            reinterpret_cast<InitializeDocMon>(reinterpret_cast<void*>(GetProcAddress(binding.library, "QdmInitializeDocMon")));
        binding.uninitialize = reinterpret_cast<UnInitializeDocMon>(
            reinterpret_cast<void*>(GetProcAddress(binding.library, "QdmUnInitializeDocMon")));
        if (binding.initialize == nullptr || binding.uninitialize == nullptr) {
            UnloadLocked(binding);
            return nullptr;
        }
    }
    HANDLE handle = binding.initialize(mode);
    if (handle != nullptr) {
        // Only a successful open is counted. After a failed one the library goes only if no
        // earlier handle still needs it.
        ++binding.openHandles;
    } else if (binding.openHandles == 0) {
        UnloadLocked(binding);
    }
    return handle;
}

void CloseDocMon(HANDLE handle)
{
    if (handle == nullptr) return;
    DocMonBinding& binding = Binding();
    std::lock_guard<std::mutex> guard(binding.lock);
    // With no handle open the library is already gone, so a surplus close must stop here.
    if (binding.uninitialize == nullptr || binding.openHandles == 0) return;
    binding.uninitialize(handle);
    if (--binding.openHandles == 0) UnloadLocked(binding);
}

}  // namespace Kvpf
