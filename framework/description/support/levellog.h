// The levelled diagnostic log: time-stamped lines appended to
// "<temporary folder>\<file name part>.log". Off unless a threshold is set;
// the rendering plug-in sets both settings at process attach.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Kvps {

enum LogLevel : std::int32_t {
    kLogNone = 0,
    kLogInfo = 1,
    kLogNotice = 2,
    kLogWarn = 3,
    kLogError = 4,
    kLogAssert = 5,
};

// Process-wide settings. A threshold outside 1 to 5 switches the log off (0).
void SetDebugLogThreshold(std::int32_t threshold);
std::int32_t DebugLogThreshold();
void SetDebugLogFileName(const std::u16string& fileNamePart);
std::u16string DebugLogFileName();

// Writes one line for a level from the threshold up to 5: the prefix
// "KVPS[<level name>]: ", then "<file name>(<line>): " when a source file is
// given (the part after its last backslash), then "<function>: " when one is
// given, then the formatted message cut to 256 characters. -1 for a null
// format, else 0 (also when nothing is written).
std::int32_t DebugLogPrintf(std::int32_t level, const char* sourceFile, std::int32_t line,
                            const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Appends "YYYY/MM/DD hh:mm:ss <text>\r\n" (local time) to the log file; a
// single trailing line feed of the text is not written. Lines that cannot be
// written (no temporary folder, file held by another writer) are lost.
void WriteLogLine(std::string_view text);

}  // namespace Kvps
