// The process-wide device-description cache. The first request for a printer
// model builds its description: from the compiled cache file ".dxdc" when one
// carries the current source hash, else by parsing and compiling the text
// files and writing the cache file. The description then lives until the
// module is unloaded and is shared by every caller asking for a printer of
// that model (the same description files). Printers of other models in the
// same process get descriptions of their own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/description/convert.h"
#include "framework/persistence/criticalsection2.h"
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
    // printer that the spooler does not accept gets the description of the
    // latest request, when there was one.
    virtual CDeviceDescription_PlugIn* GetDxd(HANDLE hPrinter);
    // Hash over the description files, the ".cfg" profile and the driver's
    // other dependent files (where included files live): names, attributes,
    // last-write times and sizes, not their folders.
    virtual std::uint32_t ComputeSourceHash(const CDxdFileInfo& files, const std::u16string& profilePath);

    // GetDxd that also reports where the description came from, how long it
    // took, and on failure which file failed and why.
    CDeviceDescription_PlugIn* GetDxdWithInfo(HANDLE hPrinter, DxdLoadInfo& info);
    // The error of this instance's latest failed load (file and text).
    DxdLoadInfo GetLastLoadError() const;

private:
    struct Entry {
        std::unique_ptr<CDeviceDescription_PlugIn> description;
        DxdLoadInfo info;
    };

    std::unique_ptr<CDeviceDescription_PlugIn> LoadDxd(HANDLE hPrinter, const CDxdFileInfo& files,
                                                       const std::u16string& profilePath, DxdLoadInfo& info);
    bool WriteCache(class CDxdImage& image, std::uint32_t hash, const CDxdFileInfo& files,
                    std::u16string& writtenPath);

    // Windows paths name the same file in any letter case.
    std::map<std::u16string, Entry, NoCaseLess> descriptions_;
    const Entry* latest_ = nullptr;
    HANDLE printer_ = nullptr;
    DxdLoadInfo lastError_;
};

}  // namespace Kvpf
