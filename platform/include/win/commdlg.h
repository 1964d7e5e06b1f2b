// The common dialogs: open and save file, colour and font. Each runs as a
// modal loop (a window of class "#32770" owned by hwndOwner) that the
// scenario of machine/ui.h answers: machine::ui::ChooseFile or
// ChooseColor, Ok (the file name or colour given in the structure) or
// Cancel. They answer TRUE when the user confirmed, FALSE otherwise;
// CommDlgExtendedError then tells a failure (a nonzero code) from a cancel
// (0).
//
// The open-file dialog with OFN_FILEMUSTEXIST refuses a file that does not
// exist, and with OFN_PATHMUSTEXIST one whose folder does not; the chosen
// path is written to lpstrFile (FNERR_BUFFERTOOSMALL, with the size needed
// in its first two bytes, when nMaxFile cannot hold it) with nFileOffset,
// nFileExtension and the file title set; lpstrDefExt is added to a name
// without an extension. A hook (OFN_ENABLEHOOK, CC_ENABLEHOOK,
// CF_ENABLEHOOK) gets WM_INITDIALOG with the structure on the dialog's
// window.
#pragma once

#include <cstddef>

#include "win/user.h"

struct LOGFONTW;

using LPOFNHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using LPCCHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using LPCFHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
static_assert(sizeof(OPENFILENAMEW) == 152);
static_assert(offsetof(OPENFILENAMEW, Flags) == 96);
static_assert(offsetof(OPENFILENAMEW, lpstrDefExt) == 104);

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};
using LPCHOOSECOLORW = CHOOSECOLORW*;
static_assert(sizeof(CHOOSECOLORW) == 72);

struct CHOOSEFONTW {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LOGFONTW* lpLogFont;
    INT iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    HINSTANCE hInstance;
    LPWSTR lpszStyle;
    WORD nFontType;
    WORD ___MISSING_ALIGNMENT__;
    INT nSizeMin;
    INT nSizeMax;
};
using LPCHOOSEFONTW = CHOOSEFONTW*;
static_assert(sizeof(CHOOSEFONTW) == 104);

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_ENABLEHOOK 0x00000020u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_EXPLORER 0x00080000u

// Notifications of an Explorer-style open or save dialog to its hook
// (WM_NOTIFY; hdr.hwndFrom is the dialog, the hook's window its child).
#define CDN_FIRST (0u - 601u)
#define CDN_INITDONE (CDN_FIRST - 0u)

struct OFNOTIFYW {
    NMHDR hdr;
    LPOPENFILENAMEW lpOFN;
    LPWSTR pszFile;
};
static_assert(sizeof(OFNOTIFYW) == 40);

#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_ENABLEHOOK 0x00000010u
#define CC_ENABLETEMPLATE 0x00000020u

#define CF_SCREENFONTS 0x00000001u
#define CF_PRINTERFONTS 0x00000002u
#define CF_ENABLEHOOK 0x00000008u
#define CF_ENABLETEMPLATE 0x00000010u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_EFFECTS 0x00000100u
#define CF_LIMITSIZE 0x00002000u
#define CF_TTONLY 0x00040000u

#define CDERR_STRUCTSIZE 0x0001u
#define CDERR_INITIALIZATION 0x0002u
#define CDERR_NOTEMPLATE 0x0003u
#define CDERR_NOHOOK 0x000Bu
#define FNERR_BUFFERTOOSMALL 0x3003u
#define CFERR_NOFONTS 0x2001u
#define CFERR_MAXLESSTHANMIN 0x2002u

extern "C" {

PLATFORM_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW unnamedParam1);
PLATFORM_API BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW unnamedParam1);
PLATFORM_API BOOL WINAPI ChooseColorW(LPCHOOSECOLORW unnamedParam1);
// Confirming keeps the font the structure holds (the scenario does not
// choose another yet).
PLATFORM_API BOOL WINAPI ChooseFontW(LPCHOOSEFONTW unnamedParam1);
// The failure of the calling thread's last common dialog (0 after a cancel
// or a success).
PLATFORM_API DWORD WINAPI CommDlgExtendedError();

}  // extern "C"
