// The process-wide device-description cache. The first request for a printer
// model builds its description: from the compiled cache file ".dxdc" when one
// carries the current source hash and checksum, else by parsing and
// compiling the text files and writing the cache file. The description then
// lives until the module is unloaded and is shared by every caller asking for
// a printer of that model. A model is a driver with its description files and
// ".cfg" profile: two drivers that share files still differ in the profile
// section their pre-configuration comes from, so each gets its own
// description. The model also carries what its profile says about stored
// passwords (the password key).
//
// The cache remembers the model of every printer handle it has answered with
// the printer the handle named then, and watches the machine's printers
// through a change notification on the handle: while no printer was added or
// deleted and the handle is open, a held description costs no spooler query.
// After such a change (by any process) the printer's name and driver are
// read again, so a handle value the spooler gave again to another handle is
// not answered with the first handle's description.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "profile/passwordscramble.h"
#include "support/convert.h"
#include "support/criticalsection2.h"
#include "win/scoped.h"
#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;
class CDxdFileInfo;

// Where a description came from, and how long building it took.
enum class DxdOrigin { None, TextFiles, CacheFile };

struct DxdLoadInfo {
    DxdOrigin origin = DxdOrigin::None;
    // True when this request built the description; false when it was held.
    bool loadedNow = false;
    // Time taken to build the description (when it was built).
    double milliseconds = 0;
    // The cache file read, or the one written (empty when none could be).
    std::u16string cachePath;
    // On failure: the description file being loaded (empty when the failure
    // came before any file) and the error's text.
    std::u16string errorFile;
    std::string errorText;
};

// What the cache holds for one printer model.
struct DxdModel {
    std::unique_ptr<CDeviceDescription_PlugIn> description;
    DxdLoadInfo info;
    std::u16string driverName;
    std::u16string profilePath;
    // The key of the model's stored passwords (PasswordKey::FromProfile).
    PasswordKey passwordKey;
};

class CDXDSingleton {
public:
    // The module's instance, created on first use and destroyed when the
    // module is unloaded.
    static CDXDSingleton* GetInstance();

    // A separate cache with nothing loaded, as a new process starts with.
    CDXDSingleton();
    CDXDSingleton(const CDXDSingleton&) = delete;
    CDXDSingleton& operator=(const CDXDSingleton&) = delete;
    // Deletes the descriptions under the module's lock.
    virtual ~CDXDSingleton();

    // The description of the printer's model, loaded on first need; null when
    // it cannot be built (the reason is kept, see GetLastLoadError). A
    // handle the spooler gives no driver information for gets the
    // description of the latest request, when there was one; a printer whose
    // driver lists no description file gets none.
    virtual CDeviceDescription_PlugIn* GetDxd(HANDLE hPrinter);
    // Hash over what the compiled image is made of: the description files,
    // the ".cfg" profile and the driver's other dependent files (where
    // included files live): names, attributes, last-write times and sizes,
    // not their folders; and the driver's name, whose profile section the
    // pre-configuration reads. Files the driver rewrites while it runs (the
    // default devmode ".dxdm") are left out.
    virtual std::uint32_t ComputeSourceHash(const CDxdFileInfo& files, const std::u16string& profilePath);

    // GetDxd that also reports where the description came from, how long it
    // took, and on failure which file failed and why.
    CDeviceDescription_PlugIn* GetDxdWithInfo(HANDLE hPrinter, DxdLoadInfo& info);
    // The printer's model, as GetDxdWithInfo finds it; null with the reason
    // in `info` when there is no description.
    const DxdModel* GetModel(HANDLE hPrinter, DxdLoadInfo& info);
    // The same for a caller that already holds the driver's snapshot and its
    // profile path (the printer context): the spooler is not asked again.
    const DxdModel* GetModel(HANDLE hPrinter, const CDxdFileInfo& files, const std::u16string& profilePath,
                             DxdLoadInfo& info);
    // The error of this instance's latest failed load (file and text).
    DxdLoadInfo GetLastLoadError() const;

private:
    // Answers from the models held; else builds the printer's model. Runs
    // under the module's lock.
    const DxdModel* FindOrLoad(HANDLE hPrinter, const CDxdFileInfo& files, const std::u16string& profilePath,
                               DxdLoadInfo& info);
    const DxdModel* Held(const DxdModel& model, DxdLoadInfo& info);
    // The model remembered for the handle while the handle still names the
    // printer (name and driver) it named then; null otherwise.
    const DxdModel* Remembered(HANDLE hPrinter);
    const DxdModel* Failed(DxdLoadInfo fresh, DxdLoadInfo& info);
    void RememberPrinter(HANDLE hPrinter, const DxdModel& model);
    std::unique_ptr<CDeviceDescription_PlugIn> LoadDxd(const CDxdFileInfo& files, const std::u16string& profilePath,
                                                       DxdLoadInfo& info);
    bool WriteCache(class CDxdImage& image, std::uint32_t hash, const CDxdFileInfo& files,
                    std::u16string& writtenPath);

    // Windows names files and drivers in any letter case.
    std::map<std::u16string, DxdModel, NoCaseLess> models_;
    // The model of each printer handle answered, with the printer the handle
    // named: a held description is found without asking for the driver's
    // files, and a handle value that comes to name another printer (or the
    // printer another driver) is not answered with the first one's.
    struct RememberedPrinter {
        const DxdModel* model = nullptr;
        std::u16string printerName;
        std::u16string driverName;
        // Signalled once a printer was added or deleted or the handle was
        // closed; without one (none could be made) the spooler is asked on
        // every request.
        win::ScopedPrinterChange changes;
    };
    std::map<HANDLE, RememberedPrinter> printers_;
    const DxdModel* latest_ = nullptr;
    DxdLoadInfo lastError_;
};

}  // namespace Kvpf
