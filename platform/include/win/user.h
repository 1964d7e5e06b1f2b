// Headless windows with messages: window classes and procedures, sending and
// posting, properties, timers, focus, visibility and enabled state, window
// rectangles, the dialog manager and menus.
//
// Window handles are keys of the window table (win/window.h), never
// pointers: a destroyed or unknown handle is refused with
// ERROR_INVALID_WINDOW_HANDLE. No lock is held while a window procedure
// runs, so a procedure may call any of these functions, destroy its own
// window included; the window's record then lives until the procedure
// returns. DestroyWindow sends WM_DESTROY to a window before its children
// (and owned windows) and WM_NCDESTROY to it after them.
//
// Each window belongs to the thread that created it. SendMessageW from that
// thread calls the procedure directly; from another thread it queues the
// message to the owner and waits until the owner delivers it (in Pump, a
// modal loop, PeekMessageW or while it waits on a send of its own).
// PostMessageW queues per owner thread; machine::ui::Pump delivers the
// calling thread's queue until it is empty.
//
// Classes: an application class is found by its name and the instance that
// registered it; a class registered with CS_GLOBALCLASS (the system's own,
// such as the dialog class "#32770" and the menu class "#32768") by its name
// alone. Names compare without regard to case. CreateWindowExW with a class
// that is not registered fails with ERROR_CANNOT_FIND_WND_CLASS.
//
// Modal loops (DialogBoxParamW, TrackPopupMenu, and PropertySheetW and the
// common dialogs in their own headers) run headless: they deliver what is
// queued, then call the scenario of machine/ui.h, which drives and ends
// them; without a scenario (or when the scenario leaves one open) they end
// as Cancel (IDCANCEL, 0 or no choice) and record that they did.
#pragma once

#include "win/gdi.h"  // HDC, HFONT, HICON and the drawing calls
#include "win/window.h"

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
#define MAKEINTATOM(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

// Errors of the window manager.
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_NOT_DIALOG 1420L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#define ERROR_NOT_CHILD_WINDOW 1442L
#define ERROR_INVALID_DWP_HANDLE 1405L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L

// Window styles (WS_OVERLAPPED, WS_POPUP, WS_CHILD, WS_VISIBLE and
// WS_CAPTION come from win/window.h).
#define WS_MINIMIZE 0x20000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_CONTROLPARENT 0x00010000u

// Class styles.
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_PARENTDC 0x0080u
#define CS_SAVEBITS 0x0800u
#define CS_GLOBALCLASS 0x4000u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))
#define HWND_DESKTOP (static_cast<HWND>(nullptr))
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

// Extra window data of dialogs (GetWindowLongPtrW indexes).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

// Messages.
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETREDRAW 0x000Bu
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETCURSOR 0x0020u
#define WM_MOUSEACTIVATE 0x0021u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_DELETEITEM 0x002Du
#define WM_VKEYTOITEM 0x002Eu
#define WM_CHARTOITEM 0x002Fu
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_QUERYDRAGICON 0x0037u
#define WM_COMPAREITEM 0x0039u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_NOTIFY 0x004Eu
#define WM_HELP 0x0053u
#define WM_NOTIFYFORMAT 0x0055u
#define WM_CONTEXTMENU 0x007Bu
#define WM_STYLECHANGING 0x007Cu
#define WM_STYLECHANGED 0x007Du
#define WM_GETICON 0x007Fu
#define WM_SETICON 0x0080u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCCALCSIZE 0x0083u
#define WM_NCHITTEST 0x0084u
#define WM_NCPAINT 0x0085u
#define WM_GETDLGCODE 0x0087u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_INITMENU 0x0116u
#define WM_INITMENUPOPUP 0x0117u
#define WM_MENUSELECT 0x011Fu
#define WM_ENTERIDLE 0x0121u
#define WM_UNINITMENUPOPUP 0x0125u
#define WM_CTLCOLORMSGBOX 0x0132u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLORDLG 0x0136u
#define WM_CTLCOLORSCROLLBAR 0x0137u
#define WM_CTLCOLORSTATIC 0x0138u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_MOUSEWHEEL 0x020Au
#define WM_PARENTNOTIFY 0x0210u
#define WM_ENTERMENULOOP 0x0211u
#define WM_EXITMENULOOP 0x0212u
#define WM_CAPTURECHANGED 0x0215u
#define WM_QUERYNEWPALETTE 0x030Fu
#define WM_PALETTECHANGED 0x0311u
#define WM_THEMECHANGED 0x031Au
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534Bu
#define WM_NEXTDLGCTL 0x0028u

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001u
#define DLGC_WANTTAB 0x0002u
#define DLGC_WANTALLKEYS 0x0004u
#define DLGC_WANTMESSAGE 0x0004u
#define DLGC_HASSETSEL 0x0008u
#define DLGC_DEFPUSHBUTTON 0x0010u
#define DLGC_UNDEFPUSHBUTTON 0x0020u
#define DLGC_RADIOBUTTON 0x0040u
#define DLGC_WANTCHARS 0x0080u
#define DLGC_STATIC 0x0100u
#define DLGC_BUTTON 0x2000u

