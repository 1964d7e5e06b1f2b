// The device-description files of a printer in load order, their folder, and
// the two candidate paths of the compiled cache file ".dxdc", all taken from
// the driver's dependent files.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CDxdFileInfo {
public:
    // Lists ".dxd"/".dxdb" files, then ".dxdt", then ".dxds", each in the
    // driver's list order. Raises std::invalid_argument, saying what failed,
    // when building the list fails. When the spooler gives no driver
    // information the list is empty and GetDriverError says why.
    explicit CDxdFileInfo(HANDLE hPrinter);
    CDxdFileInfo(const CDxdFileInfo&) = delete;
    CDxdFileInfo& operator=(const CDxdFileInfo&) = delete;
    virtual ~CDxdFileInfo();

    virtual DWORD GetFileCount() const;
    // The path at the index; empty when the index is not below the count.
    virtual std::u16string GetFilePath(DWORD index) const;
    virtual DWORD GetCacheFileCount() const;
    // Index 0: the description folder; index 1: the temporary folder. A
    // folder that would leave the path relative to the current folder is
    // replaced by the temporary folder (or "C:\temp\" when there is none).
    virtual std::u16string GetCacheFilePath(DWORD index) const;

    // The cache file's name without folder: the name of the driver's first
    // ".dxdc" dependent file given with a folder, else the driver name with
    // ".dxdc". Raises std::invalid_argument("getCacheFileName") on failure.
    std::u16string getCacheFileName() const;

    // The folder of the first file with its trailing backslash; empty when
    // there are no files.
    const std::u16string& GetFolder() const { return folder_; }
    const std::vector<std::u16string>& GetFiles() const { return files_; }
    // The driver's other dependent files (files that "*INCLUDE:" reaches,
    // the profile, libraries), in list order; the cache files are not among
    // them.
    const std::vector<std::u16string>& GetOtherFiles() const { return otherFiles_; }
    // The first dependent file with the extension (as FindDependentFile),
    // from the snapshot; empty when there is none.
    std::u16string FindDependentFile(std::u16string_view extension) const;
    // The driver's name from the snapshot; empty when the spooler gave none.
    const std::u16string& GetDriverName() const { return driverName_; }
    // False when the spooler gave no driver information for the handle (a
    // handle it does not accept): the lists are then empty.
    bool HasDriverInfo() const { return hasDriverInfo_; }

    // The spooler's error when it gave no driver information (ERROR_SUCCESS
    // when it did), and a sentence for the user saying so (empty then).
    DWORD GetDriverError() const { return driverError_; }
    std::string GetDriverErrorText() const;

private:
    // Snapshot of the driver's information, taken once: every query of the
    // list answers from it without asking the spooler again.
    std::vector<std::u16string> dependentFiles_;
    std::u16string driverName_;
    std::vector<std::u16string> files_;
    std::vector<std::u16string> otherFiles_;
    std::u16string folder_;
    bool hasDriverInfo_ = false;
    DWORD driverError_ = ERROR_SUCCESS;
};

}  // namespace Kvpf
