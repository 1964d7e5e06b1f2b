#include "dxd/dxdsingleton.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "dxd/devicedescriptionbin.h"
#include "spooler/driverinfo.h"
#include "spooler/spoolerblock.h"
#include "dxd/dxdcachefile.h"
#include "dxd/dxdfilelist.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "support/kvfile.h"
#include "support/myhash.h"
#include "profile/preconfigtext.h"
#include "win/files.h"
#include "win/nls.h"
#include "win/scoped.h"
#include "win/spooler.h"
#include "win/threads.h"

namespace Kvpf {

namespace {

// The module's one lock over the instance's creation, every GetDxd and the
// destruction. Built when the module is loaded (see below).
CCriticalSection2& ModuleLock()
{
    static CCriticalSection2 lock;
    return lock;
}
[[maybe_unused]] CCriticalSection2& g_moduleLockAtLoad = ModuleLock();

// The file a directory search names, without its folder.
std::u16string FileNameOf(const std::u16string& path)
{
    const std::size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
}

// The driver, its description files and its profile, as the key under
// which the model's description is kept (compared without regard to case).
std::u16string ModelKey(const CDxdFileInfo& files, const std::u16string& profilePath)
{
    std::u16string key = files.GetDriverName();
    key += u'\n';
    for (const std::u16string& file : files.GetFiles()) {
        key += file;
        key += u'\n';
    }
    key += u'|';
    key += profilePath;
    return key;
}

// Deletes the pre-configuration's temporary description file once parsed.
class TemporaryFile {
public:
    explicit TemporaryFile(std::u16string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }

private:
    std::u16string path_;
};

// Whether the top level of the tree holds a "*Feature:" node. The main
// description file (with the files it includes) declares the printer's
// features; without one it is empty, truncated or not a description at all,
// and the layout, supplement and pre-configuration files alone would pass
// for a printer with a handful of settings.
bool DeclaresFeature(const CDxdTree& tree)
{
    for (const CParseNode* node = tree.GetRoot()->GetNext(); node != nullptr; node = node->GetNext())
        if (node->GetKey() == "*Feature:") return true;
    return false;
}

}  // namespace

CDXDSingleton* CDXDSingleton::GetInstance()
{
    CriticalSectionGuard guard(ModuleLock());
    // Constructed on the first call, destroyed when the module is unloaded
    // (before the lock, which was built first).
    static CDXDSingleton instance;
    return &instance;
}

CDXDSingleton::CDXDSingleton() = default;

CDXDSingleton::~CDXDSingleton()
{
    CriticalSectionGuard guard(ModuleLock());
    latest_ = nullptr;
    printers_.clear();
    models_.clear();
}

CDeviceDescription_PlugIn* CDXDSingleton::GetDxd(HANDLE hPrinter)
{
    DxdLoadInfo info;
    return GetDxdWithInfo(hPrinter, info);
}

CDeviceDescription_PlugIn* CDXDSingleton::GetDxdWithInfo(HANDLE hPrinter, DxdLoadInfo& info)
{
    const DxdModel* model = GetModel(hPrinter, info);
    return model != nullptr ? model->description.get() : nullptr;
}

const DxdModel* CDXDSingleton::GetModel(HANDLE hPrinter, DxdLoadInfo& info)
{
    CriticalSectionGuard guard(ModuleLock());
    if (const DxdModel* known = Remembered(hPrinter)) return Held(*known, info);
    try {
        const CDxdFileInfo files(hPrinter);
        return FindOrLoad(hPrinter, files, files.FindDependentFile(u".cfg"), info);
    } catch (const std::exception& error) {
        DxdLoadInfo fresh;
        fresh.errorText = error.what();
        return Failed(fresh, info);
    }
}

const DxdModel* CDXDSingleton::GetModel(HANDLE hPrinter, const CDxdFileInfo& files,
                                        const std::u16string& profilePath, DxdLoadInfo& info)
{
    CriticalSectionGuard guard(ModuleLock());
    if (const DxdModel* known = Remembered(hPrinter)) return Held(*known, info);
    return FindOrLoad(hPrinter, files, profilePath, info);
}

const DxdModel* CDXDSingleton::Held(const DxdModel& model, DxdLoadInfo& info)
{
    latest_ = &model;
    info = model.info;
    info.loadedNow = false;
    return &model;
}

const DxdModel* CDXDSingleton::Failed(DxdLoadInfo fresh, DxdLoadInfo& info)
{
    // A description that cannot be built is no description: the callers
    // fail softly, and the next request tries again.
    fresh.origin = DxdOrigin::None;
    fresh.loadedNow = false;
    info = lastError_ = fresh;
    return nullptr;
}

namespace {

// The printer's name and driver name as the spooler gives them now. A
// printer's record with its devmode nearly always fits the first offer, so
// one spooler query usually does (each is a database transaction).
bool DxdPrinterIdentity(HANDLE hPrinter, std::u16string& printerName, std::u16string& driverName)
{
    constexpr DWORD kFirstOffer = 16384;
    const SpoolerBlock block = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(hPrinter, 2, buffer, capacity, needed); },
        kFirstOffer);
    if (!block || block.size == 0) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data.get());
    printerName = info->pPrinterName != nullptr ? info->pPrinterName : u"";
    driverName = info->pDriverName != nullptr ? info->pDriverName : u"";
    return true;
}

}  // namespace