// Dialog styles.
#define DS_ABSALIGN 0x01u
#define DS_SYSMODAL 0x02u
#define DS_LOCALEDIT 0x20u
#define DS_SETFONT 0x40u
#define DS_MODALFRAME 0x80u
#define DS_NOIDLEMSG 0x100u
#define DS_SETFOREGROUND 0x200u
#define DS_3DLOOK 0x0004u
#define DS_FIXEDSYS 0x0008u
#define DS_NOFAILCREATE 0x0010u
#define DS_CONTROL 0x0400u
#define DS_CENTER 0x0800u
#define DS_CENTERMOUSE 0x1000u
#define DS_CONTEXTHELP 0x2000u
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Standard dialog command ids.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9

// Buttons: the messages and notifications the dialog manager itself uses.
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_CLICK 0x00F5u
#define BST_UNCHECKED 0x0000u
#define BST_CHECKED 0x0001u
#define BST_INDETERMINATE 0x0002u
#define BN_CLICKED 0

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOOWNERZORDER 0x0200u

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// ChildWindowFromPointEx flags.
#define CWP_ALL 0x0000u
#define CWP_SKIPINVISIBLE 0x0001u
#define CWP_SKIPDISABLED 0x0002u
#define CWP_SKIPTRANSPARENT 0x0004u
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// PeekMessageW.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

// RedrawWindow.
#define RDW_INVALIDATE 0x0001u
#define RDW_INTERNALPAINT 0x0002u
#define RDW_ERASE 0x0004u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
#define RDW_ERASENOW 0x0200u
#define RDW_FRAME 0x0400u
#define RDW_NOFRAME 0x0800u

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F10 0x79
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72

// System colours.
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DDKSHADOW 21

// Menus.
#define MF_INSERT 0x00000000u
#define MF_CHANGE 0x00000080u
#define MF_APPEND 0x00000100u
#define MF_DELETE 0x00000200u
#define MF_REMOVE 0x00001000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_UNCHECKED 0x00000000u
#define MF_CHECKED 0x00000008u
#define MF_STRING 0x00000000u
#define MF_BITMAP 0x00000004u
#define MF_OWNERDRAW 0x00000100u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_HILITE 0x00000080u
#define MF_DEFAULT 0x00001000u
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200u
#define MFS_GRAYED 0x00000003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001u
#define MIIM_ID 0x00000002u
#define MIIM_SUBMENU 0x00000004u
#define MIIM_CHECKMARKS 0x00000008u
#define MIIM_TYPE 0x00000010u
#define MIIM_DATA 0x00000020u
#define MIIM_STRING 0x00000040u
#define MIIM_BITMAP 0x00000080u
#define MIIM_FTYPE 0x00000100u
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
// Asks a menu window (class "#32768") for the menu it shows.
#define MN_GETHMENU 0x01E1u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

// WM_HELP.
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002

// Owner-drawn items.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u
#define ODS_DEFAULT 0x0020u
#define ODS_COMBOBOXEDIT 0x1000u

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

#define SPI_GETNONCLIENTMETRICS 0x0029u

// The sizes and fonts of the non-client parts (SystemParametersInfoW).
struct NONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
};
static_assert(sizeof(NONCLIENTMETRICSW) == 504);

struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};

