// Operating-system helpers: invocation context, Windows version, protected
// mode and the device-capability queries the UI plug-in answers itself.
#include "support/oshelpers.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string_view>

#include "support/convert.h"
#include "win/debugapi.h"
#include "win/devcaps.h"
#include "win/files.h"
#include "win/fileversion.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/scoped.h"
#include "win/version.h"
#include "win/window.h"

namespace Kvpf {
namespace {

constexpr UINT kDefaultsTitleIdLegacy = 18026;  // whole string is the title
constexpr UINT kDefaultsTitleIdMui = 15382;     // the title follows three leading characters
constexpr int kTitleBufferSize = 260;

// Markers of the printing-defaults title that Windows uses when its own
// library does not answer.
constexpr const char16_t* kBuiltInDefaultsMarkers[] = {u"標準の設定", u"Printing Default"};

// A version answer kept for the process: -1 not known yet, else 0 or 1.
class CachedAnswer {
public:
    // Takes no lock: threads that arrive together may each run compute and store their result,
    // which does no harm as long as compute gives the same answer each time.
    template <class F>
    bool Get(F compute)
    {
        int v = value_.load();
        if (v < 0) {
            v = compute() ? 1 : 0;
            value_.store(v);
        }
        return v == 1;
    }
    void Reset() { value_.store(-1); }

private:
    std::atomic<int> value_{-1};
};

CachedAnswer g_xpOrLater;
CachedAnswer g_vistaOrLater;
CachedAnswer g_win10OrLater;

// Climbs until GetParent gives null. GetParent also returns the owner of a popup window, so the
// climb passes from a dialog to the window that owns it.
HWND Outermost(HWND window)
{
    for (HWND parent = GetParent(window); parent; parent = GetParent(window)) window = parent;
    return window;
}

// The window just below the outermost one on the way up from `window` (the
// window itself when it has no parent).
HWND BelowOutermost(HWND window)
{
    HWND below = window;
    // The loop stops at the last window that still has a parent: for page, sheet and owner,
    // starting from the page, it gives the sheet.
    for (HWND parent = GetParent(window); parent && GetParent(parent); parent = GetParent(parent)) below = parent;
    return below;
}

std::u16string WindowText(HWND window)
{
    WCHAR text[kTitleBufferSize] = {};
    // A failed call and an empty title both give 0 and so an empty string; a title longer than 259
    // characters is cut.
    const int n = GetWindowTextW(window, text, kTitleBufferSize);
    return std::u16string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The title must contain the marker; when the printer name (part of the
// title) contains it too, the title must contain it a second time.
bool TitleHasMarker(std::u16string_view title, std::u16string_view marker, std::u16string_view printerName)
{
    // An empty marker would be found at the start of any title.
    if (marker.empty()) return false;
    const std::size_t first = title.find(marker);
    if (first == std::u16string_view::npos) return false;
    if (printerName.find(marker) == std::u16string_view::npos) return true;
    // For a printer named "Printing Default A", the title "Printing Default A Properties" holds
    // the marker once and fails, while "Printing Default A Printing Defaults" holds it twice and
    // passes.
    return title.find(marker, first + marker.size()) != std::u16string_view::npos;
}

std::u16string FolderOf(UINT (*getFolder)(LPWSTR, UINT))
{
    WCHAR buffer[MAX_PATH] = {};
    const UINT n = getFolder(buffer, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length, and the buffer then holds no
    // usable path.
    return n > 0 && n < MAX_PATH ? std::u16string(buffer, n) : std::u16string();
}

std::u16string FormatHex4(DWORD value)
{
    // Pads to four lower-case digits: 0x411 becomes "0411".
    char text[16];
    std::snprintf(text, sizeof text, "%04x", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// HKCU "Control Panel\Desktop" "MultiUILanguageID" as text, when present.
bool ReadMultiUiLanguageId(std::u16string& value)
{
    win::ScopedKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, KEY_READ, key.out()) != ERROR_SUCCESS)
        return false;
    BYTE data[520 + sizeof(WCHAR)] = {};
    // A value of more than 520 bytes makes the query fail and is treated as missing.
    DWORD size = 520;
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), u"MultiUILanguageID", nullptr, &type, data, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    std::u16string text(reinterpret_cast<const WCHAR*>(data), size / sizeof(WCHAR));
    // The stored size usually counts the terminator, and a registry string may also lack one;
    // cutting at the first zero handles both.
    text = text.substr(0, text.find(u'\0'));
    if (text.empty()) return false;
    value = text;
    return true;
}

std::u16string FirstPreferredUiLanguage()
{
    // The call counts characters and answers a question without a buffer
    // with the size; the protocol counts bytes, and that answer is its first
    // "too small".
    ULONG count = 0;
    const SpoolerBlock block = ReadSpoolerValue([&](BYTE* buffer, DWORD capacity, DWORD* needed) -> DWORD {
        ULONG characters = capacity / sizeof(WCHAR);
        const BOOL read =
            GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, reinterpret_cast<PZZWSTR>(buffer), &characters);
        *needed = characters * sizeof(WCHAR);
        if (!read) return LastCallError();
        return buffer == nullptr && characters != 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS;
    });
    const auto* text = block.As<WCHAR>();
    if (text == nullptr) return {};
    // The list is a run of zero-terminated strings in order of preference, so the text before the
    // first zero is the user's first choice.
    const std::u16string_view list(text, block.size / sizeof(WCHAR));
    return std::u16string(list.substr(0, list.find(u'\0')));
}

}  // namespace

// Takes the module that created the outermost window and compares its file name, without folder
// and extension, with SHELL32, letter case included. A lookup that fails gives false, which
// GetInvocationContext reads as an application's window.
bool IsShellOwnedWindow(HWND window)
{
    if (!window) return false;
    const auto module = reinterpret_cast<HMODULE>(GetWindowLongPtrW(Outermost(window), GWLP_HINSTANCE));
    if (!module) return false;
    WCHAR path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    std::u16string_view name(path, n);
    if (const std::size_t slash = name.find_last_of(u"\\/"); slash != std::u16string_view::npos)
        name.remove_prefix(slash + 1);
    if (const std::size_t dot = name.rfind(u'.'); dot != std::u16string_view::npos) name = name.substr(0, dot);
    return name == u"SHELL32";
}

// Picks the file and string by system: a MUI language id leads to the fallback folder under the
// Windows directory, version classes 1 to 3 to printui.dll itself, and later ones to the .mui file
// of the user's first display language. The caller's title is written only on success.
bool GetSystemDefaultsTitle(std::u16string& title)
{
    std::u16string folder;
    std::u16string file;
    UINT id = 0;
    std::u16string languageId;
    std::uint32_t language = 0;
    // A language id that is no hexadecimal number is ignored like a missing one.
    if (ReadMultiUiLanguageId(languageId) && !languageId.empty() &&
        !ParseWholeNumber(WideToUtf8(languageId), language, 16)) {
        OutputDebugStringW(u"MUI language id ignored: not a hexadecimal number");
        languageId.clear();
    }
    if (!languageId.empty()) {
        const std::u16string windows = FolderOf(&GetWindowsDirectoryW);
        // Parsing the id and formatting it again evens out its spelling: "411" and "0411" lead to
        // the same folder.
        folder = windows + u"\\MUI\\Fallback\\" + FormatHex4(static_cast<DWORD>(language)) + u"\\";
        file = u"printui.dll.mui";
        id = kDefaultsTitleIdLegacy;
    } else {
        const std::int32_t versionClass = GetWindowsVersionClass();
        if (versionClass == 0) return false;
        const std::u16string system = FolderOf(&GetSystemDirectoryW);
        if (versionClass <= 3) {
            folder = system + u"\\";
            file = u"printui.dll";
            id = kDefaultsTitleIdLegacy;
        } else {
            const std::u16string language = FirstPreferredUiLanguage();
            if (language.empty()) return false;
            folder = system + u"\\" + language + u"\\";
            file = u"printui.dll.mui";
            id = kDefaultsTitleIdMui;
        }
    }

    // The module is released on return, so the string is copied out of it first.
    win::ScopedModule library(LoadLibraryW((folder + file).c_str()));
    if (!library.get()) return false;
    WCHAR text[kTitleBufferSize] = {};
    const int n = LoadStringW(library.get(), id, text, kTitleBufferSize);
    if (n <= 0) return false;
    std::u16string found(text, static_cast<std::size_t>(n));
    // A string of three characters or fewer leaves an empty title. The function still returns true
    // then, and TitleHasMarker turns the empty marker down.
    if (id == kDefaultsTitleIdMui) found.erase(0, std::min<std::size_t>(3, found.size()));
    title = found;
    return true;
}

// Sorts the call mainly by the sheet kind; the window title is consulted only for the user-default
// sheet, which can stand for either printing defaults or printing preferences. The detail records
// which marker settled that, and stays kDetailNone for the other kinds.
std::int32_t GetInvocationContext(HWND window, const std::u16string& printerName, std::int32_t kind,
                                  std::int32_t* detail)
{
    std::int32_t unusedDetail = 0;
    if (!detail) detail = &unusedDetail;
    *detail = kDetailNone;

    // Before version 5.1 the kind passed in is not relied on: a window not owned by the shell
    // means a document sheet, and a document sheet under a shell window becomes the user-default
    // one.
    if (!g_xpOrLater.Get([] { return IsWindowsVersionOrGreater(5, 1); })) {
        if (!IsShellOwnedWindow(window))
            kind = kSheetDocument;
        else if (kind == kSheetDocument)
            kind = kSheetUserDefaultDocument;
    }

    switch (kind) {
    case kSheetPrinterProperties: return kInvokedPrinterProperties;
    case kSheetUserDefaultDocument: break;
    case kSheetDocument: return kInvokedApplication;
    case kSheetNoParameters: return kInvokedWithoutParameters;
    case 4: return kInvokedSheetKind4;
    default: return kInvokedUnknown;
    }

    // Without a window the title is empty, no marker can match, and the answer is printing
    // preferences.
    const std::u16string title = window ? WindowText(BelowOutermost(window)) : std::u16string();
    std::u16string systemMarker;
    if (GetSystemDefaultsTitle(systemMarker) && TitleHasMarker(title, systemMarker, printerName)) {
        *detail = kDetailSystemMarker;
        return kInvokedPrintingDefaults;
    }
    // Also reached when the system's title was loaded but did not match, not just when loading
    // failed.
    for (const char16_t* marker : kBuiltInDefaultsMarkers) {
        if (TitleHasMarker(title, marker, printerName)) {
            *detail = kDetailBuiltInMarker;
            return kInvokedPrintingDefaults;
        }
    }
    *detail = kDetailNoMarker;
    return kInvokedPrintingPreferences;
}

bool IsWindowsVersionOrGreater(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = major;
    wanted.dwMinorVersion = minor;
    const DWORDLONG mask =
        VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), VER_MINORVERSION,
                            VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION, mask) != FALSE;
}

