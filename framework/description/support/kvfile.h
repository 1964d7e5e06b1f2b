// Small file wrapper through which the description parser, the image loader
// and the cache read and write files. Reads are buffered internally so that
// the parser's one-byte-per-call reading stays cheap; the file position seen
// through IsEndOfFile, Read and Write is the logical one.
#pragma once

#include <memory>
#include <string>

#include "win/files.h"
#include "win/scoped.h"
#include "win/types.h"

namespace Kvpf {

class CKvFile {
public:
    // Open modes: kWrite creates or truncates; any other value reads.
    static constexpr int kRead = 0;
    static constexpr int kWrite = 1;

    CKvFile();
    CKvFile(const CKvFile&) = delete;
    CKvFile& operator=(const CKvFile&) = delete;
    // Closes the handle when one is open.
    virtual ~CKvFile();

    // Closes an open handle first. Write: GENERIC_WRITE, CREATE_ALWAYS,
    // FILE_ATTRIBUTE_NORMAL; read: GENERIC_READ, OPEN_EXISTING,
    // FILE_ATTRIBUTE_READONLY | FILE_FLAG_SEQUENTIAL_SCAN; share FILE_SHARE_READ.
    virtual bool Open(const std::u16string& path, int mode);
    virtual void Close();
    // One byte (0-255); -1 without a handle or when no byte could be read.
    virtual int ReadByte();
    // Bytes read; 0 on failure (nothing is consumed then) or without a handle.
    virtual DWORD Read(void* buffer, DWORD count);
    // Bytes written; 0 without a handle.
    virtual DWORD Write(const void* buffer, DWORD count);
    // True without a handle, after a failed read, or when the position is at
    // the end of the file.
    virtual bool IsEndOfFile();
    // File size (low 32 bits), position unchanged; 0 without a handle.
    virtual DWORD GetSize();
    // Moves the logical position (SetFilePointer: FILE_BEGIN, FILE_CURRENT
    // or FILE_END) and forgets a failed read; the new position, or
    // INVALID_SET_FILE_POINTER without a handle or when the move is refused
    // (before the start), the position then unchanged.
    virtual DWORD Seek(LONG distance, DWORD method);

    bool IsOpen() const { return handle_.valid(); }
    // True once a read of the open file has failed; IsEndOfFile then holds,
    // so that a reader stops instead of waiting for bytes that never come.
    bool HasFailed() const { return failed_; }

    // Inline fast path of ReadByte for an owner that knows its reader is a
    // plain CKvFile (the description parser): bytes already read ahead are
    // handed out without a call.
    bool HasReadAhead() const { return readPos_ < readEnd_; }
    int TakeReadAhead() { return readBuffer_[readPos_++]; }
    // The bytes read ahead (count in `count`), and handing out `count` of them.
    const BYTE* PeekReadAhead(DWORD& count) const
    {
        count = readEnd_ - readPos_;
        return readBuffer_.get() + readPos_;
    }
    void SkipReadAhead(DWORD count) { readPos_ += count; }

protected:
    win::ScopedFile handle_;

private:
    // Hands buffered but unread bytes back to the file position.
    void DropReadBuffer();

    std::unique_ptr<BYTE[]> readBuffer_;
    DWORD readPos_ = 0;
    DWORD readEnd_ = 0;
    bool failed_ = false;
};

// True when a directory search finds the path; data (optional) receives the
// entry's attributes, times and sizes.
bool FileExists(const std::u16string& path, WIN32_FIND_DATAW* data = nullptr);
// Low 32 bits of the size found by a directory search; 0 when nothing is found.
DWORD GetFileSizeByName(const std::u16string& path);
// The room a profile file's reads need, in characters: its size in bytes
// (GetFileSizeByName), but never more than a profile file holds, since a
// larger file reads as empty.
DWORD GetProfileFileSize(const std::u16string& path);

}  // namespace Kvpf
