// The call log of a helper library or outside stand-in: each call it
// receives appended to a file of the machine as one line, for the tests to
// read the calls back in order.
#pragma once

#include <string>

#include "win/files.h"
#include "win/handleapi.h"

namespace kvhelper {

inline void AppendCallLog(const char16_t* logFile, const std::string& line)
{
    HANDLE file = CreateFileW(logFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace kvhelper
