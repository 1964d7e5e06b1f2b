// The common Open dialog for the features that read a file (watermark
// pictures, form overlays, favorite files). Used by value for one call: the
// user sets every field, calls Show or DoModal and reads the chosen folder
// and file title when it answers true. Cancel or a failure answers false
// and leaves the outputs alone, without a message. Texts longer than the
// dialog's buffers are refused (filedialogbase.h).
#pragma once

#include <string>

#include "controls/filedialogbase.h"
#include "win/commdlg.h"
#include "win/types.h"

namespace Kvpf {

// The dialog's structure with the buffers it points into.
struct OpenFileWork {
    OPENFILENAMEW ofn;
    WCHAR file[kFileDialogBuffer];
    WCHAR fileTitle[kFileDialogBuffer];
    WCHAR title[kFileDialogBuffer];
    WCHAR initialDir[kFileDialogBuffer];
    WCHAR filter[kFileDialogBuffer];
};

// The chosen folder and file name as one path; empty when either is empty.
std::u16string JoinChosenPath(const std::u16string& folder, const std::u16string& file);

class CCommOpenFileDlg : public CFileDialogBase {
public:
    CCommOpenFileDlg(HWND owner, IDataMgr* dataMgr) : CFileDialogBase(owner, dataMgr, 0) {}

    virtual void SetFlags(int flags) { flags_ = static_cast<DWORD>(flags); }
    // True when the folder exists or was made. Otherwise the path becomes
    // the current folder (folders are not to be made) or the user's
    // Documents folder (a folder could not be made), and the answer is false.
    bool EnsureDirectory(std::u16string& path) override;
    // The chosen file's folder (drive and folder, with its closing "\") and
    // its title.
    bool DoModal(std::u16string& folder, std::u16string& fileTitle) override;
    // Fills the zeroed work block; false when a text does not fit its buffer.
    virtual bool FillOpenFileName(OpenFileWork& work);

    void SetCreateFolders(bool create) { createFolders_ = create; }

protected:
    bool createFolders_ = false;
};

}  // namespace Kvpf
