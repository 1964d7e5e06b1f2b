// The hand-over file: the one file through which the user-interface plug-in
// passes a job's data block to the rendering plug-in of the job when its
// escapes cannot reach it. Both plug-ins use these routines, so both keep
// the same rules:
//
// - The folder is the job owner's temporary folder ("%TMP%", else "%TEMP%",
//   expanded for the calling user, who is the job's owner while its document
//   is rendered). There is no fall-back to the system folder: a file that
//   everyone may write there could be planted for another user's job.
// - The name is the job's CJobInfoFileName: 166 hexadecimal digits and
//   ".fif". Names from outside are taken only in exactly that form.
// - A writer never opens the final name. It creates a new file of an
//   unpredictable name in the same folder (exclusively, without following
//   links) and renames it to the job's name only when the block was written
//   whole; a file left unfinished is deleted.
// - A reader opens the name without following links and takes the file only
//   when it is a regular file with one name, at most 16 MiB, owned by the
//   user the reader runs as; it deletes the name afterwards whatever it found.
//
// Error style: Booleans and a small result enumeration; nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/kvfile.h"
#include "win/types.h"

namespace Kvpf {

// The largest hand-over file a reader takes.
inline constexpr DWORD kHandOverMaxSize = 16u * 1024u * 1024u;

// The job owner's temporary folder with a trailing backslash; false when
// neither variable expands.
bool GetHandOverFolder(std::u16string& folder);

// True for a bare hand-over file name: exactly 166 hexadecimal digits and
// ".fif" (either case), no folder, nothing else.
bool IsHandOverFileName(std::u16string_view name);

// The path of the hand-over file of a spool job: the folder and the job's
// name. False when the job cannot be read or there is no folder.
bool GetHandOverFilePath(HANDLE printer, DWORD jobId, std::u16string& path);

// Writes a hand-over file. Open (path, CKvFile::kWrite) takes the final
// path (its last part must be a hand-over file name) and creates the new
// temporary file beside it; Write appends; Commit renames the file to the
// final path (replacing a file of that name); Close or destruction without
// Commit deletes the temporary file.
class CHandOverFileWriter : public CKvFile {
public:
    CHandOverFileWriter() = default;
    ~CHandOverFileWriter() override;

    // False (nothing created) for another mode, a path whose last part is
    // not a hand-over file name, or when the file cannot be created.
    bool Open(const std::u16string& path, int mode) override;
    // The whole file under its final name; false (temporary file deleted)
    // when the rename fails or nothing is open.
    bool Commit();
    void Close() override;

    const std::u16string& TemporaryPath() const { return temporaryPath_; }

private:
    std::u16string finalPath_;
    std::u16string temporaryPath_;
};

enum class HandOverRead {
    kNoFile,   // nothing of that name
    kRead,     // the file's bytes were read whole
    kRefused,  // a link, a folder, a file with more names, too large, another user's, or a read that failed
};

// Reads the hand-over file at `path` into `bytes` and deletes its name (in
// every case but kNoFile).
HandOverRead ReadHandOverFile(const std::u16string& path, std::vector<BYTE>& bytes);

// Writes `bytes` as the hand-over file at `path` (temporary name, then
// rename); false when any step fails (nothing left behind).
bool WriteHandOverFile(const std::u16string& path, const void* bytes, DWORD length);

}  // namespace Kvpf