bool IsWindowsVistaOrLater()
{
    return g_vistaOrLater.Get([] { return IsWindowsVersionOrGreater(6, 0); });
}

// Classes 1, 2 and 3 are versions 5.0, 5.1 and 5.2, class 4 is any 6.x and class 5 is 10.0 or
// later; 0 means too old, unknown or unreadable. GetVersionExW reports 6.2 on newer systems to a
// process whose manifest does not declare support for them, and such a process gets class 4.
std::int32_t GetWindowsVersionClass()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info) || info.dwMajorVersion <= 4) return 0;
    if (info.dwMajorVersion == 5) {
        switch (info.dwMinorVersion) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 3;
        default: return 0;
        }
    }
    if (info.dwMajorVersion == 6) return 4;
    return g_win10OrLater.Get([] { return IsWindowsVersionOrGreater(10, 0); }) ? 5 : 0;
}

// Puts the answers back to unknown, so the next question asks the system again.
void ResetWindowsVersionCache()
{
    g_xpOrLater.Reset();
    g_vistaOrLater.Reset();
    g_win10OrLater.Reset();
}

SpoolerBlock ReadFileVersionBlock(const WCHAR* path)
{
    // The size call's answer is the first "too small"; the read takes the
    // handle it gave.
    DWORD handle = 0;
    // The handle is captured by reference because it must last from the size call to the read
    // call.
    return ReadSpoolerValue([&](BYTE* buffer, DWORD capacity, DWORD* needed) -> DWORD {
        if (buffer == nullptr) {
            *needed = GetFileVersionInfoSizeW(path, &handle);
            // A size of 0 is the call's failure answer, so the last error is passed on instead of
            // a request for a buffer.
            return *needed != 0 ? ERROR_INSUFFICIENT_BUFFER : LastCallError();
        }
        *needed = capacity;
        return GetFileVersionInfoW(path, handle, capacity, buffer) ? ERROR_SUCCESS : LastCallError();
    });
}

