// Feeds arbitrary answer buffers of the account-prompt component to the
// reading of its answers: whatever the bytes, every field of the prompted
// area keeps a terminator inside it, and refused answers leave the area as
// it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "docevent/accountpromptrun.h"

namespace {

template <std::size_t N>
bool AccountFuzzTerminated(const WCHAR (&field)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (field[i] == u'\0') return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The component writes at most 1,024 bytes; two zeros follow them.
    char buffer[1026] = {};
    std::memcpy(buffer, data, size < 1024 ? size : 1024);
    Kvpf::PromptedAccountArea area{};
    Kvpf::AccountPromptRequest request;
    request.answers = &area;
    request.scramblePassword = size % 2 == 0;
    const bool taken = Kvpf::TakePromptAnswers(buffer, request);
    if (!AccountFuzzTerminated(area.userId) || !AccountFuzzTerminated(area.password) ||
        !AccountFuzzTerminated(area.accountId))
        std::abort();
    // A refused answer list leaves the area as it was.
    if (!taken && (area.userId[0] != u'\0' || area.password[0] != u'\0' || area.accountId[0] != u'\0'))
        std::abort();
    return 0;
}
