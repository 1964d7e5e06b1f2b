#include "host/driver_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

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

// The file's bytes; none when there is no such file. Raises HostError for a
// folder of that name or a file that cannot be read.
std::optional<std::string> ReadExisting(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw HostError("cannot write " + Utf8(path) + ": a folder of that name is in the way");
    std::ifstream in(machine::HostPath(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in || in.bad()) throw HostError("cannot read " + Utf8(path) + " to keep its earlier content");
    return bytes.str();
}

// Writes the bytes to path + suffix and renames that over the path.
void ReplaceWhole(const std::u16string& path, const std::string& bytes)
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
        size_t done = 0;
        while (done < bytes.size()) {
            // The first call writes half the file, so that a test can stop
            // the program between the first part and the rest.
            const size_t part = done == 0 ? (bytes.size() + 1) / 2 : bytes.size() - done;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(part, 1u << 20));
            DWORD written = 0;
            if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) || written != chunk)
                fail(written != chunk && GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT : GetLastError());
            done += written;
            testpoints::PartWritten(name);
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

void DriverFileWriter::Write(const std::string& name, const std::string& bytes)
{
    const std::u16string path = folder_ + u"\\" + machine::FromUtf8(name);
    std::optional<std::string> before = ReadExisting(path);
    if (before && *before == bytes) return;
    ReplaceWhole(path, bytes);
    earlier_.push_back({path, std::move(before)});
}

void DriverFileWriter::RollBack(const std::vector<std::u16string>& inUse)
{
    kept_ = true;
    for (auto it = earlier_.rbegin(); it != earlier_.rend(); ++it) {
        try {
            if (it->bytes) {
                ReplaceWhole(it->path, *it->bytes);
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
