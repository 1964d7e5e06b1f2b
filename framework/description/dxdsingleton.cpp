#include "framework/description/dxdsingleton.h"

#include "framework/description/passwordscramble.h"

#include <chrono>
#include <cstring>
#include <exception>

#include "framework/description/devicedescriptionbin.h"
#include "framework/description/dxdfilelist.h"
#include "framework/description/dxdimage.h"
#include "framework/description/dxdtree.h"
#include "framework/description/kvfile.h"
#include "framework/description/myhash.h"
#include "framework/description/preconfigtext.h"
#include "win/files.h"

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

// The description files and the profile of a printer's model, as the key
// under which its description is kept.
std::u16string ModelKey(const CDxdFileInfo& files, const std::u16string& profilePath)
{
    std::u16string key;
    for (const std::u16string& file : files.GetFiles()) {
        key += file;
        key += u'\n';
    }
    key += u'|';
    key += profilePath;
    return key;
}

// The cache file being written: the writer also needs the handle to give a
// replaced file its previous last-write time back.
class CacheFileWriter : public CKvFile {
public:
    bool SetLastWriteTime(const FILETIME& time)
    {
        return IsOpen() && SetFileTime(handle_.get(), nullptr, nullptr, &time);
    }
};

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
    descriptions_.clear();
}

CDeviceDescription_PlugIn* CDXDSingleton::GetDxd(HANDLE hPrinter)
{
    DxdLoadInfo info;
    return GetDxdWithInfo(hPrinter, info);
}

CDeviceDescription_PlugIn* CDXDSingleton::GetDxdWithInfo(HANDLE hPrinter, DxdLoadInfo& info)
{
    CriticalSectionGuard guard(ModuleLock());
    printer_ = hPrinter;
    DxdLoadInfo fresh;
    try {
        const CDxdFileInfo files(hPrinter);
        const std::u16string profilePath = files.FindDependentFile(u".cfg");
        if (files.GetFileCount() == 0 && latest_ != nullptr) {
            // A handle the spooler does not accept: callers have always been
            // given the description already held.
            info = latest_->info;
            info.loadedNow = false;
            return latest_->description.get();
        }
        const std::u16string key = ModelKey(files, profilePath);
        if (const auto held = descriptions_.find(key); held != descriptions_.end()) {
            latest_ = &held->second;
            info = held->second.info;
            info.loadedNow = false;
            return held->second.description.get();
        }
        if (files.GetFileCount() == 0) {
            fresh.errorText = files.GetDriverError() != ERROR_SUCCESS
                                  ? files.GetDriverErrorText()
                                  : "the printer's driver lists no device-description files";
            info = lastError_ = fresh;
            return nullptr;
        }
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CDeviceDescription_PlugIn> description = LoadDxd(hPrinter, files, profilePath, fresh);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        fresh.milliseconds = std::chrono::duration<double, std::milli>(elapsed).count();
        fresh.loadedNow = true;
        Entry& entry = descriptions_[key];
        entry.description = std::move(description);
        entry.info = fresh;
        latest_ = &entry;
        // The key of stored passwords is a setting of the driver's profile.
        ApplyPasswordKeySetting(profilePath);
        info = fresh;
        return entry.description.get();
    } catch (const std::exception& error) {
        // A description that cannot be built is no description: the callers
        // fail softly, and the next request tries again.
        fresh.origin = DxdOrigin::None;
        fresh.loadedNow = false;
        fresh.errorText = error.what();
        info = lastError_ = fresh;
        return nullptr;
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
    for (const std::u16string& other : files.GetOtherFiles())
        if (!EqualNoCase(other, profilePath)) paths.push_back(other);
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
    return outer.GetValue();
}

std::unique_ptr<CDeviceDescription_PlugIn> CDXDSingleton::LoadDxd(HANDLE hPrinter, const CDxdFileInfo& files,
                                                                  const std::u16string& profilePath,
                                                                  DxdLoadInfo& info)
{
    const std::uint32_t hash = ComputeSourceHash(files, profilePath);
    std::unique_ptr<CDeviceDescription_PlugIn> description;
    for (DWORD i = 0; i < files.GetCacheFileCount() && description == nullptr; ++i) {
        const std::u16string path = files.GetCacheFilePath(i);
        auto image = std::make_unique<CDxdImage>(path);
        if (image->IsEmpty() || image->Header().sourceHash != hash) continue;
        description = std::make_unique<CDeviceDescription_PlugIn_bin>(std::move(image));
        info.origin = DxdOrigin::CacheFile;
        info.cachePath = path;
    }
    if (description == nullptr) {
        info.errorFile = files.GetFilePath(0);
        CDxdTree tree(info.errorFile);
        for (DWORD i = 1; i < files.GetFileCount(); ++i) {
            info.errorFile = files.GetFilePath(i);
            tree.Load(info.errorFile);
        }
        const std::u16string preConfig = MakePreConfigDescriptionFile(hPrinter, profilePath);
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
    DxdImageHeader& header = image.Header();
    for (DWORD i = 0; i < files.GetCacheFileCount(); ++i) {
        const std::u16string path = files.GetCacheFilePath(i);
        header.sourceHash = hash;
        std::memcpy(header.magic, "CDXD", 4);
        WIN32_FIND_DATAW before{};
        const bool existed = FileExists(path, &before);
        CacheFileWriter file;
        if (!file.Open(path, CKvFile::kWrite)) continue;
        DWORD written = file.Write(&header, header.headerSize);
        written += file.Write(image.Nodes(), image.NodeCount() * static_cast<DWORD>(sizeof(DxdImageNode)));
        written += file.Write(image.StringTable(), image.StringCount() * static_cast<DWORD>(sizeof(DWORD)));
        written += file.Write(image.Pool(), image.PoolSize());
        // Readers of the folder see the cache file with the time of the file
        // it replaced.
        if (existed) file.SetLastWriteTime(before.ftLastWriteTime);
        file.Close();
        if (written == header.totalSize) {
            writtenPath = path;
            return true;
        }
    }
    return false;
}

}  // namespace Kvpf
