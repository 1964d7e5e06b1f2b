// The sample printer's job-owner helper library: makes the job-owner and
// host-address attribute texts that the job-control header carries. The
// job owner is the name given, or the user of the process; the host address
// is "@HOST=" and the computer name.
//
// Every function writes a zero-terminated text into the output buffer when
// it fits the capacity in *size (terminator included) and answers 1; else 0
// with nothing written.
#include <cstdint>
#include <cstring>
#include <string>

#include "win/nls.h"
#include "win/sysinfo.h"

#define KV_HELPER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int Answer(const std::string& text, char* output, std::uint16_t* size)
{
    if (output == nullptr || size == nullptr || text.empty() || text.size() + 1 > *size) return 0;
    std::memcpy(output, text.c_str(), text.size() + 1);
    return 1;
}

std::string Narrow(const WCHAR* text)
{
    if (text == nullptr || *text == 0) return {};
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1) return {};
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), needed, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(needed) - 1);
    return narrow;
}

}  // namespace

KV_HELPER_EXPORT int DHGetQJCLStringOfJobOwnerFromInputW(std::uint16_t, const WCHAR* name, std::uint16_t, int,
                                                         char* output, std::uint16_t* size, std::uint16_t*)
{
    return Answer(Narrow(name), output, size);
}

KV_HELPER_EXPORT int DHGetQJCLStringOfJobOwnerStringFromUserHostName(std::uint16_t, std::uint16_t, int, char* output,
                                                                     std::uint16_t* size, std::uint16_t*)
{
    WCHAR user[UNLEN + 1] = {};
    DWORD length = UNLEN + 1;
    if (!GetUserNameW(user, &length)) return 0;
    return Answer(Narrow(user), output, size);
}

KV_HELPER_EXPORT int DHGetQJCLStringOfHostAddress(char* output, std::uint16_t* size, std::uint16_t*)
{
    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(computer, &length)) return 0;
    return Answer("@HOST=" + Narrow(computer), output, size);
}

KV_HELPER_EXPORT int DHIsValidJobOwnerStringCodeAndLengthW()
{
    return 0;
}

KV_HELPER_EXPORT int DHGetQJCLStringOfNup()
{
    return 0;
}
