#include "host/driver_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/host_error.h"
#include "host/test_points.h"
#include "machine/machine.h"
#include "win/nls.h"
#include "win/scoped.h"

namespace host {

namespace {

// Suffix of the temporary file beside the file being written.
constexpr std::u16string_view kTemporarySuffix = u".~new";

std::string Utf8(const std::u16string& text) { return machine::ToUtf8(text); }

std::u16string BaseName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The file held open, so that its content outlives the rename over its
// name and can be copied back a block at a time (the plug-in libraries are
// large: none is held in memory); null when there is no such file. Raises
// HostError for a folder of that name or a file that cannot be read.
std::shared_ptr<const RegularHostFile> OpenExisting(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return nullptr;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw HostError("cannot write " + Utf8(path) + ": a folder of that name is in the way");
    try {
        return std::make_shared<const RegularHostFile>(machine::HostPath(path), "", "", "", UINT64_MAX, "");
    } catch (const HostError&) {
        throw HostError("cannot read " + Utf8(path) + " to keep its earlier content");
    }
}

// True when the file at the host path holds exactly the content. Compared a
// piece at a time, so that a driver library installed again unchanged (the
// usual case, and a hundred megabytes or more) is never read into memory
// whole.
bool HoldsContent(const std::string& hostPath, const StagedFile& content)
{
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == content.Size();
    std::vector<char> installed;
    if (same) {
        content.ForEachBlock([&](const char* block, std::size_t size) {
            if (!same) return;
            installed.resize(size);
            std::size_t done = 0;
            while (done < size) {
                const ssize_t got = ::read(fd, installed.data() + done, size - done);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;
                done += static_cast<std::size_t>(got);
            }
            same = done == size && std::memcmp(installed.data(), block, size) == 0;
        });
    }
    ::close(fd);
    return same;
}

// Writes the content to path + suffix and renames that over the path.
void ReplaceWhole(const std::u16string& path, const StagedFile& content)
{
    const std::u16string temporary = path + std::u16string(kTemporarySuffix);
    const std::string name = Utf8(BaseName(path));
    auto fail = [&](DWORD error) {
        DeleteFileW(temporary.c_str());
        throw HostError("cannot write " + Utf8(path) + ": " + WinErrorText(error));
    };
    {
        win::ScopedFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) fail(GetLastError());
        try {
            // The first block is half the file at most, so that a test can
            // stop the program between the first part and the rest.
            content.ForEachBlock([&](const char* block, std::size_t size) {
                DWORD written = 0;
                const DWORD chunk = static_cast<DWORD>(size);
                if (!WriteFile(file.get(), block, chunk, &written, nullptr) || written != chunk)
                    fail(written != chunk && GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT : GetLastError());
                testpoints::PartWritten(name);
            });
        } catch (const HostError&) {
            file.reset();
            DeleteFileW(temporary.c_str());
            throw;
        }
        if (!FlushFileBuffers(file.get())) fail(GetLastError());
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) fail(GetLastError());
}

}  // namespace

bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

DriverFileWriter::DriverFileWriter(std::u16string folder) : folder_(std::move(folder)) {}

DriverFileWriter::~DriverFileWriter()
{
    if (!kept_) RollBack({});
}

void DriverFileWriter::RemoveLeftovers()
{
    const std::u16string pattern = folder_ + u"\\*" + std::u16string(kTemporarySuffix);
    WIN32_FIND_DATAW found{};
    win::ScopedFind search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) return;
    std::vector<std::u16string> leftovers;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            leftovers.push_back(folder_ + u"\\" + found.cFileName);
    } while (FindNextFileW(search.get(), &found));
    for (const std::u16string& path : leftovers) DeleteFileW(path.c_str());
}

void DriverFileWriter::Write(const StagedFile& file)
{
    const std::u16string path = folder_ + u"\\" + machine::FromUtf8(file.name);
    if (HoldsContent(machine::HostPath(path), file)) return;
    // The file differs (or is missing): its earlier content is kept open
    // for a roll-back.
    std::shared_ptr<const RegularHostFile> before = OpenExisting(path);
    ReplaceWhole(path, file);
    earlier_.push_back({path, std::move(before)});
}

void DriverFileWriter::RollBack(const std::vector<std::u16string>& inUse)
{
    kept_ = true;
    for (auto it = earlier_.rbegin(); it != earlier_.rend(); ++it) {
        try {
            if (it->before != nullptr) {
                ReplaceWhole(it->path, StagedFile{"", "", it->before});
            } else if (std::none_of(inUse.begin(), inUse.end(),
                                    [&](const std::u16string& used) { return SameNameIgnoringCase(used, it->path); })) {
                DeleteFileW(it->path.c_str());
            }
        } catch (...) {
            // Keep going: every other file still goes back.
        }
    }
    earlier_.clear();
}

}  // namespace host
