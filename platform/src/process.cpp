// The process's command line as Windows hands it out, its split into
// arguments, and the image name of the spooler's print host process.
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "widetext.h"
#include "win/environment.h"
#include "machine/machine.h"
#include "win/memory.h"
#include "win/modules.h"
#include "win/shell.h"
#include "win/spooler.h"
#include "win/threads.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// One argument quoted the way CommandLineToArgvW reads it back: quotes when
// it is empty or holds blanks or quotes, backslashes doubled before a quote.
std::u16string QuoteArgument(const std::u16string& arg)
{
    if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) return arg;
    std::u16string out = u"\"";
    size_t backslashes = 0;
    for (char16_t c : arg) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, u'\\');
    out.push_back(u'"');
    return out;
}

// The program path (always quoted, as the shell starts programs) and the
// arguments of the host process, each in Windows form.
std::u16string BuildCommandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        args.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    if (args.empty()) return u"\"C:\\program.exe\"";
    std::u16string line(1, u'"');
    line.append(machine::WindowsPath(args[0])).push_back(u'"');
    for (size_t i = 1; i < args.size(); ++i) {
        line.push_back(u' ');
        line.append(QuoteArgument(machine::FromUtf8(args[i])));
    }
    return line;
}

// Splits a command line by the rules of CommandLineToArgvW (see shell.h).
std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> args;
    size_t i = 0;
    // The program name: up to the closing quote, or up to the first blank;
    // backslashes are plain characters here.
    std::u16string program;
    if (i < line.size() && line[i] == u'"') {
        ++i;
        while (i < line.size() && line[i] != u'"') program.push_back(line[i++]);
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && !IsBlank(line[i])) program.push_back(line[i++]);
    }
    args.push_back(std::move(program));

    while (true) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::u16string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == u'\\') {
                size_t backslashes = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    arg.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        arg.push_back(u'"');
                        ++i;
                    }
                } else {
                    arg.append(backslashes, u'\\');
                }
                continue;
            }
            if (line[i] == u'"') {
                // Inside quotes a doubled quote is one literal quote.
                if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg.push_back(u'"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(line[i++]);
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::mutex& CommandLineLock()
{
    static std::mutex lock;
    return lock;
}

// The process's command line, the host's own until a program plays another
// process (held under CommandLineLock).
std::u16string& ProcessCommandLine()
{
    static std::u16string line = BuildCommandLine();
    return line;
}

}  // namespace

namespace machine {

void SetProcessCommandLine(const std::u16string& line)
{
    std::lock_guard guard(CommandLineLock());
    ProcessCommandLine() = line.empty() ? BuildCommandLine() : line;
}

}  // namespace machine

extern "C" {

PLATFORM_API LPWSTR WINAPI GetCommandLineW()
{
    std::lock_guard guard(CommandLineLock());
    std::u16string& line = ProcessCommandLine();
    return line.data();
}

PLATFORM_API LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs)
{
    if (DWORD fault = machine::TakeFault("CommandLineToArgvW")) {
        SetLastError(fault);
        return nullptr;
    }
    if (!pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> args;
    if (!lpCmdLine || !*lpCmdLine) {
        WCHAR path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        args.emplace_back(path, n);
    } else {
        args = SplitCommandLine(lpCmdLine);
    }
    // One block: the pointer array (with a closing null) and the texts after it.
    size_t pointers = (args.size() + 1) * sizeof(LPWSTR);
    size_t bytes = pointers;
    for (const auto& a : args) bytes += (a.size() + 1) * sizeof(WCHAR);
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<WCHAR*>(block + pointers);
    for (size_t k = 0; k < args.size(); ++k) {
        argv[k] = text;
        args[k].copy(text, args[k].size());
        text[args[k].size()] = 0;
        text += args[k].size() + 1;
    }
    argv[args.size()] = nullptr;
    *pNumArgs = static_cast<int>(args.size());
    return argv;
}

PLATFORM_API DWORD WINAPI GetPrintHostImageNameW(LPWSTR lpBuffer, DWORD nSize)
{
    return platform::CopyWithSizeProtocol(machine::FromUtf8(machine::Setting("print_host_image")), lpBuffer, nSize);
}

PLATFORM_API DWORD WINAPI GetComponentWaitLimit()
{
    return machine::SettingNumber("component_wait_ms");
}

}  // extern "C"
