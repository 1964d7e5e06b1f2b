#include "handoverfile.h"

#include <random>
#include <utility>

#include "jobinfofilename.h"
#include "spooler/spoolerblock.h"
#include "win/environment.h"
#include "win/files.h"
#include "win/memory.h"
#include "win/security.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

constexpr std::size_t kKeyDigits = CJobInfoFileName::kKeySize * 2;
constexpr std::u16string_view kExtension = u".fif";

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The part behind the last backslash.
std::u16string_view LastPart(std::u16string_view path)
{
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// "~kvh" and 32 random hexadecimal digits, ".tmp": a name no one can guess
// ahead of time to put a file or link of theirs in its place.
std::u16string RandomTemporaryName()
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::random_device source;
    std::u16string name = u"~kvh";
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = source();
        for (int digit = 0; digit < 8; ++digit, bits >>= 4) name += kDigits[bits & 0xF];
    }
    return name + u".tmp";
}

}  // namespace

bool GetHandOverFolder(std::u16string& folder)
{
    for (const char16_t* source : {u"%TMP%\\", u"%TEMP%\\"}) {
        WCHAR expanded[MAX_PATH];
        if (!ExpandEnvironmentStringsForUserW(nullptr, source, expanded, MAX_PATH)) continue;
        std::u16string text = expanded;
        if (text == source || text.find(u'%') != std::u16string::npos) continue;
        folder = std::move(text);
        return true;
    }
    return false;
}

bool IsHandOverFileName(std::u16string_view name)
{
    if (name.size() != kKeyDigits + kExtension.size()) return false;
    for (std::size_t i = 0; i < kKeyDigits; ++i)
        if (!IsHexDigit(name[i])) return false;
    for (std::size_t i = 0; i < kExtension.size(); ++i)
        if (Lower(name[kKeyDigits + i]) != kExtension[i]) return false;
    return true;
}

bool GetHandOverFilePath(HANDLE printer, DWORD jobId, std::u16string& path)
{
    CJobInfoFileName fileName;
    if (FAILED(fileName.SetKeyFromJob(printer, jobId))) return false;
    std::u16string name;
    if (FAILED(fileName.GetFileName(name))) return false;
    std::u16string folder;
    if (!GetHandOverFolder(folder)) return false;
    path = folder + name;
    return true;
}

// --- Writer.

CHandOverFileWriter::~CHandOverFileWriter()
{
    CHandOverFileWriter::Close();
}

bool CHandOverFileWriter::Open(const std::u16string& path, int mode)
{
    Close();
    if (mode != kWrite || !IsHandOverFileName(LastPart(path))) return false;
    const std::u16string folder = path.substr(0, path.size() - LastPart(path).size());
    // A clash with an existing name (never expected) takes a new name.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::u16string temporary = folder + RandomTemporaryName();
        handle_.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (IsOpen()) {
            temporaryPath_ = temporary;
            finalPath_ = path;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

bool CHandOverFileWriter::Commit()
{
    if (!IsOpen() || temporaryPath_.empty()) return false;
    const bool flushed = FlushFileBuffers(handle_.get()) != FALSE;
    handle_.reset();
    win::ScopedTempFile temporary(std::exchange(temporaryPath_, std::u16string()));
    if (!flushed || !MoveFileExW(temporary.path().c_str(), finalPath_.c_str(), MOVEFILE_REPLACE_EXISTING))
        return false;
    temporary.release();
    return true;
}

void CHandOverFileWriter::Close()
{
    CKvFile::Close();
    // An unfinished file never gets the job's name.
    if (!temporaryPath_.empty()) DeleteFileW(std::exchange(temporaryPath_, std::u16string()).c_str());
}

bool WriteHandOverFile(const std::u16string& path, const void* bytes, DWORD length)
{
    CHandOverFileWriter writer;
    if (!writer.Open(path, CKvFile::kWrite)) return false;
    if (length != 0 && writer.Write(bytes, length) != length) return false;
    return writer.Commit();
}

// --- Reader.

namespace {

// Whether the open file is owned by the user this process runs as: a file
// another user put under the job's name in the folder is not this job's
// hand-over. Any failure to tell counts as someone else's file.
bool HandOverOwnedByCaller(HANDLE file)
{
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
    win::ScopedKernelHandle token(opened);
    const SpoolerBlock user = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetTokenInformation(token.get(), TokenUser, buffer, capacity, needed);
    });
    const auto* tokenUser = user.As<TOKEN_USER>();
    if (tokenUser == nullptr) return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    const bool same = owner != nullptr && EqualSid(owner, tokenUser->User.Sid);
    LocalFree(descriptor);
    return same;
}

// The checks and the read on an open file of the path.
HandOverRead ReadOpenFile(HANDLE file, std::vector<BYTE>& bytes)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return HandOverRead::kRefused;
    constexpr DWORD kNotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((info.dwFileAttributes & kNotRegular) != 0 || info.nNumberOfLinks != 1 || info.nFileSizeHigh != 0 ||
        info.nFileSizeLow > kHandOverMaxSize || !HandOverOwnedByCaller(file))
        return HandOverRead::kRefused;
    bytes.resize(info.nFileSizeLow);
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(file, bytes.data(), info.nFileSizeLow, &got, nullptr) || got != info.nFileSizeLow)) {
        bytes.clear();
        return HandOverRead::kRefused;
    }
    return HandOverRead::kRead;
}

}  // namespace

HandOverRead ReadHandOverFile(const std::u16string& path, std::vector<BYTE>& bytes)
{
    bytes.clear();
    HandOverRead result = HandOverRead::kRefused;
    {
        win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file.valid()) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return HandOverRead::kNoFile;
        } else {
            result = ReadOpenFile(file.get(), bytes);
        }
    }
    // The name goes once the file was looked at, whatever it held; for a
    // link or another name of someone's file only that name is removed.
    DeleteFileW(path.c_str());
    return result;
}

}  // namespace Kvpf
