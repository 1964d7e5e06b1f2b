// The Save dialog of the features that write files (the favorites export):
// its user sets the title, default file name, initial folder (made when it
// does not exist yet, else the user's Documents) and filters, then shows
// it. Texts that do not fit the dialog's 260-character buffers are refused,
// the dialog not shown.
#pragma once

#include <string>

#include "controls/filedialogbase.h"
#include "win/types.h"

namespace Kvpf {

class CCommSaveFileDlg : public CFileDialogBase {
public:
    CCommSaveFileDlg(HWND owner, IDataMgr* dataMgr, DWORD flags) : CFileDialogBase(owner, dataMgr, flags) {}
    CCommSaveFileDlg(const CCommSaveFileDlg&) = delete;
    CCommSaveFileDlg& operator=(const CCommSaveFileDlg&) = delete;

    virtual void SetFileName(const std::u16string& name) { fileName_ = name; }
    virtual void SetFlags(DWORD flags) { flags_ = flags; }
    // Makes every missing folder of the path; a folder that cannot be made
    // turns the path into the user's Documents folder. Always true.
    bool EnsureDirectory(std::u16string& path) override;
    // True when the user chose a file: its folder (drive and folder) and
    // its name with extension. Cancel, an error or a text too long for its
    // buffer: false, the outputs untouched.
    bool DoModal(std::u16string& folder, std::u16string& fileTitle) override;

private:
    std::u16string fileName_;
};

}  // namespace Kvpf
