// The name of the hand-over file through which the user-interface plug-in
// passes a job's data to the rendering plug-in when it cannot hand them over
// in the job itself. Both sides make the name from nothing but the spooler's
// information about the print job, so both make the same name.
//
// The key (83 bytes, all cleared first): the submission time (year 16-bit
// little-endian, month, day, hour, minute, second as one byte each,
// milliseconds 16-bit), the last 20 characters of the user name and the first
// 15 of the machine name, each as UTF-16LE with a terminator in a field of 21
// and 16 code units. The name is the key in upper-case hexadecimal and
// ".fif": always 170 characters.
#pragma once

#include <array>
#include <string>

#include "win/spooler.h"
#include "win/types.h"

namespace Kvpf {

class CJobInfoFileName {
public:
    static constexpr std::size_t kKeySize = 83;

    CJobInfoFileName() = default;
    virtual ~CJobInfoFileName() = default;

    // Replaces `name` with the file name; E_FAIL, with `name` unchanged, when
    // no key was set.
    virtual HRESULT GetFileName(std::u16string& name) const;
    // Builds the key from the job's level-1 information; 0.
    virtual HRESULT SetKey(const JOB_INFO_1W& job);

    // The level-1 information of the job, then SetKey; E_FAIL when the job
    // cannot be read.
    HRESULT SetKeyFromJob(HANDLE printer, DWORD jobId);

    const std::array<BYTE, kKeySize>& Key() const { return key_; }

private:
    std::array<BYTE, kKeySize> key_{};
    bool keySet_ = false;
};

}  // namespace Kvpf
