// What the driver asks the shell and the help viewer to open: checked and
// answered as they would answer, recorded for the tests, never run.
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "api_call.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "win/htmlhelp.h"
#include "win/shell.h"
#include "win/user.h"

namespace {

// One process-wide store shared by both entry points, the query functions and the root-change
// callback. The lock guards the three lists and the flag, and no code here touches them without
// it.
struct LaunchRecords {
    std::mutex lock;
    std::vector<machine::ui::ShellLaunch> shell;
    std::vector<machine::ui::HelpRequest> help;
    // Windows opened by OpenViewer and not yet taken by CloseViewers. A window destroyed some
    // other way stays listed, so a handle here may be stale.
    std::vector<HWND> viewers;
    bool listening = false;
};

// A new machine root starts with no records.
void Forget();

// Takes the lock for the first-use check and gives it up before returning. Callers must therefore
// fetch the reference first and lock afterwards: the mutex is not recursive, and calling this with
// it held would deadlock.
LaunchRecords& Records()
{
    static auto* records = new LaunchRecords;  // records may outlive static destruction
    std::lock_guard<std::mutex> guard(records->lock);
    if (!records->listening) {
        records->listening = true;
        machine::OnRootChanged(Forget);
    }
    return *records;
}

void Forget()
{
    // The viewers list is left alone, so windows opened under the previous root can still be
    // closed by HH_CLOSE_ALL.
    LaunchRecords& r = Records();
    std::lock_guard<std::mutex> guard(r.lock);
    r.shell.clear();
    r.help.clear();
}

// Null and empty text become the same, so a record cannot tell them apart.
std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Folds ASCII letters only; other characters must match exactly.
char16_t Folded(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameFolded(std::u16string_view a, std::u16string_view b)
{
    // The sizes must be compared first, since this form of std::equal reads as many characters
    // from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return Folded(x) == Folded(y);
           });
}