// Printer changes that may give a handle value another printer or driver.
constexpr DWORD kIdentityChanges = PRINTER_CHANGE_ADD_PRINTER | PRINTER_CHANGE_DELETE_PRINTER;

const DxdModel* CDXDSingleton::Remembered(HANDLE hPrinter)
{
    const auto known = printers_.find(hPrinter);
    if (known == printers_.end()) return nullptr;
    RememberedPrinter& entry = known->second;
    if (entry.changes && WaitForSingleObject(entry.changes.get(), 0) == WAIT_TIMEOUT) return entry.model;
    // Reset before the identity is read: a change while it is read signals
    // the next request. A closed handle's notification stays signalled; the
    // value, when open again, is another handle and is watched afresh.
    DWORD seen = 0;
    if (entry.changes &&
        (!FindNextPrinterChangeNotification(entry.changes.get(), &seen, nullptr, nullptr) ||
         (seen & PRINTER_CHANGE_FAILED_CONNECTION_PRINTER) != 0))
        entry.changes.reset(FindFirstPrinterChangeNotification(hPrinter, kIdentityChanges, 0, nullptr));
    std::u16string printerName, driverName;
    if (DxdPrinterIdentity(hPrinter, printerName, driverName) && printerName == entry.printerName &&
        driverName == entry.driverName)
        return entry.model;
    printers_.erase(known);
    return nullptr;
}

void CDXDSingleton::RememberPrinter(HANDLE hPrinter, const DxdModel& model)
{
    // Bounded: a process that opens ever new handles asks the spooler again
    // after a while instead of growing without end.
    constexpr std::size_t kMaxPrinters = 4096;
    RememberedPrinter entry;
    entry.model = &model;
    // Watched from before the identity is read, so that no change between
    // the two goes unseen.
    entry.changes.reset(FindFirstPrinterChangeNotification(hPrinter, kIdentityChanges, 0, nullptr));
    // A handle whose printer cannot be named is not remembered.
    if (!DxdPrinterIdentity(hPrinter, entry.printerName, entry.driverName)) return;
    if (printers_.size() >= kMaxPrinters) printers_.clear();
    printers_[hPrinter] = std::move(entry);
}

const DxdModel* CDXDSingleton::FindOrLoad(HANDLE hPrinter, const CDxdFileInfo& files,
                                          const std::u16string& profilePath, DxdLoadInfo& info)
{
    DxdLoadInfo fresh;
    if (!files.HasDriverInfo()) {
        // A handle the spooler does not accept: callers have always been
        // given the description already held.
        if (latest_ != nullptr) return Held(*latest_, info);
        fresh.errorText = files.GetDriverError() != ERROR_SUCCESS
                              ? files.GetDriverErrorText()
                              : "the spooler gives no driver information for the printer";
        return Failed(fresh, info);
    }
    if (files.GetFileCount() == 0) {
        fresh.errorText = "the printer's driver lists no device-description files";
        return Failed(fresh, info);
    }
    const std::u16string key = ModelKey(files, profilePath);
    if (const auto held = models_.find(key); held != models_.end()) {
        RememberPrinter(hPrinter, held->second);
        return Held(held->second, info);
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CDeviceDescription_PlugIn> description = LoadDxd(files, profilePath, fresh);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        fresh.milliseconds = std::chrono::duration<double, std::milli>(elapsed).count();
        fresh.loadedNow = true;
        DxdModel& model = models_[key];
        model.description = std::move(description);
        model.info = fresh;
        model.driverName = files.GetDriverName();
        model.profilePath = profilePath;
        model.passwordKey = PasswordKey::FromProfile(profilePath);
        latest_ = &model;
        RememberPrinter(hPrinter, model);
        info = fresh;
        return &model;
    } catch (const std::exception& error) {
        fresh.errorText = error.what();
        return Failed(fresh, info);
    }
}

