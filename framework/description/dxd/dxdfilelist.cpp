#include "dxd/dxdfilelist.h"

#include <stdexcept>
#include <string>

#include "spooler/driverinfo.h"
#include "support/convert.h"
#include "win/files.h"

namespace Kvpf {

namespace {

constexpr DWORD kTempPathChars = 8192;
const std::u16string kDefaultCacheFolder = u"C:\\temp\\";

// True for "X:\..." and "\\server\..." paths: anything else would be taken
// from whatever the current folder of the process happens to be.
bool IsAbsolutePath(const std::u16string& path)
{
    if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') return true;
    return path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

// The temporary folder; empty when the call fails, "C:\temp\" when it does
// not fit the buffer.
std::u16string TempFolder()
{
    std::u16string buffer(kTempPathChars, u'\0');
    const DWORD length = GetTempPathW(kTempPathChars, buffer.data());
    if (length >= kTempPathChars) return kDefaultCacheFolder;
    buffer.resize(length);
    return buffer;
}

// A name taken from the driver's data must stay one file name inside the
// chosen folder: characters that would name another folder or a device
// stream are replaced.
std::u16string SafeFileName(std::u16string name)
{
    for (char16_t& c : name) {
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|')
            c = u'_';
    }
    if (name == u"." || name == u"..") name.assign(name.size(), u'_');
    return name;
}

}  // namespace

CDxdFileInfo::CDxdFileInfo(HANDLE hPrinter)
{
    try {
        CDriverInfo3 info(hPrinter);
        const DRIVER_INFO_3W* block = info.GetInfo();
        if (block == nullptr) {
            // No list: the caller decides what that means, and can tell why.
            driverError_ = info.GetError();
            return;
        }
        hasDriverInfo_ = true;
        if (block->pName != nullptr) driverName_ = block->pName;
        ForEachMultiSzEntry(block->pDependentFiles, [&](std::u16string_view e) { dependentFiles_.emplace_back(e); });
        auto collect = [&](auto&& wanted) {
            for (const std::u16string& e : dependentFiles_)
                if (wanted(e)) files_.push_back(e);
        };
        collect([](std::u16string_view e) { return HasExtension(e, u".dxdb") || HasExtension(e, u".dxd"); });
        collect([](std::u16string_view e) { return HasExtension(e, u".dxdt"); });
        collect([](std::u16string_view e) { return HasExtension(e, u".dxds"); });
        for (const std::u16string& e : dependentFiles_) {
            if (!HasExtension(e, u".dxd") && !HasExtension(e, u".dxdb") && !HasExtension(e, u".dxdt") &&
                !HasExtension(e, u".dxds") && !HasExtension(e, u".dxdc"))
                otherFiles_.push_back(e);
        }
        if (!files_.empty()) {
            const std::size_t slash = files_.front().rfind(u'\\');
            if (slash != std::u16string::npos) folder_ = files_.front().substr(0, slash + 1);
        }
    } catch (const std::exception& error) {
        throw std::invalid_argument(std::string("cannot list the device-description files of the printer's driver") +
                                    (driverName_.empty() ? "" : " \"" + WideToUtf8(driverName_) + "\"") + ": " +
                                    error.what());
    }
}

std::string CDxdFileInfo::GetDriverErrorText() const
{
    if (driverError_ == ERROR_SUCCESS) return {};
    return "cannot read the printer's driver information (GetPrinterDriverW failed with Windows error " +
           std::to_string(driverError_) + ")";
}

CDxdFileInfo::~CDxdFileInfo() = default;

DWORD CDxdFileInfo::GetFileCount() const { return static_cast<DWORD>(files_.size()); }

std::u16string CDxdFileInfo::GetFilePath(DWORD index) const
{
    return index < files_.size() ? files_[index] : std::u16string();
}

DWORD CDxdFileInfo::GetCacheFileCount() const { return 2; }

std::u16string CDxdFileInfo::GetCacheFilePath(DWORD index) const
{
    std::u16string folder = kDefaultCacheFolder;
    if (index == 0) folder = folder_;
    else if (index == 1) folder = TempFolder();
    // A cache file relative to the current folder would be written wherever
    // the host process happens to run: use the temporary folder instead.
    if (!IsAbsolutePath(folder)) folder = TempFolder();
    if (!IsAbsolutePath(folder)) folder = kDefaultCacheFolder;
    return folder + getCacheFileName();
}

std::u16string CDxdFileInfo::getCacheFileName() const
{
    try {
        std::u16string name;
        for (const std::u16string& entry : dependentFiles_) {
            if (!HasExtension(entry, u".dxdc")) continue;
            const std::size_t slash = entry.rfind(u'\\');
            if (slash == std::u16string::npos) continue;
            name = entry.substr(slash + 1);
            break;
        }
        if (name.empty()) name = driverName_ + u".dxdc";
        return SafeFileName(std::move(name));
    } catch (const std::exception&) {
        throw std::invalid_argument("getCacheFileName");
    }
}

std::u16string CDxdFileInfo::FindDependentFile(std::u16string_view extension) const
{
    for (const std::u16string& entry : dependentFiles_)
        if (HasExtension(entry, extension)) return entry;
    return {};
}

}  // namespace Kvpf