// An address with a scheme ("https://...", "mailto:...") rather than a path.
bool IsAddress(std::u16string_view file)
{
    const std::size_t colon = file.find(u':');
    if (colon == std::u16string_view::npos || colon < 2) return false;  // "C:" is a drive
    // A character outside the scheme set means a path. For "mailto:x" the six characters before
    // the colon pass; a quoted "C:\a" fails on its opening quote and goes on to the path checks.
    for (std::size_t i = 0; i < colon; ++i) {
        const char16_t c = Folded(file[i]);
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

bool HasDrive(std::u16string_view path)
{
    // Looks at the first two characters only, so a share such as "\\server\dir" counts as well.
    return (path.size() >= 2 && path[1] == u':') || (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\');
}

bool ExistsOnMachine(const std::u16string& windowsPath)
{
    std::error_code ec;
    // With the error_code overload, a failed lookup reads as "not there" instead of throwing.
    return std::filesystem::exists(machine::HostPath(windowsPath), ec);
}

// The shell's answer: above 32 on success, else its error (the last error
// set to match).
INT_PTR ShellAnswer(std::u16string_view verb, const std::u16string& file, const std::u16string& directory)
{
    static constexpr std::u16string_view kVerbs[] = {u"open", u"edit", u"explore", u"print", u"runas"};
    // An empty verb is accepted as the default. The verb is judged before the file, so an unknown
    // verb with no file answers SE_ERR_NOASSOC.
    if (!verb.empty() && std::none_of(std::begin(kVerbs), std::end(kVerbs), [&](auto v) { return SameFolded(v, verb); })) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return SE_ERR_NOASSOC;
    }
    if (file.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return SE_ERR_FNF;
    }
    if (IsAddress(file)) return 42;
    std::u16string path = file;
    // The size test keeps a lone quote, which is both front and back, from being stripped as a
    // pair.
    if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"') path = path.substr(1, path.size() - 2);
    // "a.txt" in "C:\dir" becomes "C:\dir\a.txt"; in "C:\" no second backslash is added.
    if (!HasDrive(path) && !directory.empty()) path = directory + (directory.back() == u'\\' ? u"" : u"\\") + path;
    // No search path is tried: a bare name without a directory is not found.
    if (!HasDrive(path) || !ExistsOnMachine(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return SE_ERR_FNF;
    }
    return 42;
}

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The help viewer's window class, registered once per process.
bool RegisterViewerClass()
{
    // The outcome is kept for the life of the process, so a failed registration is not retried.
    static const bool registered = [] {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof(cls);
        cls.style = CS_GLOBALCLASS;
        cls.lpfnWndProc = ViewerProc;
        cls.lpszClassName = u"HH Parent";
        return RegisterClassExW(&cls) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// The window gets the file as its title and is created without WS_VISIBLE, so it exists but does
// not show.
HWND OpenViewer(const std::u16string& file)
{
    if (!RegisterViewerClass()) return nullptr;
    HWND viewer = CreateWindowExW(0, u"HH Parent", file.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (viewer) {
        LaunchRecords& r = Records();
        std::lock_guard<std::mutex> guard(r.lock);
        r.viewers.push_back(viewer);
    }
    return viewer;
}

void CloseViewers()
{
    std::vector<HWND> viewers;
    {
        LaunchRecords& r = Records();
        std::lock_guard<std::mutex> guard(r.lock);
        // The swap empties the shared list under the lock, and the windows are destroyed after it
        // is released. DestroyWindow calls window procedures synchronously, and one that came back
        // into this code would otherwise deadlock.
        viewers.swap(r.viewers);
    }
    for (HWND viewer : viewers)
        if (IsWindow(viewer)) DestroyWindow(viewer);
}

}  // namespace

namespace machine::ui {

// Returns a copy made under the lock, so later launches or a root change do not disturb the
// caller's list.
std::vector<ShellLaunch> ShellLaunches()
{
    LaunchRecords& r = Records();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.shell;
}

std::vector<HelpRequest> HelpRequests()
{
    LaunchRecords& r = Records();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.help;
}

}  // namespace machine::ui

extern "C" PLATFORM_API HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile,
                                                       LPCWSTR lpParameters, LPCWSTR lpDirectory, INT nShowCmd)
{
    machine::ui::ShellLaunch launch{hwnd,         TextOf(lpOperation), TextOf(lpFile), TextOf(lpParameters),
                                    TextOf(lpDirectory), nShowCmd,      0};
    launch.result = platform::LastErrorCall("ShellExecuteW", INT_PTR{SE_ERR_ACCESSDENIED}, [&]() -> INT_PTR {
        return ShellAnswer(launch.verb, launch.file, launch.directory);
    });
    LaunchRecords& r = Records();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        // Recorded once the answer is known, so refused launches appear too, with their error as
        // the result.
        r.shell.push_back(launch);
    }
    return reinterpret_cast<HINSTANCE>(launch.result);
}

extern "C" PLATFORM_API HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData)
{
    machine::ui::HelpRequest request{hwndCaller, TextOf(pszFile), {}, uCommand, dwData, nullptr};
    // "C:\a.chm::/t.htm" splits into file "C:\a.chm" and topic "/t.htm". The topic must be copied
    // before the resize cuts it off.
    const std::size_t split = request.file.find(u"::");
    if (split != std::u16string::npos) {
        request.topic = request.file.substr(split + 2);
        request.file.resize(split);
    }
    // Closing needs no file and leaves the window null. Other commands open a viewer only for an
    // existing file with a full path; the topic is not checked.
    if (uCommand == HH_CLOSE_ALL) {
        CloseViewers();
    } else if ((uCommand == HH_DISPLAY_TOPIC || uCommand == HH_DISPLAY_TOC || uCommand == HH_DISPLAY_INDEX ||
                uCommand == HH_HELP_CONTEXT) &&
               HasDrive(request.file) && ExistsOnMachine(request.file)) {
        request.window = platform::LastErrorCall("HtmlHelpW", static_cast<HWND>(nullptr),
                                                 [&]() -> HWND { return OpenViewer(request.file); });
    }
    LaunchRecords& r = Records();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        // Requests that opened nothing are recorded as well, with a null window.
        r.help.push_back(request);
    }
    return request.window;
}
