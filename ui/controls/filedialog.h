// The common Open dialog for the features that read a file (watermark
// pictures, form overlays, favorite files). Used by value for one call: the
// user sets every field, calls Show or DoModal and reads the chosen folder
// and file title when it answers true. Cancel or a failure answers false
// and leaves the outputs alone, without a message.
//
// Every text goes into a buffer of 260 characters: a title, an initial
// folder or a filter list that does not fit with its terminators is refused
// (false, no dialog shown), never cut or copied past its buffer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/commdlg.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// Characters of each text buffer of the dialog, the terminator included.
inline constexpr std::size_t kFileDialogBuffer = 260;

// The dialog's structure with the buffers it points into.
struct OpenFileWork {
    OPENFILENAMEW ofn;
    WCHAR file[kFileDialogBuffer];
    WCHAR fileTitle[kFileDialogBuffer];
    WCHAR title[kFileDialogBuffer];
    WCHAR initialDir[kFileDialogBuffer];
    WCHAR filter[kFileDialogBuffer];
};

class CCommOpenFileDlg {
public:
    CCommOpenFileDlg(HWND owner, IDataMgr* dataMgr) : owner_(owner), dataMgr_(dataMgr) {}
    virtual ~CCommOpenFileDlg() = default;

    virtual void SetTitle(const std::u16string& title) { title_ = title; }
    virtual void SetInitialDir(const std::u16string& folder) { initialDir_ = folder; }
    virtual void SetFlags(int flags) { flags_ = flags; }
    virtual void AddFilter(const std::u16string& description, const std::u16string& pattern)
    {
        filters_.emplace_back(description, pattern);
    }
    virtual bool Show(std::u16string& folder, std::u16string& fileTitle) { return DoModal(folder, fileTitle); }
    // True when the folder exists or was made. Otherwise the path becomes
    // the current folder (folders are not to be made) or the user's
    // Documents folder (a folder could not be made), and the answer is false.
    virtual bool EnsureDirectory(std::u16string& path);
    // The chosen file's folder (drive and folder, with its closing "\") and
    // its title.
    virtual bool DoModal(std::u16string& folder, std::u16string& fileTitle);
    // Fills the zeroed work block; false when a text does not fit its buffer.
    virtual bool FillOpenFileName(OpenFileWork& work);

    void SetCreateFolders(bool create) { createFolders_ = create; }

protected:
    HWND owner_;
    IDataMgr* dataMgr_;
    std::u16string title_;
    std::u16string initialDir_;
    std::vector<std::pair<std::u16string, std::u16string>> filters_;
    int flags_ = 0;
    bool createFolders_ = false;
};

}  // namespace Kvpf
