// The narrow forms of the file and message-box calls: their texts made wide
// from the machine's ANSI code page, then the wide calls.
#include "widetext.h"
#include "win/files.h"
#include "win/msgbox.h"

extern "C" {

// Converts the ANSI texts to UTF-16 and hands them, with the other arguments unchanged, to the
// wide calls, whose results are returned as they come.
PLATFORM_API HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                       LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                       DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    if (lpFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string name = platform::AnsiToWide(lpFileName);
    // A non-empty name that converts to nothing could not be translated; without this test
    // CreateFileW would be asked for an empty name.
    if (name.empty() && *lpFileName != 0) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name.c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                       dwFlagsAndAttributes, hTemplateFile);
}

PLATFORM_API int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const std::u16string text = platform::AnsiToWide(lpText);
    const std::u16string caption = platform::AnsiToWide(lpCaption);
    // Null is tested on the original pointers because a u16string cannot tell null from empty.
    return MessageBoxW(hWnd, lpText != nullptr ? text.c_str() : nullptr, lpCaption != nullptr ? caption.c_str() : nullptr,
                       uType);
}

}  // extern "C"
