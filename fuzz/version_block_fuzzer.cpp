// Feeds arbitrary bytes as a version-information block to VerQueryValueW
// along the paths a reader asks for: whatever the lengths claim, an answer
// lies inside the block.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "win/fileversion.h"
#include "win/littleendian.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader's copy is 4-byte aligned, as GetFileVersionInfoW's caller
    // allocates it.
    std::vector<std::uint32_t> words((size + 3) / 4 + 1, 0);
    std::uint8_t* block = reinterpret_cast<std::uint8_t*>(words.data());
    for (std::size_t i = 0; i < size; ++i) block[i] = data[i];
    // The root's length names the block's end; beyond the bytes given it
    // reads zeros of the copy only up to the copy's end.
    if (size < 2 || win::LoadLe16({block, size}) > size) return 0;
    static const char16_t* const kPaths[] = {u"\\", u"\\VarFileInfo\\Translation",
                                             u"\\StringFileInfo\\040904b0\\ProductVersion",
                                             u"\\StringFileInfo\\040904b0\\LegalCopyRight"};
    for (const char16_t* path : kPaths) {
        LPVOID value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block, path, &value, &length)) continue;
        const std::uint8_t* start = static_cast<const std::uint8_t*>(value);
        if (start < block || start > block + size) std::abort();
    }
    return 0;
}
