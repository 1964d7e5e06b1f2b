/*
 * Lays a print job's submission time, user name and machine name into a fixed byte key and spells
 * that key in hexadecimal as a file name. SetKeyFromJob loads the job from the spooler and passes
 * it to SetKey; GetFileName fails until a key was set.
 */
#include "jobinfofilename.h"

#include <string_view>

#include "spooler/infobuffers.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

constexpr std::size_t kUserOffset = 9;
constexpr std::size_t kUserUnits = 21;
constexpr std::size_t kMachineOffset = 51;
constexpr std::size_t kMachineUnits = 16;
// The fields adjoin without gaps: 9 + 42 = 51 and 51 + 32 = 83.
static_assert(kMachineOffset + 2 * kMachineUnits == CJobInfoFileName::kKeySize);
static_assert(kUserOffset + 2 * kUserUnits == kMachineOffset);

void PutUtf16(std::array<BYTE, CJobInfoFileName::kKeySize>& key, std::size_t offset, std::u16string_view text)
{
    // Writes no terminator: the cleared key supplies it, so callers must leave one unit free.
    for (std::size_t i = 0; i < text.size(); ++i) win::StoreLe16(key, offset + 2 * i, text[i]);
}

std::u16string_view Text(const WCHAR* text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

}  // namespace

HRESULT CJobInfoFileName::SetKey(const JOB_INFO_1W& job)
{
    // Remains of an earlier, longer name would change the file name.
    key_.fill(0);
    const SYSTEMTIME& t = job.Submitted;
    win::StoreLe16(key_, 0, t.wYear);
    key_[2] = static_cast<BYTE>(t.wMonth);
    key_[3] = static_cast<BYTE>(t.wDay);
    key_[4] = static_cast<BYTE>(t.wHour);
    key_[5] = static_cast<BYTE>(t.wMinute);
    key_[6] = static_cast<BYTE>(t.wSecond);
    win::StoreLe16(key_, 7, t.wMilliseconds);
    std::u16string_view user = Text(job.pUserName);
    // Keeps the tail: a name of 25 units loses its first 5.
    if (user.size() > kUserUnits - 1) user = user.substr(user.size() - (kUserUnits - 1));
    PutUtf16(key_, kUserOffset, user);
    std::u16string_view machine = Text(job.pMachineName);
    PutUtf16(key_, kMachineOffset, machine.substr(0, kMachineUnits - 1));
    keySet_ = true;
    return S_OK;
}

HRESULT CJobInfoFileName::GetFileName(std::u16string& name) const
{
    if (!keySet_) return E_FAIL;
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string made;
    made.reserve(2 * kKeySize + 4);
    for (BYTE b : key_) {
        made.push_back(kDigits[b >> 4]);
        made.push_back(kDigits[b & 0xF]);
    }
    made += u".fif";
    name = std::move(made);
    return S_OK;
}

HRESULT CJobInfoFileName::SetKeyFromJob(HANDLE printer, DWORD jobId)
{
    CJobInfoBuffer job(printer, jobId, 1);
    if (!job.LoadJobInfo()) return E_FAIL;
    // SetKey copies what it needs while the job buffer still exists.
    return SetKey(*reinterpret_cast<const JOB_INFO_1W*>(job.Get()));
}

}  // namespace Kvpf
