// The levelled diagnostic log file.
#include "support/levellog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "win/files.h"
#include "win/handleapi.h"
#include "win/scoped.h"
#include "win/sysinfo.h"

namespace Kvps {
namespace {

// Indexed by the level number, so the order must follow LogLevel; DebugLogPrintf turns away levels
// past the last entry before it looks here.
constexpr const char* kLevelNames[] = {"NONE", "INFO", "NOTICE", "WARN", "ERROR", "ASSERT"};
constexpr std::size_t kMaxPrefix = 255;
constexpr std::size_t kMaxMessage = 256;
constexpr std::size_t kMaxTempPath = 259;

// The threshold is atomic so that a call with the log off takes no lock; the name is a string and
// needs one.
struct LogSettings {
    std::atomic<std::int32_t> threshold{0};
    std::mutex nameLock;
    std::u16string fileName;
};

LogSettings& Settings()
{
    // Built on first use, so the settings exist even for a caller that runs during static
    // initialisation.
    static LogSettings settings;
    return settings;
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    if (bytes.empty()) return true;
    DWORD written = 0;
    // A short write counts as a failure, which stops the rest of the line in WriteLogLine.
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

void SetDebugLogThreshold(std::int32_t threshold)
{
    Settings().threshold.store(threshold >= kLogInfo && threshold <= kLogAssert ? threshold : 0);
}

std::int32_t DebugLogThreshold()
{
    return Settings().threshold.load();
}

void SetDebugLogFileName(const std::u16string& fileNamePart)
{
    std::lock_guard<std::mutex> guard(Settings().nameLock);
    Settings().fileName = fileNamePart;
}

std::u16string DebugLogFileName()
{
    std::lock_guard<std::mutex> guard(Settings().nameLock);
    // The copy is made while the lock is held, so a later change of name cannot disturb the
    // caller.
    return Settings().fileName;
}

std::int32_t DebugLogPrintf(std::int32_t level, const char* sourceFile, std::int32_t line,
                            const char* function, const char* format, ...)
{
    if (!format) return -1;
    // Read once, so both tests below see the same value. A threshold of at least 1 also keeps
    // negative levels and level 0 away from the name table.
    const std::int32_t threshold = DebugLogThreshold();
    // Levels above the last named one are not written (there is no name for them).
    if (threshold == 0 || level < threshold || level > kLogAssert) return 0;

    std::string prefix = std::string("KVPS[") + kLevelNames[level] + "]: ";
    if (sourceFile && *sourceFile) {
        std::string_view file(sourceFile);
        if (const std::size_t slash = file.rfind('\\'); slash != std::string_view::npos)
            file.remove_prefix(slash + 1);
        prefix.append(file).append("(").append(std::to_string(line)).append("): ");
    }
    if (function && *function) prefix.append(function).append(": ");
    if (prefix.size() > kMaxPrefix) prefix.resize(kMaxPrefix);

    // vsnprintf cuts a longer message and still terminates it; the extra element leaves room for
    // 256 characters.
    char message[kMaxMessage + 1] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    WriteLogLine(prefix + message);
    return 0;
}

void WriteLogLine(std::string_view text)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);

    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // When the buffer is too small the call returns the size it needs, so a large result means the
    // folder was not filled in.
    if (length == 0 || length > kMaxTempPath) return;
    const std::u16string path = std::u16string(folder, length) + DebugLogFileName() + u".log";

    // Share mode 0 keeps other writers out until the handle closes, so the three writes of one
    // line stay together.
    win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.valid()) return;
    if (SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return;
    // The line end is added below, so a text ending in a line feed would otherwise leave an empty
    // line.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (WriteAll(file.get(), stamp) && WriteAll(file.get(), text)) WriteAll(file.get(), "\r\n");
}

}  // namespace Kvps
