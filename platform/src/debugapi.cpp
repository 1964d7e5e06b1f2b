// Debug strings, kept for the machine's controls.
#include "win/debugapi.h"

#include <mutex>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

// Debug strings from the whole process collect in one list, in the order the calls take the lock,
// and stay there until cleared.
struct DebugOutput {
    std::mutex lock;
    std::vector<std::u16string> strings;
};

DebugOutput& Output()
{
    static auto* output = new DebugOutput;  // written by libraries unloaded at exit
    return *output;
}

}  // namespace

extern "C" void WINAPI OutputDebugStringW(LPCWSTR lpOutputString)
{
    if (lpOutputString == nullptr) return;
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> guard(output.lock);
    // The text is copied, so the caller may free its buffer afterwards.
    output.strings.emplace_back(lpOutputString);
}

namespace machine {

std::vector<std::u16string> DebugStrings()
{
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> guard(output.lock);
    // The copy is made before the guard lets go, so later writes do not touch it.
    return output.strings;
}

void ClearDebugStrings()
{
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> guard(output.lock);
    output.strings.clear();
}

}  // namespace machine
