/*
 * Shows the system's Open dialog for one request and hands back the choice as folder and title.
 * DoModal zeroes a work block on its stack, FillOpenFileName fills it from the settings kept in
 * the base class, and the outputs are written only after the dialog has succeeded. The dialog
 * structure points into the buffers of that same block, so block and structure must live together
 * until the call returns. EnsureDirectory prepares the start folder on the way, with the current
 * or the Documents folder as its fallback.
 */
#include "controls/filedialog.h"

#include <cstring>

#include "datafolders.h"
#include "win/files.h"

namespace Kvpf {

namespace {

std::u16string CurrentFolder()
{
    WCHAR buffer[kFileDialogBuffer] = {};
    const DWORD length = GetFullPathNameW(u".", static_cast<DWORD>(kFileDialogBuffer), buffer, nullptr);
    // On success the length leaves out the terminator; for a buffer too small it is the size
    // needed, 260 or more, and the buffer holds no usable path. The strict comparison turns that
    // case, and a failure's 0, into an empty text.
    return length > 0 && length < kFileDialogBuffer ? std::u16string(buffer, length) : std::u16string();
}

std::u16string DocumentsFolder()
{
    const FolderTextSource source(nullptr, 0);
    std::u16string path;
    return GetDocumentsFolderPath(source, path);
}

}  // namespace

bool CCommOpenFileDlg::EnsureDirectory(std::u16string& path)
{
    if (IsExistingFolder(path)) return true;
    if (!createFolders_) {
        path = CurrentFolder();
        return false;
    }
    // Every prefix up to a "\" from the start, then the whole path.
    for (std::size_t at = path.find(u'\\'); ; at = path.find(u'\\', at + 1)) {
        // For "C:\a\b" the prefixes are "C:", "C:\a" and "C:\a\b", so a parent exists before its
        // child is made.
        const std::u16string prefix = at == std::u16string::npos ? path : path.substr(0, at);
        // A bare drive cannot be created, and a leading "\" gives an empty prefix; both are passed
        // over.
        const bool drive = prefix.size() == 2 && prefix[1] == u':';
        if (!prefix.empty() && !drive && !IsExistingFolder(prefix) && !CreateDirectoryW(prefix.c_str(), nullptr)) {
            path = DocumentsFolder();
            return false;
        }
        if (at == std::u16string::npos) break;
    }
    // The folders were made: the caller still learns the path had to be.
    return false;
}

bool CCommOpenFileDlg::FillOpenFileName(OpenFileWork& work)
{
    work.ofn.lStructSize = sizeof(OPENFILENAMEW);
    work.ofn.hwndOwner = owner_;
    work.ofn.Flags = flags_;
    // The zeroed buffer also means that no file name is preset in the dialog.
    work.ofn.lpstrFile = work.file;
    work.ofn.nMaxFile = static_cast<DWORD>(kFileDialogBuffer);
    work.ofn.lpstrFileTitle = work.fileTitle;
    work.ofn.nMaxFileTitle = static_cast<DWORD>(kFileDialogBuffer);
    if (!CopyToDialogBuffer(work.title, title_)) return false;
    // No title of its own: the system's ("Open"), as the save dialog does.
    work.ofn.lpstrTitle = title_.empty() ? nullptr : work.title;
    std::u16string folder = initialDir_;
    // The answer is not needed here: on failure the folder has already been replaced by a
    // fallback.
    EnsureDirectory(folder);
    if (!CopyToDialogBuffer(work.initialDir, folder)) return false;
    work.ofn.lpstrInitialDir = work.initialDir;

    if (!PackFilters(work.filter)) return false;
    work.ofn.lpstrFilter = work.filter;
    // Filter numbers start at 1, so the first pair added is preselected.
    work.ofn.nFilterIndex = 1;
    return true;
}

bool CCommOpenFileDlg::DoModal(std::u16string& folder, std::u16string& fileTitle)
{
    OpenFileWork work;
    std::memset(&work, 0, sizeof work);
    if (!FillOpenFileName(work) || !GetOpenFileNameW(&work.ofn)) return false;
    // Drive (as "C:"), folder up to its last "\", the rest name and
    // extension.
    const std::u16string path(work.file);
    // For "C:\docs\a.txt" driveEnd is 2 and the last separator is at 7, so folderEnd is 8 and the
    // folder becomes "C:\docs\".
    const std::size_t driveEnd = path.size() >= 2 && path[1] == u':' ? 2 : 0;
    const std::size_t lastSeparator = path.find_last_of(u'\\');
    const std::size_t folderEnd = lastSeparator == std::u16string::npos || lastSeparator < driveEnd
                                      ? driveEnd
                                      : lastSeparator + 1;
    const std::u16string joined = path.substr(0, folderEnd);
    if (joined.size() + 1 > kFileDialogBuffer) return false;
    folder = joined;
    fileTitle = work.fileTitle;
    return true;
}

std::u16string JoinChosenPath(const std::u16string& folder, const std::u16string& file)
{
    // "C:\docs" and "C:\docs\" both give "C:\docs\a.txt" for the file "a.txt".
    if (folder.empty() || file.empty()) return std::u16string();
    if (folder.back() == u'\\' || folder.back() == u'/') return folder + file;
    return folder + u"\\" + file;
}

}  // namespace Kvpf