// The binary extended dialog template: a fixed head of 26 bytes, then the
// menu, class and title (each a 0xFFFF-prefixed ordinal or a terminated
// UTF-16 text), the font when DS_SETFONT is set (point size, weight, italic,
// character set, face name), and the items, each aligned to 4 bytes: a fixed
// head of 24 bytes, the class, the title, a 16-bit count of creation data
// and the data. All little-endian. The fixed heads are given here as the
// byte layouts they are; the dialog manager reads them field by field.
#pragma pack(push, 2)
struct DLGTEMPLATEEX_HEAD {
    WORD dlgVer;  // 1
    WORD signature;  // 0xFFFF
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    WORD cDlgItems;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATEEX_HEAD {
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    short x;
    short y;
    short cx;
    short cy;
    DWORD id;
};
// The classic template (DIALOG statements): 18 bytes, items aligned to 4
// bytes with an 18-byte head each.
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATEEX_HEAD) == 26);
static_assert(sizeof(DLGITEMTEMPLATEEX_HEAD) == 24);
static_assert(sizeof(DLGTEMPLATE) == 18);
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

extern "C" {

// ----- Classes and procedures ----------------------------------------------

// The class atom (nonzero); 0 with ERROR_CLASS_ALREADY_EXISTS when the name
// is taken for the instance (or globally, for CS_GLOBALCLASS), or
// ERROR_INVALID_PARAMETER for a wrong cbSize, a missing procedure or name.
PLATFORM_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx);
// ERROR_CLASS_DOES_NOT_EXIST; ERROR_CLASS_HAS_WINDOWS while windows of the
// class exist.
PLATFORM_API BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
PLATFORM_API BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
// The class name as registered; 0 for an invalid window.
PLATFORM_API int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);

// The window's default handling: WM_NCCREATE stores the title (TRUE);
// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH keep the text; WM_CLOSE
// destroys the window; WM_CONTEXTMENU and WM_HELP go up to the parent of a
// child window; WM_RBUTTONUP sends WM_CONTEXTMENU; WM_GETDLGCODE,
// WM_GETFONT and others answer 0.
PLATFORM_API LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Calls a procedure obtained from GetWindowLongPtrW(GWLP_WNDPROC), the way
// a subclassing procedure passes on what it does not handle.
PLATFORM_API LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                            LPARAM lParam);

// ----- Messages --------------------------------------------------------------

// 0 with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
PLATFORM_API LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues to the window's owner thread (null: the calling thread).
PLATFORM_API BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Takes the first queued message of the calling thread for the window (or
// any, with null; (HWND)-1: thread messages only) whose number lies in the
// range (0, 0: any). Sent messages waiting for this thread are delivered
// first. FALSE when none is queued.
PLATFORM_API BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                      UINT wRemoveMsg);
// Calls the window's procedure (WM_TIMER with a timer procedure: that).
PLATFORM_API LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);
PLATFORM_API BOOL WINAPI TranslateMessage(const MSG* lpMsg);
PLATFORM_API void WINAPI PostQuitMessage(int nExitCode);
// A message number unique to the name for the life of the process
// (0xC000..0xFFFF); 0 with ERROR_INVALID_PARAMETER for an empty name.
PLATFORM_API UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString);
// Whether the calling thread is inside a procedure called for another
// thread's SendMessageW.
PLATFORM_API BOOL WINAPI InSendMessage();

// ----- Tree, state and geometry --------------------------------------------