DxdLoadInfo CDXDSingleton::GetLastLoadError() const
{
    CriticalSectionGuard guard(ModuleLock());
    return lastError_;
}

std::uint32_t CDXDSingleton::ComputeSourceHash(const CDxdFileInfo& files, const std::u16string& profilePath)
{
    std::vector<std::u16string> paths = files.GetFiles();
    paths.push_back(profilePath);
    // Files reached through "*INCLUDE:" are dependent files of the driver
    // too; a changed include must not leave a stale cache in use.
    // The default devmode ".dxdm" is rewritten while the driver runs and is
    // no part of the image: hashing it would throw the cache away each time.
    for (const std::u16string& other : files.GetOtherFiles())
        if (!EqualNoCase(other, profilePath) && !HasExtension(other, u".dxdm")) paths.push_back(other);
    // A search by a file's plain name is one status call (the folder is
    // read only for a name whose letter case differs from the entry's).
    CMyHash outer;
    for (const std::u16string& path : paths) {
        CMyHash inner;
        WIN32_FIND_DATAW data{};
        if (!path.empty() && FileExists(path, &data)) {
            inner.AddWideString(FileNameOf(path));
            inner.AddDword(data.dwFileAttributes);
            inner.AddDword(data.ftLastWriteTime.dwLowDateTime);
            inner.AddDword(data.nFileSizeLow);
        }
        outer.AddDword(inner.GetValue());
    }
    // Drivers sharing description files, profile and a cache file name still
    // compile different pre-configuration sections.
    CMyHash driver;
    // The spooler names a driver in any letter case: hash one form of it.
    std::u16string driverName = files.GetDriverName();
    CharLowerW(driverName.data());
    driver.AddWideString(driverName);
    outer.AddDword(driver.GetValue());
    return outer.GetValue();
}

std::unique_ptr<CDeviceDescription_PlugIn> CDXDSingleton::LoadDxd(const CDxdFileInfo& files,
                                                                  const std::u16string& profilePath,
                                                                  DxdLoadInfo& info)
{
    const std::uint32_t hash = ComputeSourceHash(files, profilePath);
    std::unique_ptr<CDeviceDescription_PlugIn> description;
    for (DWORD i = 0; i < files.GetCacheFileCount() && description == nullptr; ++i) {
        const std::u16string path = files.GetCacheFilePath(i);
        std::unique_ptr<CDxdImage> image = ReadDxdCacheFile(path, hash);
        if (image == nullptr) continue;
        description = std::make_unique<CDeviceDescription_PlugIn_bin>(std::move(image));
        info.origin = DxdOrigin::CacheFile;
        info.cachePath = path;
    }
    if (description == nullptr) {
        info.errorFile = files.GetFilePath(0);
        CDxdTree tree(info.errorFile);
        if (!DeclaresFeature(tree))
            throw std::invalid_argument("no description (no \"*Feature:\" in the file or the files it includes)");
        for (DWORD i = 1; i < files.GetFileCount(); ++i) {
            info.errorFile = files.GetFilePath(i);
            tree.Load(info.errorFile);
        }
        const std::u16string preConfig = MakePreConfigDescriptionFile(profilePath, files.GetDriverName());
        if (!preConfig.empty()) {
            const TemporaryFile remove(preConfig);
            info.errorFile = preConfig;
            tree.Load(preConfig);
        }
        info.errorFile.clear();
        auto image = std::make_unique<CDxdImage>(tree);
        WriteCache(*image, hash, files, info.cachePath);
        description = std::make_unique<CDeviceDescription_PlugIn_bin>(std::move(image));
        info.origin = DxdOrigin::TextFiles;
    }
    description->SetDirectoryFromPath(files.GetFilePath(0));
    description->SetSourceHash(static_cast<std::int32_t>(hash));
    return description;
}

bool CDXDSingleton::WriteCache(CDxdImage& image, std::uint32_t hash, const CDxdFileInfo& files,
                               std::u16string& writtenPath)
{
    for (DWORD i = 0; i < files.GetCacheFileCount(); ++i) {
        const std::u16string path = files.GetCacheFilePath(i);
        if (WriteDxdCacheFile(image, hash, path)) {
            writtenPath = path;
            return true;
        }
    }
    return false;
}

}  // namespace Kvpf
