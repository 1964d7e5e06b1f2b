// File mappings: sections in the handle table, views in a table of their own
// keyed by base address.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "api_call.h"
#include "fileobject.h"
#include "filepath.h"
#include "handles.h"
#include "win/filemapping.h"
#include "win/files.h"

namespace platform {

namespace {

// Provides file mappings on top of mmap. Creating a mapping wraps an open file or a block of
// anonymous memory in a section and registers a handle for it; mapping a view checks the request
// against that section, maps the range and records it under its base address. Unmapping needs only
// that address, because the record holds the length. Each record also shares ownership of its
// section, so a view stays valid after the section's handle is closed.
constexpr ULONGLONG kAllocationGranularity = 0x10000;
// Views up to this size have their pages entered when they are mapped.
constexpr ULONGLONG kPopulateLimit = 64ull << 20;

// A section: the file it maps (kept open, with its share markers) or, for a
// memory section, a descriptor of anonymous memory.
class SectionObject : public HandleObject {
public:
    // Callers pass either a file with -1 as the descriptor, or no file and a descriptor that the
    // section then owns.
    SectionObject(std::shared_ptr<FileObject> file, int memoryFd, ULONGLONG size, DWORD protect)
        : HandleObject(HandleKind::FileMapping), file_(std::move(file)), memoryFd_(memoryFd), size_(size),
          protect_(protect)
    {
    }
    ~SectionObject() override
    {
        // Closes only the anonymous memory; a file's descriptor belongs to the FileObject.
        if (memoryFd_ >= 0) ::close(memoryFd_);
    }

    int Fd() const { return file_ ? file_->Fd() : memoryFd_; }
    bool IsFile() const { return file_ != nullptr; }
    // The size fixed at creation, which bounds every view, even if the file changes length later.
    ULONGLONG Size() const { return size_; }
    DWORD Protect() const { return protect_; }

private:
    std::shared_ptr<FileObject> file_;
    int memoryFd_;
    ULONGLONG size_;
    DWORD protect_;
};

struct View {
    std::shared_ptr<SectionObject> section;  // keeps the section (and its file) while mapped
    // Kept because munmap needs a length and UnmapViewOfFile is given only an address.
    std::size_t length;
};

struct ViewTable {
    std::mutex lock;
    // Keyed by the exact base address, so an address inside a view is not found. Access it only
    // with `lock` held.
    std::map<const void*, View> views;
};

ViewTable& Views()
{
    static ViewTable* table = new ViewTable;  // never destroyed: views may be unmapped during exit
    return *table;
}

}  // namespace

}  // namespace platform

namespace {

template <class T>
T FailWith(DWORD error, T result)
{
    SetLastError(error);
    return result;
}

}  // namespace

