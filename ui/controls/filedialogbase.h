// What the common Open and Save dialogs share: the owner, the title, the
// initial folder, the flags and the filter list the user sets, and the
// dialog's text buffers of 260 characters. A text that does not fit its
// buffer with its terminators is refused (the dialog is not shown), never
// cut or copied past it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// Characters of each text buffer of the dialogs, the terminator included.
inline constexpr std::size_t kFileDialogBuffer = 260;

class CFileDialogBase {
public:
    CFileDialogBase(HWND owner, IDataMgr* dataMgr, DWORD flags) : owner_(owner), dataMgr_(dataMgr), flags_(flags) {}
    virtual ~CFileDialogBase() = default;

    virtual void SetTitle(const std::u16string& title) { title_ = title; }
    virtual void SetInitialDir(const std::u16string& folder) { initialDir_ = folder; }
    virtual void AddFilter(const std::u16string& description, const std::u16string& pattern)
    {
        filters_.emplace_back(description, pattern);
    }
    virtual bool Show(std::u16string& folder, std::u16string& fileTitle) { return DoModal(folder, fileTitle); }
    virtual bool EnsureDirectory(std::u16string& path) = 0;
    virtual bool DoModal(std::u16string& folder, std::u16string& fileTitle) = 0;

    IDataMgr* GetDataMgr() const { return dataMgr_; }

protected:
    // Copies the text and its terminator into a buffer of kFileDialogBuffer
    // characters; false, the buffer untouched, when it does not fit.
    static bool CopyToDialogBuffer(WCHAR* buffer, const std::u16string& text);
    // Each description and pattern with its terminator, then the final one,
    // into a buffer of kFileDialogBuffer characters; false, the buffer
    // untouched, when the list does not fit.
    bool PackFilters(WCHAR* buffer) const;
    static bool IsExistingFolder(const std::u16string& path);

    HWND owner_;
    IDataMgr* dataMgr_;
    DWORD flags_;
    std::u16string title_;
    std::u16string initialDir_;
    std::vector<std::pair<std::u16string, std::u16string>> filters_;
};

}  // namespace Kvpf