PLATFORM_API BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
PLATFORM_API HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
PLATFORM_API HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
// The first child of hWndParent (in GetWindow order) whose rectangle holds
// the point, given in the parent's client coordinates, skipping hidden,
// disabled or transparent children as the CWP_ flags ask; the parent itself
// when the point is in its client area but in no such child; null when the
// point lies outside the client area or the parent is no window
// (ERROR_INVALID_WINDOW_HANDLE). Children's children are not searched.
PLATFORM_API HWND WINAPI ChildWindowFromPointEx(HWND hWndParent, POINT pt, UINT flags);
PLATFORM_API HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT pt);
PLATFORM_API HWND WINAPI GetDesktopWindow();
PLATFORM_API DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
// The previous visibility (nonzero when it was visible); WM_SHOWWINDOW when
// it changes.
PLATFORM_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
// Visible when the window and all its parents have WS_VISIBLE.
PLATFORM_API BOOL WINAPI IsWindowVisible(HWND hWnd);
// Nonzero when the window was disabled before; WM_ENABLE when it changes.
// Disabling the window with the focus takes the focus away.
PLATFORM_API BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
// Shows or hides the window's own scroll bar (SB_HORZ, SB_VERT or SB_BOTH):
// the WS_HSCROLL / WS_VSCROLL style, the window repainted. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for no window, ERROR_INVALID_PARAMETER for
// another bar code.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
PLATFORM_API BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
PLATFORM_API BOOL WINAPI IsWindowEnabled(HWND hWnd);
// The thread's focus window. SetFocus sends WM_KILLFOCUS to the old one and
// WM_SETFOCUS to the new one and returns the old one; a disabled window or
// one of another thread is refused (null).
PLATFORM_API HWND WINAPI SetFocus(HWND hWnd);
PLATFORM_API HWND WINAPI GetFocus();
PLATFORM_API HWND WINAPI GetActiveWindow();
PLATFORM_API HWND WINAPI SetActiveWindow(HWND hWnd);
PLATFORM_API BOOL WINAPI SetForegroundWindow(HWND hWnd);
PLATFORM_API HWND WINAPI SetCapture(HWND hWnd);
PLATFORM_API BOOL WINAPI ReleaseCapture();
PLATFORM_API HWND WINAPI GetCapture();
// Window rectangle in screen coordinates; client rectangle from (0, 0).
// A child's position is kept relative to its parent's client area; the
// frame of a window is its border (WS_BORDER 1, WS_DLGFRAME 3, WS_THICKFRAME
// 4, WS_EX_CLIENTEDGE 2 more) and a caption of SM_CYCAPTION.
PLATFORM_API BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
PLATFORM_API BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
PLATFORM_API BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
// Sends WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE as
// the position and size change.
PLATFORM_API BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
PLATFORM_API BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
PLATFORM_API BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
PLATFORM_API BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
PLATFORM_API int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
// InvalidateRect (and RedrawWindow with RDW_INVALIDATE) marks a window for
// painting; UpdateWindow (RedrawWindow with RDW_UPDATENOW) sends WM_PAINT to
// a marked window at once, and machine::ui::Pump does when the queue is
// empty. BeginPaint gives a memory surface the size of the client area.
PLATFORM_API BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
PLATFORM_API BOOL WINAPI UpdateWindow(HWND hWnd);
PLATFORM_API BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void* hrgnUpdate, UINT flags);
PLATFORM_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
PLATFORM_API BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// Whether the window is marked for painting (BeginPaint validates it); the
// marked area is the whole client area, given in lpRect when asked for
// (empty when nothing is marked). FALSE for a window that is not there.
PLATFORM_API BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);

// Rectangle helpers.
PLATFORM_API BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
PLATFORM_API BOOL WINAPI SetRectEmpty(LPRECT lprc);
PLATFORM_API BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
PLATFORM_API BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy);
PLATFORM_API BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy);
PLATFORM_API BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
PLATFORM_API BOOL WINAPI PtInRect(const RECT* lprc, POINT pt);
PLATFORM_API BOOL WINAPI IsRectEmpty(const RECT* lprc);

// ----- Properties --------------------------------------------------------------

// Named (or atom) handles kept with a window; they go with it.
PLATFORM_API BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
PLATFORM_API HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString);
PLATFORM_API HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString);

// ----- Timers ------------------------------------------------------------------

// Timers run on the machine's timer clock (machine::ui::ElapseTimers): a due
// timer posts WM_TIMER to its window's thread. SetTimer with a window
// returns nIDEvent (a timer of the same id is replaced); without one it
// returns a new id.
PLATFORM_API UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
PLATFORM_API BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ----- Input state ---------------------------------------------------------------

// Scripted by machine::ui: the cursor position and the keys held down.
PLATFORM_API BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
PLATFORM_API BOOL WINAPI SetCursorPos(int X, int Y);
PLATFORM_API SHORT WINAPI GetKeyState(int nVirtKey);
PLATFORM_API SHORT WINAPI GetAsyncKeyState(int vKey);
PLATFORM_API HCURSOR WINAPI SetCursor(HCURSOR hCursor);
PLATFORM_API HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
// The system's hand cursor (a shared handle, with a null instance).
#define IDC_HAND (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32649)))
PLATFORM_API int WINAPI GetSystemMetrics(int nIndex);
// SPI_GETNONCLIENTMETRICS only: the record's cbSize (and uiParam) must be
// sizeof(NONCLIENTMETRICSW), else FALSE with ERROR_INVALID_PARAMETER; its
// fonts are the dialog font's face at the screen's resolution. Any other
// action fails with ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
PLATFORM_API DWORD WINAPI GetSysColor(int nIndex);
PLATFORM_API HBRUSH WINAPI GetSysColorBrush(int nIndex);
PLATFORM_API BOOL WINAPI MessageBeep(UINT uType);

// ----- Dialogs -------------------------------------------------------------------

