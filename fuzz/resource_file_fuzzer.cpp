// Feeds arbitrary bytes to the loader as a library's compiled resources and
// reads back what a loaded library holds: strings, data, icons, bitmaps and
// dialog templates.
#include <cstdint>
#include <string_view>

#include "machine/machine.h"
#include "support/machine_root.h"
#include "win/resources.h"
#include "win/scoped.h"

namespace {

// The fuzzer's own machine, with resource messages off.
void PrepareMachine()
{
    testsupport::UseOwnMachine();
    static const bool ready = [] {
        // Most inputs are broken files: their messages would drown the
        // fuzzer's own output.
        machine::EchoResourceErrors(false);
        return true;
    }();
    (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareMachine();
    testsupport::WriteFile(u"C:\\fuzz\\res.res", std::string_view(reinterpret_cast<const char*>(data), size));
    const win::ScopedModule library(LoadLibraryExW(u"C:\\fuzz\\res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!library) return 0;
    const HMODULE module = library.get();
    WCHAR text[64];
    for (UINT id : {0u, 1u, 15u, 16u, 100u, 65535u}) LoadStringW(module, id, text, 64);
    const WCHAR* shared = nullptr;
    LoadStringW(module, 100, reinterpret_cast<LPWSTR>(&shared), 0);
    const LPCWSTR names[] = {MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(102), u"NAMED"};
    const LPCWSTR types[] = {RT_STRING, RT_BITMAP, RT_RCDATA, RT_GROUP_ICON, RT_ICON, RT_DIALOG};
    for (LPCWSTR name : names) {
        for (LPCWSTR type : types) {
            HRSRC found = FindResourceW(module, name, type);
            if (!found) continue;
            const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
            volatile std::uint8_t sum = 0;
            for (DWORD i = 0, n = SizeofResource(module, found); i < n; ++i)
                sum = static_cast<std::uint8_t>(sum + bytes[i]);
        }
    }
    return 0;
}
