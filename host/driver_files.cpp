#include "host/driver_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "host/host_error.h"
#include "host/utf8_text.h"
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

// Suffix of the second name that keeps a replaced file's earlier content.
constexpr std::u16string_view kEarlierSuffix = u".~old";

// Gives the file at `path`, when there is one, the second name `earlier`,
// so that its content outlives the rename of a new file over its name; false
// when there is no file. Raises HostError for a folder of that name or a
// file that cannot be kept so.
bool KeepEarlier(const std::u16string& path, const std::u16string& earlier)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw HostError("cannot write " + ShownPath(Utf8(path)) + ": a folder of that name is in the way");
    const std::string hostEarlier = machine::HostPath(earlier);
    ::unlink(hostEarlier.c_str());
    if (::link(machine::HostPath(path).c_str(), hostEarlier.c_str()) != 0)
        throw HostError("cannot keep the earlier content of " + ShownPath(Utf8(path)) + ": " +
                        std::generic_category().message(errno));
    return true;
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
    try {
        if (same)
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
    } catch (...) {
        // The source is no longer what was checked.
        ::close(fd);
        throw;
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
        throw HostError("cannot write " + ShownPath(Utf8(path)) + ": " + WinErrorText(error));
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
    std::vector<std::u16string> leftovers;
    for (const std::u16string_view suffix : {kTemporarySuffix, kEarlierSuffix}) {
        const std::u16string pattern = folder_ + u"\\*" + std::u16string(suffix);
        WIN32_FIND_DATAW found{};
        win::ScopedFind search(FindFirstFileW(pattern.c_str(), &found));
        if (!search) continue;
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                leftovers.push_back(folder_ + u"\\" + found.cFileName);
        } while (FindNextFileW(search.get(), &found));
    }
    for (const std::u16string& path : leftovers) DeleteFileW(path.c_str());
}

void DriverFileWriter::Write(const StagedFile& file)
{
    const std::u16string path = folder_ + u"\\" + machine::FromUtf8(file.name);
    if (HoldsContent(machine::HostPath(path), file)) return;
    // The file differs (or is missing): its earlier content keeps a second
    // name for a roll-back.
    const std::u16string earlier = path + std::u16string(kEarlierSuffix);
    const bool existed = KeepEarlier(path, earlier);
    try {
        ReplaceWhole(path, file);
    } catch (...) {
        if (existed) DeleteFileW(earlier.c_str());
        throw;
    }
    earlier_.push_back({path, existed});
}

void DriverFileWriter::Keep()
{
    if (kept_) return;
    kept_ = true;
    for (const Earlier& e : earlier_)
        if (e.existed) DeleteFileW((e.path + std::u16string(kEarlierSuffix)).c_str());
}

void DriverFileWriter::RollBack(const std::vector<std::u16string>& inUse)
{
    kept_ = true;
    for (auto it = earlier_.rbegin(); it != earlier_.rend(); ++it) {
        if (it->existed) {
            // Keep going when one fails: every other file still goes back.
            MoveFileExW((it->path + std::u16string(kEarlierSuffix)).c_str(), it->path.c_str(),
                        MOVEFILE_REPLACE_EXISTING);
        } else if (std::none_of(inUse.begin(), inUse.end(),
                                [&](const std::u16string& used) { return SameNameIgnoringCase(used, it->path); })) {
            DeleteFileW(it->path.c_str());
        }
    }
    earlier_.clear();
}

}  // namespace host
