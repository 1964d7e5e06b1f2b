// Feeds arbitrary bytes to the resource-script reader as a library's script
// (which may include itself, the fixed ids.h and the fixed picture.bmp) and
// reads back what a loaded library holds.
#include <cstdint>
#include <string_view>

#include "machine/machine.h"
#include "support/machine_root.h"
#include "win/resources.h"
#include "win/scoped.h"

namespace {

// A machine of the fuzzer's own, with C:\fuzz\ids.h and C:\fuzz\picture.bmp,
// removed at exit.
void PrepareMachine()
{
    static const testsupport::MachineRoot root("kvpf-fuzz");
    static const testsupport::ScopedRoot use(root);
    static const bool ready = [] {
        // Most inputs are broken scripts: their messages would drown the
        // fuzzer's own output.
        machine::EchoResourceErrors(false);
        testsupport::WriteFile(u"C:\\fuzz\\ids.h", "#define IDS_A 100\n#define IDB_A (IDS_A + 1)\n");
        const unsigned char bitmap[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                                       0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0};
        testsupport::WriteFile(u"C:\\fuzz\\picture.bmp",
                               std::string_view(reinterpret_cast<const char*>(bitmap), sizeof bitmap));
        return true;
    }();
    (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareMachine();
    testsupport::WriteFile(u"C:\\fuzz\\res.rc", std::string_view(reinterpret_cast<const char*>(data), size));
    const win::ScopedModule library(LoadLibraryExW(u"C:\\fuzz\\res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!library) return 0;
    const HMODULE module = library.get();
    WCHAR text[64];
    for (UINT id : {0u, 1u, 15u, 16u, 100u, 65535u}) LoadStringW(module, id, text, 64);
    const WCHAR* shared = nullptr;
    LoadStringW(module, 100, reinterpret_cast<LPWSTR>(&shared), 0);
    for (LPCWSTR type : {RT_STRING, RT_BITMAP, RT_RCDATA, RT_GROUP_ICON}) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(101), type);
        if (!found) continue;
        const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
        volatile std::uint8_t sum = 0;
        for (DWORD i = 0, n = SizeofResource(module, found); i < n; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    }
    return 0;
}
