/*
 * Runs the system's save dialog and returns the chosen folder and file name separately. DoModal
 * first has EnsureDirectory create the starting folder or replace it, then fills fixed buffers
 * that must outlive the call to the dialog.
 */
#include "controls/savefiledlg.h"

#include "win/commdlg.h"
#include "win/files.h"
#include "win/shell.h"

namespace Kvpf {

namespace {

constexpr DWORD kSaveStructSize = 152;
// The structure has this size only with 64-bit pointers, so a 32-bit build stops here.
static_assert(sizeof(OPENFILENAMEW) == kSaveStructSize);

}  // namespace

// Creates the missing levels from the root down: for "C:\a\b" it tries "C:\", "C:\a\" and
// "C:\a\b". At the first failure the path becomes the user's documents folder, or stays as it was
// if that cannot be found. The result is true in either case.
bool CCommSaveFileDlg::EnsureDirectory(std::u16string& path)
{
    if (path.empty() || IsExistingFolder(path)) return true;
    for (std::size_t at = path.find(u'\\'); ; at = path.find(u'\\', at + 1)) {
        const std::u16string prefix = at == std::u16string::npos ? path : path.substr(0, at + 1);
        if (!IsExistingFolder(prefix) && !CreateDirectoryW(prefix.c_str(), nullptr)) {
            WCHAR documents[kFileDialogBuffer] = {};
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
    WCHAR file[kFileDialogBuffer] = {};
    WCHAR title[kFileDialogBuffer] = {};
    WCHAR caption[kFileDialogBuffer] = {};
    WCHAR initialDir[kFileDialogBuffer] = {};
    WCHAR filter[kFileDialogBuffer] = {};
    // A copy, since EnsureDirectory may replace the path and initialDir_ should keep its value.
    std::u16string start = initialDir_;
    EnsureDirectory(start);
    if (!CopyToDialogBuffer(file, fileName_) || !CopyToDialogBuffer(caption, title_) ||
        !CopyToDialogBuffer(initialDir, start) || !PackFilters(filter))
        return false;

    OPENFILENAMEW dialog{};
    dialog.lStructSize = kSaveStructSize;
    dialog.hwndOwner = owner_;
    dialog.Flags = flags_;
    dialog.lpstrFile = file;
    dialog.nMaxFile = static_cast<DWORD>(kFileDialogBuffer);
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = static_cast<DWORD>(kFileDialogBuffer);
    dialog.lpstrTitle = title_.empty() ? nullptr : caption;
    dialog.lpstrInitialDir = start.empty() ? nullptr : initialDir;
    dialog.lpstrFilter = filters_.empty() ? nullptr : filter;
    dialog.nFilterIndex = filters_.empty() ? 0 : 1;
    // Cancelling and failing both return false, with the caller's strings untouched.
    if (!GetSaveFileNameW(&dialog)) {
        CommDlgExtendedError();
        return false;
    }
    // The chosen path's drive and folder: everything up to its last "\".
    const std::u16string chosen(file);
    const std::size_t slash = chosen.find_last_of(u'\\');
    // The folder keeps its final backslash: "C:\out\a.txt" gives "C:\out\".
    folder = slash == std::u16string::npos ? std::u16string() : chosen.substr(0, slash + 1);
    fileTitle = title;
    return true;
}

}  // namespace Kvpf
