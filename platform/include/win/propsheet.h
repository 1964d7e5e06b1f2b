// Property sheets: one frame (a dialog of class "#32770") holding pages,
// each a child dialog made from its template the first time it is
// activated.
//
// Notifications reach a page as WM_NOTIFY with a PSHNOTIFY from the frame;
// a page answers through DWLP_MSGRESULT:
//   PSN_SETACTIVE  the page is about to show; -1 keeps the page shown before.
//   PSN_KILLACTIVE the page is about to be left; TRUE keeps it.
//   PSN_APPLY      Apply (lParam FALSE) or OK (lParam TRUE): sent to every
//                  page made so far, in order, after the shown page let go
//                  (KILLACTIVE); PSNRET_INVALID stops it and shows the page
//                  that refused, PSNRET_INVALID_NOCHANGEPAGE stops it where
//                  it is. After an Apply the shown page gets PSN_SETACTIVE.
//   PSN_QUERYCANCEL Cancel asked; TRUE refuses it.
//   PSN_RESET      Cancel done: every page made so far.
// PSM_CHANGED marks a page changed (kept, in order, for
// machine::ui::SheetChanges) until a successful Apply or PSM_UNCHANGED.
//
// PropertySheetW returns 1 after OK (ID_PSRESTARTWINDOWS or
// ID_PSREBOOTSYSTEM when a page asked for them), 0 after Cancel, -1 when
// the sheet could not be made (no pages, a page's template missing), and
// the frame's window with PSH_MODELESS. The pages' handles are destroyed
// with the sheet.
#pragma once

#include "win/user.h"

struct _PSP;
using HPROPSHEETPAGE = _PSP*;
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT(CALLBACK*)(HWND hwnd, UINT uMsg, PROPSHEETPAGEW* ppsp);
using PFNPROPSHEETCALLBACK = int(CALLBACK*)(HWND hwnd, UINT uMsg, LPARAM lParam);

struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATEW pResource;
    };
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
};
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEW ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    union {
        HBITMAP hbmWatermark;
        LPCWSTR pszbmWatermark;
    };
    void* hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
};
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u
#define PSP_USEHICON 0x00000002u
#define PSP_USEICONID 0x00000004u
#define PSP_USETITLE 0x00000008u
#define PSP_RTLREADING 0x00000010u
#define PSP_HASHELP 0x00000020u
#define PSP_USEREFPARENT 0x00000040u
#define PSP_USECALLBACK 0x00000080u
#define PSP_PREMATURE 0x00000400u
// hActCtx names the activation context the page is made under.
#define PSP_USEFUSIONCONTEXT 0x00004000u

#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

#define PSH_DEFAULT 0x00000000u
#define PSH_PROPTITLE 0x00000001u
#define PSH_USEHICON 0x00000002u
#define PSH_USEICONID 0x00000004u
#define PSH_PROPSHEETPAGE 0x00000008u
#define PSH_WIZARDHASFINISH 0x00000010u
#define PSH_WIZARD 0x00000020u
#define PSH_USEPSTARTPAGE 0x00000040u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_USECALLBACK 0x00000100u
#define PSH_HASHELP 0x00000200u
#define PSH_MODELESS 0x00000400u
#define PSH_NOCONTEXTHELP 0x02000000u

#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_PAGETOINDEX (WM_USER + 131)
#define PSM_INDEXTOPAGE (WM_USER + 132)
#define PSM_GETRESULT (WM_USER + 135)

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define ID_PSRESTARTWINDOWS 0x2
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)
#define ID_APPLY_NOW 0x3021

#define PropSheet_Changed(hDlg, hwnd) SendMessageW(hDlg, PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0)
#define PropSheet_UnChanged(hDlg, hwnd) SendMessageW(hDlg, PSM_UNCHANGED, reinterpret_cast<WPARAM>(hwnd), 0)
#define PropSheet_SetCurSel(hDlg, hpage, index) \
    SendMessageW(hDlg, PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(hpage))
#define PropSheet_Apply(hDlg) SendMessageW(hDlg, PSM_APPLY, 0, 0)
#define PropSheet_PressButton(hDlg, iButton) SendMessageW(hDlg, PSM_PRESSBUTTON, static_cast<WPARAM>(iButton), 0)
#define PropSheet_QuerySiblings(hDlg, wParam, lParam) SendMessageW(hDlg, PSM_QUERYSIBLINGS, wParam, lParam)
#define PropSheet_GetCurrentPageHwnd(hDlg) reinterpret_cast<HWND>(SendMessageW(hDlg, PSM_GETCURRENTPAGEHWND, 0, 0))
#define PropSheet_CancelToClose(hDlg) PostMessageW(hDlg, PSM_CANCELTOCLOSE, 0, 0)

extern "C" {

// Copies the page description (dwSize bytes, the caller's extra data
// included); the copy is what WM_INITDIALOG gives the page as lParam.
// Null with ERROR_INVALID_PARAMETER for a size below the fields through
// pcRefParent.
PLATFORM_API HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
// FALSE with ERROR_INVALID_HANDLE for a handle that is not a page.
PLATFORM_API BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage);
PLATFORM_API INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph);

}  // extern "C"
