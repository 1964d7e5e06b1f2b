#include "controls/savefiledlg.h"

#include <array>

#include "win/commdlg.h"
#include "win/files.h"
#include "win/shell.h"

namespace Kvpf {

namespace {

constexpr std::size_t kSaveBufferSize = 260;  // MAX_PATH, terminator included
constexpr DWORD kSaveStructSize = 152;
static_assert(sizeof(OPENFILENAMEW) == kSaveStructSize);

bool SaveDlgFolderExists(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Copies the text and its terminator into the buffer; false when it does
// not fit.
bool CopyToSaveBuffer(const std::u16string& text, std::array<WCHAR, kSaveBufferSize>& buffer)
{
    if (text.size() >= buffer.size()) return false;
    buffer.fill(u'\0');
    text.copy(buffer.data(), text.size());
    return true;
}

}  // namespace

bool CCommSaveFileDlg::EnsureDirectory(std::u16string& path)
{
    if (path.empty() || SaveDlgFolderExists(path)) return true;
    for (std::size_t at = path.find(u'\\'); ; at = path.find(u'\\', at + 1)) {
        const std::u16string prefix = at == std::u16string::npos ? path : path.substr(0, at + 1);
        if (!SaveDlgFolderExists(prefix) && !CreateDirectoryW(prefix.c_str(), nullptr)) {
            WCHAR documents[kSaveBufferSize] = {};
            if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
                path = documents;
            break;
        }
        if (at == std::u16string::npos) break;
    }
    return true;
}

bool CCommSaveFileDlg::DoModal(std::u16string& folder, std::u16string& fileTitle)
{
    std::array<WCHAR, kSaveBufferSize> file{};
    std::array<WCHAR, kSaveBufferSize> title{};
    std::array<WCHAR, kSaveBufferSize> caption{};
    std::array<WCHAR, kSaveBufferSize> initialDir{};
    std::array<WCHAR, kSaveBufferSize> filter{};
    std::u16string start = initialDir_;
    EnsureDirectory(start);
    if (!CopyToSaveBuffer(fileName_, file) || !CopyToSaveBuffer(title_, caption) ||
        !CopyToSaveBuffer(start, initialDir))
        return false;
    // Each description and pattern with its terminator, and the final one.
    std::size_t used = 0;
    for (const auto& [description, pattern] : filters_) {
        for (const std::u16string* part : {&description, &pattern}) {
            if (used + part->size() + 1 >= filter.size()) return false;
            part->copy(filter.data() + used, part->size());
            used += part->size() + 1;
        }
    }

    OPENFILENAMEW dialog{};
    dialog.lStructSize = kSaveStructSize;
    dialog.hwndOwner = owner_;
    dialog.Flags = flags_;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrFileTitle = title.data();
    dialog.nMaxFileTitle = static_cast<DWORD>(title.size());
    dialog.lpstrTitle = title_.empty() ? nullptr : caption.data();
    dialog.lpstrInitialDir = start.empty() ? nullptr : initialDir.data();
    dialog.lpstrFilter = filters_.empty() ? nullptr : filter.data();
    dialog.nFilterIndex = filters_.empty() ? 0 : 1;
    if (!GetSaveFileNameW(&dialog)) {
        CommDlgExtendedError();
        return false;
    }
    // The chosen path's drive and folder: everything up to its last "\".
    const std::u16string chosen(file.data());
    const std::size_t slash = chosen.find_last_of(u'\\');
    folder = slash == std::u16string::npos ? std::u16string() : chosen.substr(0, slash + 1);
    fileTitle = title.data();
    return true;
}

}  // namespace Kvpf
