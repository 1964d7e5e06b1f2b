/*
 * Reads and writes one file through a Win32 handle and answers a few size and existence questions
 * by directory search. Single-byte reads are served from a block read ahead, so the system's file
 * position can run in front of the logical one. Block reads use up the unread bytes first, while
 * writes and seeks hand them back before touching the handle. The block positions and the failure
 * flag belong to the open file and are reset with it.
 */
#include "support/kvfile.h"

#include <algorithm>
#include <cstring>

#include "win/ini.h"

namespace Kvpf {

namespace {

// Read-ahead block: the parser reads one byte per call, the platform call
// behind it is far dearer than a byte copy.
constexpr DWORD kReadBlock = 64 * 1024;

}  // namespace

CKvFile::CKvFile() = default;

CKvFile::~CKvFile() { CKvFile::Close(); }

bool CKvFile::Open(const std::u16string& path, int mode)
{
    // If the old handle were still open during CreateFileW, reopening the same path for writing
    // would fail on that handle's own share mode.
    Close();
    const bool write = mode == kWrite;
    handle_.reset(CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, nullptr,
                          write ? CREATE_ALWAYS : OPEN_EXISTING,
                          write ? FILE_ATTRIBUTE_NORMAL : (FILE_ATTRIBUTE_READONLY | FILE_FLAG_SEQUENTIAL_SCAN),
                          nullptr));
    return IsOpen();
}

void CKvFile::Close()
{
    handle_.reset();
    readPos_ = readEnd_ = 0;
    failed_ = false;
}

int CKvFile::ReadByte()
{
    if (!IsOpen()) return -1;
    if (readPos_ == readEnd_) {
        if (!readBuffer_) readBuffer_ = std::make_unique_for_overwrite<BYTE[]>(kReadBlock);
        DWORD got = 0;
        readPos_ = readEnd_ = 0;
        if (!ReadFile(handle_.get(), readBuffer_.get(), kReadBlock, &got, nullptr)) {
            failed_ = true;
            return -1;
        }
        // Zero bytes from a successful read is the end of the file, so failed_ stays clear.
        if (got == 0) return -1;
        readEnd_ = got;
    }
    return readBuffer_[readPos_++];
}

DWORD CKvFile::Read(void* buffer, DWORD count)
{
    if (!IsOpen() || buffer == nullptr) return 0;
    auto* out = static_cast<BYTE*>(buffer);
    // With 4 bytes left in the block and a count of 10, 4 are copied and the other 6 are read
    // straight into the caller's buffer, past the block.
    const DWORD buffered = std::min(count, readEnd_ - readPos_);
    if (buffered != 0) {
        std::memcpy(out, readBuffer_.get() + readPos_, buffered);
        readPos_ += buffered;
    }
    DWORD got = 0;
    if (buffered < count && !ReadFile(handle_.get(), out + buffered, count - buffered, &got, nullptr)) {
        // A failed read reports 0; the bytes taken from the read-ahead stay
        // unread, as they would be without it.
        failed_ = true;
        readPos_ -= buffered;
        return 0;
    }
    return buffered + got;
}

DWORD CKvFile::Write(const void* buffer, DWORD count)
{
    if (!IsOpen() || buffer == nullptr) return 0;
    // Without this the data would land after the block read ahead instead of at the logical
    // position.
    DropReadBuffer();
    DWORD written = 0;
    if (!WriteFile(handle_.get(), buffer, count, &written, nullptr)) return 0;
    return written;
}

bool CKvFile::IsEndOfFile()
{
    if (!IsOpen() || failed_) return true;
    // Unread bytes in the block mean more data, even when the system position already stands at
    // the end.
    if (readPos_ < readEnd_) return false;
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    LARGE_INTEGER size{};
    if (!SetFilePointerEx(handle_.get(), zero, &position, FILE_CURRENT) || !GetFileSizeEx(handle_.get(), &size))
        return true;
    return position.QuadPart >= size.QuadPart;
}

DWORD CKvFile::GetSize()
{
    if (!IsOpen()) return 0;
    const DWORD size = GetFileSize(handle_.get(), nullptr);
    // 0xFFFFFFFF can also be the low half of a real size; only the last error tells the two apart.
    return size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR ? 0 : size;
}

DWORD CKvFile::Seek(LONG distance, DWORD method)
{
    if (!IsOpen()) return INVALID_SET_FILE_POINTER;
    DropReadBuffer();
    const DWORD position = SetFilePointer(handle_.get(), distance, nullptr, method);
    if (position != INVALID_SET_FILE_POINTER) failed_ = false;
    return position;
}

void CKvFile::DropReadBuffer()
{
    if (readPos_ < readEnd_) {
        LARGE_INTEGER back{};
        // After 100 bytes taken from a block of 65536, the position moves back by 65436.
        back.QuadPart = -static_cast<LONGLONG>(readEnd_ - readPos_);
        SetFilePointerEx(handle_.get(), back, nullptr, FILE_CURRENT);
    }
    readPos_ = readEnd_ = 0;
}

bool FileExists(const std::u16string& path, WIN32_FIND_DATAW* data)
{
    // A search pattern would find some other file: only a plain name counts.
    const auto name = path.find_last_of(u"\\/");
    if (path.find_first_of(u"*?", name == std::u16string::npos ? 0 : name) != std::u16string::npos) return false;
    WIN32_FIND_DATAW found{};
    const win::ScopedFind search(FindFirstFileW(path.c_str(), &found));
    if (!search) return false;
    if (data != nullptr) *data = found;
    return true;
}

DWORD GetFileSizeByName(const std::u16string& path)
{
    WIN32_FIND_DATAW found{};
    return FileExists(path, &found) ? found.nFileSizeLow : 0;
}

DWORD GetProfileFileSize(const std::u16string& path)
{
    return std::min(GetFileSizeByName(path), kMaxProfileFileBytes);
}

}  // namespace Kvpf
