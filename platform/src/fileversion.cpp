// GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW over the
// VERSIONINFO resource that the resource compiler writes: a tree of nodes,
// each WORD wLength, WORD wValueLength, WORD wType (1 text: the value length
// counts characters; 0 binary: bytes), the key as UTF-16 ending in 0, padding
// to 4 bytes, the value, padding to 4 bytes, then the children. Offsets are
// counted from the block's start, which is 4-byte aligned.
#include "win/fileversion.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "win/littleendian.h"
#include "win/modules.h"
#include "win/resources.h"

namespace {

struct VersionNode {
    std::size_t end = 0;
    WORD valueLength = 0;
    WORD type = 0;
    std::u16string key;
    std::size_t value = 0;
    std::size_t children = 0;
};

std::size_t Align4(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

// One node at `offset` that must end by `limit`; false when its lengths do
// not fit.
bool ReadNode(const BYTE* block, std::size_t offset, std::size_t limit, VersionNode& node)
{
    if (offset + 6 > limit) return false;
    const std::span<const BYTE> bytes(block, limit);
    const WORD length = win::LoadLe16(bytes, offset);
    if (length < 6 || offset + length > limit) return false;
    node.end = offset + length;
    node.valueLength = win::LoadLe16(bytes, offset + 2);
    node.type = win::LoadLe16(bytes, offset + 4);
    node.key.clear();
    std::size_t position = offset + 6;
    for (;; position += 2) {
        if (position + 2 > node.end) return false;
        const char16_t unit = win::LoadLe16(bytes, position);
        if (unit == 0) break;
        node.key.push_back(unit);
    }
    node.value = Align4(position + 2);
    const std::size_t valueBytes = node.type == 1 ? std::size_t{node.valueLength} * 2 : node.valueLength;
    if (node.value + valueBytes > node.end) {
        // A node without a value may end right after its key.
        if (valueBytes != 0) return false;
        node.value = node.end;
    }
    node.children = Align4(node.value + valueBytes);
    return true;
}

bool SameKey(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The block of the file's version resource; false with the last error set.
bool LoadVersionBlock(LPCWSTR path, std::vector<BYTE>& block)
{
    if (path == nullptr || *path == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const DWORD size = found != nullptr ? SizeofResource(module, found) : 0;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data != nullptr && size != 0) block.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    FreeLibrary(module);
    if (block.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    }
    VersionNode root;
    if (!ReadNode(block.data(), 0, block.size(), root) || root.key != u"VS_VERSION_INFO") {
        block.clear();
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

PLATFORM_API DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle != nullptr) *lpdwHandle = 0;
    if (DWORD fault = machine::TakeFault("GetFileVersionInfoSizeW")) {
        SetLastError(fault);
        return 0;
    }
    std::vector<BYTE> block;
    if (!LoadVersionBlock(lptstrFilename, block)) return 0;
    return static_cast<DWORD>(block.size());
}

PLATFORM_API BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    if (DWORD fault = machine::TakeFault("GetFileVersionInfoW")) {
        SetLastError(fault);
        return FALSE;
    }
    if (lpData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<BYTE> block;
    if (!LoadVersionBlock(lptstrFilename, block)) return FALSE;
    if (dwLen < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpData, block.data(), block.size());
    return TRUE;
}

PLATFORM_API BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen)
{
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr || puLen == nullptr) return FALSE;
    const BYTE* block = static_cast<const BYTE*>(pBlock);
    // The root's own length bounds every read.
    VersionNode node;
    if (!ReadNode(block, 0, win::LoadLe16({block, 2}), node) || node.key != u"VS_VERSION_INFO") return FALSE;
    const std::u16string path(lpSubBlock);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t stop = path.find(u'\\', start);
        if (stop == std::u16string::npos) stop = path.size();
        const std::u16string_view key(path.data() + start, stop - start);
        start = stop + 1;
        if (key.empty()) continue;
        bool found = false;
        for (std::size_t child = node.children; child < node.end;) {
            VersionNode next;
            if (!ReadNode(block, child, node.end, next)) return FALSE;
            if (SameKey(next.key, key)) {
                node = next;
                found = true;
                break;
            }
            child = Align4(next.end);
        }
        if (!found) return FALSE;
    }
    *lplpBuffer = const_cast<BYTE*>(block + node.value);
    *puLen = node.valueLength;
    return node.valueLength != 0 || node.type == 1;
}

}  // extern "C"
