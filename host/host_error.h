// Failures of a host command: the message the user sees and the exit code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "win/gdi.h"
#include "win/types.h"

namespace host {

// Exit codes of drvhost.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command could not be done
inline constexpr int kExitUsage = 2;   // bad arguments

class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message, int exitCode = kExitFailed)
        : std::runtime_error(message), exitCode_(exitCode)
    {
    }
    int ExitCode() const { return exitCode_; }

private:
    int exitCode_;
};

// A bad command line.
class UsageError : public HostError {
public:
    explicit UsageError(const std::string& message) : HostError(message, kExitUsage) {}
};

// A file the user named is not there: the readers below raise it (a
// HostError `cannot read WHAT "FILE": No such file or directory`) so that a
// caller can tell a missing file from one it cannot use. Every file a
// message of these readers names is quoted as ShownPath quotes it.
class FileNotFoundError : public HostError {
public:
    using HostError::HostError;
};

// Text of a Windows error code for messages: its name and number, for
// example "ERROR_FILE_NOT_FOUND (2)", followed by the platform's detail of
// that failure when it gave one (for the machine database: the file and
// SQLite's reason).
std::string WinErrorText(DWORD error);

// An HRESULT as a message shows it: its name when it has a common one, else
// its hexadecimal value.
std::string ResultName(HRESULT hr);

// The bytes of a file of the host, raising HostError `cannot read WHAT
// "FILE": REASON` (the system's reason, "Is a directory" for a folder) when
// it cannot be read whole.
std::string ReadHostFileBytes(const std::string& file, const std::string& what = "");

// As ReadHostFileBytes, for a file that must be a regular file. It is opened
// without blocking and checked on the open descriptor, so that a FIFO never
// stalls the reader and nothing can be swapped in after the check; anything
// else (a FIFO, a device, a socket, or a link to one) raises HostError
// "BEFORE<what it is>AFTER", for example "x is a FIFO, not a regular file".
std::string ReadRegularHostFileBytes(const std::string& file, const std::string& what, const std::string& before,
                                     const std::string& after);
// As above, refusing a file of more than `limit` bytes before reading it
// (and one that grows past it while read) with HostError `tooLarge`.
std::string ReadRegularHostFileBytes(const std::string& file, const std::string& what, const std::string& before,
                                     const std::string& after, std::size_t limit, const std::string& tooLarge);
// The regular file opened as ReadRegularHostFileBytes opens it, as a stream
// that reads and seeks it (for files too large to hold whole); raises as
// that reader does. The stream reads the file opened here, whatever the name
// comes to mean later.
std::unique_ptr<std::istream> OpenRegularHostFile(const std::string& file, const std::string& what,
                                                  const std::string& before, const std::string& after);
// What tells one state of a host file from another: which file it is, its
// size and its last change.
struct HostFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const HostFileStamp&) const = default;
};

// A regular file of the host held open, to be read a block at a time (a
// file too large to hold whole): opened and checked as
// ReadRegularHostFileBytes opens it, and refused with HostError `tooLarge`
// when it has more than `limit` bytes, before any of it is read. It reads
// the file opened here, whatever the name comes to mean later.
class RegularHostFile {
public:
    RegularHostFile(const std::string& file, const std::string& what, const std::string& before,
                    const std::string& after, std::uint64_t limit, const std::string& tooLarge);
    ~RegularHostFile();
    RegularHostFile(const RegularHostFile&) = delete;
    RegularHostFile& operator=(const RegularHostFile&) = delete;

    // Its length when it was opened.
    std::uint64_t Size() const { return stamp_.size; }
    // The file as it was when it was opened.
    const HostFileStamp& Stamp() const { return stamp_; }
    // Its `size` bytes from `offset` on. Raises HostError when they cannot
    // be read or the file no longer has them (it was cut since it was opened).
    void ReadAt(std::uint64_t offset, char* into, std::size_t size) const;

private:
    int fd_;
    HostFileStamp stamp_;
    std::string named_;
};

// Whether something is at the host path, or what it is cannot be told (a
// name too long, a folder on the way that cannot be searched): false only
// for a name that is not there, so that a reader of the file then says why
// it cannot read it. Never raises.
bool HostFileIsThere(const std::string& file);
// What a file of the host is when it is no regular file ("a FIFO", "a
// device", "a socket", "a folder"); empty for a regular file or a name that
// is not there. Never opens the file.
std::string NonRegularKind(const std::string& file);
// Raises HostError `the WHAT "PATH" is <what it is>, not a regular file` when
// the machine path (C:\...) names something other than a regular file; a
// name that is not there is left to the reader.
void RequireRegularMachineFile(const std::string& machinePath, const std::string& what);
// As RequireRegularMachineFile, for a file that is about to be read: a name
// that is not there raises FileNotFoundError `the WHAT "PATH" is not found`.
void RequireReadableMachineFile(const std::string& machinePath, const std::string& what);
// Raises FileNotFoundError `the WHAT "PATH" is not found`, saying for a path
// without a drive ("/dev/zero") that it was looked for on the machine's
// drive C:, and where.
[[noreturn]] void RaiseMachineFileNotFound(const std::string& machinePath, const std::string& what);

// The one rule for a file a command writes: its path names a regular file
// (or a link to one, whose file is written and the link kept) or nothing.
// Anything else (a FIFO, a device, a socket, a folder, a link to one of
// them or to no file) raises HostError `WHAT "FILE" is a FIFO, not a regular
// file: nothing is written`; it is looked at, never opened, so that nothing
// is replaced and nothing waits. A command checks its outputs with it before
// its work; the writers below check again.
void RequireOutputFile(const std::string& file, const std::string& what);
// As RequireOutputFile, for a machine path (C:\...), which messages name.
void RequireOutputMachineFile(const std::string& machinePath, const std::string& what);
// Writes the bytes as the whole new content of the output by that rule: into
// a new file beside it, which then takes its name, so that a write that
// fails or is killed leaves the file as it was (a file replaced keeps its
// permissions). Raises HostError `cannot write WHAT "FILE": REASON` with the
// system's reason.
void WriteOutputFile(const std::string& file, const std::string& what, std::string_view bytes);
// As WriteOutputFile, for a machine path (C:\...), which messages name.
void WriteOutputMachineFile(const std::string& machinePath, const std::string& what, std::string_view bytes);
// As WriteOutputFile, the content being the regular host file `from`, read a
// block at a time; answers the number of bytes written.
std::uint64_t CopyToOutputFile(const std::string& file, const std::string& what, const std::string& from);
// The bitmap written as an 8-bit RGB PNG picture by WriteOutputFile.
void WritePngOutputFile(HBITMAP bitmap, const std::string& file, const std::string& what);
// The test build's check of an output's new bytes before they take the
// output's name (the host path given): the error number of a write that
// fails there, 0 to go on. Unset, every write goes on.
void SetOutputWriteCheck(int (*check)(const std::string& file));

}  // namespace host