bool IsProtectedModeProcess()
{
    win::ScopedModule library(LoadLibraryExW(u"ieframe.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library.get()) return false;
    using QueryFn = HRESULT(WINAPI*)(BOOL*);
    const FARPROC address = GetProcAddress(library.get(), "IEIsProtectedModeProcess");
    // A missing library or export is answered as not protected.
    if (!address) return false;
    BOOL protectedMode = FALSE;
    // The HRESULT is not looked at: if the call writes nothing, the FALSE set above remains the
    // answer.
    reinterpret_cast<QueryFn>(reinterpret_cast<void (*)()>(address))(&protectedMode);
    return protectedMode != FALSE;
}

bool IsHandledDeviceCapability(WORD capability, bool postScriptCore)
{
    switch (capability) {
    // The bins, duplex and staples follow the installed options, which the
    // core driver's printer description does not know: the plug-in answers
    // them under either core.
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
    case DC_BINS:
    case DC_DUPLEX:
    case DC_BINNAMES:
    case DC_STAPLE:
    case DC_COLLATE: return true;
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
    case DC_ENUMRESOLUTIONS:
    case DC_TRUETYPE:
    case DC_ORIENTATION:
    // These depend on the core: under the PostScript core the function returns false and the
    // plug-in does not answer them itself.
    case DC_NUP: return !postScriptCore;
    default: return false;
    }
}

void DebugTraceFormat(const char16_t* format, ...)
{
    // Trace points cost nothing: the arguments are not even formatted, since
    // the text would be discarded anyway.
    va_list args;
    // va_start and va_end must be paired within the same function, even though no argument is read
    // between them.
    va_start(args, format);
    va_end(args);
}

}  // namespace Kvpf