// Creates a modeless dialog from the RT_DIALOG template of the module (null
// with the lookup's error when it is missing, or ERROR_INVALID_DATA for a
// template that does not read). The dialog's size comes from dialog units
// mapped by the base units of its font; its children are created in
// template order, each given WM_SETFONT; then WM_INITDIALOG (lParam
// dwInitParam) and, when it answers TRUE, the focus goes to the first
// enabled, visible WS_TABSTOP child.
PLATFORM_API HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                            DLGPROC lpDialogFunc, LPARAM dwInitParam);
PLATFORM_API HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                                    HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
// The modal forms: the owner is disabled while the dialog runs; the value
// given to EndDialog comes back; -1 when the dialog could not be made (a
// missing template among them).
PLATFORM_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                            DLGPROC lpDialogFunc, LPARAM dwInitParam);
PLATFORM_API INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                                    HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Ends a modal dialog (its loop returns nResult) or hides a modeless one.
PLATFORM_API BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
// The dialog class's procedure: calls the dialog procedure; a message it
// handles (TRUE) answers DWLP_MSGRESULT, except WM_INITDIALOG, WM_CTLCOLOR*,
// WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and WM_QUERYDRAGICON, which
// answer what the procedure returned. Otherwise: WM_CLOSE becomes the
// command IDCANCEL; DM_GETDEFID answers IDOK (or DM_SETDEFID's id); the rest
// goes to DefWindowProcW.
PLATFORM_API LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// Keyboard of a dialog: Tab moves the focus, Enter is the default
// button's command, Escape is IDCANCEL; FALSE when the message is not for
// the dialog.
PLATFORM_API BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
// Null with ERROR_CONTROL_ID_NOT_FOUND when no child has the id.
PLATFORM_API HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
PLATFORM_API int WINAPI GetDlgCtrlID(HWND hWnd);
PLATFORM_API LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                                LPARAM lParam);
PLATFORM_API BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
PLATFORM_API UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
PLATFORM_API BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// *lpTranslated FALSE when the text is not a number in range.
PLATFORM_API UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
PLATFORM_API BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
PLATFORM_API UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
PLATFORM_API BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
PLATFORM_API HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
PLATFORM_API HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// Dialog units to pixels by the dialog's base units: x * baseX / 4,
// y * baseY / 8.
PLATFORM_API BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
// The base units of the system font: LOWORD horizontal, HIWORD vertical.
PLATFORM_API LONG WINAPI GetDialogBaseUnits();

// ----- Menus -------------------------------------------------------------------

// Menu handles are keys of the menu table: a destroyed one is refused with
// ERROR_INVALID_MENU_HANDLE. Destroying a menu destroys its submenus.
PLATFORM_API HMENU WINAPI CreateMenu();
PLATFORM_API HMENU WINAPI CreatePopupMenu();
PLATFORM_API BOOL WINAPI DestroyMenu(HMENU hMenu);
PLATFORM_API BOOL WINAPI IsMenu(HMENU hMenu);
PLATFORM_API BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
PLATFORM_API BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                     LPCWSTR lpNewItem);
PLATFORM_API BOOL WINAPI InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);
PLATFORM_API BOOL WINAPI GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
PLATFORM_API BOOL WINAPI SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii);
PLATFORM_API BOOL WINAPI ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                     LPCWSTR lpNewItem);
PLATFORM_API BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
PLATFORM_API BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// The previous check state (MF_CHECKED or MF_UNCHECKED); (DWORD)-1 when the
// item does not exist.
PLATFORM_API DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED); -1 when the item
// does not exist.
PLATFORM_API BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
PLATFORM_API BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
// The item's flags (with a popup's item count in the high byte); (UINT)-1
// when it does not exist.
PLATFORM_API UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
PLATFORM_API int WINAPI GetMenuItemCount(HMENU hMenu);
PLATFORM_API UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
PLATFORM_API HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
PLATFORM_API int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
PLATFORM_API BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
// Runs the menu modally (window class "#32768", owned by hWnd): the owner
// gets WM_INITMENUPOPUP; the scenario chooses an item (machine::ui::Choose).
// With TPM_RETURNCMD the chosen id comes back (0: none); without it the
// choice is posted to hWnd as WM_COMMAND and the result is nonzero when an
// item was chosen.
PLATFORM_API BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                        const RECT* prcRect);
PLATFORM_API BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, TPMPARAMS* lptpm);

}  // extern "C"