extern "C" {

PLATFORM_API HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect,
                                              DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName)
{
    return platform::LastErrorCall("CreateFileMappingW", static_cast<HANDLE>(nullptr), [&]() -> HANDLE {
        // SEC_COMMIT is dropped before the comparison, so PAGE_READWRITE | SEC_COMMIT is accepted;
        // another section flag left in the value makes it fail.
        const DWORD protect = flProtect & ~SEC_COMMIT;
        if (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY)
            return FailWith(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
        if (lpName != nullptr) return FailWith(ERROR_NOT_SUPPORTED, HANDLE{nullptr});
        ULONGLONG size = (static_cast<ULONGLONG>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;

        if (hFile == INVALID_HANDLE_VALUE) {
            // Memory has no file length to fall back on, so a size must be given.
            if (size == 0) return FailWith(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
            const int fd = ::memfd_create("kvpf-section", MFD_CLOEXEC);
            if (fd < 0) return FailWith(ERROR_NOT_ENOUGH_MEMORY, HANDLE{nullptr});
            // A new memory descriptor is empty and needs its length set before it can be mapped.
            // On failure it is closed here, as no section owns it yet.
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
                ::close(fd);
                return FailWith(ERROR_NOT_ENOUGH_MEMORY, HANDLE{nullptr});
            }
            SetLastError(ERROR_SUCCESS);
            return platform::RegisterHandle(std::make_unique<platform::SectionObject>(nullptr, fd, size, protect));
        }

        // Shares ownership of the file object, so the section can still use it after the caller
        // closes the file handle.
        auto file = platform::AcquireAs<platform::FileObject>(hFile, platform::HandleKind::File);
        if (!file) return FailWith(ERROR_INVALID_HANDLE, HANDLE{nullptr});
        // Reading is required for every protection, since all views are mapped readable.
        if (file->IsFolder() || file->isLink || !file->canRead) return FailWith(ERROR_ACCESS_DENIED, HANDLE{nullptr});
        // PAGE_WRITECOPY needs no write access to the file: writes through a copy view go to
        // private pages.
        if (protect == PAGE_READWRITE && !file->canWrite) return FailWith(ERROR_ACCESS_DENIED, HANDLE{nullptr});
        struct stat st {};
        if (::fstat(file->Fd(), &st) != 0)
            return FailWith(platform::ErrorFromErrno(errno, file->HostPath()), HANDLE{nullptr});
        const auto fileSize = static_cast<ULONGLONG>(st.st_size);
        // A size of 0 means the whole file as it is now, which an empty file cannot provide.
        if (size == 0) {
            if (fileSize == 0) return FailWith(ERROR_FILE_INVALID, HANDLE{nullptr});
            size = fileSize;
        } else if (size > fileSize) {
            // Only a section that may write the file makes it longer.
            if (protect != PAGE_READWRITE) return FailWith(ERROR_NOT_ENOUGH_MEMORY, HANDLE{nullptr});
            if (::ftruncate(file->Fd(), static_cast<off_t>(size)) != 0)
                return FailWith(platform::ErrorFromErrno(errno, file->HostPath()), HANDLE{nullptr});
        }
        SetLastError(ERROR_SUCCESS);
        return platform::RegisterHandle(std::make_unique<platform::SectionObject>(std::move(file), -1, size, protect));
    });
}

PLATFORM_API LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                         DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap)
{
    return platform::LastErrorCall("MapViewOfFile", static_cast<LPVOID>(nullptr), [&]() -> LPVOID {
        auto section = platform::AcquireAs<platform::SectionObject>(hFileMappingObject,
                                                                     platform::HandleKind::FileMapping);
        if (!section) return FailWith(ERROR_INVALID_HANDLE, LPVOID{nullptr});
        // FILE_MAP_ALL_ACCESS includes the FILE_MAP_COPY bit, so it is excluded by value;
        // otherwise a full-access view would be private and its writes would never reach the file.
        const bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && dwDesiredAccess != FILE_MAP_ALL_ACCESS;
        const bool write = !copy && (dwDesiredAccess & FILE_MAP_WRITE) != 0;
        if (write && section->Protect() != PAGE_READWRITE) return FailWith(ERROR_ACCESS_DENIED, LPVOID{nullptr});
        const ULONGLONG offset = (static_cast<ULONGLONG>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
        // Stricter than mmap, which asks only for page alignment: 0x10000 passes, 0x1000 does not.
        if (offset % platform::kAllocationGranularity != 0) return FailWith(ERROR_MAPPED_ALIGNMENT, LPVOID{nullptr});
        // Must come before the subtractions below, which are unsigned and would wrap for an offset
        // past the end.
        if (offset >= section->Size()) return FailWith(ERROR_ACCESS_DENIED, LPVOID{nullptr});
        const ULONGLONG length = dwNumberOfBytesToMap == 0 ? section->Size() - offset : dwNumberOfBytesToMap;
        // Compares with what is left rather than adding to the offset, which could overflow. For a
        // size of 0x30000 and an offset of 0x20000, a request of 0 maps 0x10000 bytes and one of
        // 0x10001 is refused.
        if (length > section->Size() - offset) return FailWith(ERROR_ACCESS_DENIED, LPVOID{nullptr});
        if (section->IsFile()) {
            // A file cut on the host behind the section's back: the pages past
            // its end would fault when touched.
            struct stat st {};
            if (::fstat(section->Fd(), &st) != 0 || static_cast<ULONGLONG>(st.st_size) < offset + length)
                return FailWith(ERROR_FILE_INVALID, LPVOID{nullptr});
        }
        // A copy view can be writable on a read-only file because MAP_PRIVATE keeps its changes
        // out of the file.
        const int prot = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
        const int flags = copy ? MAP_PRIVATE : MAP_SHARED;
        void* base = ::mmap(nullptr, static_cast<std::size_t>(length), prot, flags, section->Fd(),
                            static_cast<off_t>(offset));
        if (base == MAP_FAILED) return FailWith(ERROR_NOT_ENOUGH_MEMORY, LPVOID{nullptr});
        // The pages of a view of usual size are entered at once: one call
        // costs far less than a fault per page on first touch. Copy-on-write
        // pages stay shared with the file until written.
        if (length <= platform::kPopulateLimit) ::madvise(base, static_cast<std::size_t>(length), MADV_POPULATE_READ);
        platform::ViewTable& table = platform::Views();
        {
            std::lock_guard<std::mutex> guard(table.lock);
            table.views[base] = platform::View{std::move(section), static_cast<std::size_t>(length)};
        }
        SetLastError(ERROR_SUCCESS);
        return base;
    });
}

PLATFORM_API BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    return platform::LastErrorCall("UnmapViewOfFile", FALSE, [&]() -> BOOL {
        // Declared outside the locked block so that the section reference lasts until after munmap
        // and is released without the lock held.
        platform::View view;
        {
            platform::ViewTable& table = platform::Views();
            std::lock_guard<std::mutex> guard(table.lock);
            const auto found = table.views.find(lpBaseAddress);
            if (found == table.views.end()) return FailWith(ERROR_INVALID_ADDRESS, FALSE);
            view = std::move(found->second);
            // The record goes before the memory is unmapped. In the other order, another thread
            // could map a new view at the freed address and have its record erased here.
            table.views.erase(found);
        }
        ::munmap(const_cast<void*>(lpBaseAddress), view.length);
        return TRUE;
    });
}

}  // extern "C"
