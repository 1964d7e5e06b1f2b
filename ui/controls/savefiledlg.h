// The Save dialog of the features that write files (the favorites export):
// its user sets the title, default file name, initial folder (made when it
// does not exist yet, else the user's Documents) and filters, then shows
// it. Texts that do not fit the dialog's 260-character buffers are refused,
// the dialog not shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class IDataMgr;

class CCommSaveFileDlg {
public:
    CCommSaveFileDlg(HWND owner, IDataMgr* dataMgr, DWORD flags) : owner_(owner), dataMgr_(dataMgr), flags_(flags) {}
    CCommSaveFileDlg(const CCommSaveFileDlg&) = delete;
    CCommSaveFileDlg& operator=(const CCommSaveFileDlg&) = delete;
    virtual ~CCommSaveFileDlg() = default;

    virtual void SetTitle(const std::u16string& title) { title_ = title; }
    virtual void SetFileName(const std::u16string& name) { fileName_ = name; }
    virtual void SetInitialDir(const std::u16string& folder) { initialDir_ = folder; }
    virtual void SetFlags(DWORD flags) { flags_ = flags; }
    virtual void AddFilter(const std::u16string& description, const std::u16string& pattern)
    {
        filters_.emplace_back(description, pattern);
    }
    virtual bool Show(std::u16string& folder, std::u16string& fileTitle) { return DoModal(folder, fileTitle); }
    // Makes every missing folder of the path; a folder that cannot be made
    // turns the path into the user's Documents folder. Always true.
    virtual bool EnsureDirectory(std::u16string& path);
    // True when the user chose a file: its folder (drive and folder) and
    // its name with extension. Cancel, an error or a text too long for its
    // buffer: false, the outputs untouched.
    virtual bool DoModal(std::u16string& folder, std::u16string& fileTitle);

    IDataMgr* GetDataMgr() const { return dataMgr_; }

private:
    HWND owner_;
    IDataMgr* dataMgr_;
    std::u16string title_;
    std::u16string fileName_;
    std::u16string initialDir_;
    std::vector<std::pair<std::u16string, std::u16string>> filters_;
    DWORD flags_;
};

}  // namespace Kvpf
