/*
 * Measures each text with its terminators against the fixed buffer size before a byte is copied,
 * and tells folders from files and missing paths.
 */
#include "controls/filedialogbase.h"

#include <cstring>

#include "win/files.h"

namespace Kvpf {

bool CFileDialogBase::CopyToDialogBuffer(WCHAR* buffer, const std::u16string& text)
{
    if (text.size() + 1 > kFileDialogBuffer) return false;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return true;
}

bool CFileDialogBase::PackFilters(WCHAR* buffer) const
{
    std::u16string packed;
    for (const auto& [description, pattern] : filters_) {
        // "Text" with "*.txt" packs to 5 + 6 characters, and the final terminator makes 12.
        packed += description;
        packed.push_back(u'\0');
        packed += pattern;
        packed.push_back(u'\0');
    }
    if (packed.size() + 1 > kFileDialogBuffer) return false;
    packed.push_back(u'\0');
    std::memcpy(buffer, packed.data(), packed.size() * sizeof(WCHAR));
    return true;
}

bool CFileDialogBase::IsExistingFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The invalid value has all its bits set, so the folder bit alone would accept a missing path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace Kvpf
